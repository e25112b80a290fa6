#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A product category row.
struct Kategori {
    std::optional<qint64> id_kategori;
    QString nama_kategori;

    static Kategori fromMap(const QVariantMap& map);
};
