#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tarvo::cloud {

// A sale, purchase or expense as one till sent it: its id at the till, its values in the
// order of its SyncTable and its lines (none for an expense).
struct PushedTransaction {
    qint64 localId = 0;
    QVariantList values;
    QList<QVariantList> lines;
};

// One push, checked: master data only from "/sync/push-all". Values are in the order of the
// tables in sync_schema.
struct SyncPush {
    QString installation; // empty: a till that does not name itself
    QList<QVariantList> kategori;
    QList<QVariantList> produk;
    QList<QVariantList> member;
    QList<QVariantList> supplier;
    QList<PushedTransaction> penjualan;
    QList<PushedTransaction> pembelian;
    QList<PushedTransaction> pengeluaran;
    QList<PushedTransaction> penjualanReturn;
};

// Where each pushed transaction is kept: its id on the service by its id at the till.
struct SyncPushResult {
    QHash<qint64, qint64> penjualan;
    QHash<qint64, qint64> pembelian;
    QHash<qint64, qint64> pengeluaran;
    QHash<qint64, qint64> penjualanReturn;
};

// The synchronised data of every store. Implementations keep all of it, the record of which
// till sent which transaction included, in their database, so several service processes can
// share one.
class SyncStore {
public:
    virtual ~SyncStore() = default;

    // Stores the whole push in one transaction (or, when it throws, nothing of it). Master rows
    // are inserted or replaced by their id. A transaction this till already pushed (same local
    // id, or the service's id it was given, and time) is not stored again, but a purchase
    // pushed again takes the payment status sent with it (a debt paid at the till); a local id that
    // another transaction of the store holds gets a new one. Stock follows the sales (minus),
    // purchases and returns (plus) stored now, except for products sent in the same push, whose
    // stock is taken as sent.
    virtual SyncPushResult store(qint64 storeId, const SyncPush& push, const QDateTime& now) = 0;

    // {"kategori", "produk", "member", "supplier"}: every row under the program's keys.
    virtual QJsonObject masterData(qint64 storeId) const = 0;

    // {"penjualan", "pembelian", "pengeluaran", "penjualan_return"} whose time lies on the days
    // from `dari` to `sampai`, both included; all but expenses with their lines under "detail".
    virtual QJsonObject transactions(qint64 storeId, const QDate& dari,
                                     const QDate& sampai) const = 0;
};

} // namespace tarvo::cloud
