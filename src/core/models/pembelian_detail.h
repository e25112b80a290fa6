#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A purchase line as a purchase's details show it.
struct PembelianDetail {
    qint64 harga_beli = 0;
    qint64 jumlah = 0;
    qint64 subtotal = 0;
    std::optional<QString> nama_produk;

    static PembelianDetail fromMap(const QVariantMap& map);
};
