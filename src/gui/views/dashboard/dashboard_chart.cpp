/*
 * Draws three daily series as lines over faded areas on category axes, with a dashed guide and a
 * floating read-out giving the three values for the day under the pointer. setData stores the days
 * and values, puts the same points into each line and into the upper edge of its area, and
 * relabels an axis only when the last day or the axis top changes. Mouse moves and presses go
 * through pointAt to showReadout, and leaving the widget hides the guide and the read-out. The
 * read-out keeps its day in a "day" property, so a later setData refreshes it in place.
 */
#include "gui/views/dashboard/dashboard_chart.h"

#include "core/laporan/dashboard_figures.h"
#include "core/laporan/laba_rugi.h"
#include "core/utils/format_helper.h"
#include "gui/theme/theme.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QFrame>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The y axis is cut into four equal parts, which gives five labels from 0 to the top.
constexpr int kYSteps = 4;

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

// A fill that fades towards the axis, so three overlapping areas stay readable.
QBrush softFill(const QColor& color) {
    QLinearGradient gradient(0, 0, 0, 1);
    // Gradient coordinates are taken relative to each area's bounding box, so 0 is its top and 1
    // its bottom: alpha 64 at the top, fading to 6 at the axis.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, withAlpha(color, 64));
    gradient.setColorAt(1, withAlpha(color, 6));
    return QBrush(gradient);
}

void styleAxis(QCategoryAxis* axis) {
    // Each label sits at its own value instead of being centred between two category bounds.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setLabelsFont(Theme::font(11, QFont::Normal));
    axis->setLabelsColor(Theme::onSurfaceVariant());
    axis->setLineVisible(false);
    axis->setMinorGridLineVisible(false);
    axis->setShadesVisible(false);
    axis->setGridLinePen(QPen(Theme::outlineVariant(), 1));
}

void clearCategories(QCategoryAxis* axis) {
    // Removes every category by its label, which leaves the axis empty and ready for new labels to
    // be appended.
    const QStringList labels = axis->categoriesLabels();
    for (const QString& label : labels)
        axis->remove(label);
}

} // namespace

DashboardChart::DashboardChart(QWidget* parent) : QChartView(parent) {
    setObjectName(QStringLiteral("dashboardChart"));
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::transparent);
    setStyleSheet(QStringLiteral("background: transparent;"));
    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // read-out.
    viewport()->setMouseTracking(true);

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(0, 6, 10, 0));

    m_xAxis = new QCategoryAxis(chart);
    m_yAxis = new QCategoryAxis(chart);
    styleAxis(m_xAxis);
    styleAxis(m_yAxis);
    // Only the horizontal grid lines of the y axis are drawn.
    m_xAxis->setGridLineVisible(false);
    chart->addAxis(m_xAxis, Qt::AlignBottom);
    chart->addAxis(m_yAxis, Qt::AlignLeft);

    // The fills first, so every line is drawn over all of them.
    for (int i = 0; i < kLines; ++i) {
        const QColor color = lineColor(Line(i));
        m_fillEdges[i] = new QLineSeries();
        m_fills[i] = new QAreaSeries(m_fillEdges[i]);
        // The edge series becomes a child of its area and is destroyed with it. m_fillEdges keeps
        // it so that setData can replace its points.
        m_fillEdges[i]->setParent(m_fills[i]);
        // The areas have no outline; the separate line series drawn over them give the visible
        // stroke.
        m_fills[i]->setPen(Qt::NoPen);
        m_fills[i]->setBrush(softFill(color));
        chart->addSeries(m_fills[i]);
        m_fills[i]->attachAxis(m_xAxis);
        m_fills[i]->attachAxis(m_yAxis);
    }
    for (int i = 0; i < kLines; ++i) {
        m_lines[i] = new QLineSeries();
        m_lines[i]->setName(lineName(Line(i)));
        m_lines[i]->setPen(
            QPen(lineColor(Line(i)), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_lines[i]->setPointsVisible(false);
        chart->addSeries(m_lines[i]);
        m_lines[i]->attachAxis(m_xAxis);
        m_lines[i]->attachAxis(m_yAxis);
    }
    setChart(chart);

    // The guide is a child of the chart item, so setLine takes chart coordinates; a z value of 10
    // keeps it above the series.
    m_guide = new QGraphicsLineItem(chart);
    m_guide->setPen(QPen(Theme::outline(), 1, Qt::DashLine));
    m_guide->setZValue(10);
    m_guide->hide();

    // The read-out is a child widget of the view, so it is moved in widget coordinates and not
    // scene coordinates.
    m_readout = new QFrame(this);
    m_readout->setObjectName(QStringLiteral("chartReadout"));
    // Pointing on through the read-out keeps moving it along the days under it.
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_readout->setStyleSheet(Theme::css(QStringLiteral(
        "QFrame#chartReadout { background: @surface; border: 1px solid @outlineVariant; "
        "border-radius: 8px; }")));
    auto* lines = new QVBoxLayout(m_readout);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(6);
    for (int i = 0; i < kLines; ++i) {
        m_readoutLines[i] = new QLabel(m_readout);
        m_readoutLines[i]->setObjectName(QStringLiteral("readout") + lineName(Line(i)));
        m_readoutLines[i]->setFont(Theme::font(12, QFont::DemiBold));
        Theme::setTextColor(m_readoutLines[i], lineColor(Line(i)));
        lines->addWidget(m_readoutLines[i]);
    }
    m_readout->hide();

    // Gives every series an empty point list and passes the axes the case of no days.
    setData({}, {});
}

QString DashboardChart::lineName(Line line) {
    switch (line) {
    case Penjualan:
        return QStringLiteral("Penjualan");
    case Pendapatan:
        return QStringLiteral("Pendapatan");
    case Pengeluaran:
        return QStringLiteral("Pengeluaran");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

QColor DashboardChart::lineColor(Line line) {
    switch (line) {
    case Penjualan:
        return Theme::seed();
    case Pendapatan:
        return Theme::statusGreen();
    case Pengeluaran:
        return Theme::statusRed();
    }
    return {};
}

void DashboardChart::setData(const QList<int>& days,
                             const std::array<QList<double>, kLines>& values) {
    m_days = days;
    m_values = values;
    for (int i = 0; i < kLines; ++i) {
        QList<QPointF> points;
        const QList<double>& line = m_values[i];
        points.reserve(days.size());
        // The days and each value list are matched by index, and each line stops at the shorter of
        // the two: days [1,2,3] with two values give two points.
        for (qsizetype d = 0; d < days.size() && d < line.size(); ++d)
            points.append(QPointF(days.at(d), line.at(d)));
        m_lines[i]->replace(points);
        m_fillEdges[i]->replace(points);
    }
    // The last day sets the x extent: days 1 to 30 give 30.
    setXAxis(days.isEmpty() ? 0 : days.last());
    // One top is worked out from all three lists, so the lines share a single scale.
    setYAxis(dashboard_chart::axisMax({m_values[0], m_values[1], m_values[2]}));
    if (m_readout->isVisible())
        showReadout(m_readout->property("day").toInt());
}

void DashboardChart::setXAxis(int days) {
    if (days == m_labelledDays)
        return;
    m_labelledDays = days;
    clearCategories(m_xAxis);
    const int step = dashboard_chart::labelStep(days);
    // Labels start at day 1 and go up in steps: a step of 5 over 30 days labels 1, 6, 11, 16, 21
    // and 26. Even with no days, "1" is labelled.
    for (int day = 1; day <= std::max(days, 1); day += step)
        m_xAxis->append(QString::number(day), day);
    // A single day still needs a width to stand in.
    if (days > 1)
        m_xAxis->setRange(1, days);
    else
        m_xAxis->setRange(0.5, 1.5);
}

void DashboardChart::setYAxis(double top) {
    // An exact match skips the relabelling, which would otherwise run on every setData.
    if (top == m_axisMax)
        return;
    m_axisMax = top;
    clearCategories(m_yAxis);
    // Category labels must differ; near small tops two quarters can round to the same text.
    QStringList used;
    for (int step = 0; step <= kYSteps; ++step) {
        // A top of 1000 gives labels at 0, 250, 500, 750 and 1000.
        const double value = top * step / kYSteps;
        QString label = shortRp(std::llround(value));
        while (used.contains(label))
            label += QChar(0x200B);
        used.append(label);
        m_yAxis->append(label, value);
    }
    m_yAxis->setRange(0, top);
}

QStringList DashboardChart::yLabels() const {
    QStringList labels = m_yAxis->categoriesLabels();
    for (QString& label : labels)
        label.remove(QChar(0x200B));
    return labels;
}

QStringList DashboardChart::xLabels() const {
    return m_xAxis->categoriesLabels();
}

QPoint DashboardChart::positionOfDay(int day) const {
    // Maps the day at half the axis top through the axes of the first line, then from scene to
    // view coordinates, which gives a point halfway up the plot over that day.
    const QPointF inChart = chart()->mapToPosition(QPointF(day, m_axisMax / 2), m_lines[0]);
    return mapFromScene(chart()->mapToScene(inChart));
}

void DashboardChart::showReadout(int day) {
    if (m_days.isEmpty())
        return;
    // Pointing beyond the data snaps to the first or last day. A day missing from a list with gaps
    // shows nothing new.
    day = std::clamp(day, m_days.first(), m_days.last());
    const qsizetype index = m_days.indexOf(day);
    if (index < 0)
        return;
    for (int i = 0; i < kLines; ++i) {
        // A day whose value list is too short is shown as 0.
        const double value = index < m_values[i].size() ? m_values[i].at(index) : 0.0;
        m_readoutLines[i]->setText(lineName(Line(i)) + QLatin1Char('\n') +
                                   formatRupiah(std::llround(value)));
    }
    m_readout->setProperty("day", day);

    const QRectF plot = chart()->plotArea();
    const qreal x = chart()->mapToPosition(QPointF(day, 0), m_lines[0]).x();
    m_guide->setLine(QLineF(x, plot.top(), x, plot.bottom()));
    m_guide->show();

    // The size is refreshed for the new texts before its width is used to place it.
    m_readout->adjustSize();
    const int guideX = mapFromScene(chart()->mapToScene(QPointF(x, plot.top()))).x();
    // Placed 10 px right of the guide, or flipped to the left side when it would overflow. With a
    // 600 px view, a 150 px read-out and the guide at 500, 510 + 150 > 600, so left becomes 340.
    int left = guideX + 10;
    if (left + m_readout->width() > width())
        left = guideX - 10 - m_readout->width();
    m_readout->move(std::max(0, left), 2);
    m_readout->show();
    m_readout->raise();
}

void DashboardChart::hideReadout() {
    m_readout->hide();
    m_guide->hide();
}

void DashboardChart::pointAt(const QPointF& position) {
    const QPointF inChart = chart()->mapFromScene(mapToScene(position.toPoint()));
    // The plot area is widened 6 px on each side, so the first and last days can still be reached
    // at its edges.
    if (!chart()->plotArea().adjusted(-6, 0, 6, 0).contains(inChart)) {
        hideReadout();
        return;
    }
    // The x value under the pointer is rounded to the nearest whole day.
    showReadout(qRound(chart()->mapToValue(inChart, m_lines[0]).x()));
}

void DashboardChart::mouseMoveEvent(QMouseEvent* event) {
    // The chart view's own handling runs first, then the read-out follows the pointer.
    QChartView::mouseMoveEvent(event);
    pointAt(event->position());
}

void DashboardChart::mousePressEvent(QMouseEvent* event) {
    QChartView::mousePressEvent(event);
    pointAt(event->position());
}

void DashboardChart::leaveEvent(QEvent* event) {
    QChartView::leaveEvent(event);
    hideReadout();
}
