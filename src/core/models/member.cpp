/*
 * Converts Member rows to and from maps, reading through MapReader's strict typing.
 */
#include "core/models/member.h"

#include "core/models/map_reader.h"

Member Member::fromMap(const QVariantMap& map) {
    return read(MapReader(map, "Member"));
}

Member Member::fromFields(const FieldSource& fields) {
    return read(MapReader(fields, "Member"));
}

Member Member::read(const MapReader& r) {
    Member m;
    m.id_member = r.optionalInt("id_member");
    m.kode_member = r.optionalText("kode_member");
    m.nama = r.requiredText("nama");
    m.alamat = r.optionalText("alamat");
    m.telepon = r.optionalText("telepon");
    // A missing or NULL is_synced reads as 0, but a non-integer value still throws.
    m.is_synced = r.intOr("is_synced", 0);
    return m;
}

QVariantMap Member::toMap() const {
    // Empty optional fields are written as invalid QVariants, so fromMap reads them back as
    // missing.
    return {
        {QStringLiteral("id_member"), toVariant(id_member)},
        {QStringLiteral("kode_member"), toVariant(kode_member)},
        {QStringLiteral("nama"), nama},
        {QStringLiteral("alamat"), toVariant(alamat)},
        {QStringLiteral("telepon"), toVariant(telepon)},
        {QStringLiteral("is_synced"), is_synced},
    };
}
