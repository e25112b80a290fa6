// The commands that fill a store's settings and catalogue (store-set, product-add,
// demo-products) and the demo shop's catalogue, driven as a program.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "http_test_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

using RunResult = CloudServerProcess::Run;

RunResult run(const QStringList& arguments) {
    return CloudServerProcess::runToEnd(arguments);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// One row of a table of the service's database.
QVariantMap selectRow(const QString& databaseFile, const QString& statement) {
    QVariantMap row;
    {
        QSqlDatabase db = cloud_test_database::connect(databaseFile, "inspect");
        if (db.isOpen()) {
            QSqlQuery query(db);
            if (query.exec(statement) && query.next()) {
                for (int i = 0; i < query.record().count(); ++i)
                    row.insert(query.record().fieldName(i), query.value(i));
            }
        }
    }
    QSqlDatabase::removeDatabase("inspect");
    return row;
}

QByteArray pricing(const QJsonArray& items, const QString& kode = {}) {
    QJsonObject body{{"diskon", 0}, {"diterima", 0}, {"items", items}};
    if (!kode.isEmpty())
        body.insert("kode_promo", kode);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

class TestCloudStoreCommands final : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = cloud_test_database::create(m_dir->path());
    }

    // Each flag fills one column of the settings row of the store named by --store. The database
    // starts with no stores, so this call also brings that store into being.
    void storeSetWithFlags() {
        const RunResult result = run({"--db",        m_db,
                                      "store-set",   "--store",
                                      "Toko Ani",    "--ppn",
                                      "11",          "--promo-kode",
                                      "HEMAT10",     "--promo-tipe",
                                      "persen",      "--promo-nilai",
                                      "10",          "--promo-min-belanja",
                                      "50000",       "--promo-scope",
                                      "category",    "--promo-kategori-id",
                                      "3",           "--promo-mulai",
                                      "2024-03-01",  "--promo-jam-mulai",
                                      "08:00",       "--promo-kuota",
                                      "100",         "--alamat",
                                      "Jl. Melati 1"});
        // Exit code 0 means the command succeeded; every refusal case further down expects 2
        // instead.
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.contains("settings of Toko Ani saved"));
        // The join on the store's name ties the settings row to the store the command named,
        // rather than trusting that only one row exists.
        const QVariantMap row =
            selectRow(m_db, "SELECT s.* FROM store_settings s JOIN stores t ON t.id = s.store_id "
                            "WHERE t.name = 'Toko Ani'");
        // Neither --ppn-aktif nor --promo-aktif is passed, yet both are expected as 1. Giving a
        // tax rate or a promotion code is expected to switch that feature on.
        QCOMPARE(row.value("ppn_aktif").toInt(), 1);
        QCOMPARE(row.value("ppn_persen").toDouble(), 11.0);
        QCOMPARE(row.value("promo_aktif").toInt(), 1);
        QCOMPARE(row.value("promo_kode").toString(), "HEMAT10");
        QCOMPARE(row.value("promo_tipe").toString(), "persen");
        QCOMPARE(row.value("promo_nilai").toDouble(), 10.0);
        QCOMPARE(row.value("promo_min_belanja").toLongLong(), 50000);
        // The flag was given as "category" but "kategori" is expected in the column, so the
        // command translates the scope word rather than copying it.
        QCOMPARE(row.value("promo_scope").toString(), "kategori");
        QCOMPARE(row.value("promo_kategori_id").toLongLong(), 3);
        QCOMPARE(row.value("promo_mulai").toString(), "2024-03-01");
        QCOMPARE(row.value("promo_jam_mulai").toString(), "08:00");
        QCOMPARE(row.value("promo_kuota").toLongLong(), 100);
        QCOMPARE(row.value("alamat").toString(), "Jl. Melati 1");
        // No time zone flag was given, so this is the value the command is expected to fill in by
        // default.
        QCOMPARE(row.value("zona_waktu").toString(), "Asia/Jakarta");

        // A later call changes only what it names.
        QCOMPARE(run({"--db", m_db, "store-set", "--store", "Toko Ani", "--ppn", "0",
                      "--promo-aktif", "0"})
                     .exitCode,
                 0);
        // A plain SELECT is enough here, because the database holds only this one store's settings
        // row.
        const QVariantMap after = selectRow(m_db, "SELECT * FROM store_settings");
        // The two flags of the second call switched tax and promotion off. The code and the quota
        // from the first call stay as they were.
        QCOMPARE(after.value("ppn_aktif").toInt(), 0);
        QCOMPARE(after.value("promo_aktif").toInt(), 0);
        QCOMPARE(after.value("promo_kode").toString(), "HEMAT10");
        QCOMPARE(after.value("promo_kuota").toLongLong(), 100);
    }

    // The file's keys are the column names themselves, not the flag names. It also reaches fields
    // such as the buy and get quantities.
    void storeSetFromJsonFile() {
        const QString file = writeFile(*m_dir, "setting.json", R"({
            "ppn_aktif": 1, "ppn_persen": 11,
            "promo_aktif": true, "promo_kode": "BELI2", "promo_tipe": "beli_x_gratis_y",
            "promo_buy_qty": 2, "promo_get_qty": 1, "promo_scope": "produk",
            "promo_produk_id": 7, "promo_jam_selesai": "21:00", "zona_waktu": "Asia/Makassar"})");
        // --json takes the place of the individual flags as the source of the settings.
        const RunResult result =
            run({"--db", m_db, "store-set", "--store", "Toko Ani", "--json", file});
        QCOMPARE(result.exitCode, 0);
        const QVariantMap row = selectRow(m_db, "SELECT * FROM store_settings");
        // promo_aktif arrived as the JSON boolean true and ppn_aktif as the number 1. Both are
        // accepted, and ppn_aktif reads back as 1.
        QCOMPARE(row.value("promo_tipe").toString(), "beli_x_gratis_y");
        QCOMPARE(row.value("promo_buy_qty").toLongLong(), 2);
        QCOMPARE(row.value("promo_produk_id").toLongLong(), 7);
        QCOMPARE(row.value("promo_jam_selesai").toString(), "21:00");
        QCOMPARE(row.value("zona_waktu").toString(), "Asia/Makassar");
        QCOMPARE(row.value("ppn_aktif").toInt(), 1);
    }

    // Each row is a command that must exit with code 2, print the given text somewhere in stderr
    // and leave no store behind. The rows cover missing and malformed flags, bad JSON files, and
    // options given to the wrong command or mode.
    void refusalsExitWithCode2AndChangeNothing_data() {
        QTest::addColumn<QStringList>("arguments"); // after --db F
        QTest::addColumn<QByteArray>("json");       // written to FILE when not empty
        QTest::addColumn<QString>("message");
        // Without --store the command has no store to change, even though --ppn itself is valid.
        QTest::newRow("no store") << QStringList{"store-set", "--ppn", "11"} << QByteArray()
                                  << "--store";
        QTest::newRow("unknown type")
            << QStringList{"store-set", "--store",      "T",     "--promo-kode",
                           "X",         "--promo-tipe", "gratis"}
            << QByteArray() << "promo_tipe";
        // A percentage promotion above 100 is refused, so the limit is checked against the type
        // given beside the value.
        QTest::newRow("percentage above 100")
            << QStringList{"store-set", "--store",       "T",  "--promo-kode", "X", "--promo-tipe",
                           "persen",    "--promo-nilai", "150"}
            << QByteArray() << "promo_nilai";
        // A product scope is refused when no product id is given for it to apply to.
        QTest::newRow("product scope without a product")
            << QStringList{"store-set", "--store",      "T",      "--promo-kode",
                           "X",         "--promo-tipe", "persen", "--promo-scope",
                           "produk"}
            << QByteArray() << "promo_produk_id";
        // Dates must be in year-month-day form, so a day-first date is refused.
        QTest::newRow("bad date") << QStringList{"store-set", "--store",
                                                 "T",         "--promo-kode",
                                                 "X",         "--promo-tipe",
                                                 "persen",    "--promo-selesai",
                                                 "31-12-2024"}
                                  << QByteArray() << "promo_selesai";
        // An hour past 23 is refused even though the text has the right shape.
        QTest::newRow("bad hour") << QStringList{"store-set", "--store",
                                                 "T",         "--promo-kode",
                                                 "X",         "--promo-tipe",
                                                 "persen",    "--promo-jam-mulai",
                                                 "25:00"}
                                  << QByteArray() << "promo_jam_mulai";
        // The rate must parse as a number, and the message names the flag rather than the column.
        QTest::newRow("PPN not a number")
            << QStringList{"store-set", "--store", "T", "--ppn", "sebelas"} << QByteArray()
            << "--ppn";
        QTest::newRow("unknown time zone")
            << QStringList{"store-set", "--store", "T", "--zona-waktu", "Mars/Olympus"}
            << QByteArray() << "zona_waktu";
        // The file's keys must be known column names. "ppn" is refused here, while the file test
        // above uses "ppn_persen".
        QTest::newRow("unknown key in the file")
            << QStringList{"store-set", "--store", "T", "--json", "FILE"}
            << QByteArray(R"({"ppn": 11})") << "unknown setting";
        // A string is refused where a number is expected, rather than being converted.
        QTest::newRow("wrong type in the file")
            << QStringList{"store-set", "--store", "T", "--json", "FILE"}
            << QByteArray(R"({"ppn_persen": "11"})") << "ppn_persen";
        QTest::newRow("file that is not JSON")
            << QStringList{"store-set", "--store", "T", "--json", "FILE"} << QByteArray("ppn=11")
            << "not JSON";
        // Setting flags belong to store-set alone. product-add refuses them even when its file, an
        // empty array, is valid.
        QTest::newRow("setting flag with product-add")
            << QStringList{"product-add", "--store", "T", "--ppn", "11", "--json", "FILE"}
            << QByteArray(R"([])") << "--ppn";
        // A product in the file must carry a name; this row leaves it out.
        QTest::newRow("product without a name")
            << QStringList{"product-add", "--store", "T", "--json", "FILE"}
            << QByteArray(R"([{"id_produk": 1, "id_kategori": 1, "harga_jual": 5}])")
            << "nama_produk";
        QTest::newRow("product with a negative price")
            << QStringList{"product-add", "--store", "T", "--json", "FILE"}
            << QByteArray(
                   R"([{"id_produk": 1, "id_kategori": 1, "nama_produk": "A", "harga_jual": -5}])")
            << "negative";
        // product-add needs its file, and the message names the missing flag.
        QTest::newRow("product-add without a file")
            << QStringList{"product-add", "--store", "T"} << QByteArray() << "--json";
        QTest::newRow("serving option with store-set")
            << QStringList{"store-set", "--store", "T", "--port", "0"} << QByteArray() << "--port";
        // With no command at all the program runs as a server, and store options such as --ppn are
        // refused in that mode.
        QTest::newRow("store option while serving")
            << QStringList{"--ppn", "11"} << QByteArray() << "--ppn";
    }
    // A row with JSON must hold the placeholder "FILE" among its arguments. The placeholder is
    // swapped for the written path before the run; without it indexOf would give -1.
    void refusalsExitWithCode2AndChangeNothing() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        if (!json.isEmpty())
            arguments.replace(arguments.indexOf("FILE"), writeFile(*m_dir, "in.json", json));
        // Each row's arguments are prefixed with this test's fresh database.
        const RunResult result = run(QStringList{"--db", m_db} + arguments);
        QCOMPARE(result.exitCode, 2);
        // When the message does not match, the whole stderr is printed so the mismatch can be
        // read.
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Neither a store nor any setting was left behind.
        QCOMPARE(selectRow(m_db, "SELECT COUNT(*) AS n FROM stores").value("n").toInt(), 0);
    }

    // The commands write into the database of a server that has not started yet. The started
    // server must then price sales with what they wrote.
    void addedProductsArePricedForTheirStore() {
        // This file wraps the catalogue in an object with "kategori" and "produk" keys, the same
        // keys demo-products --json prints. The refusal rows pass a bare array instead.
        const QString file = writeFile(*m_dir, "produk.json", R"({
            "kategori": [{"id_kategori": 1, "nama_kategori": "Sembako"}],
            "produk": [
              {"id_produk": 10, "id_kategori": 1, "kode_produk": "P000010",
               "barcode": "8990000000107", "nama_produk": "Gula 1kg",
               "harga_beli": 14000, "harga_jual": 17000, "diskon": 1000, "stok": 12}]})");
        // addUser runs before start. The commands below write into the same database file that the
        // server opens later.
        CloudServerProcess server;
        QVERIFY(server.addUser("ani@toko.test", "Ani", 2, "rahasia", "Toko Test"));
        const QString db = server.databasePath();
        // The settings command runs after the product command and must not disturb the product
        // just added.
        QCOMPARE(run({"--db", db, "product-add", "--store", "Toko Test", "--json", file}).exitCode,
                 0);
        QCOMPARE(run({"--db", db, "store-set", "--store", "Toko Test", "--ppn", "11"}).exitCode, 0);
        const QVariantMap product = selectRow(db, "SELECT * FROM store_products");
        QCOMPARE(product.value("nama_produk").toString(), "Gula 1kg");
        // The stock is kept exactly as the file gave it.
        QCOMPARE(product.value("stok").toLongLong(), 12);

        // The service starts only now, so the pricing below reads what the two commands stored.
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        HttpTestClient client;
        client.setOrigin(server.origin());
        const QString token = client.loginToken("ani@toko.test", "rahasia");
        QVERIFY(!token.isEmpty());
        const HttpTestClient::Reply reply = client.send(
            "POST", "/api/v1/sync/calculate-payment",
            pricing({QJsonObject{{"id_produk", 10}, {"jumlah", 2}, {"harga_jual", 17000}}}),
            HttpTestClient::bearer(token));
        QCOMPARE(reply.status, 200);
        const QJsonObject data = reply.body.value("data").toObject();
        // The expected figures fit 2 × (17,000 − 1,000 discount) = 32,000. Tax at 11 % of that is
        // 3,520, giving a total of 35,520.
        QCOMPARE(data.value("subtotal").toInteger(), 32000);
        QCOMPARE(data.value("ppn_nominal").toInteger(), 3520);
        QCOMPARE(data.value("total_bayar").toInteger(), 35520);
    }

    // There is no --db, so the command prints its built-in catalogue without any database.
    void demoProductsAsJson() {
        const RunResult result = run({"demo-products", "--json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonObject demo = QJsonDocument::fromJson(result.out.toUtf8()).object();
        const QJsonArray kategori = demo.value("kategori").toArray();
        const QJsonArray produk = demo.value("produk").toArray();
        // The catalogue holds 5 categories and 30 products. Each product is then checked for a
        // valid EAN-13 barcode, a unique barcode and a selling price above its cost.
        QCOMPARE(kategori.size(), 5);
        QCOMPARE(produk.size(), 30);
        QSet<QString> barcodes;
        QSet<qint64> categoriesUsed;
        for (const QJsonValue& value : produk) {
            const QJsonObject p = value.toObject();
            const QString barcode = p.value("barcode").toString();
            // EAN-13 gives the first twelve digits weights of 1 and 3 in turn, and the check digit
            // rounds the weighted sum up to a multiple of 10. A sum of 45 needs 5; a sum of 50
            // needs 0, which the outer % 10 gives instead of 10.
            QCOMPARE(barcode.size(), 13);
            int sum = 0;
            for (int i = 0; i < 12; ++i)
                sum += barcode.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
            QCOMPARE(barcode.at(12).digitValue(), (10 - sum % 10) % 10);
            barcodes.insert(barcode);
            categoriesUsed.insert(p.value("id_kategori").toInteger());
            QVERIFY(p.value("harga_jual").toInteger() > p.value("harga_beli").toInteger());
        }
        // A set keeps only distinct values, so 30 entries mean no barcode repeats. 5 categories in
        // use mean each category holds at least one product.
        QCOMPARE(barcodes.size(), 30);
        QCOMPARE(categoriesUsed.size(), 5);
        // The same list without a database and as the default form.
        QCOMPARE(run({"demo-products"}).out, result.out);
    }

    // The SQL form is a single transaction, and every insert uses SQLite's INSERT OR IGNORE, which
    // skips a row that would break a uniqueness constraint.
    void demoProductsAsSql() {
        const RunResult result = run({"demo-products", "--sql"});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.startsWith("BEGIN;\n"));
        QVERIFY(result.out.endsWith("COMMIT;\n"));
        QCOMPARE(result.out.count("INSERT OR IGNORE INTO produk"), 30);
        QCOMPARE(result.out.count("INSERT OR IGNORE INTO kategori"), 5);
        // Beside the catalogue, the script also inserts 3 members and 3 suppliers.
        QCOMPARE(result.out.count("INSERT OR IGNORE INTO member"), 3);
        QCOMPARE(result.out.count("INSERT OR IGNORE INTO supplier"), 3);
        QVERIFY(result.out.contains("'Siti Rahayu'"));
        QVERIFY(result.out.contains("'CV Makmur Sembako'"));
        // The two output forms exclude each other, and asking for both is a usage error.
        QCOMPARE(run({"demo-products", "--json", "--sql"}).exitCode, 2);
    }

    void demoShopHasItsCatalogueAndPromotion() {
        // The variable is set just before start and cleared right after. The server started here
        // is given this password, while processes started later do not inherit it.
        qputenv("TARVO_DEMO_PASSWORD", "demo-rahasia");
        CloudServerProcess server;
        const bool started = server.start({"--demo"});
        qunsetenv("TARVO_DEMO_PASSWORD");
        QVERIFY2(started, qPrintable(server.errorString()));
        HttpTestClient client;
        client.setOrigin(server.origin());
        const QString token = client.loginToken("kasir@tarvo.local", "demo-rahasia");
        QVERIFY(!token.isEmpty());

        // Beras Premium 5kg (id 13) at Rp 72.000: above the minimum of Rp 50.000.
        const QJsonArray beras{
            QJsonObject{{"id_produk", 13}, {"jumlah", 1}, {"harga_jual", 72000}}};
        HttpTestClient::Reply reply =
            client.send("POST", "/api/v1/sync/calculate-payment", pricing(beras, "HEMAT10"),
                        HttpTestClient::bearer(token));
        QCOMPARE(reply.status, 200);
        QJsonObject data = reply.body.value("data").toObject();
        QCOMPARE(data.value("promo_terpakai").toBool(), true);
        // 10 % of 72,000 is 7,200, which leaves 64,800 to be taxed.
        QCOMPARE(data.value("promo_nominal").toInteger(), 7200);
        // PPN 11 % of the Rp 64.800 left after the promotion.
        QCOMPARE(data.value("ppn_aktif").toBool(), true);
        // 64,800 × 11 % = 7,128, and 64,800 + 7,128 = 71,928.
        QCOMPARE(data.value("ppn_nominal").toInteger(), 7128);
        QCOMPARE(data.value("total_bayar").toInteger(), 71928);

        // Product 14 at 17,000 stays below the 50,000 minimum. The code is answered with a message
        // instead of a discount.
        const QJsonArray gula{QJsonObject{{"id_produk", 14}, {"jumlah", 1}, {"harga_jual", 17000}}};
        reply = client.send("POST", "/api/v1/sync/calculate-payment", pricing(gula, "HEMAT10"),
                            HttpTestClient::bearer(token));
        data = reply.body.value("data").toObject();
        QCOMPARE(data.value("promo_error").toString(),
                 "Minimal belanja Rp 50.000 untuk kode promo ini");

        // A restart keeps what the store changed since.
        server.stop();
        // store-set runs against the stopped server's file. Starting again with --demo must
        // neither undo this change nor add the demo products a second time.
        QCOMPARE(
            run({"--db", server.databasePath(), "store-set", "--store", "Toko Demo", "--ppn", "0"})
                .exitCode,
            0);
        qputenv("TARVO_DEMO_PASSWORD", "demo-rahasia");
        QVERIFY(server.start({"--demo"}));
        qunsetenv("TARVO_DEMO_PASSWORD");
        const QVariantMap settings =
            selectRow(server.databasePath(), "SELECT ppn_aktif, promo_kode FROM store_settings");
        QCOMPARE(settings.value("ppn_aktif").toInt(), 0);
        QCOMPARE(settings.value("promo_kode").toString(), "HEMAT10");
        QCOMPARE(selectRow(server.databasePath(), "SELECT COUNT(*) AS n FROM store_products")
                     .value("n")
                     .toInt(),
                 30);
    }

private:
    // Replaced in init before every test, so each test has its own directory. m_db holds the path
    // of the database file inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
};

TARVO_CLOUD_TEST_MAIN(TestCloudStoreCommands)
#include "tst_cloud_store_commands.moc"
