#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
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

    bool hasLines() const { return !lines.isEmpty(); }
    // "id_penjualan_lokal": the local id in a push.
    QString localKey() const { return key + QStringLiteral("_lokal"); }
};

namespace sync_tables {

const TransactionTable& penjualan();
const TransactionTable& pembelian();
const TransactionTable& pengeluaran();
// The three, in push order.
const QList<const TransactionTable*>& transactions();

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
