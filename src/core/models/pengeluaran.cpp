/*
 * Converts an expense between a map and the struct: fromMap requires deskripsi and nominal, takes
 * is_synced as 0 when absent, and toMap writes the fields back under the same keys.
 */
#include "core/models/pengeluaran.h"

#include "core/models/map_reader.h"

Pengeluaran Pengeluaran::fromMap(const QVariantMap& map) {
    const MapReader r(map, "Pengeluaran");
    Pengeluaran p;
    p.id_pengeluaran = r.optionalInt("id_pengeluaran");
    p.deskripsi = r.requiredText("deskripsi");
    p.nominal = r.requiredInt("nominal");
    p.created_at = r.optionalText("created_at");
    // A map without the key reads as unsynced.
    p.is_synced = r.intOr("is_synced", 0);
    return p;
}

QVariantMap Pengeluaran::toMap() const {
    return {
        {QStringLiteral("id_pengeluaran"), toVariant(id_pengeluaran)},
        {QStringLiteral("deskripsi"), deskripsi},
        {QStringLiteral("nominal"), nominal},
        {QStringLiteral("is_synced"), is_synced},
    };
}
