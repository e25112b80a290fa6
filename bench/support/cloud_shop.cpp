/*
 * Builds, once per shop style, a tarvo-cloud database that holds a full generated shop.
 * databaseFile() creates a store and an owner account. fillFromShop() then reads each table of the
 * shop's SQLite file and sends the rows through SyncEndpoints::readPush and SqlSyncStore, as a
 * till's full sync does. The build runs under a ".building" name and is renamed only when done, so
 * any file with the final name is finished and later runs reuse it. Each key's rows go in batches
 * of batchRows, with products last.
 */
#include "cloud_shop.h"

#include "bench_data.h"

#include "auth/password_hasher.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"
#include "storage/sql_sync_store.h"
#include "sync/sync_endpoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <stdexcept>

namespace cloud_shop {

using namespace tarvo::cloud;

namespace {

constexpr int batchRows = 5000; // the most rows "/sync/push-all" takes in one list

// SQL NULL becomes JSON null explicitly rather than going through fromVariant.
QJsonValue jsonOf(const QVariant& value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value);
}

// Every row of `sql` as an object under its column names.
QList<QJsonObject> rows(const QSqlDatabase& shop, const QString& sql) {
    QSqlQuery q(shop);
    // Forward-only lets the driver step through the rows without keeping them for scrolling back.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::runtime_error("cannot read the shop: " + sql.toStdString());
    QList<QJsonObject> list;
    while (q.next()) {
        const QSqlRecord record = q.record();
        QJsonObject row;
        // Columns go in under their SQL names, so each SELECT below names the fields that go into
        // the push.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), jsonOf(q.value(i)));
        list.append(row);
    }
    return list;
}

// Every push-all key starts as an empty list, so a batch body names all seven keys and fills only
// one.
QJsonObject emptyPushAll() {
    QJsonObject body;
    for (const char* key :
         {"kategori", "produk", "member", "supplier", "penjualan", "pembelian", "pengeluaran"})
        body.insert(QLatin1String(key), QJsonArray());
    return body;
}

// Stores `list` (rows of one key of a push-all) in batches, as a till's full sync sends them.
void pushInBatches(SqlSyncStore& store, qint64 storeId, const QString& key,
                   const QList<QJsonObject>& list) {
    // For example, 12,001 sales go in three pushes of 5000, 5000 and 1 rows.
    for (qsizetype from = 0; from < list.size(); from += batchRows) {
        QJsonArray batch;
        for (qsizetype i = from; i < std::min(list.size(), from + batchRows); ++i)
            batch.append(list.at(i));
        QJsonObject body = emptyPushAll();
        body.insert(key, batch);
        // readPush checks the body as it would a till's request, and a refusal is thrown with its
        // message.
        auto push = SyncEndpoints::readPush(body, SyncEndpoints::PushKind::Everything);
        if (const QString* problem = std::get_if<QString>(&push))
            throw std::runtime_error("the shop's rows were refused: " + problem->toStdString());
        SyncPush& rows = std::get<SyncPush>(push);
        rows.installation = installation;
        // Every batch is stored with lastDayNoon() as its time, so the result does not depend on
        // the clock.
        store.store(storeId, rows, lastDayNoon());
    }
}

// Transactions with their lines under "detail", read in one pass over each table.
QList<QJsonObject> withLines(QList<QJsonObject> parents, const QList<QJsonObject>& lines,
                             const QString& key) {
    // Lines are grouped by parent id in one pass. A parent with no lines gets an empty detail
    // list, and lines whose parent is absent are dropped.
    QHash<qint64, QJsonArray> byParent;
    for (const QJsonObject& line : lines)
        byParent[line.value(key).toInteger()].append(line);
    for (QJsonObject& parent : parents)
        parent.insert(QStringLiteral("detail"), byParent.value(parent.value(key).toInteger()));
    return parents;
}

void fillFromShop(CloudDatabase& cloud, qint64 storeId, const QString& shopFile) {
    const QString connection = QStringLiteral("bench-ai-shop");
    {
        QSqlDatabase shop = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        shop.setDatabaseName(shopFile);
        // The shop is opened read-only, so the cached shop file stays unchanged.
        shop.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!shop.open())
            throw std::runtime_error("cannot open the shop");
        SqlSyncStore store(cloud);
        pushInBatches(
            store, storeId, QStringLiteral("kategori"),
            rows(shop, QStringLiteral("SELECT id_kategori, nama_kategori FROM kategori")));
        pushInBatches(store, storeId, QStringLiteral("supplier"),
                      rows(shop, QStringLiteral("SELECT id_supplier, nama, alamat, telepon"
                                                " FROM supplier")));
        pushInBatches(
            store, storeId, QStringLiteral("penjualan"),
            withLines(
                rows(shop, QStringLiteral("SELECT id_penjualan, id_member, total_item, total_harga,"
                                          " diskon, bayar, diterima, created_at, promo_kode,"
                                          " promo_tipe, promo_nilai, promo_nominal, ppn_nominal"
                                          " FROM penjualan ORDER BY id_penjualan")),
                rows(shop, QStringLiteral("SELECT id_penjualan, id_produk, harga_jual,"
                                          " jumlah, diskon, subtotal FROM penjualan_detail"
                                          " ORDER BY id_penjualan_detail")),
                QStringLiteral("id_penjualan")));
        pushInBatches(
            store, storeId, QStringLiteral("pembelian"),
            withLines(rows(shop, QStringLiteral("SELECT id_pembelian, id_supplier, total_item,"
                                                " total_harga, diskon, bayar, created_at,"
                                                " status_bayar FROM pembelian"
                                                " ORDER BY id_pembelian")),
                      rows(shop, QStringLiteral("SELECT id_pembelian, id_produk, harga_beli,"
                                                " jumlah, subtotal FROM pembelian_detail"
                                                " ORDER BY id_pembelian_detail")),
                      QStringLiteral("id_pembelian")));
        pushInBatches(store, storeId, QStringLiteral("pengeluaran"),
                      rows(shop, QStringLiteral("SELECT id_pengeluaran, deskripsi, nominal,"
                                                " created_at FROM pengeluaran")));
        // Last, as a full sync's products carry the stock that already counts every sale.
        pushInBatches(store, storeId, QStringLiteral("produk"),
                      rows(shop, QStringLiteral("SELECT id_produk, id_kategori, kode_produk,"
                                                " barcode, nama_produk, merk, harga_beli,"
                                                " diskon, harga_jual, stok FROM produk")));
    }
    // Runs after the block, once no QSqlDatabase copy on this connection is still alive.
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

// The fixed time serves as "now" for the store, the owner and every push.
QDateTime lastDayNoon() {
    return QDateTime(QDate(2026, 11, 30), QTime(5, 0), Qt::UTC); // 12:00 in Jakarta
}

QString databaseFile(ShopStyle style) {
    // The database is named after the schema-12 shop file, so each shop style and each generator
    // setting gets its own database.
    const QString shopFile = BenchData::fullShop(12, style);
    const QString path =
        QDir(BenchData::folder())
            .filePath(QStringLiteral("cloud-ai-") + QFileInfo(shopFile).fileName());
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    // Removes what an interrupted build left, including its WAL, shared-memory and throttle-key
    // files.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral(".throttle-key")})
        QFile::remove(building + suffix);
    std::fprintf(stderr, "synchronising the one-year shop into %s ...\n", qPrintable(path));
    {
        // The scope closes the CloudDatabase before the rename.
        CloudDatabase cloud(building);
        cloud.open();
        AccountStore accounts(cloud);
        const qint64 storeId = accounts.ensureStore(storeName, lastDayNoon());
        UserRecord owner;
        owner.email = ownerEmail;
        owner.name = QStringLiteral("Pemilik");
        owner.level = 1;
        owner.storeId = storeId;
        owner.passwordHash = PasswordHasher(PasswordHasher::Strength::Minimal).hash(ownerPassword);
        accounts.insertUser(owner, lastDayNoon());
        fillFromShop(cloud, storeId, shopFile);
        // The truncating checkpoint writes the WAL into the main file, so the renamed file holds
        // every row without its -wal companion.
        cloud.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot keep the service's database");
    // After the rename, the emptied -wal and -shm files under the old name are removed.
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    return path;
}

} // namespace cloud_shop
