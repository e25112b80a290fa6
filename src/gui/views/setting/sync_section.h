#pragma once

#include "core/sync/sync_status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class AutoSyncService;
class BusySpinner;
class DataTile;
class QLabel;
class ServiceRegistry;
class SyncProgress;
class SyncService;

// "Sinkronisasi Data", the settings page's card for the sync: the state of the automatic sync
// (when one runs), a note that new transactions go to the server by themselves, and three tiles
// for special needs: a run now, fresh master data from the server, and sending every local row
// (a new device, a migration). The last two ask first and show their progress under the tiles;
// none of them locks out the others or an automatic run.
class SyncSection final : public QWidget {
    Q_OBJECT
public:
    explicit SyncSection(ServiceRegistry& registry, QWidget* parent = nullptr);

    // How long ago `moment` was, seen from `now`: "baru saja", "<m> menit lalu", "<h> jam lalu",
    // and from a day on the day/month and time ("3/7 09:05").
    static QString fmtTime(const QDateTime& moment, const QDateTime& now);

    // The status box's text; empty without an automatic sync.
    QString statusText() const;
    SyncProgress* progress() const { return m_progress; }

    // What the three tiles do.
    QCoro::Task<void> syncNow();
    void askRefreshMasterData();
    void askSendAll();

private:
    using LongWork = std::function<QCoro::Task<void>(SyncService&)>;

    QCoro::Task<void> refreshMasterData();
    QCoro::Task<void> sendAll();
    // Work straight on SyncService with its toasts ("Gagal: " + the failure) and the progress.
    QCoro::Task<void> runLongWork(QString startText, LongWork work, QString doneText);
    void refreshStatus();
    // Counts the long actions under way: the progress line shows while there is one.
    void beginLongWork(const QString& text);
    void endLongWork();

    ServiceRegistry& m_registry;
    SyncService& m_sync;
    QPointer<AutoSyncService> m_autoSync;
    QWidget* m_statusBox = nullptr;
    BusySpinner* m_statusSpinner = nullptr;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
    SyncProgress* m_progress = nullptr;
    int m_longWork = 0;
};
