// The till against a real tarvo-cloud: the demo catalogue in both databases, the service's
// pricing of the cart, its refusals, and a sale stored with its figures or, once the service
// is gone, with the local ones.

#include "cloud_server_process.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "core/services/secure_storage_service.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The account Shop::open creates on the service and logs in with; kStore names the store for
// product-add and store-set.
const QString kEmail = QStringLiteral("kasir@toko.id");
const QString kPassword = QStringLiteral("rahasia-123");
const QString kStore = QStringLiteral("Toko Test");

// Runs a tarvo-cloud command to its end; its standard output, or nothing when it failed.
std::optional<QString> cloudCommand(const QStringList& arguments) {
    // Waits up to 30 s. A timeout, crash or non-zero exit logs stderr and yields nullopt; a
    // successful run with no output yields an empty string, not nullopt.
    QProcess process;
    process.start(CloudServerProcess::executablePath(), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What scripts/run.sh does for the local database: the demo products as SQL.
bool loadDemoProductsLocally(TestEnv& env) {
    // Statements are split on ";\n", so a semicolon inside a line stays in its statement. The
    // first failing statement ends the load with false, and the statements before it stay applied.
    const std::optional<QString> script = cloudCommand({"demo-products", "--sql"});
    if (!script)
        return false;
    for (const QString& statement : script->split(";\n", Qt::SkipEmptyParts)) {
        QSqlQuery query(env.db());
        if (!query.exec(statement)) {
            qWarning() << statement << query.lastError().text();
            return false;
        }
    }
    return true;
}

// Waits up to 15 s for the task and requires it to end without an error; a failed check returns
// only from here.
template <class T> void finish(QCoro::Task<T>&& task) {
    auto outcome = track(std::move(task));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 15000);
    QVERIFY(!outcome->error);
}

// open works in a fixed order. The store's products and settings are written to the service's
// database by command before the service starts; the same products then go into the local
// database; then the till logs in, saves its token, and the controllers are created last. Each
// step returns false on failure, so the caller's QVERIFY reports it.
struct Shop {
    // A running service whose store has the demo catalogue and `settings`, a logged-in till
    // and the same products in the local database.
    bool open(const QStringList& settings) {
        if (!cloud.addUser(kEmail, "Kasir", 2, kPassword, kStore))
            return false;
        // The commands below use --db on this path while the service is not yet running.
        const QString db = cloud.databasePath();
        const std::optional<QString> demo = cloudCommand({"demo-products", "--json"});
        if (!demo)
            return false;
        // The product-add command reads the JSON from a file, so the catalogue is written into the
        // temporary directory.
        QFile file(QDir(dir.path()).filePath("demo.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(demo->toUtf8()) < 0)
            return false;
        file.close();
        if (!cloudCommand(
                {"--db", db, "product-add", "--store", kStore, "--json", file.fileName()}))
            return false;
        // With no settings, store-set is skipped and the store keeps its defaults.
        if (!settings.isEmpty() &&
            !cloudCommand(QStringList{"--db", db, "store-set", "--store", kStore} + settings))
            return false;
        if (!cloud.start())
            return false;
        if (!loadDemoProductsLocally(env))
            return false;

        api = &env.registry().put(std::make_unique<ApiService>(env.registry(), cloud.origin()));
        auto login = track(api->login(kEmail, kPassword));
        if (!QTest::qWaitFor([&] { return login->done; }, 15000) || !login->value)
            return false;
        // The token comes from data.token in the login reply. The save is only awaited and its
        // error is not checked, but an empty token fails open.
        const QString token = login->value->value("data")["token"].toString();
        auto saved = track(SecureStorageService(env.registry()).saveToken(token));
        if (!QTest::qWaitFor([&] { return saved->done; }, 5000) || token.isEmpty())
            return false;

        produk = &env.registry().put(std::make_unique<ProdukController>(env.registry()));
        till = &env.registry().put(std::make_unique<TransaksiController>(env.registry()));
        return true;
    }

    // Scans a product of the demo catalogue by its barcode, as the search field does.
    void scan(qint64 idProduk) {
        // The barcode comes from the local database, so the product must already be there. The
        // search must accept it, as the field does on Return.
        const QString barcode =
            sql::selectOne(env.db(), "SELECT barcode FROM produk WHERE id_produk = ?", {idProduk})
                ->value("barcode")
                .toString();
        QVERIFY(till->submitPencarian(barcode));
    }

    // The three pointers point into env's registry, which owns the objects that put received.
    QTemporaryDir dir;
    TestEnv env;
    CloudServerProcess cloud;
    ApiService* api = nullptr;
    ProdukController* produk = nullptr;
    TransaksiController* till = nullptr;
};

// PPN of 11 % and HEMAT10 as a 10 % discount for carts of at least 50.000.
const QStringList kHemat10WithPpn{
    "--ppn",         "11", "--promo-kode",        "HEMAT10", "--promo-tipe", "persen",
    "--promo-nilai", "10", "--promo-min-belanja", "50000"};

} // namespace

class TestTransaksiPricingCloud final : public QObject {
    Q_OBJECT
private slots:
    void demoProductsReachTheLocalDatabase() {
        TestEnv env;
        QVERIFY(loadDemoProductsLocally(env));
        // Running the load a second time leaves the count at 30. first is expected to carry code
        // P000001, is_synced 1, and a created_at with a 'T' between date and time.
        QVERIFY(loadDemoProductsLocally(env)); // a second run changes nothing
        auto& produk = env.registry().put(std::make_unique<ProdukController>(env.registry()));
        QCOMPARE(produk.produkList().size(), 30);
        QCOMPARE(sql::select(env.db(), "SELECT * FROM kategori").size(), 5);
        const Produk& first = produk.produkList().first();
        QCOMPARE(first.kode_produk, std::optional<QString>("P000001"));
        QCOMPARE(first.is_synced, 1);
        QVERIFY(sql::selectOne(env.db(), "SELECT created_at FROM produk")
                    ->value("created_at")
                    .toString()
                    .contains('T'));

        auto& till = env.registry().put(std::make_unique<TransaksiController>(env.registry()));
        QCOMPARE(till.cariProduk(*first.barcode)->nama_produk, first.nama_produk);
    }

    // 72.000 + 17.000 = 89.000. The promo is 8.900; PPN is 11 % of 80.100 = 8.811; the total is
    // 88.911. Paying 100.000 leaves 11.089 in change.
    void theServicePricesTheCart() {
        Shop shop;
        QVERIFY(shop.open(kHemat10WithPpn));
        shop.scan(13); // Beras Premium 5kg, Rp 72.000
        shop.scan(14); // Gula Pasir 1kg, Rp 17.000
        // Two signals mean one true and one false, so the seven prefixes typed produced a single
        // request.
        QSignalSpy calculating(shop.till, &TransaksiController::isCalculatingChanged);
        QString typed;
        // Letters as fast as a person types, well inside the debounce: the event loop runs
        // between them, but no sleep, which a loaded machine would stretch past the debounce.
        for (const QChar letter : QStringLiteral("hemat10")) {
            typed += letter;
            // Each prefix is set in turn ("h", "he", ...), with events processed between them.
            shop.till->setKodePromo(typed);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(shop.till->promoTerpakai(), 10000);
        QTRY_VERIFY(!shop.till->isCalculating());
        // One request for the whole code: on and off once.
        QCOMPARE(calculating.count(), 2);

        QVERIFY(shop.till->useServerCalculation());
        QCOMPARE(shop.till->serverSubtotal(), 89000);
        QCOMPARE(shop.till->promoKode(), "HEMAT10");
        QCOMPARE(shop.till->promoTipe(), "persen");
        QCOMPARE(shop.till->promoNilai(), 10.0);
        QCOMPARE(shop.till->promoNominal(), 8900);
        QVERIFY(shop.till->ppnAktif());
        QCOMPARE(shop.till->ppnPersen(), 11.0);
        QCOMPARE(shop.till->ppnNominal(), 8811);
        QCOMPARE(shop.till->totalAkhir(), 88911);
        QCOMPARE(shop.till->paymentError(), "");

        shop.till->setUangBayar(100000);
        QTRY_COMPARE(shop.till->kembalian(), 11089);
        finish(shop.till->prosesTransaksi());
        const sql::Row sale = sql::selectOne(shop.env.db(), "SELECT * FROM penjualan").value();
        QCOMPARE(sale.value("total_harga"), 89000);
        QCOMPARE(sale.value("promo_kode"), "HEMAT10");
        QCOMPARE(sale.value("promo_nominal"), 8900);
        QCOMPARE(sale.value("ppn_nominal"), 8811);
        QCOMPARE(sale.value("diterima"), 88911);
        QCOMPARE(sale.value("kembalian"), 11089);
        // Waits for position 12 of the product list to show stock 19 after the sale.
        QTRY_COMPARE(shop.produk->produkList().at(12).stok, 19);
    }

    void theServiceExplainsACodeThatDoesNotApply() {
        Shop shop;
        QVERIFY(shop.open(kHemat10WithPpn));
        // 17.000 is under the 50.000 minimum. The service's message is shown, and PPN still
        // applies: 17.000 + 1.870.
        shop.scan(14); // Rp 17.000: below the minimum
        shop.till->setKodePromo("HEMAT10");
        QTRY_COMPARE_WITH_TIMEOUT(shop.till->paymentError(),
                                  "Minimal belanja Rp 50.000 untuk kode promo ini", 10000);
        QVERIFY(shop.till->useServerCalculation());
        QVERIFY(!shop.till->promoTerpakai());
        QCOMPARE(shop.till->totalAkhir(), 17000 + 1870);
    }

    // No store settings. Product id 999 is unknown to the service, which refuses the cart. With
    // the argument true, the refusal also reaches the notifier as a Peringatan, and server figures
    // are dropped.
    void aRefusalIsShownWhenAsked() {
        Shop shop;
        QVERIFY(shop.open({}));
        Produk hilang = shop.produk->produkList().first();
        hilang.id_produk = 999; // the account does not know it
        shop.till->addToCart(hilang);
        finish(shop.till->recalculatePayment(true));
        QVERIFY(!shop.till->useServerCalculation());
        QCOMPARE(shop.till->paymentError(), "Produk dengan id 999 tidak ditemukan");
        QCOMPARE(shop.env.notifier().last().kind, Notifier::Kind::Peringatan);
        QCOMPARE(shop.env.notifier().lastMessage(), "Produk dengan id 999 tidak ditemukan");
    }

    // After the service has priced the promo, it is stopped and a second product is scanned, so
    // recalculation fails. The sale is then stored with local figures: 89.000 less the local 10 %
    // (8.900) gives 80.100, with no promo code and no PPN. Change from 100.000 is 19.900.
    void withTheServiceGoneTheSaleUsesLocalFigures() {
        Shop shop;
        QVERIFY(shop.open(kHemat10WithPpn));
        shop.scan(13);
        shop.till->setKodePromo("HEMAT10");
        shop.till->setDiskonPersen(10);
        QTRY_VERIFY_WITH_TIMEOUT(shop.till->promoTerpakai(), 10000);
        QTRY_VERIFY(!shop.till->isCalculating());

        shop.cloud.stop();
        shop.scan(14); // a change the service will never price
        shop.till->setUangBayar(100000);
        finish(shop.till->prosesTransaksi());
        const sql::Row sale = sql::selectOne(shop.env.db(), "SELECT * FROM penjualan").value();
        QCOMPARE(sale.value("total_harga"), 89000);
        QCOMPARE(sale.value("diterima"), 89000 - 8900);
        QVERIFY(sale.value("promo_kode").isNull());
        QCOMPARE(sale.value("ppn_nominal"), 0);
        QCOMPARE(sale.value("kembalian"), 100000 - 80100);
        QVERIFY(shop.env.notifier().lastMessage().startsWith("Gagal hitung pembayaran server: "));
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication; these tests drive controllers without widgets.
QTEST_GUILESS_MAIN(TestTransaksiPricingCloud)
#include "test_transaksi_pricing_cloud.moc"
