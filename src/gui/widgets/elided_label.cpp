/*
 * Draws one line of text itself, cut to the width it is given. setText stores the text, drops the
 * cached width and asks for a new layout. textWidth measures the width lazily, and sizeHint and
 * shownText reuse it until the text or font changes. paintEvent draws shownText in m_color inside
 * the frame's contents.
 */
#include "gui/widgets/elided_label.h"

#include "gui/theme/theme.h"

#include <QEvent>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_color = palette().color(QPalette::WindowText);
    setText(text);
}

void ElidedLabel::setText(const QString& text) {
    m_text = text;
    // -1 marks the width as unmeasured, so the next textWidth call measures the new text.
    m_textWidth = -1;
    setToolTip(Theme::plainToolTip(text));
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setTextColor(const QColor& color) {
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const {
    // Most texts fit: measuring the whole text again to cut it is then wasted.
    if (textWidth() <= contentsRect().width())
        return m_text;
    return fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width());
}

int ElidedLabel::textWidth() const {
    if (m_textWidth < 0)
        m_textWidth = fontMetrics().horizontalAdvance(m_text);
    return m_textWidth;
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        m_textWidth = -1;
    QFrame::changeEvent(event);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {textWidth() + 2, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // The minimum is the width of "W…", so the label can shrink to a single letter and an
    // ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("W…")), fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
