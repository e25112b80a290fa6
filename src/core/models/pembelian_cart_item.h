#pragma once

#include "core/models/produk.h"

#include <QtGlobal>

// One line of the purchase form's cart, held in memory only. The product's id identifies the
// line; the unit price paid starts as the product's purchase price and may be set to anything.
struct PembelianCartItem {
    Produk produk;
    qint64 jumlah = 1;
    qint64 hargaBeli = 0;

    qint64 subtotal() const { return hargaBeli * jumlah; }
};
