/*
 * Builds a purchase header from a map through a MapReader named "Pembelian", with id_supplier read
 * as required and both totals taken as 0 when absent.
 */
#include "core/models/pembelian.h"

#include "core/models/map_reader.h"

Pembelian Pembelian::fromMap(const QVariantMap& map) {
    const MapReader r(map, "Pembelian");
    Pembelian p;
    p.id_pembelian = r.optionalInt("id_pembelian");
    // The one required key of the header itself.
    p.id_supplier = r.requiredInt("id_supplier");
    p.total_item = r.intOr("total_item", 0);
    p.total_harga = r.intOr("total_harga", 0);
    p.created_at = r.optionalText("created_at");
    p.nama_supplier = r.optionalText("nama_supplier");
    // Validated, not kept.
    r.optionalInt("diskon");
    r.optionalInt("bayar");
    r.optionalInt("is_synced");
    return p;
}
