/*
 * Reads and writes the store's settings. fromMap falls back to the same company name and receipt
 * type 1 that a default Setting starts with, so a missing key reads as the default value.
 */
#include "core/models/setting.h"

#include "core/models/map_reader.h"

Setting Setting::fromMap(const QVariantMap& map) {
    const MapReader r(map, "Setting");
    Setting s;
    s.id_setting = r.optionalInt("id_setting");
    // Must match the member's initialiser, or a row without the name would compare unequal to a
    // default Setting.
    s.nama_perusahaan = r.textOr("nama_perusahaan", QStringLiteral("Tarvo POS"));
    s.alamat = r.optionalText("alamat");
    s.telepon = r.optionalText("telepon");
    s.path_logo = r.optionalText("path_logo");
    s.tipe_nota = r.intOr("tipe_nota", 1);
    return s;
}

QVariantMap Setting::toMap() const {
    return {
        {QStringLiteral("id_setting"), toVariant(id_setting)},
        {QStringLiteral("nama_perusahaan"), nama_perusahaan},
        {QStringLiteral("alamat"), toVariant(alamat)},
        {QStringLiteral("telepon"), toVariant(telepon)},
        {QStringLiteral("path_logo"), toVariant(path_logo)},
        {QStringLiteral("tipe_nota"), tipe_nota},
    };
}
