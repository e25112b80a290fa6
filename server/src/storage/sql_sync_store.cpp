/*
 * Keeps what tills push for each store in the SQL database and reads it back. store() runs one
 * transaction under the store's lock: the four master tables are upserted by their first column,
 * then each kind of transaction goes through its own TransactionWriter, which recognises a
 * transaction pushed before, chooses a free id for a new one, writes its lines and adds their
 * quantities into one shared stock map. That map, less the products sent in the same push, is then
 * added to store_products. masterData() and transactions() read the same tables back, the latter
 * over a range of days.
 */
#include "storage/sql_sync_store.h"

#include "storage/cloud_database.h"
#include "storage/sync_schema.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace tarvo::cloud {

namespace {

// Example: a count of 3 gives "?, ?, ?"; a count of 0 gives empty text.
QString placeholders(qsizetype count) {
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

// Example: columns a and b with alias l give "l.a, l.b".
QString prefixed(const QStringList& columns, const QString& alias) {
    QStringList list;
    for (const QString& column : columns)
        list.append(alias + QLatin1Char('.') + column);
    return list.join(QStringLiteral(", "));
}

// Reads count values starting at column `from`, so the SELECTs below can lead with id or parent
// columns that are read apart.
QVariantList rowValues(const QSqlQuery& query, int from, qsizetype count) {
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(query.value(from + i));
    return values;
}

// How one kind of transaction is kept: its tables, the key its id has in the program, the
// sign of the stock movement of its lines and the fields a till may change by pushing the
// transaction again (nothing else of a stored transaction changes).
struct TransactionKind {
    const SyncTable& table;
    // Null for a kind without lines (expensesKind); then no line statements are prepared.
    const SyncTable* lines;
    QString idKey;
    // Multiplied into each line's quantity: -1 for salesKind, +1 for purchasesKind and
    // returnsKind, 0 for expensesKind.
    int stockSign;
    QStringList changeable = {};
};

const TransactionKind& salesKind() {
    static const TransactionKind kind{sync_schema::penjualan(), &sync_schema::penjualanDetail(),
                                      QStringLiteral("id_penjualan"), -1};
    return kind;
}

const TransactionKind& purchasesKind() {
    static const TransactionKind kind{sync_schema::pembelian(),
                                      &sync_schema::pembelianDetail(),
                                      QStringLiteral("id_pembelian"),
                                      +1,
                                      // A debt paid later at the till.
                                      {QStringLiteral("status_bayar")}};
    return kind;
}

const TransactionKind& returnsKind() {
    static const TransactionKind kind{sync_schema::penjualanReturn(),
                                      &sync_schema::penjualanReturnDetail(),
                                      QStringLiteral("id_return"), +1};
    return kind;
}

const TransactionKind& expensesKind() {
    static const TransactionKind kind{sync_schema::pengeluaran(), nullptr,
                                      QStringLiteral("id_pengeluaran"), 0};
    return kind;
}

// Writes one push's transactions of one kind with statements prepared once.
class TransactionWriter {
public:
    // Every statement is prepared once per writer and run for each transaction of the push;
    // m_change is prepared only when the kind has changeable fields, and m_insertLine and
    // m_productName only when it has lines. m_insert binds store_id, id, installation, local_id,
    // then the table's fields in order, then received_at.
    TransactionWriter(CloudDatabase& db, const TransactionKind& kind, qint64 storeId,
                      const QString& installation, const QString& now)
        : m_kind(kind), m_storeId(storeId), m_installation(installation), m_now(now),
          m_createdAt(kind.table.indexOf(QStringLiteral("created_at"))),
          // A till that was given a new id took it over, so a transaction it pushes again may
          // carry the service's id instead of its own first one.
          m_find(db.prepare(QStringLiteral("SELECT id FROM %1 WHERE store_id = ? AND"
                                           " installation = ? AND created_at = ? AND"
                                           " (local_id = ? OR id = ?)"
                                           " ORDER BY local_id = ? DESC LIMIT 1")
                                .arg(kind.table.table))),
          m_taken(db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE store_id = ? AND id = ?")
                                 .arg(kind.table.table))),
          m_next(db.prepare(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM %1"
                                           " WHERE store_id = ?")
                                .arg(kind.table.table))),
          m_insert(db.prepare(QStringLiteral("INSERT INTO %1 (store_id, id, installation, local_id,"
                                             " %2, received_at) VALUES (?, ?, ?, ?, %3, ?)")
                                  .arg(kind.table.table, kind.table.columns().join(u','),
                                       placeholders(kind.table.fields.size())))) {
        if (!kind.changeable.isEmpty()) {
            QStringList sets;
            for (const QString& key : kind.changeable)
                sets.append(kind.table.fields.at(kind.table.indexOf(key)).column +
                            QStringLiteral(" = ?"));
            m_change = db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE store_id = ? AND id = ?")
                                      .arg(kind.table.table, sets.join(QStringLiteral(", "))));
        }
        if (kind.lines) {
            m_insertLine = db.prepare(
                QStringLiteral("INSERT INTO %1 (store_id, parent_id, line_no, %2, nama_produk)"
                               " VALUES (?, ?, ?, %3, ?)")
                    .arg(kind.lines->table, kind.lines->columns().join(u','),
                         placeholders(kind.lines->fields.size())));
            m_productName = db.prepare(QStringLiteral(
                "SELECT nama_produk FROM store_products WHERE store_id = ? AND id_produk = ?"));
        }
    }

    // The id the transaction is kept under; lines and stock only for one not kept before.
    qint64 write(const PushedTransaction& transaction, QHash<qint64, qint64>& stock) {
        const QVariant createdAt = transaction.values.at(m_createdAt);
        // local_id is bound three times: to match the till's id, to match a service id the till
        // took over, and in ORDER BY so a row whose local_id matches wins. Example: local id 7,
        // with one row of local_id 7 and another of id 7 at the same created_at, gives the first.
        CloudDatabase::run(m_find, {m_storeId, m_installation, createdAt, transaction.localId,
                                    transaction.localId, transaction.localId});
        // Kept before: only the changeable fields are updated, and no lines or stock are written
        // again, so a retried push does not move stock twice.
        if (m_find.next()) {
            const qint64 kept = m_find.value(0).toLongLong();
            // Releases the SELECT's result before other statements run and before m_find runs
            // again for the next transaction.
            m_find.finish();
            if (!m_kind.changeable.isEmpty()) {
                QVariantList values;
                for (const QString& key : m_kind.changeable)
                    values.append(transaction.values.at(m_kind.table.indexOf(key)));
                // The values follow the changeable order and then store_id and id, as the SET list
                // built in the constructor expects.
                CloudDatabase::run(m_change, values + QVariantList{m_storeId, kept});
            }
            return kept;
        }

        // The till's own id is kept when free in this store, else the one after the store's
        // highest. Example: with ids 1 to 5 kept, local id 3 becomes 6 and local id 9 stays 9.
        CloudDatabase::run(m_taken, {m_storeId, transaction.localId});
        qint64 id = transaction.localId;
        if (m_taken.next()) {
            CloudDatabase::run(m_next, {m_storeId});
            id = m_next.next() ? m_next.value(0).toLongLong() : 1;
        }

        CloudDatabase::run(m_insert,
                           QVariantList{m_storeId, id, m_installation, transaction.localId} +
                               transaction.values + QVariantList{m_now});
        const int productColumn =
            m_kind.lines ? m_kind.lines->indexOf(QStringLiteral("id_produk")) : -1;
        const int quantityColumn =
            m_kind.lines ? m_kind.lines->indexOf(QStringLiteral("jumlah")) : -1;
        // Lines are numbered 1, 2, … in pushed order, the order readTransactions() gives them back
        // in.
        qint64 lineNo = 0;
        for (const QVariantList& line : transaction.lines) {
            const qint64 product = line.at(productColumn).toLongLong();
            CloudDatabase::run(m_insertLine, QVariantList{m_storeId, id, ++lineNo} + line +
                                                 QVariantList{productName(product)});
            // Example: a sale line of 3 of product 10 adds -3 to stock[10] and a purchase line of
            // 5 of it adds +5, leaving +2.
            stock[product] += m_kind.stockSign * line.at(quantityColumn).toLongLong();
        }
        return id;
    }

private:
    // The line keeps the product's name of the day it was sold, as the program's lines do.
    QVariant productName(qint64 product) {
        // Cached per writer, so each product is looked up once per push and kind. store() saves
        // the master rows first, so a product sent in the same push is already found. An unknown
        // product caches, and is stored with, a null string.
        const auto known = m_names.constFind(product);
        if (known != m_names.cend())
            return *known;
        CloudDatabase::run(m_productName, {m_storeId, product});
        const QVariant name =
            m_productName.next() ? m_productName.value(0) : QVariant(QMetaType(QMetaType::QString));
        m_names.insert(product, name);
        return name;
    }

    const TransactionKind& m_kind;
    qint64 m_storeId;
    QString m_installation;
    QString m_now;
    int m_createdAt;
    QSqlQuery m_find;
    QSqlQuery m_taken;
    QSqlQuery m_next;
    QSqlQuery m_insert;
    QSqlQuery m_change;
    QSqlQuery m_insertLine;
    QSqlQuery m_productName;
    QHash<qint64, QVariant> m_names;
};

QHash<qint64, qint64> writeAll(CloudDatabase& db, const TransactionKind& kind, qint64 storeId,
                               const SyncPush& push, const QList<PushedTransaction>& rows,
                               const QString& now, QHash<qint64, qint64>& stock) {
    // Maps each pushed local id to the id it is kept under; an empty list prepares nothing. Two
    // rows with one local id leave the last one's id in the map.
    QHash<qint64, qint64> ids;
    if (rows.isEmpty())
        return ids;
    TransactionWriter writer(db, kind, storeId, push.installation, now);
    for (const PushedTransaction& row : rows)
        ids.insert(row.localId, writer.write(row, stock));
    return ids;
}

// Integers of a stored sale by key.
qint64 valueOf(const SyncTable& table, const QVariantList& values, const QString& key) {
    return values.at(table.indexOf(key)).toLongLong();
}

// Two queries: every line of the range first, grouped by parent id, then the transactions, each
// taking its group. `from` is inclusive and `until` exclusive.
QJsonArray readTransactions(const CloudDatabase& db, const TransactionKind& kind, qint64 storeId,
                            const QString& from, const QString& until) {
    const SyncTable& table = kind.table;
    const QStringList columns = table.columns();
    const int createdAt = table.indexOf(QStringLiteral("created_at"));

    QHash<qint64, QJsonArray> lines;
    if (kind.lines) {
        const QStringList lineColumns = kind.lines->columns();
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT l.parent_id, l.nama_produk, %1 FROM %2 l JOIN %3 t"
                           " ON t.store_id = l.store_id AND t.id = l.parent_id"
                           " WHERE t.store_id = ? AND t.created_at >= ? AND t.created_at < ?"
                           " ORDER BY l.parent_id, l.line_no")
                .arg(prefixed(lineColumns, QStringLiteral("l")), kind.lines->table, table.table),
            {storeId, from, until});
        while (q.next()) {
            const qint64 parent = q.value(0).toLongLong();
            QJsonObject line = kind.lines->toJson(rowValues(q, 2, lineColumns.size()));
            line.insert(kind.idKey, parent);
            // A name stored null, for a product unknown when the line was stored, stays JSON null
            // rather than an empty string.
            line.insert(QStringLiteral("nama_produk"), q.value(1).isNull()
                                                           ? QJsonValue(QJsonValue::Null)
                                                           : QJsonValue(q.value(1).toString()));
            lines[parent].append(line);
        }
    }

    QJsonArray list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, %1 FROM %2 WHERE store_id = ? AND"
                                         " created_at >= ? AND created_at < ?"
                                         " ORDER BY created_at, id")
                              .arg(columns.join(u','), table.table),
                          {storeId, from, until});
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        const QVariantList values = rowValues(q, 1, columns.size());
        QJsonObject row = table.toJson(values);
        row.insert(kind.idKey, id);
        // The table is compared by address, so only salesKind rows get kembalian.
        if (&table == &sync_schema::penjualan()) {
            // The program keeps the change; it is what was handed over beyond the amount due.
            const qint64 bayar = valueOf(table, values, QStringLiteral("bayar"));
            const qint64 diterima = valueOf(table, values, QStringLiteral("diterima"));
            // bayar - diterima, kept between 0 and bayar. Example: 50000 and 42000 give 8000;
            // 30000 and 42000 give 0; 100 and -50 give 100, not 150.
            row.insert(QStringLiteral("kembalian"),
                       std::clamp(bayar - diterima, qint64{0}, std::max(bayar, qint64{0})));
        }
        if (kind.lines) {
            // A transaction without lines gets an empty detail array.
            QJsonArray detail = lines.value(id);
            // Lines carry the time of their transaction, as the program writes them.
            for (qsizetype i = 0; i < detail.size(); ++i) {
                QJsonObject line = detail.at(i).toObject();
                line.insert(QStringLiteral("created_at"),
                            row.value(table.fields.at(createdAt).key));
                detail.replace(i, line);
            }
            row.insert(QStringLiteral("detail"), detail);
        }
        list.append(row);
    }
    return list;
}

} // namespace

SqlSyncStore::SqlSyncStore(CloudDatabase& database) : m_db(database) {}

void SqlSyncStore::saveMaster(const SyncTable& table, qint64 storeId,
                              const QList<QVariantList>& rows, const QString& now) {
    // Upserts on store_id and the table's first column, so a row pushed again takes the new
    // values, with updated_at set to now.
    if (rows.isEmpty())
        return;
    const QStringList columns = table.columns();
    QSqlQuery upsert = m_db.prepare(CloudDatabase::insertStatement(
        table.table,
        QStringList{QStringLiteral("store_id")} + columns +
            QStringList{QStringLiteral("updated_at")},
        {QStringLiteral("store_id"), columns.constFirst()}, CloudDatabase::OnConflict::Update));
    for (const QVariantList& row : rows)
        CloudDatabase::run(upsert, QVariantList{storeId} + row + QVariantList{now});
}

SyncPushResult SqlSyncStore::store(qint64 storeId, const SyncPush& push, const QDateTime& now) {
    const QString time = CloudDatabase::timestamp(now);
    SyncPushResult result;
    // Any exception rolls every step back, including stock, and leaves store() by the exception.
    m_db.inTransaction([&] {
        // Pushes of one store from several tills (to several service processes) take turns:
        // each sees what the one before stored, so a retried push is recognised and no two
        // transactions get the same new id.
        m_db.lockStore(storeId);
        // Master rows go in before the transactions, so productName() finds products first sent in
        // this push.
        saveMaster(sync_schema::kategori(), storeId, push.kategori, time);
        saveMaster(sync_schema::produk(), storeId, push.produk, time);
        saveMaster(sync_schema::member(), storeId, push.member, time);
        saveMaster(sync_schema::supplier(), storeId, push.supplier, time);

        // One map for all four kinds: the net movement of each product id across the whole push.
        QHash<qint64, qint64> stock;
        result.penjualan = writeAll(m_db, salesKind(), storeId, push, push.penjualan, time, stock);
        result.pembelian =
            writeAll(m_db, purchasesKind(), storeId, push, push.pembelian, time, stock);
        result.pengeluaran =
            writeAll(m_db, expensesKind(), storeId, push, push.pengeluaran, time, stock);
        result.penjualanReturn =
            writeAll(m_db, returnsKind(), storeId, push, push.penjualanReturn, time, stock);

        // A product sent with this push already counts its till's sales and purchases.
        const int productId = sync_schema::produk().indexOf(QStringLiteral("id_produk"));
        // Example: with stock {10: -3, 11: +5} and product 10 in push.produk, only product 11's
        // stok moves, by +5.
        for (const QVariantList& product : push.produk)
            stock.remove(product.at(productId).toLongLong());
        QSqlQuery move =
            m_db.prepare(QStringLiteral("UPDATE store_products SET stok = stok + ?, updated_at = ?"
                                        " WHERE store_id = ? AND id_produk = ?"));
        for (auto it = stock.cbegin(); it != stock.cend(); ++it) {
            // Zero nets, such as a sale and a return of the same quantity, are skipped; a product
            // id without a store_products row updates nothing.
            if (it.value() != 0)
                CloudDatabase::run(move, {it.value(), time, storeId, it.key()});
        }
    });
    return result;
}

// Each of the four master tables goes under its wireName as an array ordered by its first column.
QJsonObject SqlSyncStore::masterData(qint64 storeId) const {
    QJsonObject data;
    for (const SyncTable* table : {&sync_schema::kategori(), &sync_schema::produk(),
                                   &sync_schema::member(), &sync_schema::supplier()}) {
        const QStringList columns = table->columns();
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE store_id = ? ORDER BY %3")
                                    .arg(columns.join(u','), table->table, columns.constFirst()),
                                {storeId});
        QJsonArray rows;
        while (q.next())
            rows.append(table->toJson(rowValues(q, 0, columns.size())));
        data.insert(table->wireName, rows);
    }
    return data;
}

QJsonObject SqlSyncStore::transactions(qint64 storeId, const QDate& dari,
                                       const QDate& sampai) const {
    // Time stamps start with their date, so the days from `dari` up to the day after `sampai`
    // are a range of texts the created_at index serves.
    const QString from = dari.toString(Qt::ISODate);
    // Example: for a single day d, from is d and until the next day in ISO text, so every stamp of
    // d compares at or above the first and below the second.
    const QString until = sampai.addDays(1).toString(Qt::ISODate);
    return QJsonObject{
        {QStringLiteral("penjualan"), readTransactions(m_db, salesKind(), storeId, from, until)},
        {QStringLiteral("pembelian"),
         readTransactions(m_db, purchasesKind(), storeId, from, until)},
        {QStringLiteral("pengeluaran"),
         readTransactions(m_db, expensesKind(), storeId, from, until)},
        {QStringLiteral("penjualan_return"),
         readTransactions(m_db, returnsKind(), storeId, from, until)},
    };
}

} // namespace tarvo::cloud
