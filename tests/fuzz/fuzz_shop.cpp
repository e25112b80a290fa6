/*
 * Gives the fuzz targets one SQLite shop database in a temporary folder, seeded with a fixed set
 * of rows. ensureApplication runs before DatabaseHelper opens the file, and the connection is set
 * up before the first reset. reset wipes every user table and replays kRows inside one
 * transaction. digest hashes every table so a target can compare the data before and after a call,
 * while expectSound and expectUnsyncedSaleKept abort the run when the file or the unsynced sale
 * was damaged.
 */
#include "fuzz_shop.h"

#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "fuzz_support.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

namespace fuzz {

namespace {

// Replayed in array order by reset, so each table's insert comes before the inserts that name its
// ids. Explicit ids keep every row's key the same after each reset. Sale 7 is the one
// expectUnsyncedSaleKept checks: total_harga 8000, is_synced 0, and exactly one penjualan_detail
// row. setting holds exactly one row, which the setting target expects to stay one.
const char* const kRows[] = {
    "INSERT INTO kategori (id_kategori, nama_kategori, is_synced) VALUES (1, 'Minuman', 1)",
    "INSERT INTO produk (id_produk, id_kategori, kode_produk, nama_produk, harga_beli, "
    "harga_jual, stok, is_synced) VALUES (1, 1, 'P001', 'Teh Botol', 3000, 5000, 20, 1), "
    "(2, 1, 'P002', 'Kopi Susu', 2000, 4000, 10, 1)",
    "INSERT INTO member (id_member, kode_member, nama, is_synced) VALUES (1, 'M001', 'Budi', 1)",
    "INSERT INTO supplier (id_supplier, nama, is_synced) VALUES (1, 'PT Sumber', 1)",
    "INSERT INTO penjualan (id_penjualan, total_item, total_harga, bayar, diterima, kembalian, "
    "created_at, is_synced) VALUES (3, 1, 5000, 5000, 5000, 0, '2026-11-05T09:00:00.000000', 1), "
    "(7, 2, 8000, 8000, 10000, 2000, '2026-12-10T10:00:00.000000', 0)",
    "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga_jual, jumlah, "
    "subtotal, is_synced) VALUES (3, 1, 'Teh Botol', 5000, 1, 5000, 1), "
    "(7, 2, 'Kopi Susu', 4000, 2, 8000, 0)",
    "INSERT INTO pembelian (id_pembelian, id_supplier, total_item, total_harga, bayar, "
    "status_bayar, created_at, is_synced) VALUES (1, 1, 10, 30000, 30000, 'lunas', "
    "'2026-12-01T08:00:00.000000', 1)",
    "INSERT INTO pembelian_detail (id_pembelian, id_produk, nama_produk, harga_beli, jumlah, "
    "subtotal, is_synced) VALUES (1, 1, 'Teh Botol', 3000, 10, 30000, 1)",
    "INSERT INTO pengeluaran (id_pengeluaran, deskripsi, nominal, created_at, is_synced) VALUES "
    "(1, 'Listrik', 100000, '2026-12-02T12:00:00.000000', 0)",
    "INSERT INTO setting (id_setting, nama_perusahaan) VALUES (1, 'Toko Uji')",
};

// The list is sorted by name and leaves out SQLite's own sqlite_ tables, so digest visits the same
// tables in the same order on every call.
QStringList tables(const QSqlDatabase& db) {
    QStringList names;
    for (const sql::Row& row :
         sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                        "AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

ShopDatabase::ShopDatabase() : m_dir(std::make_unique<QTemporaryDir>()) {
    ensureApplication();
    expect(m_dir->isValid(), "no temporary folder");
    // The file lives inside m_dir. m_helper is declared after m_dir, so it is destroyed first and
    // the connection closes before the folder is removed.
    m_helper = std::make_unique<DatabaseHelper>(m_dir->filePath(QStringLiteral("shop.db")));
    sql::exec(m_helper->database(), QStringLiteral("PRAGMA synchronous = OFF"));
    reset();
}

// Defined here, where DatabaseHelper and QTemporaryDir are complete types; unique_ptr needs them
// to delete its object, and the header only forward-declares them.
ShopDatabase::~ShopDatabase() = default;

QSqlDatabase ShopDatabase::db() const {
    return m_helper->database();
}

void ShopDatabase::reset() {
    const QSqlDatabase connection = db();
    // The wipe and the reseeding are committed together as one transaction rather than one commit
    // per statement.
    sql::Transaction transaction(connection);
    for (const QString& table : tables(connection))
        sql::exec(connection, QStringLiteral("DELETE FROM \"%1\"").arg(table));
    for (const char* statement : kRows)
        sql::exec(connection, QString::fromLatin1(statement));
    transaction.commit();
}

// SHA-1 over each table name, then for every row and column: the value's type id (or -1 for NULL),
// its text, and a 0x1f separator. The type id keeps NULL apart from an empty string and integer 1
// apart from text "1". The separator keeps "ab","c" apart from "a","bc".
QByteArray ShopDatabase::digest() const {
    const QSqlDatabase connection = db();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& table : tables(connection)) {
        hash.addData(table.toUtf8());
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        // A table that cannot be read in rowid order aborts the run with the table's name.
        expect(query.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)),
               "digest read failed", table);
        while (query.next()) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i) {
                const QVariant value = record.value(i);
                hash.addData(QByteArray::number(value.isNull() ? -1 : value.typeId()));
                hash.addData(value.toString().toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
        }
    }
    return hash.result();
}

// integrity_check returns a single row reading "ok" when it finds nothing wrong; otherwise only
// the first reported problem is passed on. No row at all leaves result empty, which also aborts.
void ShopDatabase::expectSound() const {
    const std::optional<sql::Row> check =
        sql::selectOne(db(), QStringLiteral("PRAGMA integrity_check"));
    const QString result = check ? check->first().toString() : QString();
    expect(result == QLatin1String("ok"), "database not sound:", result);
}

// 8000 and one line are the values kRows seeds for this sale, so any rewrite or removal of the row
// or its lines shows up here.
void ShopDatabase::expectUnsyncedSaleKept() const {
    const QSqlDatabase connection = db();
    const auto sale = sql::selectOne(
        connection,
        QStringLiteral("SELECT total_harga, is_synced FROM penjualan WHERE id_penjualan = ?"),
        {unsyncedSale});
    expect(sale && sale->value(QStringLiteral("total_harga")).toLongLong() == 8000 &&
               sale->value(QStringLiteral("is_synced")).toLongLong() == 0,
           "the sale not pushed yet was overwritten or removed");
    const auto lines = sql::selectOne(
        connection,
        QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_detail WHERE id_penjualan = ?"),
        {unsyncedSale});
    expect(lines && lines->value(QStringLiteral("n")).toLongLong() == 1,
           "the lines of the sale not pushed yet changed");
}

} // namespace fuzz
