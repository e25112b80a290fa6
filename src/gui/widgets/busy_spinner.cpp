/*
 * Draws a 270-degree arc whose start angle moves 6 degrees on each 16-millisecond tick, which is
 * 60 ticks or about 0.96 seconds per turn. The timer runs only between showEvent and hideEvent.
 */
#include "gui/widgets/busy_spinner.h"

#include "gui/theme/theme.h"

#include <QPainter>

BusySpinner::BusySpinner(int diameter, QWidget* parent)
    : QWidget(parent), m_color(Theme::seed()), m_diameter(diameter) {
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusySpinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize BusySpinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the diameter but never falls below 2 pixels, so a 20-pixel spinner gets a
    // pen of about 2.2. The box is inset by the pen width so the round caps stay inside the
    // widget.
    const qreal pen = qMax(2.0, m_diameter / 9.0);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) {
    m_timer.start();
}

void BusySpinner::hideEvent(QHideEvent*) {
    m_timer.stop();
}
