#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A shop expense.
struct Pengeluaran {
    std::optional<qint64> id_pengeluaran;
    QString deskripsi;
    qint64 nominal = 0;
    std::optional<QString> created_at;
    qint64 is_synced = 0;

    static Pengeluaran fromMap(const QVariantMap& map);
    // Never carries created_at: the insert adds it.
    QVariantMap toMap() const;
};
