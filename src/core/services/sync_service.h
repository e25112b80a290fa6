#pragma once

#include "core/registry/service.h"
#include "core/sync/pull_window.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ServiceRegistry;
struct TransactionTable;

// Moves the shop's data between the local database and the cloud account. Transactions made here
// are pushed and the server's copy of the sync window pulled back over them; master data and the
// store settings come from the server. Keeps nothing between calls: the state is is_synced in the
// database.
//
// The long writes of a pull run on a connection of their own on a pool thread, so the window keeps
// painting; pushes go in batches of kBatchSize rows per table, one request each.
class SyncService final : public QObject, public Service {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 500;
    // A stock pull that changed at most this many products updates them in the product list in
    // place; more are read anew off the user-interface thread.
    static constexpr qsizetype kRefreshInPlaceMost = 2000;
    static QString tag() { return QStringLiteral("[SyncService]"); }

    explicit SyncService(ServiceRegistry& registry, QObject* parent = nullptr);

    // The window of the current local date.
    SyncWindow currentWindow() const;

    // Sends the unsynced sales, purchases, expenses and returns (a return after its sale) and
    // marks what the server accepted.
    // Throws ApiConnectionError without a reply; a refusal ends quietly.
    QCoro::Task<void> pushData();
    // Sends every category, product, member and supplier and the unsynced transactions. Throws
    // with the server's message or "Push semua data gagal".
    QCoro::Task<void> pushAllData();
    // Replaces categories, products, members and suppliers by the server's, in one transaction.
    // Throws with the server's message or "Pull data gagal", or the database's error.
    QCoro::Task<void> pullData();
    // A new till, without a single category, product, member or supplier, takes the shop's whole
    // master data with pullData and the lists are reloaded; true when it did. Any other till is
    // left alone (false). Throws as pullData.
    QCoro::Task<bool> pullMasterDataIfEmpty();
    // Refreshes stock and prices only, and shows the products whose values changed anew; never
    // throws.
    QCoro::Task<void> pullStokProduk();
    // Overwrites the store settings row; never throws.
    QCoro::Task<void> pullSetting();
    // Replaces the transactions of [dari, sampai] by the server's copy. Throws with the server's
    // message or "Pull transaksi gagal".
    QCoro::Task<PullSummary> pullTransaksi(QString dari, QString sampai);
    // Full sync on request (the welcome dialog): pull everything, then push; reports by toasts
    // and never throws.
    QCoro::Task<void> syncAll();
    // Replaces the ten tables by a JSON backup's (DatabaseRestore), then reloads the pages.
    // Failures reach the caller.
    QCoro::Task<void> restoreDatabase(QByteArray text);
    // Reloads the lists of the registered controllers and asks the screens to show the reload
    // dialog with `message` (reloadRequested).
    void _reloadApp(const QString& message);

signals:
    // Long work under way, for a progress line: what is done ("Mengirim transaksi") and how far.
    void progressChanged(const QString& step, int done, int total);
    // The screens show "Berhasil" with the message and rebuild the main layout on "OK".
    void reloadRequested(const QString& message);

private:
    struct Outgoing;
    struct Batch;

    // One read of the waiting rows (only the returns, for the round after their sales) and
    // their pushes; true when it sent sales.
    QCoro::Task<bool> pushRound(bool returnsOnly);
    static Outgoing readUnsynced(const QSqlDatabase& db, bool withKeys, bool returnsOnly = false);
    // The same read on a connection of its own on a pool thread: thousands of waiting sales
    // take long enough to freeze the window.
    QFuture<Outgoing> readUnsyncedInBackground(bool withKeys, bool returnsOnly = false) const;
    QJsonArray masterRows(const QString& table) const;
    // Marks the rows a batch carried as synced and applies the server's new ids, in one
    // transaction.
    void markSent(const Batch& batch, const QJsonObject& reply);
    QString databaseFile() const;
    void reloadMasterLists();

    ServiceRegistry& m_registry;
};
