/*
 * Keeps prepared QStaticText layouts in one hash, keyed by font key, width and text. get lays out
 * a text once. When a width is given, get first fetches the unlimited layout to test whether the
 * whole text fits, then stores that layout or the layout of the elided text. draw places a stored
 * layout in a box by alignment.
 */
#include "gui/widgets/laid_out_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace {

// A day's worth of texts is let go at once rather than kept for good.
constexpr qsizetype kMaxTexts = 2000;

QStaticText laidOut(const QString& text, const QFont& font) {
    QStaticText made(text);
    made.setTextFormat(Qt::PlainText);
    made.prepare(QTransform(), font);
    return made;
}

} // namespace

const QStaticText& LaidOutTexts::get(const QString& text, const QFont& font, int width) {
    const QString key =
        font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') + text;
    auto it = m_texts.find(key);
    if (it != m_texts.end())
        return *it;
    // Past the limit, the whole hash is emptied rather than trimmed. Every text is then laid out
    // again on its next request.
    if (m_texts.size() > kMaxTexts)
        m_texts.clear();
    // Width -1 is also the key used by the recursive call below, so each text's whole layout is
    // stored once per font.
    if (width < 0)
        return *m_texts.insert(key, laidOut(text, font));
    // Most texts fit: the whole text's layout is then the one to draw.
    const QStaticText& whole = get(text, font);
    // Example: for width 100, a whole text 80 wide stores a copy of its whole layout under the
    // width-100 key. A text 120 wide stores the layout of its elided form instead.
    const QStaticText fitted =
        whole.size().width() <= width
            ? whole
            : laidOut(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font);
    return *m_texts.insert(key, fitted);
}

void LaidOutTexts::draw(QPainter& painter, const QRect& box, Qt::Alignment alignment,
                        const QStaticText& text) {
    const QSizeF size = text.size();
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - size.width()) / 2;
    qreal y = box.top();
    if (alignment & Qt::AlignBottom)
        y = box.bottom() + 1 - size.height();
    else if (alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), text);
}
