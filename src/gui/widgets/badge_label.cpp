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

QSize BadgeLabel::badgeSize(const QFontMetrics& metrics, const QString& text, bool strong) {
    const int padX = strong ? 12 : 7;
    const int padY = strong ? 4 : 1;
    return {metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY};
}

QSize BadgeLabel::sizeHint() const {
    return badgeSize(fontMetrics(), m_text, m_strong);
}

void BadgeLabel::paintBadge(QPainter& painter, const QRect& box, const QString& text,
                            const QColor& foreground, const QColor& background) {
    const QRectF pill = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = pill.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(pill, radius, radius);
    painter.setPen(foreground);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void BadgeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    paintBadge(painter, rect(), m_text, m_foreground, m_background);
}
