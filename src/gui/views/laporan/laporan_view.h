#pragma once

#include "core/controllers/laporan_controller.h"
#include "core/platform/download_folder.h"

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
// supplier purchases on two tabs, and the statement saved as a PDF in the user's downloads.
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

    // Builds the statement of the shown figures off the window's thread and saves it as
    // "LabaRugi_<start>_<end>.pdf" in the download folder, replacing an earlier export.
    QCoro::Task<void> downloadPdf();
    // Where the PDF goes; this system's folders unless set (tests point it at a temporary one).
    void setSaveFolders(const UserFolders& folders) { m_saveFolders = folders; }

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
    void showDownloadState();

    ServiceRegistry& m_registry;
    std::unique_ptr<LaporanController> m_controller;
    DayTableModel* m_dayModel = nullptr;
    QPushButton* m_download = nullptr;
    bool m_exporting = false;
    std::optional<UserFolders> m_saveFolders;
    QPushButton* m_dari = nullptr;
    QPushButton* m_sampai = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_body = nullptr;
    // The debts' page does not show the controller's latest figures yet.
    bool m_hutangStale = true;
};
