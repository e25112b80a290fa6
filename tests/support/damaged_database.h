#pragma once

#include "core/database/db_helper.h"
#include "core/database/sql.h"

#include <QFile>
#include <QString>

// Writes a sound shop file of 3000 sales at `path`, all of it in the main file (no log beside).
inline void writeShop(const QString& path) {
    DatabaseHelper helper(path);
    QSqlDatabase db = helper.database();
    sql::Transaction transaction(db);
    for (int i = 0; i < 3000; ++i)
        sql::exec(db,
                  QStringLiteral("INSERT INTO penjualan (total_item, total_harga, bayar, "
                                 "diterima, created_at) VALUES (1, ?, ?, ?, ?)"),
                  {i, i, i, QStringLiteral("2026-11-30T10:00:00.000000")});
    transaction.commit();
}

// Writes a shop file at `path` whose schema is sound (it opens) but one of whose sales pages is
// damaged, as a failing disk leaves it. False when the file could not be made.
inline bool writeDamagedShop(const QString& path) {
    // The last connection has gone, so everything is in the main file now.
    writeShop(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 8 * 4096)
        return false;
    // A page near the end holds sales rows; its header becomes garbage.
    const qint64 page = file.size() / 4096 - 2;
    if (!file.seek(page * 4096))
        return false;
    return file.write(QByteArray(64, '\xFF')) == 64;
}

// Damage a file on disk may suffer: cut short (a copy that stopped half-way, a full disk) or
// zeros over a stretch of its middle (a failing disk). False when the file could not be changed.
enum class ShopDamage { CutToHalf, LastPageMissing, ZerosInTheMiddle };

inline bool damageShop(const QString& path, ShopDamage damage) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 16 * 4096)
        return false;
    const qint64 size = file.size();
    switch (damage) {
    case ShopDamage::CutToHalf:
        return file.resize(size / 2);
    case ShopDamage::LastPageMissing:
        return file.resize(size - 4096);
    case ShopDamage::ZerosInTheMiddle:
        return file.seek(size / 2 / 4096 * 4096) &&
               file.write(QByteArray(3 * 4096, '\0')) == 3 * 4096;
    }
    return false;
}
