#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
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
} // namespace sync_schema

} // namespace tarvo::cloud
