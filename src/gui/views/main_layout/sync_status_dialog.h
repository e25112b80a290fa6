#pragma once

#include "gui/views/main_layout/barrier_dialog.h"

#include <QDateTime>
#include <QPointer>

class AutoSyncService;

// "Status Sinkronisasi": the state of the automatic sync at the moment it was opened (it does
// not follow later changes), when the last run succeeded, a note while transactions wait, and
// "Tutup". Unless a run is going on, "Sync Sekarang" closes it and starts a run by hand, whose
// toasts report the outcome.
class SyncStatusDialog final : public BarrierDialog {
    Q_OBJECT
public:
    SyncStatusDialog(QWidget* host, AutoSyncService& autoSync);

    // The state in one line: "Sedang sinkronisasi...", "Sync gagal: <error>",
    // "Semua data sudah tersinkron" or "<n> transaksi belum ter-sync".
    static QString statusText(const AutoSyncService& autoSync);
    // "dd MMM yyyy HH:mm" with the program's month abbreviations: "05 Mar 2025 09:05".
    static QString formatMoment(const QDateTime& moment);

    // Null while a run is going on.
    QPushButton* syncNowButton() const { return m_syncNow; }

private:
    QPointer<AutoSyncService> m_autoSync;
    QPushButton* m_syncNow = nullptr;
};
