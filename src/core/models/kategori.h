#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class FieldSource;
class MapReader;

// A product category row.
struct Kategori {
    std::optional<qint64> id_kategori;
    QString nama_kategori;

    static Kategori fromMap(const QVariantMap& map);
    // The same straight from a query row.
    static Kategori fromFields(const FieldSource& fields);

private:
    static Kategori read(const MapReader& r);
};
