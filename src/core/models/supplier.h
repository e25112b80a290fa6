#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class FieldSource;
class MapReader;

// A supplier of stock.
struct Supplier {
    std::optional<qint64> id_supplier;
    QString nama;
    std::optional<QString> alamat;
    std::optional<QString> telepon;
    qint64 is_synced = 0;

    static Supplier fromMap(const QVariantMap& map);
    // The same straight from a query row.
    static Supplier fromFields(const FieldSource& fields);
    QVariantMap toMap() const;

private:
    static Supplier read(const MapReader& r);
};
