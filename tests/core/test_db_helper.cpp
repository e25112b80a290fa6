/*
 * Tests DatabaseHelper, which opens the shop's SQLite file, creates or upgrades its schema to
 * version 12, and refuses files it cannot use. New files are checked against the expected table
 * order and exact columns. Old files are written at version 1 or 8 through a separate plain
 * connection and then opened, to check the upgrade's data fill-ins and that a failure anywhere
 * rolls back the whole upgrade. Refusal tests compare the raw file bytes before and after the open
 * to show nothing was written. Helper connections are named, and each is removed once its handle
 * has gone out of scope.
 */
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "damaged_database.h"
#include "old_schemas.h"
#include "pinned_clock.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace {

// The twenty tables in the order a new file creates them, compared with sqlite_master's rowid
// order.
const QStringList kTableOrder = {"kategori",
                                 "produk",
                                 "member",
                                 "supplier",
                                 "penjualan",
                                 "penjualan_detail",
                                 "pembelian",
                                 "pembelian_detail",
                                 "pengeluaran",
                                 "setting",
                                 "penjualan_draft",
                                 "penjualan_draft_detail",
                                 "penjualan_return",
                                 "penjualan_return_detail",
                                 "penjualan_deleted",
                                 "penjualan_server",
                                 "penjualan_detail_server",
                                 "pembelian_server",
                                 "pembelian_detail_server",
                                 "pengeluaran_server"};

// The columns of each table in declaration order for a new file; an upgraded file must have the
// same set, though possibly in another order.
const QMap<QString, QStringList> kColumns = {
    {"kategori", {"id_kategori", "nama_kategori", "created_at", "updated_at", "is_synced"}},
    {"produk",
     {"id_produk", "id_kategori", "kode_produk", "barcode", "nama_produk", "merk", "harga_beli",
      "diskon", "harga_jual", "stok", "created_at", "updated_at", "is_synced"}},
    {"member",
     {"id_member", "kode_member", "nama", "alamat", "telepon", "created_at", "updated_at",
      "is_synced"}},
    {"supplier",
     {"id_supplier", "nama", "alamat", "telepon", "created_at", "updated_at", "is_synced"}},
    {"penjualan",
     {"id_penjualan", "id_member", "total_item", "total_harga", "diskon", "promo_kode",
      "promo_tipe", "promo_nilai", "promo_nominal", "ppn_nominal", "bayar", "diterima", "kembalian",
      "created_at", "updated_at", "is_synced"}},
    {"penjualan_detail",
     {"id_penjualan_detail", "id_penjualan", "id_produk", "nama_produk", "harga_jual", "jumlah",
      "diskon", "subtotal", "created_at", "updated_at", "is_synced"}},
    {"pembelian",
     {"id_pembelian", "id_supplier", "total_item", "total_harga", "diskon", "bayar", "status_bayar",
      "created_at", "updated_at", "is_synced"}},
    {"pembelian_detail",
     {"id_pembelian_detail", "id_pembelian", "id_produk", "nama_produk", "harga_beli", "jumlah",
      "subtotal", "created_at", "is_synced"}},
    {"pengeluaran",
     {"id_pengeluaran", "deskripsi", "nominal", "created_at", "updated_at", "is_synced"}},
    {"setting", {"id_setting",      "nama_perusahaan",   "alamat",          "telepon",
                 "path_logo",       "tipe_nota",         "ppn_aktif",       "ppn_persen",
                 "promo_aktif",     "promo_tipe",        "promo_nilai",     "promo_min_belanja",
                 "promo_scope",     "promo_kode",        "promo_kuota",     "promo_terpakai",
                 "promo_produk_id", "promo_kategori_id", "promo_buy_qty",   "promo_get_qty",
                 "promo_mulai",     "promo_selesai",     "promo_jam_mulai", "promo_jam_selesai"}},
    {"penjualan_draft", {"id_draft", "nama_draft", "id_member", "diskon", "created_at"}},
    {"penjualan_draft_detail", {"id", "id_draft", "id_produk", "harga_jual", "jumlah", "subtotal"}},
    {"penjualan_return",
     {"id_return", "id_penjualan", "alasan", "total_item", "total_refund", "created_at"}},
    {"penjualan_return_detail",
     {"id_return_detail", "id_return", "id_produk", "jumlah", "harga_jual", "subtotal"}},
    {"penjualan_deleted",
     {"id_deleted", "id_penjualan_asli", "nama_member", "total_item", "bayar", "deleted_at"}},
    {"penjualan_server",
     {"id_penjualan", "id_member", "total_item", "total_harga", "diskon", "bayar", "diterima",
      "created_at", "updated_at"}},
    {"penjualan_detail_server",
     {"id_penjualan_detail", "id_penjualan", "id_produk", "harga_jual", "jumlah", "diskon",
      "subtotal"}},
    {"pembelian_server",
     {"id_pembelian", "id_supplier", "total_item", "total_harga", "diskon", "bayar", "created_at",
      "updated_at"}},
    {"pembelian_detail_server",
     {"id_pembelian_detail", "id_pembelian", "id_produk", "harga_beli", "jumlah", "subtotal"}},
    {"pengeluaran_server", {"id_pengeluaran", "deskripsi", "nominal", "created_at", "updated_at"}},
};

QStringList tablesInCreationOrder(const QSqlDatabase& db) {
    QStringList names;
    // Orders by sqlite_master's rowid, which these tests read as creation order, and skips
    // SQLite's internal sqlite_ tables.
    for (const auto& row : sql::select(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
        names << row.value("name").toString();
    return names;
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table) {
    QStringList names;
    // table_info lists columns in declared order, with columns added by ALTER TABLE last.
    for (const auto& row : sql::select(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        names << row.value("name").toString();
    return names;
}

int userVersion(const QSqlDatabase& db) {
    // user_version is the schema version the helper keeps in the file header.
    return sql::selectOne(db, "PRAGMA user_version")->first().toInt();
}

// Writes an old-version file with the plain sqlite driver, the way an older program left it.
void writeOldFile(const QString& path, int version, const QStringList& statements) {
    const QString name = QStringLiteral("old-file-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& statement : statements)
            sql::exec(db, statement);
        // The version is stamped after the schema statements, as a file left by that older version
        // would have it.
        sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList version1Statements() {
    return old_schemas::version1();
}

// A version-8 file with the settings row an old till had written.
QStringList version8Statements() {
    return old_schemas::version8()
           << "INSERT INTO setting (nama_perusahaan, alamat, telepon, path_logo, tipe_nota) "
              "VALUES ('Toko Lama', 'Jl. Lama', '0812', NULL, 1)";
}

// Runs `inspect` on a plain read-only connection to the file, closed again afterwards; false
// when the file cannot be opened.
bool inspectFile(const QString& path, const std::function<void(QSqlDatabase&)>& inspect) {
    const QString name = QStringLiteral("inspect");
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // Read-only, so the inspection cannot itself write to the file it checks.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        opened = db.open();
        if (opened)
            inspect(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

// The version in the file, read without writing anything.
int storedVersion(const QString& path) {
    // Stays -1 when the file cannot be opened.
    int version = -1;
    inspectFile(path, [&version](QSqlDatabase& db) { version = userVersion(db); });
    return version;
}

// The message of a failed open; empty when the file opened.
QString openFailure(DatabaseHelper& helper) {
    try {
        // database() throws DatabaseError when the open or the upgrade fails.
        helper.database();
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return {};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Refuses every change of the setting table's columns.
int denyAlterSetting(void*, int action, const char*, const char* table, const char*, const char*) {
    // For ALTER TABLE the fourth argument is the table name; returning SQLITE_DENY makes that
    // statement fail to prepare with an authorization error.
    if (action == SQLITE_ALTER_TABLE && table && qstrcmp(table, "setting") == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

class TestDbHelper final : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasTwentyTablesInOrderWithExactColumns() {
        QTemporaryDir dir;
        DatabaseHelper helper(dir.filePath("pos_database.db"));
        const QSqlDatabase db = helper.database();
        QCOMPARE(tablesInCreationOrder(db), kTableOrder);
        for (const QString& table : kTableOrder)
            QCOMPARE(columnsOf(db, table), kColumns.value(table));
        // A new file is stamped with the current version, 12, straight away.
        QCOMPARE(userVersion(db), 12);
    }

    // The seeded row has empty strings, not NULL, for address and phone, NULL for the logo and
    // promo code, and a default company name.
    void newDatabaseSeedsOneSettingRow() {
        QTemporaryDir dir;
        DatabaseHelper helper(dir.filePath("pos_database.db"));
        const auto rows = sql::select(helper.database(), "SELECT * FROM setting");
        QCOMPARE(rows.size(), 1);
        const auto& row = rows.first();
        QCOMPARE(row.value("nama_perusahaan").toString(), QStringLiteral("Tarvo POS"));
        QCOMPARE(row.value("alamat"), QVariant(QString("")));
        QCOMPARE(row.value("telepon"), QVariant(QString("")));
        QVERIFY(row.value("path_logo").isNull());
        QCOMPARE(row.value("tipe_nota").toLongLong(), 1);
        QCOMPARE(row.value("ppn_aktif").toLongLong(), 0);
        QCOMPARE(row.value("promo_nilai").toDouble(), 0.0);
        QVERIFY(row.value("promo_kode").isNull());
    }

    void openUsesWalFullSyncAndCreatesIndexes() {
        QTemporaryDir dir;
        DatabaseHelper helper(dir.filePath("pos_database.db"));
        const QSqlDatabase db = helper.database();
        QCOMPARE(sql::selectOne(db, "PRAGMA journal_mode")->first().toString(),
                 QStringLiteral("wal"));
        // A synchronous value of 2 is FULL.
        QCOMPARE(sql::selectOne(db, "PRAGMA synchronous")->first().toInt(), 2);
        const auto indexes = sql::select(db, "SELECT name FROM sqlite_master WHERE type = 'index' "
                                             "AND name LIKE 'idx_%'");
        QStringList names;
        for (const auto& row : indexes)
            names << row.value("name").toString();
        for (const char* expected :
             {"idx_penjualan_created_at", "idx_penjualan_detail_penjualan", "idx_produk_barcode",
              "idx_penjualan_is_synced", "idx_pengeluaran_is_synced"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
    }

    void missingIndexesAreAddedToAVersion12FileWithoutChangingItsVersion() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        {
            DatabaseHelper first(path);
            sql::exec(first.database(), "DROP INDEX idx_produk_barcode");
        }
        DatabaseHelper second(path);
        const QSqlDatabase db = second.database();
        // Indexes are created on every open, not only during an upgrade, so the dropped one comes
        // back while the version stays 12.
        QVERIFY(
            sql::selectOne(db, "SELECT name FROM sqlite_master WHERE name = 'idx_produk_barcode'"));
        QCOMPARE(userVersion(db), 12);
    }

    void replacedIndexIsDroppedAndItsSearchesKeepAnIndex() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        {
            DatabaseHelper first(path);
            // As earlier versions left it.
            sql::exec(first.database(),
                      "CREATE INDEX idx_penjualan_detail_produk ON penjualan_detail (id_produk)");
        }
        DatabaseHelper second(path);
        const QSqlDatabase db = second.database();
        // The replaced index is gone after the open.
        QVERIFY(!sql::selectOne(
            db, "SELECT name FROM sqlite_master WHERE name = 'idx_penjualan_detail_produk'"));
        // Lookups, updates and grouping by id_produk must all use idx_penjualan_detail_terjual in
        // their query plans, so dropping the old index costs none of these searches its index.
        for (const char* byProduct :
             {"SELECT 1 FROM penjualan_detail WHERE id_produk = 5 LIMIT 1",
              "UPDATE penjualan_detail SET id_produk = 7 WHERE id_produk = 5",
              "SELECT id_produk, SUM(jumlah) FROM penjualan_detail GROUP BY id_produk"}) {
            QStringList plan;
            for (const auto& row :
                 sql::select(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(byProduct)))
                plan << row.value("detail").toString();
            QVERIFY2(plan.join('\n').contains("INDEX idx_penjualan_detail_terjual"),
                     qPrintable(plan.join('\n')));
        }
        QCOMPARE(userVersion(db), 12);
    }

    // Each row gives the two variables and the fallback, with empty meaning unset, plus the
    // expected path; the lookup tries LOCALAPPDATA, then APPDATA, then the fallback, then the
    // working directory.
    void fileLocation_data() {
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LOCALAPPDATA wins") << "/l"
                                           << "/a"
                                           << "/f"
                                           << "/l/Tarvo POS/pos_database.db";
        QTest::newRow("APPDATA when no LOCALAPPDATA") << ""
                                                      << "/a"
                                                      << "/f"
                                                      << "/a/Tarvo POS/pos_database.db";
        QTest::newRow("fallback when neither") << ""
                                               << ""
                                               << "/f"
                                               << "/f/Tarvo POS/pos_database.db";
        QTest::newRow("working directory last") << ""
                                                << ""
                                                << ""
                                                << "./Tarvo POS/pos_database.db";
    }

    void fileLocation() {
        QFETCH(QString, localAppData);
        QFETCH(QString, appData);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        QProcessEnvironment env;
        // Empty values are not inserted, so the variable is absent rather than set to an empty
        // string.
        if (!localAppData.isEmpty())
            env.insert("LOCALAPPDATA", localAppData);
        if (!appData.isEmpty())
            env.insert("APPDATA", appData);
        QCOMPARE(DatabaseHelper::locateDatabaseFile(env, fallback), expected);
    }

    // The open creates every missing folder on the way to the file.
    void missingDataFolderIsCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/Tarvo POS/pos_database.db");
        DatabaseHelper helper(path);
        helper.database();
        QVERIFY(QFile::exists(path));
    }

    void version1FileIsUpgradedToVersion12() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        QStringList statements = version1Statements();
        // The rows are chosen to reach each branch of the version 9 change fill-in and of the
        // version 11 member-code fill-in.
        statements
            << "INSERT INTO kategori (nama_kategori) VALUES ('Minuman')"
            << "INSERT INTO penjualan (id_penjualan, total_item, total_harga, bayar, "
               "diterima) VALUES (1, 2, 42000, 50000, 42000)"
            << "INSERT INTO penjualan (id_penjualan, total_item, total_harga, bayar, "
               "diterima) VALUES (2, 1, 10000, 5000, 10000)"
            << "INSERT INTO member (id_member, nama, created_at) VALUES (3, 'Ani', "
               "'2023-07-09T10:00:00.000000')"
            << "INSERT INTO member (id_member, nama, created_at) VALUES (4, 'Budi', NULL)"
            << "INSERT INTO member (id_member, kode_member, nama) VALUES (5, "
               "'MBR-20200101-0005', 'Citra')"
            << "INSERT INTO member (id_member, kode_member, nama, created_at) VALUES "
               "(12345, '', 'Dewi', '2022-01-31T08:00:00.000000')"
            << "INSERT INTO member (id_member, nama, created_at) VALUES (6, 'Eko', 'kemarin')";
        writeOldFile(path, 1, statements);

        // Members without a usable creation date take the date in their code from this pinned
        // clock.
        PinnedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        DatabaseHelper helper(path, &clock);
        const QSqlDatabase db = helper.database();
        QCOMPARE(userVersion(db), 12);
        QCOMPARE(tablesInCreationOrder(db).size(), 20);
        for (const QString& table : kTableOrder) {
            // Upgraded tables gain their new columns at the end; same set as a new file.
            QStringList have = columnsOf(db, table);
            QStringList want = kColumns.value(table);
            have.sort();
            want.sort();
            QCOMPARE(have, want);
        }
        QCOMPARE(sql::select(db, "SELECT * FROM setting").size(), 1);
        QCOMPARE(sql::select(db, "SELECT * FROM kategori").size(), 1);

        // The upgrade to version 9 filled in the change of old sales.
        const auto sale1 =
            sql::selectOne(db, "SELECT kembalian FROM penjualan WHERE id_penjualan = 1");
        // 50000 paid for 42000 gives 8000 change; the sale that paid 5000 for 10000 gets 0 rather
        // than a negative change.
        QCOMPARE(sale1->value("kembalian").toLongLong(), 8000);
        const auto sale2 =
            sql::selectOne(db, "SELECT kembalian FROM penjualan WHERE id_penjualan = 2");
        QCOMPARE(sale2->value("kembalian").toLongLong(), 0);

        // The upgrade to version 11 gave every member without a code one.
        const auto code = [&](int id) {
            return sql::selectOne(db, "SELECT kode_member FROM member WHERE id_member = ?", {id})
                ->value("kode_member")
                .toString();
        };
        // A code is MBR, the creation date as yyyyMMdd and the id padded to four digits, so id 3
        // gets 0003.
        QCOMPARE(code(3), QStringLiteral("MBR-20230709-0003"));
        // A NULL created_at falls back to the clock's date.
        QCOMPARE(code(4), QStringLiteral("MBR-20240305-0004"));
        // An existing code is kept as it is.
        QCOMPARE(code(5), QStringLiteral("MBR-20200101-0005"));
        // An empty code counts as missing, and an id longer than four digits is written whole.
        QCOMPARE(code(12345), QStringLiteral("MBR-20220131-12345"));
        // A created_at that is not a date also falls back to the clock's date.
        QCOMPARE(code(6), QStringLiteral("MBR-20240305-0006"));
    }

    // Once the first open has reached version 12, blanking a member code and reopening must leave
    // it blank, so the member-code step runs only as part of an upgrade.
    void secondOpenRunsNoUpgradeStep() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, 1,
                     version1Statements()
                         << "INSERT INTO member (id_member, nama) VALUES (1, 'Ani')");
        {
            DatabaseHelper first(path);
            sql::exec(first.database(), "UPDATE member SET kode_member = '' WHERE id_member = 1");
        }
        DatabaseHelper second(path);
        const auto row = sql::selectOne(second.database(), "SELECT kode_member FROM member");
        QCOMPARE(row->value("kode_member").toString(), QString(""));
    }

    void version8FileIsUpgradedKeepingItsSettings() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, 8,
                     version8Statements() << "INSERT INTO penjualan (total_item, "
                                             "total_harga, bayar, diterima) VALUES (1, "
                                             "42000, 50000, 42000)");
        DatabaseHelper helper(path);
        const QSqlDatabase db = helper.database();
        QCOMPARE(userVersion(db), 12);
        const auto settings = sql::select(db, "SELECT * FROM setting");
        QCOMPARE(settings.size(), 1);
        QCOMPARE(settings.first().value("nama_perusahaan").toString(), QStringLiteral("Toko Lama"));
        QCOMPARE(settings.first().value("ppn_aktif").toLongLong(), 0);
        // Both version 8 detail tables gain nama_produk.
        QVERIFY(columnsOf(db, "penjualan_detail").contains("nama_produk"));
        QVERIFY(columnsOf(db, "pembelian_detail").contains("nama_produk"));
        QCOMPARE(
            sql::selectOne(db, "SELECT kembalian FROM penjualan")->value("kembalian").toLongLong(),
            8000);
    }

    void version8FileWithKembalianAlreadyPresentSkipsTheFillIn() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, 8,
                     version8Statements()
                         << "ALTER TABLE penjualan ADD COLUMN kembalian INTEGER DEFAULT 0"
                         << "INSERT INTO penjualan (total_item, total_harga, bayar, diterima, "
                            "kembalian) VALUES (1, 42000, 50000, 42000, 0)");
        DatabaseHelper helper(path);
        const QSqlDatabase db = helper.database();
        QCOMPARE(userVersion(db), 12);
        // The ALTER failed, so the fill-in of the upgrade to version 9 was skipped; later upgrades
        // still ran.
        QCOMPARE(
            sql::selectOne(db, "SELECT kembalian FROM penjualan")->value("kembalian").toLongLong(),
            0);
        QVERIFY(columnsOf(db, "penjualan").contains("ppn_nominal"));
        // Adding kembalian a second time leaves no duplicate column.
        QCOMPARE(columnsOf(db, "penjualan").count("kembalian"), 1);
    }

    // Versions above 12 and below 0 are unknown, and a file with any of them is refused.
    void fileOfAnUnknownVersionIsRefusedAndLeftAlone_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("newer program") << 13;
        QTest::newRow("far newer") << 99;
        QTest::newRow("negative") << -1;
    }

    void fileOfAnUnknownVersionIsRefusedAndLeftAlone() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, version, version1Statements());
        const QByteArray before = readAll(path);
        DatabaseHelper helper(path);
        const QString failure = openFailure(helper);
        QVERIFY2(failure.startsWith(QStringLiteral("File database \"")), qPrintable(failure));
        QVERIFY2(failure.contains(QStringLiteral("versi database %1 tidak dikenal").arg(version)),
                 qPrintable(failure));
        QVERIFY(!helper.isOpen());
        // The file is byte-identical and has no -wal companion, so the refusal came before any
        // write.
        QCOMPARE(readAll(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }

    // A connection that refuses its first write is refused at open, before the upgrade. (A file
    // this user may not write at all is refused even earlier; that needs another user when the
    // tests run as root, so the program's own start test shows it.)
    void readOnlyFileIsRefusedAtOpen_data() {
        QTest::addColumn<int>("version");
        QTest::newRow("current") << 12;
        QTest::newRow("to be upgraded") << 8;
    }

    void readOnlyFileIsRefusedAtOpen() {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        // For version 12 a first helper creates a current file; otherwise an old version 8 file is
        // written directly.
        if (version == 12) {
            DatabaseHelper first(path);
            first.database();
        } else {
            writeOldFile(path, version, version8Statements());
        }
        const QByteArray before = readAll(path);
        DatabaseHelper helper(path);
        helper.setConnectionHook(
            [](QSqlDatabase& db) { sql::exec(db, QStringLiteral("PRAGMA query_only = 1")); });
        const QString failure = openFailure(helper);
        QVERIFY2(failure.contains(QStringLiteral("hanya dapat dibaca")), qPrintable(failure));
        QVERIFY(!helper.isOpen());
        // Neither the version nor any byte changed, even for the file that needed an upgrade.
        QCOMPARE(storedVersion(path), version);
        QCOMPARE(readAll(path), before);
    }

    // A file cut short is refused by the open, which compares the file with the length its
    // header gives. Zeros over the middle are refused when they hit what the open reads and are
    // otherwise found by the full check (which the program runs after its window shows and
    // which closes it). Either way the open writes nothing to the damaged file.
    void damagedFileIsRefusedAndLeftAsItWas_data() {
        QTest::addColumn<ShopDamage>("damage");
        QTest::newRow("cut to half") << ShopDamage::CutToHalf;
        QTest::newRow("last page missing") << ShopDamage::LastPageMissing;
        QTest::newRow("zeros over the middle") << ShopDamage::ZerosInTheMiddle;
    }

    void damagedFileIsRefusedAndLeftAsItWas() {
        QFETCH(ShopDamage, damage);
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeShop(path);
        QVERIFY(damageShop(path, damage));
        const QByteArray before = readAll(path);
        DatabaseHelper helper(path);
        const QString failure = openFailure(helper);
        // The zeros may or may not fall on pages the open reads, so either the open or quickCheck
        // must notice them.
        if (damage == ShopDamage::ZerosInTheMiddle) {
            QVERIFY2(!failure.isEmpty() || !DatabaseHelper::quickCheck(path).isEmpty(),
                     "zeros over the middle went unnoticed");
        } else {
            QVERIFY2(failure.startsWith(QStringLiteral("File database \"")) &&
                         failure.contains(QStringLiteral("terpotong")),
                     qPrintable(failure));
            QVERIFY(!helper.isOpen());
        }
        if (failure.isEmpty()) {
            // Let the open's connection go as the program's would at its end.
            QSqlDatabase::database(helper.connectionName(), false).close();
        }
        // In every case the damaged file is left byte for byte as it was.
        QCOMPARE(readAll(path), before);
    }

    // Only "duplicate column" is expected from an upgrade step that adds columns; anything else
    // (here the engine refusing the change, as a full disk would) rolls the open back.
    void failedColumnStepKeepsTheOldVersion() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, 8, version8Statements());
        {
            DatabaseHelper helper(path);
            helper.setConnectionHook([](QSqlDatabase& db) {
                // The driver handle is a QVariant holding the sqlite3 pointer, and data() points
                // at that pointer.
                sqlite3* handle = *static_cast<sqlite3**>(db.driver()->handle().data());
                // From here on every ALTER TABLE on setting is refused on this connection, which
                // makes the upgrade from version 8 throw, as the next line expects.
                sqlite3_set_authorizer(handle, &denyAlterSetting, nullptr);
            });
            // The open must fail with DatabaseError instead of carrying on past the denied ALTER.
            QVERIFY_THROWS_EXCEPTION(DatabaseError, helper.database());
        }
        // The whole upgrade is undone: the file still says version 8.
        QCOMPARE(storedVersion(path), 8);
        QStringList columns;
        QVERIFY(inspectFile(
            path, [&columns](QSqlDatabase& db) { columns = columnsOf(db, "penjualan"); }));
        // The earlier steps of the same open went back too.
        QVERIFY(!columns.contains("kembalian"));
        QVERIFY(!columns.contains("ppn_nominal"));
    }

    // The open reads only the schema; damage further into the file is found by the full check,
    // which the program runs on a worker thread after its window shows.
    void quickCheckFindsDamageTheOpenDoesNotRead() {
        QTemporaryDir dir;
        const QString sound = dir.filePath("sound.db");
        {
            DatabaseHelper helper(sound);
            // A file the helper has just created and closed serves as the sound case.
            helper.database();
        }
        // An empty string means the check found nothing wrong.
        QCOMPARE(DatabaseHelper::quickCheck(sound), QString());

        const QString damaged = dir.filePath("damaged.db");
        QVERIFY(writeDamagedShop(damaged));
        {
            DatabaseHelper helper(damaged);
            // The damaged file still opens, because the damage lies outside what the open reads.
            QVERIFY(helper.database().isOpen());
        }
        QVERIFY(!DatabaseHelper::quickCheck(damaged).isEmpty());

        const QString notADatabase = dir.filePath("catatan.db");
        {
            QFile f(notADatabase);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8 KiB of the letter x is not an SQLite file at all.
            f.write(QByteArray(8192, 'x'));
        }
        QVERIFY(!DatabaseHelper::quickCheck(notADatabase).isEmpty());
    }

    void failedUpgradeRollsBackEverything() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        // A stray setting table without the expected columns makes the seed insert of the
        // upgrade fail after earlier steps already created tables.
        writeOldFile(path, 1,
                     version1Statements()
                         << "CREATE TABLE setting (id_setting INTEGER PRIMARY KEY, x TEXT NOT NULL)"
                         << "INSERT INTO kategori (nama_kategori) VALUES ('Minuman')");
        {
            DatabaseHelper helper(path);
            try {
                helper.database();
                QFAIL("the open should fail");
            } catch (const DatabaseError& error) {
                // The message includes the file's path in native separators.
                QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)),
                         qPrintable(error.message()));
            }
            QVERIFY(!helper.isOpen());
        }
        QStringList tables;
        qsizetype kategori = 0;
        QVERIFY(inspectFile(path, [&](QSqlDatabase& db) {
            tables = tablesInCreationOrder(db);
            kategori = sql::select(db, "SELECT * FROM kategori").size();
        }));
        QCOMPARE(storedVersion(path), 1);
        // No pembelian table and the kategori row still present: tables the same upgrade had
        // already created were rolled back, and the old data stayed.
        QVERIFY(!tables.contains("pembelian"));
        QCOMPARE(kategori, 1);
    }

    void fileThatIsNotADatabaseIsReportedAndLeftAlone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        // Text at the start means the file has no SQLite header.
        QByteArray garbage(4096, 'x');
        garbage.prepend("Catatan toko, bukan database\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        DatabaseHelper helper(path);
        try {
            helper.database();
            QFAIL("the open should fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("File database \"")),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(readAll(path), garbage);
        // A later request tries again and fails the same way rather than handing out a
        // half-open connection.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, helper.database());
    }

    void lockedFileIsReportedWithoutChangingIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pos_database.db");
        writeOldFile(path, 1, version1Statements());
        const QString name = QStringLiteral("locker");
        {
            QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", name);
            locker.setDatabaseName(path);
            locker.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            QVERIFY(locker.open());
            // The exclusive transaction holds the file's lock, so the helper cannot read or write
            // it.
            sql::exec(locker, "BEGIN EXCLUSIVE");
            {
                DatabaseHelper helper(path);
                // With a 100 ms busy timeout the helper gives up quickly, and the open throws
                // instead of waiting for the lock.
                helper.setBusyTimeout(100);
                QVERIFY_THROWS_EXCEPTION(DatabaseError, helper.database());
            }
            sql::exec(locker, "ROLLBACK");
            // Still version 1 after the locker lets go, so the failed open upgraded nothing.
            QCOMPARE(userVersion(locker), 1);
            locker.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void folderThatCannotBeCreatedIsReported() {
        QTemporaryDir dir;
        // A file where the data folder should be.
        const QString blocker = dir.filePath("Tarvo POS");
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // The file's folder would have to be created where a plain file already stands, which
        // cannot succeed.
        DatabaseHelper helper(QDir(blocker).filePath("pos_database.db"));
        try {
            helper.database();
            QFAIL("the open should fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("tidak dapat")),
                     qPrintable(error.message()));
        }
    }

    void deletingACategoryKeepsItsProducts() {
        QTemporaryDir dir;
        DatabaseHelper helper(dir.filePath("pos_database.db"));
        const QSqlDatabase db = helper.database();
        sql::exec(db, "INSERT INTO kategori (id_kategori, nama_kategori) VALUES (1, 'Minuman')");
        sql::exec(db, "INSERT INTO produk (id_kategori, nama_produk, harga_beli, harga_jual, stok) "
                      "VALUES (1, 'Teh', 3000, 5000, 10)");
        // Deleting the category must not delete the product that refers to it.
        sql::exec(db, "DELETE FROM kategori WHERE id_kategori = 1");
        QCOMPARE(sql::select(db, "SELECT * FROM produk").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDbHelper)
#include "test_db_helper.moc"
