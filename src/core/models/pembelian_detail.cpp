/*
 * Builds a purchase line from a map; price, quantity and subtotal are required, and subtotal is
 * taken as stored, not recomputed from harga_beli × jumlah.
 */
#include "core/models/pembelian_detail.h"

#include "core/models/map_reader.h"

PembelianDetail PembelianDetail::fromMap(const QVariantMap& map) {
    const MapReader r(map, "PembelianDetail");
    PembelianDetail d;
    d.harga_beli = r.requiredInt("harga_beli");
    d.jumlah = r.requiredInt("jumlah");
    d.subtotal = r.requiredInt("subtotal");
    d.nama_produk = r.optionalText("nama_produk");
    // Validated, not kept.
    r.optionalInt("id_pembelian_detail");
    r.requiredInt("id_pembelian");
    r.requiredInt("id_produk");
    r.optionalText("kode_produk");
    return d;
}
