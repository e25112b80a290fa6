#include "core/models/kategori.h"

#include "core/models/map_reader.h"

Kategori Kategori::fromMap(const QVariantMap& map) {
    const MapReader r(map, "Kategori");
    Kategori k;
    k.id_kategori = r.optionalInt("id_kategori");
    k.nama_kategori = r.requiredText("nama_kategori");
    r.optionalInt("is_synced"); // validated, not kept
    return k;
}
