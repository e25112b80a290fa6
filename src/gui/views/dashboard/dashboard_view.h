#pragma once

#include "core/controllers/dashboard_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QDate>
#include <QWidget>

#include <array>

class DashboardChart;
class QLabel;
class QPushButton;
class QStackedWidget;
class ResponsiveGrid;
class ServiceRegistry;

// The owner's first page: today's sales, the month's sales, net income and expenses, the
// master-data counts with shortcuts to their pages, and the month's chart. While a load that is
// not silent runs it shows only a spinner. Changed figures update the page in place.
class DashboardView final : public QWidget {
    Q_OBJECT
public:
    explicit DashboardView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~DashboardView() override;

    DashboardController& controller() const { return m_controller.get(); }
    DashboardChart* chart() const { return m_chart; }
    ResponsiveGrid* statGrid() const { return m_statGrid; }
    ResponsiveGrid* tileGrid() const { return m_tileGrid; }

    // "Senin, 17 Mar 2025" and "01 – 17 Mar 2025".
    static QString headerDate(const QDate& date);
    static QString chartPeriod(const QDate& date);

private:
    static constexpr int kStats = 4;
    static constexpr int kTiles = 4;

    QWidget* buildContent();
    QWidget* buildMainCard(QWidget* parent);
    QWidget* buildStatCard(int stat, QWidget* parent);
    QPushButton* buildTile(int tile, QWidget* parent);
    QWidget* buildChartCard(QWidget* parent);

    void showLoading();
    void showFigures();
    void showCounts();

    ServiceRegistry& m_registry;
    ControllerLease<DashboardController> m_controller;
    const QDate m_today;
    QStackedWidget* m_body = nullptr;
    QLabel* m_penjualanHariIni = nullptr;
    QLabel* m_transaksiHariIni = nullptr;
    std::array<QLabel*, kStats> m_statValues{};
    std::array<QLabel*, kTiles> m_tileCounts{};
    ResponsiveGrid* m_statGrid = nullptr;
    ResponsiveGrid* m_tileGrid = nullptr;
    QStackedWidget* m_chartBody = nullptr;
    DashboardChart* m_chart = nullptr;
};
