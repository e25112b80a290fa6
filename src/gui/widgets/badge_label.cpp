#include "gui/widgets/badge_label.h"

#include "gui/theme/theme.h"

#include <QPainter>

BadgeLabel::BadgeLabel(const QString& text, const QColor& foreground, const QColor& background,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Theme::font(11, QFont::DemiBold));
    setAccessibleName(text);
}

void BadgeLabel::setText(const QString& text) {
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
    setFont(strong ? Theme::font(13, QFont::Bold) : Theme::font(11, QFont::DemiBold));
    updateGeometry();
    update();
}

QSize BadgeLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int padX = m_strong ? 12 : 7;
    const int padY = m_strong ? 4 : 1;
    return {metrics.horizontalAdvance(m_text) + 2 * padX, metrics.height() + 2 * padY};
}

void BadgeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(m_foreground);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
