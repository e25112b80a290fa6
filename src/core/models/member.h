/*
 * A registered customer with an optional id, code, address and telephone; fromMap reads it from a
 * map, fromFields from a query row, both through the private read, and toMap writes it back.
 */
#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class FieldSource;
class MapReader;

// A registered customer.
struct Member {
    std::optional<qint64> id_member;
    std::optional<QString> kode_member;
    QString nama;
    std::optional<QString> alamat;
    std::optional<QString> telepon;
    qint64 is_synced = 0;

    static Member fromMap(const QVariantMap& map);
    // The same straight from a query row.
    static Member fromFields(const FieldSource& fields);
    QVariantMap toMap() const;

private:
    static Member read(const MapReader& r);
};
