#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <optional>
#include <variant>

namespace tarvo::cloud {

// One value a till sends or receives: its key on the wire (the program's column name), the
// column that keeps it on the service, its type and its bounds.
struct SyncField {
    enum class Type { Integer, Real, Text, Timestamp };

    QString key;
    QString column;
    Type type = Type::Integer;
    bool required = false;
    // Stored when the key is absent or null (a null QVariant: NULL).
    QVariant fallback;
    qint64 minimum = std::numeric_limits<qint64>::min(); // integers
    qsizetype maxLength = 255;                           // texts
    // False for a value the tills send but do not get back in pulls.
    bool pulled = true;
    // The only texts accepted, when not empty.
    QStringList choices = {};
};

// The synchronised rows of one of the program's tables, field by field in the order the service
// stores them.
struct SyncTable {
    QString wireName; // "penjualan", "produk", ...
    QString table;    // the service's table
    QList<SyncField> fields;

    QStringList columns() const;
    // The row as the service stores it (one value per field), or why it cannot be stored.
    // Keys outside the fields and `allowed` are refused; "is_synced" is ignored.
    std::variant<QVariantList, QString> read(const QJsonObject& object,
                                             const QStringList& allowed = {}) const;
    // The stored values back under their wire keys; nulls stay JSON null.
    QJsonObject toJson(const QVariantList& values) const;
    int indexOf(const QString& key) const;
};

// Everything a till synchronises, with the fields the program sends and reads.
namespace sync_schema {
const SyncTable& kategori();
const SyncTable& produk();
const SyncTable& member();
const SyncTable& supplier();
const SyncTable& penjualan();
const SyncTable& penjualanDetail();
const SyncTable& pembelian();
const SyncTable& pembelianDetail();
const SyncTable& pengeluaran();
// A till's returns of sold goods, an added key "penjualan_return" of the pushes and of
// pull-transaksi (a till that does not send it pushes no returns). Kept in two plain tables:
//   store_returns (store_id, id, installation, local_id, id_penjualan, alasan, total_item,
//                  total_refund, created_at, received_at), key (store_id, id): `id` is the
//     return's number in the store and `id_penjualan` the store's id of the returned sale
//     (store_sales.id); `total_refund` is the money handed back in whole Rupiah, `created_at`
//     the till's local time of the return.
//   store_return_lines (store_id, parent_id, line_no, id_produk, nama_produk, jumlah,
//                       harga_jual, subtotal), key (store_id, parent_id, line_no): `parent_id`
//     is store_returns.id; the goods went back into stock.
// A sale's figures net of returns: its store_sales row minus the store_returns rows naming it.
const SyncTable& penjualanReturn();
const SyncTable& penjualanReturnDetail();
} // namespace sync_schema

} // namespace tarvo::cloud
