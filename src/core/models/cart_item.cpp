/*
 * Computes a cart line's discounted unit price, clamped between zero and the price.
 */
#include "core/models/cart_item.h"

#include <algorithm>

qint64 CartItem::hargaSetelahDiskon() const {
    const qint64 harga = std::max<qint64>(produk.harga_jual, 0);
    return std::clamp<qint64>(produk.harga_jual - produk.diskon, 0, harga);
}
