/*
 * Writes a pull's master data over the local tables. replace empties the four tables, then writes
 * the server's rows table by table and commits only after the last row. updateStok updates stock
 * and prices product by product and returns the ids whose stored values changed. Each function
 * works inside one immediate transaction.
 */
#include "core/sync/master_data.h"

#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/sync/sync_tables.h"
#include "core/sync/table_writer.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace master_data {

void replace(const QSqlDatabase& db, const QJsonObject& data) {
    sql::Transaction transaction(db, sql::Transaction::Mode::Immediate);
    for (const char* table : {"produk", "kategori", "member", "supplier"})
        sql::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table));
    for (const char* name : {"kategori", "produk", "member", "supplier"}) {
        const QString table = QLatin1String(name);
        TableWriter writer(db, table);
        for (const QJsonValue& value : data.value(table).toArray()) {
            if (!value.isObject())
                throw AppError(QStringLiteral("Data %1 tidak valid").arg(table));
            QJsonObject row = value.toObject();
            // The server's is_synced is dropped, so the stored row never takes the server's flag
            // for it.
            row.remove(QStringLiteral("is_synced"));
            writer.write(row);
        }
    }
    transaction.commit();
}

QList<qint64> updateStok(const QSqlDatabase& db, const QJsonArray& produk) {
    return updateStok(db, [&produk](const std::function<void(const QJsonValue&)>& row) {
        for (const QJsonValue& value : produk)
            row(value);
    });
}

QList<qint64> updateStok(const QSqlDatabase& db, const RowSource& produk) {
    sql::Transaction transaction(db, sql::Transaction::Mode::Immediate);
    QList<qint64> changed;
    // One statement per set of given columns: stok alone, with either price, with both. A row
    // whose values are already stored is not written, so that only the products the pull really
    // changed have to be shown anew.
    QHash<int, std::shared_ptr<SqliteQuery>> statements;
    produk([&](const QJsonValue& value) {
        const QJsonObject row = value.toObject();
        QJsonValue id = row.value(QStringLiteral("id_produk"));
        // The key may come as "id" instead of "id_produk".
        if (id.isUndefined())
            id = row.value(QStringLiteral("id"));
        const QJsonValue stok = row.value(QStringLiteral("stok"));
        if (id.isNull() || id.isUndefined() || stok.isNull() || stok.isUndefined())
            return;
        QStringList sets{QStringLiteral("stok = ?1")};
        QStringList differs{QStringLiteral("stok IS NOT ?1")};
        QVariantList binds{sync_tables::bindable(stok, QStringLiteral("stok"))};
        // Each price shifts the shape left and sets the low bit when present: harga_beli alone
        // gives 2, harga_jual alone 1, both 3, neither 0.
        int shape = 0;
        for (const char* price : {"harga_beli", "harga_jual"}) {
            shape <<= 1;
            const QJsonValue given = row.value(QLatin1String(price));
            if (given.isNull() || given.isUndefined())
                continue;
            shape |= 1;
            binds << sync_tables::bindable(given, QLatin1String(price));
            // The placeholder number is the value's own position in binds: with both prices, stok
            // is ?1, harga_beli ?2, harga_jual ?3 and the id ?4.
            const QString mark = QStringLiteral(" ?%1").arg(binds.size());
            sets << QLatin1String(price) + QStringLiteral(" =") + mark;
            differs << QLatin1String(price) + QStringLiteral(" IS NOT") + mark;
        }
        binds << sync_tables::bindable(id, QStringLiteral("id_produk"));
        // One shape always yields the same columns and placeholder numbers, so its cached
        // statement can be reused with new binds.
        auto& statement = statements[shape];
        if (!statement)
            statement = std::make_shared<SqliteQuery>(
                db, QStringLiteral("UPDATE produk SET %1 WHERE id_produk = ?%2 AND (%3) "
                                   "RETURNING id_produk")
                        .arg(sets.join(QStringLiteral(", ")))
                        .arg(binds.size())
                        .arg(differs.join(QStringLiteral(" OR "))));
        statement->rebind(binds);
        // The WHERE clause needs an existing id and at least one differing value, so RETURNING
        // yields a row only for a product really changed.
        while (statement->next())
            changed << statement->integer(0);
    });
    transaction.commit();
    return changed;
}

} // namespace master_data
