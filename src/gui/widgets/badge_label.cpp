/*
 * Paints a text inside a rounded pill. The static badgeFont, badgeSize and paintPill define the
 * look, and the widget's own sizeHint and paintEvent call them, so rows that draw badges
 * themselves match the widget exactly. Setters that change the text or the font also call
 * updateGeometry, because the pill's size follows them.
 */
#include "gui/widgets/badge_label.h"

#include "gui/theme/theme.h"

#include <QPainter>

BadgeLabel::BadgeLabel(const QString& text, const QColor& foreground, const QColor& background,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(badgeFont());
    setAccessibleName(text);
}

void BadgeLabel::setText(const QString& text) {
    // An unchanged text returns early, which skips a relayout and a repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void BadgeLabel::setColors(const QColor& foreground, const QColor& background) {
    m_foreground = foreground;
    m_background = background;
    update();
}

void BadgeLabel::setStrong(bool strong) {
    m_strong = strong;
    setFont(badgeFont(strong));
    updateGeometry();
    update();
}

QFont BadgeLabel::badgeFont(bool strong) {
    return strong ? Theme::font(13, QFont::Bold) : Theme::font(11, QFont::DemiBold);
}

QSize BadgeLabel::badgeSize(int textWidth, const QFontMetrics& metrics, bool strong) {
    const int padX = strong ? 12 : 7;
    const int padY = strong ? 4 : 1;
    // Example: a 40-pixel-wide text in a 15-pixel-high font gives a 54 by 17 pill normally and a
    // 64 by 23 pill when strong.
    return {textWidth + 2 * padX, metrics.height() + 2 * padY};
}

QSize BadgeLabel::sizeHint() const {
    return badgeSize(fontMetrics().horizontalAdvance(m_text), fontMetrics(), m_strong);
}

void BadgeLabel::paintPill(QPainter& painter, const QRect& box, const QColor& background) {
    // The half-pixel inset keeps the antialiased edge inside the box, and a radius of half the
    // height makes both ends fully round.
    const QRectF pill = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(pill, radius, radius);
}

void BadgeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintPill(painter, rect(), m_background);
    painter.setPen(m_foreground);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
