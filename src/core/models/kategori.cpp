/*
 * Builds a Kategori from a map or a query row. Both routes share read(), so the checks and error
 * messages are the same.
 */
#include "core/models/kategori.h"

#include "core/models/map_reader.h"

Kategori Kategori::fromMap(const QVariantMap& map) {
    return read(MapReader(map, "Kategori"));
}

Kategori Kategori::fromFields(const FieldSource& fields) {
    return read(MapReader(fields, "Kategori"));
}

Kategori Kategori::read(const MapReader& r) {
    Kategori k;
    k.id_kategori = r.optionalInt("id_kategori");
    k.nama_kategori = r.requiredText("nama_kategori");
    r.optionalInt("is_synced"); // validated, not kept
    return k;
}
