#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A purchase header as the purchase list shows it (nama_supplier is joined from supplier).
struct Pembelian {
    std::optional<qint64> id_pembelian;
    qint64 id_supplier = 0;
    qint64 total_item = 0;
    qint64 total_harga = 0;
    std::optional<QString> created_at;
    std::optional<QString> nama_supplier;

    static Pembelian fromMap(const QVariantMap& map);
};
