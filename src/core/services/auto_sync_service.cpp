/*
 * Runs the push-and-pull sync with the cloud service on its own, from four single-shot timers
 * (start, reconnect or login, transaction burst, retry) and one periodic timer, all of which end
 * in startSilentRun and then _runSync. _runSync lets only one run go at a time and none while
 * offline; the state it leaves behind is published through the properties and their signals. A run
 * that fails on the connection, while transactions still wait, arms the retry timer with a delay
 * that doubles each time; a successful run stops it and resets the delay. onInit starts the
 * watching and onClose stops every timer and the network watch.
 */
#include "core/services/auto_sync_service.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/connectivity.h"
#include "core/platform/heap_release.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/sync_service.h"
#include "core/sync/sync_tables.h"

#include <QDebug>

#include <algorithm>

AutoSyncService::AutoSyncService(ServiceRegistry& registry, QObject* parent)
    : AutoSyncService(registry, Delays{}, parent) {}

AutoSyncService::AutoSyncService(ServiceRegistry& registry, Delays delays, QObject* parent)
    : QObject(parent), m_registry(registry), m_delays(delays) {
    // All four one-shot timers call the same slot, so a timer started again before it fires still
    // gives only one run.
    for (QTimer* once : {&m_afterTransaction, &m_afterStart, &m_afterReconnect, &m_retry}) {
        once->setSingleShot(true);
        connect(once, &QTimer::timeout, this, &AutoSyncService::startSilentRun);
    }
    m_afterTransaction.setInterval(m_delays.afterTransaction);
    m_afterStart.setInterval(m_delays.afterStart);
    m_afterReconnect.setInterval(m_delays.afterReconnect);
    // The retry delay starts at its shortest; planRetry doubles it and a successful run puts it
    // back.
    m_retryDelay = m_delays.retryFirst;
    m_periodic.setInterval(m_delays.periodic);
    connect(&m_periodic, &QTimer::timeout, this, [this] {
        // The single-shot timers skip this check because _runSync itself gives up when offline.
        if (!m_isOnline)
            return;
        qDebug().noquote() << tag() << "Periodic sync (5m)";
        startSilentRun();
    });
}

void AutoSyncService::onInit() {
    _startConnectivityWatch();
    _startPeriodicSync();
    m_afterStart.start();
}

void AutoSyncService::onClose() {
    m_periodic.stop();
    m_afterTransaction.stop();
    m_afterStart.stop();
    m_afterReconnect.stop();
    m_retry.stop();
    disconnect(m_connectivityWatch);
}

void AutoSyncService::_startConnectivityWatch() {
    m_connectivity = m_registry.find<Connectivity>();
    // Set before the watch is connected, so the first state is known at once; m_isOnline starts
    // false, so a connected machine emits isOnlineChanged here.
    setOnline(_isConnected());
    if (m_connectivity)
        m_connectivityWatch = connect(m_connectivity, &Connectivity::onlineChanged, this,
                                      &AutoSyncService::onConnectivityChanged);
}

void AutoSyncService::_startPeriodicSync() {
    m_periodic.start();
}

// Without a network watcher the machine counts as online: runs are tried and fail on their own.
bool AutoSyncService::_isConnected() const {
    return !m_connectivity || m_connectivity->isOnline();
}

void AutoSyncService::onConnectivityChanged(bool online) {
    const bool wasOnline = m_isOnline;
    setOnline(online);
    // Only the step from offline to online starts a run; repeated online reports change nothing.
    if (!wasOnline && online) {
        qDebug().noquote() << tag() << "Koneksi kembali → mulai sync";
        m_afterReconnect.start();
    }
}

void AutoSyncService::triggerAfterLogin() {
    qDebug().noquote() << tag() << "Login → mulai sync";
    m_afterReconnect.start();
}

void AutoSyncService::triggerAfterTransaction() {
    // A debounce: every new transaction moves the one pending run further out.
    m_afterTransaction.start();
    refreshPendingCount();
}

QCoro::Task<void> AutoSyncService::syncManual() {
    co_await _runSync(false);
}

void AutoSyncService::startSilentRun() {
    // Nobody waits for this run; _runSync catches its own failures.
    _runSync(true);
}

void AutoSyncService::refreshPendingCount() {
    try {
        const int total = sync_tables::waitingCount(m_registry.get<DatabaseHelper>().database());
        if (total != m_pendingCount) {
            m_pendingCount = total;
            emit pendingCountChanged();
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << tag() << "pendingCount gagal:" << errorText(error);
    }
}

QCoro::Task<void> AutoSyncService::_runSync(bool silent) {
    // A trigger that comes during a run is dropped, not queued.
    if (m_isSyncing)
        co_return;
    if (!m_isOnline) {
        qDebug().noquote() << tag() << "Skip sync — offline";
        co_return;
    }
    // The service may be destroyed while a step is awaited; self turns null then, and the registry
    // reference is taken now so later lines need no member of this.
    QPointer<AutoSyncService> self(this);
    ServiceRegistry& registry = m_registry;
    setSyncing(true);
    setLastError(QString());
    emit syncStarted();
    qDebug().noquote() << tag() << "Mulai sync...";
    try {
        SyncService& sync = registry.get<SyncService>();
        co_await sync.pushData();
        // The first run of a new till brings the shop's products; later runs refresh stock.
        if (!co_await sync.pullMasterDataIfEmpty())
            co_await sync.pullStokProduk();
        co_await sync.pullSetting();
        const SyncWindow window = sync.currentWindow();
        co_await sync.pullTransaksi(window.dari, window.sampai);
        // Destroyed during the pulls: nothing of the object may be touched any more.
        if (!self)
            co_return;
        m_lastSyncTime = registry.get<Clock>().now();
        emit lastSyncTimeChanged();
        refreshPendingCount();
        m_retry.stop();
        m_retryDelay = m_delays.retryFirst;
        qDebug().noquote() << tag()
                           << QStringLiteral("Sync selesai ✓ (%1)")
                                  .arg(m_lastSyncTime.toString(Qt::ISODateWithMs));
        if (!silent)
            notify::sukses(registry, QStringLiteral("Data berhasil disinkronkan dengan server"));
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Sync gagal: ") + errorText(error);
        if (self) {
            setLastError(errorText(error));
            // Only a failure to reach the service plans a retry; other failures wait for the next
            // trigger.
            if (dynamic_cast<const ApiConnectionError*>(&error))
                planRetry();
        }
        // notify::error writes the same console line before its toast.
        if (silent)
            qDebug().noquote() << tag() << text;
        else
            notify::error(registry, "[AutoSync]", text);
    }
    // The run's reply bodies and their decoded rows are gone by now: hundreds of megabytes on
    // a large shop, which the process would otherwise keep.
    heap_release::releaseSoon();
    // Skipped if the object was destroyed during the run; heap_release was still asked to free
    // memory above.
    if (self) {
        setSyncing(false);
        emit syncFinished();
    }
}

void AutoSyncService::planRetry() {
    refreshPendingCount();
    // With nothing waiting there is nothing to hurry for, and an armed retry timer is left as it
    // stands. With retryFirst 5000 and retryLongest 60000 the tries come after 5, 10, 20, 40, 60,
    // 60 … seconds.
    if (m_pendingCount == 0 || m_retry.isActive())
        return;
    m_retry.start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, m_delays.retryLongest);
}

void AutoSyncService::setSyncing(bool syncing) {
    // The setters emit only on a real change.
    if (syncing == m_isSyncing)
        return;
    m_isSyncing = syncing;
    emit isSyncingChanged();
}

void AutoSyncService::setLastError(const QString& error) {
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void AutoSyncService::setOnline(bool online) {
    if (online == m_isOnline)
        return;
    m_isOnline = online;
    emit isOnlineChanged();
}

void AutoSyncTrigger::triggerAfterTransaction() {
    // Does nothing when no AutoSyncService is registered.
    if (auto* autoSync = m_registry.find<AutoSyncService>())
        autoSync->triggerAfterTransaction();
}
