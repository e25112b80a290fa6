/*
 * Runs the shop generator as a separate process with command-line options and checks the database
 * files it writes: row counts, schema version and tables, the catalogue patterns of both shop
 * styles, the arithmetic of sales, returns, purchases and expenses, the same file for the same
 * seed, refusal to overwrite a file and rejection of bad arguments. A file is inspected either
 * through DatabaseHelper, which opens it as the program does and upgrades it to version 12, or
 * through a read-only RawConnection that sees it exactly as written. Every test writes its own
 * file name into one temporary directory shared by all slots.
 */
#include "core/database/db_helper.h"
#include "core/database/sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A plain connection that looks at a file without DatabaseHelper (which would upgrade it).
class RawConnection final {
public:
    // Qt keeps connections in a registry by name, so the counter gives every instance a name of
    // its own and several can be open one after another or at once.
    explicit RawConnection(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(++s_counter)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The file is opened read-only, so inspecting it cannot change what a later check or
        // fingerprint sees.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~RawConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    // Passing false returns the registered connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline int s_counter = 0;
    QString m_name;
};

qint64 number(const QSqlDatabase& db, const QString& statement) {
    const auto row = sql::selectOne(db, statement);
    // Every query given here must name its value n. An absent row gives -1, which matches neither
    // the zero nor the positive counts the tests expect, so a failed query fails its check instead
    // of passing as zero.
    return row ? row->value(QStringLiteral("n")).toLongLong() : -1;
}

qint64 rows(const QSqlDatabase& db, const QString& table) {
    // The table name is inserted as text, not bound, so only the fixed names written in the tests
    // are passed.
    return number(db, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
}

QStringList tables(const QSqlDatabase& db) {
    QStringList names;
    // SQLite's own tables are left out, and sorting by name lets the result be compared with a
    // fixed list whatever the order of creation.
    for (const sql::Row& row :
         sql::select(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

QStringList columns(const QSqlDatabase& db, const QString& table) {
    QStringList names;
    for (const sql::Row& row : sql::select(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}

int userVersion(const QSqlDatabase& db) {
    return sql::selectOne(db, QStringLiteral("PRAGMA user_version"))->first().toInt();
}

// Every value of every table, in row order: equal for equal shops.
QByteArray fingerprint(const QString& path) {
    // A raw connection keeps DatabaseHelper from upgrading the file, which would change the very
    // values being hashed.
    RawConnection raw(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : tables(raw.db())) {
        // Hashing the table name before its rows keeps a row from moving to another table
        // unnoticed.
        hash.addData(table.toUtf8());
        QSqlQuery query(raw.db());
        // Ordering by rowid fixes the row order, so two equal files give equal hashes.
        query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (query.next()) {
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                // A NULL hashes as its own marker byte instead of the empty text toString() would
                // give, and the separator after every value keeps "ab","c" apart from "a","bc".
                hash.addData(value.isNull() ? QByteArray("\x01") : value.toString().toUtf8());
                hash.addData(QByteArray("\x1f"));
            }
        }
    }
    return hash.result();
}

// EAN-13 check: the first twelve digits are weighted 1, 3, 1, 3... from the left and the
// thirteenth must bring the sum up to a multiple of ten. For 899000000000 the sum is 8 + 27 + 9 =
// 44, so the check digit is (10 - 4) % 10 = 6, giving 8990000000006; the outer % 10 turns a sum
// already divisible by ten into 0, not 10.
bool validEan13(const QString& code) {
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return code.at(12).digitValue() == (10 - sum % 10) % 10;
}

// A GLOB pattern, already quoted for pasting into SQL, for a timestamp such as
// 2026-11-30T09:15:42.123000: six fraction digits whose last three are zero. In GLOB the dot
// matches only a dot.
const QString kStampGlob = QStringLiteral("'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:["
                                          "0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]000'");

// The member code rule: "MBR-", the date of created_at without dashes, "-", the id in four digits.
const QString kWrongMemberCodes = QStringLiteral(
    "SELECT COUNT(*) AS n FROM member WHERE kode_member IS NULL OR kode_member != 'MBR-' || "
    "replace(substr(created_at, 1, 10), '-', '') || '-' || printf('%04d', id_member)");

// Lines priced from the catalogue, headers that add up, change that is paid out, returns of
// lines that were sold, purchases and expenses that add up: true of every generated shop.
void figuresAddUp(const QSqlDatabase& db) {
    // Sales: lines priced from the catalogue, headers that add up, change that is paid out.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_detail d JOIN produk p "
                                       "USING (id_produk) WHERE d.nama_produk != p.nama_produk OR "
                                       "d.harga_jual != p.harga_jual OR d.diskon != p.diskon OR "
                                       "d.subtotal != (d.harga_jual - d.diskon) * d.jumlah OR "
                                       "d.jumlah < 1")),
             0);
    // The join in the previous check silently skips lines whose product does not exist, so such
    // lines are counted here on their own.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_detail d WHERE NOT "
                                       "EXISTS (SELECT 1 FROM produk p WHERE p.id_produk = "
                                       "d.id_produk)")),
             0);
    // SUM over no rows is NULL, and a comparison with NULL is never true; COALESCE to -1 makes a
    // sale without any line fail the check.
    QCOMPARE(
        number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan p WHERE total_item != "
                                  "(SELECT COALESCE(SUM(jumlah), -1) FROM penjualan_detail d WHERE "
                                  "d.id_penjualan = p.id_penjualan) OR total_harga != (SELECT "
                                  "COALESCE(SUM(subtotal), -1) FROM penjualan_detail d WHERE "
                                  "d.id_penjualan = p.id_penjualan)")),
        0);
    // The received amount is the total less discount and promotion plus tax, and the change is
    // what was paid beyond it: a total of 50000 with a discount of 2000 and no promotion or tax is
    // 48000 received, and a payment of 50000 leaves 2000 change.
    QCOMPARE(
        number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE bayar < diterima "
                                  "OR kembalian != bayar - diterima OR diterima != total_harga "
                                  "- diskon - promo_nominal + ppn_nominal OR diskon < 0 OR "
                                  "diterima < 0")),
        0);
    // At least one sale with change and one with a member are required, so these figures are not
    // zero everywhere.
    QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE kembalian > 0")) >
            0);
    QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE id_member IS NOT "
                                      "NULL")) > 0);
    // Every sale must carry a timestamp of the stamp format and an updated_at equal to its
    // created_at.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE created_at NOT "
                                       "GLOB %1 OR updated_at != created_at")
                            .arg(kStampGlob)),
             0);
    // The expected first and last days assume every caller generates three days ending on the
    // plan's default last day.
    QCOMPARE(sql::selectOne(db, QStringLiteral("SELECT MIN(substr(created_at, 1, 10)) AS first, "
                                               "MAX(substr(created_at, 1, 10)) AS last FROM "
                                               "penjualan"))
                 .value(),
             (sql::Row{{QStringLiteral("first"), QStringLiteral("2026-11-28")},
                       {QStringLiteral("last"), QStringLiteral("2026-11-30")}}));
    // Only the last day is still waiting for the sync.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE is_synced = 0")),
             300);
    // Together with the count of 300 unsynced sales, one day at the default 300 sales a day, this
    // pins the unsynced sales to exactly the last day, as syncedOn sets them.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE is_synced = 0 "
                                       "AND created_at NOT LIKE '2026-11-30%'")),
             0);

    // Returns refer to lines that were sold, in full quantity, and add up.
    QCOMPARE(number(db, QStringLiteral(
                            "SELECT COUNT(*) AS n FROM penjualan_return_detail rd JOIN "
                            "penjualan_return r USING (id_return) WHERE NOT EXISTS (SELECT 1 FROM "
                            "penjualan_detail d WHERE d.id_penjualan = r.id_penjualan AND "
                            "d.id_produk = rd.id_produk AND d.jumlah = rd.jumlah AND "
                            "d.subtotal = rd.subtotal)")),
             0);
    // The item count and refund of each return must equal the sums of its lines.
    QCOMPARE(number(db, QStringLiteral(
                            "SELECT COUNT(*) AS n FROM penjualan_return r WHERE total_item != "
                            "(SELECT SUM(jumlah) FROM penjualan_return_detail rd WHERE "
                            "rd.id_return = r.id_return) OR total_refund != (SELECT SUM(subtotal) "
                            "FROM penjualan_return_detail rd WHERE rd.id_return = r.id_return) OR "
                            "created_at NOT GLOB %1")
                            .arg(kStampGlob)),
             0);

    // Purchases and expenses.
    QCOMPARE(number(db, QStringLiteral(
                            "SELECT COUNT(*) AS n FROM pembelian b WHERE status_bayar NOT IN "
                            "('lunas', 'hutang') OR bayar != total_harga OR total_item != (SELECT "
                            "SUM(jumlah) FROM pembelian_detail d WHERE d.id_pembelian = "
                            "b.id_pembelian) OR total_harga != (SELECT SUM(subtotal) FROM "
                            "pembelian_detail d WHERE d.id_pembelian = b.id_pembelian) OR "
                            "created_at NOT GLOB %1")
                            .arg(kStampGlob)),
             0);
    // Purchase lines must copy the catalogue's name and buying price, with subtotal = buying price
    // × quantity.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM pembelian_detail d JOIN produk p "
                                       "USING (id_produk) WHERE d.nama_produk != p.nama_produk OR "
                                       "d.harga_beli != p.harga_beli OR d.subtotal != d.harga_beli "
                                       "* d.jumlah")),
             0);
    // Every expense must have a positive amount, a description and a timestamp of the stamp
    // format.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM pengeluaran WHERE nominal <= 0 "
                                       "OR deskripsi = '' OR created_at NOT GLOB %1")
                            .arg(kStampGlob)),
             0);
}

} // namespace

// Each slot starts the generator through generate() and checks the file it wrote into the shared
// temporary directory.
class TestGenShop final : public QObject {
    Q_OBJECT

private slots:
    void version12ShopHasTheRequestedRowsAndConsistentFigures();
    void version1ShopHasTheOldLayoutAndUpgradesToVersion12();
    void hardwareShopHasOtherPatternsAndConsistentFigures();
    void sameSeedGivesTheSameShop();
    void refusesToReplaceAFileWithoutForce();
    void rejectsBadArguments_data();
    void rejectsBadArguments();

private:
    // An exitCode of -1 marks a process that did not finish normally in time; every test expects 0
    // or a positive code, so such a run always fails.
    struct Result {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    Result generate(const QStringList& arguments);
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // QTemporaryDir removes the directory and every generated file when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

TestGenShop::Result TestGenShop::generate(const QStringList& arguments) {
    QProcess process;
    // The path of the generator's executable comes from the TARVO_GEN_SHOP macro, defined when
    // this test is built.
    process.start(QStringLiteral(TARVO_GEN_SHOP), arguments);
    Result result;
    // A run longer than 60 seconds or a crash returns the default Result with its exit code of -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void TestGenShop::version12ShopHasTheRequestedRowsAndConsistentFigures() {
    const QString file = path(QStringLiteral("v12.db"));
    const Result result =
        generate({QStringLiteral("--out"), file, QStringLiteral("--products"),
                  QStringLiteral("300"), QStringLiteral("--days"), QStringLiteral("3")});
    QCOMPARE(result.exitCode, 0);
    // The generator prints each table with its row count on a line of its own; MultilineOption
    // lets ^ and $ match at each line, and 900 is 3 days × the default 300 sales a day.
    QVERIFY2(result.output.contains(QRegularExpression(QStringLiteral("^\\s+penjualan\\s+900$"),
                                                       QRegularExpression::MultilineOption)),
             qPrintable(result.output));

    // Opening through DatabaseHelper is expected to find version 12 already and leave the schema
    // as written.
    DatabaseHelper helper(file);
    const QSqlDatabase db = helper.database();
    QCOMPARE(userVersion(db), 12);
    QCOMPARE(tables(db).size(), 20);

    // Only products and days were given, so categories, members and suppliers keep the plan's
    // defaults of 200, 2000 and 100.
    QCOMPARE(rows(db, QStringLiteral("kategori")), 200);
    QCOMPARE(rows(db, QStringLiteral("produk")), 300);
    QCOMPARE(rows(db, QStringLiteral("member")), 2000);
    QCOMPARE(rows(db, QStringLiteral("supplier")), 100);
    QCOMPARE(rows(db, QStringLiteral("setting")), 1);
    QCOMPARE(rows(db, QStringLiteral("penjualan")), 900);
    const qint64 lines = rows(db, QStringLiteral("penjualan_detail"));
    // Each sale has one to eight lines, so 900 sales give 900 to 7200 lines.
    QVERIFY2(lines >= 900 && lines <= 8 * 900, qPrintable(QString::number(lines)));
    QCOMPARE(rows(db, QStringLiteral("penjualan_return")), 3 * 2); // two a day at 300 sales
    QVERIFY(rows(db, QStringLiteral("penjualan_return_detail")) >= 6);
    const qint64 purchases = rows(db, QStringLiteral("pembelian"));
    // Three days of one to five purchases a day give 3 to 15 purchases, each with at least two
    // lines.
    QVERIFY(purchases >= 3 && purchases <= 15);
    QVERIFY(rows(db, QStringLiteral("pembelian_detail")) >= 2 * purchases);
    QVERIFY(rows(db, QStringLiteral("pengeluaran")) >= 3);
    // These tables receive no generated rows.
    QCOMPARE(rows(db, QStringLiteral("penjualan_deleted")), 0);
    QCOMPARE(rows(db, QStringLiteral("penjualan_server")), 0);

    // Catalogue.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(DISTINCT nama_produk) AS n FROM produk")),
             300);
    // Grocery codes are P followed by six digits.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE kode_produk GLOB "
                                       "'P[0-9][0-9][0-9][0-9][0-9][0-9]'")),
             300);
    // Prices must be positive multiples of 100, selling above buying, with a discount below the
    // selling price, and every category id within the 200 generated categories.
    QCOMPARE(
        number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE harga_beli <= 0 OR "
                                  "harga_jual <= harga_beli OR harga_beli % 100 != 0 OR "
                                  "harga_jual % 100 != 0 OR diskon < 0 OR diskon >= harga_jual "
                                  "OR id_kategori NOT BETWEEN 1 AND 200")),
        0);
    // Both a stock of zero and a negative stock must occur, so these cases are present in the
    // catalogue.
    QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE stok = 0")) > 0);
    QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE stok < 0")) > 0);
    // Every grocery product must carry a valid EAN-13 barcode starting with 899.
    for (const sql::Row& row : sql::select(db, QStringLiteral("SELECT barcode FROM produk"))) {
        const QString barcode = row.value(QStringLiteral("barcode")).toString();
        QVERIFY2(barcode.startsWith(QStringLiteral("899")) && validEan13(barcode),
                 qPrintable(barcode));
    }
    QCOMPARE(number(db, kWrongMemberCodes), 0);

    // The shared consistency checks hold for this version-12 file.
    figuresAddUp(db);
}

void TestGenShop::version1ShopHasTheOldLayoutAndUpgradesToVersion12() {
    const QString file = path(QStringLiteral("v1.db"));
    const Result result =
        generate({QStringLiteral("--out"), file, QStringLiteral("--products"),
                  QStringLiteral("300"), QStringLiteral("--days"), QStringLiteral("3"),
                  QStringLiteral("--schema-version"), QStringLiteral("1")});
    QCOMPARE(result.exitCode, 0);
    // The oldest layout has no purchase tables, so the summary must not list any.
    QVERIFY2(!result.output.contains(QStringLiteral("pembelian")), qPrintable(result.output));

    qint64 lines = 0;
    {
        RawConnection raw(file);
        const QSqlDatabase db = raw.db();
        // The raw connection reads the file before any upgrade: version 1 with exactly six tables.
        QCOMPARE(userVersion(db), 1);
        QCOMPARE(tables(db), (QStringList{"kategori", "member", "penjualan", "penjualan_detail",
                                          "produk", "supplier"}));
        // The old sales table has no change, promotion or tax columns, so below received is
        // checked as total less discount only.
        QCOMPARE(columns(db, QStringLiteral("penjualan")),
                 (QStringList{"id_penjualan", "id_member", "total_item", "total_harga", "diskon",
                              "bayar", "diterima", "created_at", "updated_at", "is_synced"}));
        QVERIFY(!columns(db, QStringLiteral("penjualan_detail")).contains("nama_produk"));
        QVERIFY(columns(db, QStringLiteral("member")).contains("kode_member"));
        // The old layout has the member code column but leaves it NULL for every member.
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM member WHERE kode_member IS "
                                           "NULL")),
                 2000);
        QCOMPARE(rows(db, QStringLiteral("produk")), 300);
        QCOMPARE(rows(db, QStringLiteral("penjualan")), 900);
        lines = rows(db, QStringLiteral("penjualan_detail"));
        QVERIFY(lines >= 900);
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE bayar < "
                                           "diterima OR diterima != total_harga - diskon")),
                 0);
        // Some sales must be overpaid, so the change the upgrade computes is not zero everywhere.
        QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE bayar > "
                                          "diterima")) > 0);
    }

    // The same seed gives the same sales in both layouts.
    const QString current = path(QStringLiteral("v1-twin.db"));
    // The same default seed written as version 12 gives the twin compared below; the sales must
    // not depend on the schema version.
    QCOMPARE(generate({QStringLiteral("--out"), current, QStringLiteral("--products"),
                       QStringLiteral("300"), QStringLiteral("--days"), QStringLiteral("3")})
                 .exitCode,
             0);
    // One text joins the line count, the sum of line subtotals and the sum of sale totals with
    // '/', so one comparison covers all three.
    const QString salesFigures = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM penjualan_detail) || '/' || (SELECT SUM(subtotal) FROM "
        "penjualan_detail) || '/' || (SELECT SUM(total_harga) FROM penjualan) AS n");
    QString figuresV1;
    {
        RawConnection raw(file);
        figuresV1 = sql::selectOne(raw.db(), salesFigures)->value(QStringLiteral("n")).toString();
    }
    {
        RawConnection raw(current);
        QCOMPARE(sql::selectOne(raw.db(), salesFigures)->value(QStringLiteral("n")).toString(),
                 figuresV1);
    }

    // The first open upgrades the file; the second must find version 12 and the same rows, showing
    // an upgraded file is not upgraded again.
    for (int open = 0; open < 2; ++open) {
        DatabaseHelper helper(file);
        const QSqlDatabase db = helper.database();
        QCOMPARE(userVersion(db), 12);
        QCOMPARE(tables(db).size(), 20);
        QCOMPARE(rows(db, QStringLiteral("setting")), 1);
        QCOMPARE(rows(db, QStringLiteral("produk")), 300);
        QCOMPARE(rows(db, QStringLiteral("member")), 2000);
        QCOMPARE(rows(db, QStringLiteral("penjualan")), 900);
        // The upgrade must keep every sale line counted in the old file.
        QCOMPARE(rows(db, QStringLiteral("penjualan_detail")), lines);
        // The upgrade to version 9 filled in the change, the one to version 11 gave every member a
        // code.
        QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE kembalian "
                                           "!= bayar - diterima")),
                 0);
        QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE kembalian > "
                                          "0")) > 0);
        QCOMPARE(number(db, kWrongMemberCodes), 0);
        QVERIFY(columns(db, QStringLiteral("penjualan_detail")).contains("nama_produk"));
        QVERIFY(columns(db, QStringLiteral("penjualan")).contains("ppn_nominal"));
    }
}

void TestGenShop::hardwareShopHasOtherPatternsAndConsistentFigures() {
    const QString file = path(QStringLiteral("bangunan.db"));
    const Result result =
        generate({QStringLiteral("--out"), file, QStringLiteral("--style"),
                  QStringLiteral("bangunan"), QStringLiteral("--products"), QStringLiteral("1000"),
                  QStringLiteral("--days"), QStringLiteral("3")});
    QCOMPARE(result.exitCode, 0);

    DatabaseHelper helper(file);
    const QSqlDatabase db = helper.database();
    QCOMPARE(userVersion(db), 12);
    // The hardware style's plan has 60 categories.
    QCOMPARE(rows(db, QStringLiteral("kategori")), 60);
    QCOMPARE(rows(db, QStringLiteral("produk")), 1000);
    QCOMPARE(rows(db, QStringLiteral("member")), 2000);
    QCOMPARE(rows(db, QStringLiteral("supplier")), 100);
    QCOMPARE(rows(db, QStringLiteral("penjualan")), 900);
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(DISTINCT nama_produk) AS n FROM produk")),
             1000);
    QCOMPARE(number(db, kWrongMemberCodes), 0);

    // Codes name the category, so the code order is not the order of the ids.
    QCOMPARE(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE kode_produk != "
                                       "'TB' || printf('%03d', id_kategori) || '-' || "
                                       "printf('%06d', id_produk)")),
             0);
    // Codes start with the category, so the first 50 ids by code differ from the first 50 ids by
    // id.
    QVERIFY(sql::select(db, QStringLiteral("SELECT id_produk FROM produk ORDER BY kode_produk "
                                           "LIMIT 50")) !=
            sql::select(db, QStringLiteral("SELECT id_produk FROM produk ORDER BY id_produk "
                                           "LIMIT 50")));
    // Categories of very different sizes.
    QVERIFY(number(db, QStringLiteral("SELECT MAX(c) AS n FROM (SELECT COUNT(*) AS c FROM produk "
                                      "GROUP BY id_kategori)")) >
            10 * number(db, QStringLiteral("SELECT MIN(c) AS n FROM (SELECT COUNT(*) AS c FROM "
                                           "produk GROUP BY id_kategori)")));
    // Names with signs outside ASCII.
    QVERIFY(number(db, QStringLiteral("SELECT COUNT(*) AS n FROM produk WHERE nama_produk GLOB "
                                      "'*\u00D7*' OR nama_produk GLOB '*\u00D8*'")) > 0);

    // Every kind of barcode, and products without one.
    QHash<QString, int> kinds;
    // The order of the tests matters: in-store codes are caught before any length test, and an
    // EAN-13 without 899 before one with it.
    for (const sql::Row& row : sql::select(db, QStringLiteral("SELECT barcode FROM produk"))) {
        const QVariant value = row.value(QStringLiteral("barcode"));
        const QString code = value.toString();
        if (value.isNull())
            ++kinds[QStringLiteral("none")];
        else if (code.startsWith(QStringLiteral("INT-")))
            ++kinds[QStringLiteral("in-store")];
        else if (code.size() == 13 && validEan13(code) && !code.startsWith(QStringLiteral("899")))
            ++kinds[QStringLiteral("ean13")];
        else if (code.size() == 13 && validEan13(code))
            ++kinds[QStringLiteral("ean13-899")];
        else if (code.size() == 8 && validEan13(QStringLiteral("00000") + code))
            ++kinds[QStringLiteral("ean8")];
        else if (code.size() == 12 && validEan13(QStringLiteral("0") + code))
            ++kinds[QStringLiteral("upc")];
        else
            QFAIL(qPrintable(QStringLiteral("unexpected barcode %1").arg(code)));
    }
    // With 1000 products every kind of barcode, and a product without one, must occur at least
    // once.
    for (const char* kind : {"none", "in-store", "ean13", "ean13-899", "ean8", "upc"})
        QVERIFY2(kinds.value(QString::fromLatin1(kind)) > 0, kind);

    // The shared consistency checks must also hold for the hardware shop.
    figuresAddUp(db);
}

void TestGenShop::sameSeedGivesTheSameShop() {
    const QStringList small{QStringLiteral("--products"),      QStringLiteral("200"),
                            QStringLiteral("--days"),          QStringLiteral("2"),
                            QStringLiteral("--sales-per-day"), QStringLiteral("50")};
    const QString first = path(QStringLiteral("seed42-a.db"));
    const QString second = path(QStringLiteral("seed42-b.db"));
    const QString other = path(QStringLiteral("seed43.db"));
    // Two runs with seed 42 must give files with equal fingerprints, and seed 43 a different one.
    QCOMPARE(generate(QStringList{"--out", first, "--seed", "42"} + small).exitCode, 0);
    QCOMPARE(generate(QStringList{"--out", second, "--seed", "42"} + small).exitCode, 0);
    QCOMPARE(generate(QStringList{"--out", other, "--seed", "43"} + small).exitCode, 0);

    // The fingerprint covers every value of every table, so any difference in content shows.
    const QByteArray a = fingerprint(first);
    QCOMPARE(fingerprint(second), a);
    QVERIFY(fingerprint(other) != a);
}

void TestGenShop::refusesToReplaceAFileWithoutForce() {
    const QString file = path(QStringLiteral("existing.db"));
    {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // The file is not a database, so only its unchanged bytes prove it was left alone.
        existing.write("keep me");
    }
    const QStringList arguments{"--out", file, "--products", "50", "--days", "1"};
    const Result refused = generate(arguments);
    // Refusal ends with exit code 1 and an error text that names --force.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.errors.contains(QStringLiteral("--force")), qPrintable(refused.errors));
    {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("keep me"));
    }

    // With --force the same arguments replace the file.
    QCOMPARE(generate(arguments + QStringList{"--force"}).exitCode, 0);
    RawConnection raw(file);
    // The raw connection sees the file as written: version 12, 50 products and 300 sales for one
    // day at the default rate.
    QCOMPARE(userVersion(raw.db()), 12);
    QCOMPARE(rows(raw.db(), QStringLiteral("produk")), 50);
    QCOMPARE(rows(raw.db(), QStringLiteral("penjualan")), 300);
}

// The missing --out row runs without an output file, so that is what is refused; every other row
// adds --out, leaving only its own option at fault.
void TestGenShop::rejectsBadArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withOut");
    QTest::newRow("no output file") << QStringList{"--products", "10"} << false;
    QTest::newRow("schema version 5") << QStringList{"--schema-version", "5"} << true;
    QTest::newRow("no products") << QStringList{"--products", "0"} << true;
    QTest::newRow("a million products") << QStringList{"--products", "1000000"} << true;
    QTest::newRow("days not a number") << QStringList{"--days", "abc"} << true;
    // The seed is unsigned in the plan, so a negative value must be refused.
    QTest::newRow("negative seed") << QStringList{"--seed", "-1"} << true;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true;
}

void TestGenShop::rejectsBadArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, withOut);
    const QString file = path(QStringLiteral("refused.db"));
    // Every row uses the same file name, so each refused run must leave nothing behind for the
    // next row to trip on.
    if (withOut)
        arguments << QStringLiteral("--out") << file;
    const Result result = generate(arguments);
    QVERIFY2(result.exitCode > 0, qPrintable(result.errors));
    QVERIFY(!result.errors.isEmpty());
    // A refused run must not create the output file.
    QVERIFY(!QFileInfo::exists(file));
}

// The tests run without a GUI application; the moc include is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestGenShop)
#include "test_gen_shop.moc"
