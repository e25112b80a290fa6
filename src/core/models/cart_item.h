#pragma once

#include "core/models/produk.h"

#include <QList>

// One line of the till's cart: the product as it was when the line was made, and how many.
struct CartItem {
    Produk produk;
    qint64 jumlah = 1;

    // The selling price less the per-unit discount, never below 0 nor above the price.
    qint64 hargaSetelahDiskon() const;
    qint64 subtotal() const { return jumlah * hargaSetelahDiskon(); }
    // Lines are the same product when the product ids are equal.
    bool isSameProduk(const Produk& other) const { return produk.id_produk == other.id_produk; }
};
