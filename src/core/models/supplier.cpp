/*
 * Reads and writes a supplier record. fromMap and fromFields wrap their source in a MapReader
 * named "Supplier" and hand it to read, so a map and a query row obey the same rules; toMap writes
 * the same five keys back.
 */
#include "core/models/supplier.h"

#include "core/models/map_reader.h"

Supplier Supplier::fromMap(const QVariantMap& map) {
    return read(MapReader(map, "Supplier"));
}

Supplier Supplier::fromFields(const FieldSource& fields) {
    return read(MapReader(fields, "Supplier"));
}

// nama is the only required key; is_synced falls back to 0.
Supplier Supplier::read(const MapReader& r) {
    Supplier s;
    s.id_supplier = r.optionalInt("id_supplier");
    s.nama = r.requiredText("nama");
    s.alamat = r.optionalText("alamat");
    s.telepon = r.optionalText("telepon");
    s.is_synced = r.intOr("is_synced", 0);
    return s;
}

QVariantMap Supplier::toMap() const {
    return {
        {QStringLiteral("id_supplier"), toVariant(id_supplier)},
        {QStringLiteral("nama"), nama},
        {QStringLiteral("alamat"), toVariant(alamat)},
        {QStringLiteral("telepon"), toVariant(telepon)},
        {QStringLiteral("is_synced"), is_synced},
    };
}
