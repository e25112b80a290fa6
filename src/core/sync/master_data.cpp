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
            row.remove(QStringLiteral("is_synced"));
            writer.write(row);
        }
    }
    transaction.commit();
}

void updateStok(const QSqlDatabase& db, const QJsonArray& produk) {
    sql::Transaction transaction(db, sql::Transaction::Mode::Immediate);
    // One statement per set of given columns: stok alone, with either price, with both.
    QHash<int, std::shared_ptr<SqliteQuery>> statements;
    for (const QJsonValue& value : produk) {
        const QJsonObject row = value.toObject();
        QJsonValue id = row.value(QStringLiteral("id_produk"));
        if (id.isUndefined())
            id = row.value(QStringLiteral("id"));
        const QJsonValue stok = row.value(QStringLiteral("stok"));
        if (id.isNull() || id.isUndefined() || stok.isNull() || stok.isUndefined())
            continue;
        QStringList sets{QStringLiteral("stok = ?")};
        QVariantList binds{sync_tables::bindable(stok, QStringLiteral("stok"))};
        int shape = 0;
        for (const char* price : {"harga_beli", "harga_jual"}) {
            shape <<= 1;
            const QJsonValue given = row.value(QLatin1String(price));
            if (given.isNull() || given.isUndefined())
                continue;
            shape |= 1;
            sets << QLatin1String(price) + QStringLiteral(" = ?");
            binds << sync_tables::bindable(given, QLatin1String(price));
        }
        binds << sync_tables::bindable(id, QStringLiteral("id_produk"));
        auto& statement = statements[shape];
        if (!statement)
            statement = std::make_shared<SqliteQuery>(
                db, QStringLiteral("UPDATE produk SET %1 WHERE id_produk = ?")
                        .arg(sets.join(QStringLiteral(", "))));
        statement->rebind(binds);
        statement->next();
    }
    transaction.commit();
}

} // namespace master_data
