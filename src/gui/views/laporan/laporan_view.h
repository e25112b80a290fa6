#pragma once

#include "core/controllers/laporan_controller.h"

#include <QCoroTask>
#include <QWidget>

class DayTableModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QVBoxLayout;
class ServiceRegistry;

// The report page: the period, the profit-and-loss statement of its days and the unpaid
// supplier purchases on two tabs. The statement is saved as a PDF by whoever listens to
// downloadPdfRequested(); the page itself only gathers the figures.
class LaporanView final : public QWidget {
    Q_OBJECT
public:
    explicit LaporanView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~LaporanView() override;

    LaporanController& controller() const { return *m_controller; }
    QTabBar* tabs() const { return m_tabs; }

    // Lets the user pick the start (true) or the end of the period, then reloads.
    QCoro::Task<void> pickDate(bool start);
    // Asks "Tandai Lunas?" for the debt and marks it paid when confirmed.
    void confirmLunas(const HutangRow& hutang);

    // The name a debt card shows: the supplier's, or "Supplier #" and the purchase's own id.
    static QString namaSupplier(const HutangRow& hutang);

signals:
    // "Download PDF" was pressed while the period has day rows.
    void downloadPdfRequested();

private:
    QWidget* buildHeader();
    QWidget* buildPeriodRow();
    void showPeriod();
    void showState();
    void rebuild();
    QWidget* buildLabaRugi();
    QWidget* buildHutang();
    void replacePage(int index, QWidget* content);

    ServiceRegistry& m_registry;
    std::unique_ptr<LaporanController> m_controller;
    DayTableModel* m_dayModel = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_dari = nullptr;
    QPushButton* m_sampai = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_body = nullptr;
};
