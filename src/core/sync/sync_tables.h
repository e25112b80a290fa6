#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// What the sync engine knows about each kind of transaction: its tables, keys, the columns that
// leave the device and the keys kept from the server's copy, and the local tables that point at it.
struct TransactionTable {
    QString table;   // "penjualan"
    QString key;     // "id_penjualan"
    QString lines;   // "penjualan_detail"; empty for expenses
    QString lineKey; // "id_penjualan_detail"
    QStringList outgoing;
    QStringList lineOutgoing;
    QStringList incoming;
    QStringList lineIncoming;
    // Other local rows holding this kind's id, renumbered with it: (table, column).
    QList<QPair<QString, QString>> references;
    // Whether the lines have an is_synced of their own.
    bool linesSynced = true;
    // Conditions on an unsynced row (aliased "p"): one it must meet to be pushed now (else it
    // waits for a later push), and one under which it never leaves this till.
    QString readyCondition;
    QString keptCondition;
    // A kind added to the plain bodies: sent only when there are rows, marked synced only when
    // the reply's "ids" names it (a service that ignores it gets them again), and replaced by a
    // pull only when the reply carries it.
    bool added = false;

    bool hasLines() const { return !lines.isEmpty(); }
    // "id_penjualan_lokal": the local id in a push.
    QString localKey() const { return key + QStringLiteral("_lokal"); }
};

namespace sync_tables {

const TransactionTable& penjualan();
const TransactionTable& pembelian();
const TransactionTable& pengeluaran();
// Returns of sold goods ("penjualan_return"). A return is pushed only once its sale is: its
// id_penjualan is then the cloud account's id of the sale.
const TransactionTable& penjualanReturn();
// The four, in push order.
const QList<const TransactionTable*>& transactions();

// The rows of `t` (aliased "p") still waiting to reach the cloud account: unsynced and not kept
// here for good. pushFilter() narrows them to those a push sends now.
QString waitingFilter(const TransactionTable& t);
QString pushFilter(const TransactionTable& t);
// How many transactions of every kind wait to reach the cloud account.
int waitingCount(const QSqlDatabase& db);

// Gives penjualan_return its is_synced column (0 for every return this till already has) when
// the file has none yet; the schema's version stays as it is. Needs a writable connection.
void ensureReturnSyncColumn(const QSqlDatabase& db);

// A row as a JSON object holding only `columns` (those the row has); values as stored, SQL
// NULL as JSON null.
QJsonObject strip(const QVariantMap& row, const QStringList& columns);
// A row with every column but is_synced.
QJsonObject stripAll(const QVariantMap& row);

// A JSON value as a value to bind to `column`: integers stay integers, whole-number reals too
// (Qt's parser does not tell them apart), true and false are 1 and 0. A list or an object
// throws AppError.
QVariant bindable(const QJsonValue& value, const QString& column);

} // namespace sync_tables
