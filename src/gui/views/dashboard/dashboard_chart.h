#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

#include <array>

class QAreaSeries;
class QCategoryAxis;
class QFrame;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;

// The month's line chart of the dashboard: revenue (blue), net income (green) and expenses (red)
// per day, each a line without markers over a soft fill; day labels every ceil(days / 6) days,
// the vertical axis from 0 to 1.25 times the largest value with short money labels, horizontal
// grid lines only. Pointing at the chart shows the three values of the nearest day, each in its
// line's colour.
//
// New figures replace the points of the existing series; nothing is rebuilt, so a refresh costs
// the window next to nothing.
class DashboardChart final : public QChartView {
    Q_OBJECT
public:
    enum Line { Penjualan, Pendapatan, Pengeluaran };
    static constexpr int kLines = 3;

    explicit DashboardChart(QWidget* parent = nullptr);

    static QString lineName(Line line);
    static QColor lineColor(Line line);

    void setData(const QList<int>& days, const std::array<QList<double>, kLines>& values);

    // The vertical axis's range and labels, and the days labelled under the chart.
    double axisMax() const { return m_axisMax; }
    QStringList yLabels() const;
    QStringList xLabels() const;

    // The read-out of a day of the chart ("Penjualan\nRp 1.500", ... ); hidden while the pointer
    // is elsewhere.
    void showReadout(int day);
    void hideReadout();
    QFrame* readout() const { return m_readout; }
    // Where the day's points lie on this widget.
    QPoint positionOfDay(int day) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void pointAt(const QPointF& position);
    void setYAxis(double top);
    void setXAxis(int days);

    std::array<QLineSeries*, kLines> m_lines{};
    std::array<QLineSeries*, kLines> m_fillEdges{};
    std::array<QAreaSeries*, kLines> m_fills{};
    QCategoryAxis* m_xAxis = nullptr;
    QCategoryAxis* m_yAxis = nullptr;
    QGraphicsLineItem* m_guide = nullptr;
    QFrame* m_readout = nullptr;
    std::array<QLabel*, kLines> m_readoutLines{};
    QList<int> m_days;
    std::array<QList<double>, kLines> m_values;
    double m_axisMax = 0;
    int m_labelledDays = -1;
};
