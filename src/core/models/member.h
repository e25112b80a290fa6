#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A registered customer.
struct Member {
    std::optional<qint64> id_member;
    std::optional<QString> kode_member;
    QString nama;
    std::optional<QString> alamat;
    std::optional<QString> telepon;
    qint64 is_synced = 0;

    static Member fromMap(const QVariantMap& map);
    QVariantMap toMap() const;
};
