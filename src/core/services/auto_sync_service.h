#pragma once

#include "core/kasir/transaction_listener.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class Connectivity;
class ServiceRegistry;

// Keeps the local database and the cloud account in step without the user's help: a run shortly
// after start, every 5 minutes while online, one second after the network comes back and three
// seconds after the last of a burst of new sales, purchases and expenses. A run pushes, then
// pulls stock, settings and the sync window. Its state is what the sync indicator shows.
class AutoSyncService final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(QDateTime lastSyncTime READ lastSyncTime NOTIFY lastSyncTimeChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    static QString tag() { return QStringLiteral("[AutoSync]"); }

    // The delays of the timers; tests shorten them.
    struct Delays {
        std::chrono::milliseconds periodic{std::chrono::minutes(5)};
        std::chrono::milliseconds afterStart{2000};
        std::chrono::milliseconds afterReconnect{1000};
        std::chrono::milliseconds afterTransaction{3000};
        // After a run that found no service while transactions wait, the next try comes this
        // soon, then twice as late each time up to retryLongest: a service back after a short
        // outage gets the waiting sales within seconds instead of at the next periodic run.
        std::chrono::milliseconds retryFirst{5000};
        std::chrono::milliseconds retryLongest{60000};
    };

    explicit AutoSyncService(ServiceRegistry& registry, QObject* parent = nullptr);
    AutoSyncService(ServiceRegistry& registry, Delays delays, QObject* parent = nullptr);

    // Starts watching the network and the periodic timer, and plans a run after afterStart.
    void onInit() override;
    // Stops every timer and the network watch.
    void onClose() override;

    bool isSyncing() const { return m_isSyncing; }
    // Invalid until a run succeeded.
    QDateTime lastSyncTime() const { return m_lastSyncTime; }
    // Empty when the last run did not fail.
    QString lastError() const { return m_lastError; }
    int pendingCount() const { return m_pendingCount; }
    bool isOnline() const { return m_isOnline; }

    // A sale, purchase or expense was stored: one run afterTransaction after the last of a burst;
    // the pending count is refreshed at once.
    void triggerAfterTransaction();
    // A login stored a new token: the runs before it were refused, so a silent run follows after
    // afterReconnect instead of at the next tick of the periodic timer (a new till fills itself
    // with the shop's products right after its first login).
    void triggerAfterLogin();
    // A run started by hand: reports its outcome by toasts.
    QCoro::Task<void> syncManual();
    // Counts the transactions the server has not accepted yet; a failure keeps the old count.
    void refreshPendingCount();

signals:
    void isSyncingChanged();
    void lastSyncTimeChanged();
    void lastErrorChanged();
    void pendingCountChanged();
    void isOnlineChanged();
    // A run passed its guards and began / ended (successful or not).
    void syncStarted();
    void syncFinished();

private:
    void _startConnectivityWatch();
    void _startPeriodicSync();
    bool _isConnected() const;
    void onConnectivityChanged(bool online);
    QCoro::Task<void> _runSync(bool silent);
    // Starts a silent run nobody waits for.
    void startSilentRun();
    // Plans the next try after a run that reached no service, while transactions wait.
    void planRetry();
    void setSyncing(bool syncing);
    void setLastError(const QString& error);
    void setOnline(bool online);

    ServiceRegistry& m_registry;
    Delays m_delays;
    bool m_isSyncing = false;
    bool m_isOnline = false;
    QDateTime m_lastSyncTime;
    QString m_lastError;
    int m_pendingCount = 0;
    QTimer m_periodic;
    QTimer m_afterTransaction;
    QTimer m_afterStart;
    QTimer m_afterReconnect;
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay{0};
    QPointer<Connectivity> m_connectivity;
    QMetaObject::Connection m_connectivityWatch;
};

// Hands the controllers' "a transaction was stored" to the registered AutoSyncService.
class AutoSyncTrigger final : public TransactionListener {
public:
    explicit AutoSyncTrigger(ServiceRegistry& registry) : m_registry(registry) {}
    void triggerAfterTransaction() override;

private:
    ServiceRegistry& m_registry;
};
