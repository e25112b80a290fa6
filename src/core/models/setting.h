#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The store's settings as the program edits them: name, address, telephone, logo and receipt
// type. The tax and promotion columns of the row are not part of this record.
struct Setting {
    std::optional<qint64> id_setting;
    QString nama_perusahaan = QStringLiteral("Tarvo POS");
    std::optional<QString> alamat;
    std::optional<QString> telepon;
    std::optional<QString> path_logo;
    qint64 tipe_nota = 1;

    static Setting fromMap(const QVariantMap& map);
    QVariantMap toMap() const;

    bool operator==(const Setting&) const = default;
};
