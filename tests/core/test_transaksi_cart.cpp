// The till's cart rules, the clamps of its inputs, the local amount due and finding products.

#include "core/controllers/produk_controller.h"
#include "test_transaksi_support.h"

#include <QSignalSpy>

using namespace transaksi_test;
using Kind = Notifier::Kind;

namespace {

// Each value names one cart call that cartRules makes on the same product. Ubah carries the new
// quantity in CartStep::jumlah, and the other two steps ignore it.
enum class Step { Add, Ubah, Remove };

struct CartStep {
    Step step;
    qint64 jumlah = 0;
};

} // namespace

// QTest::addColumn needs the column type known to Qt's metatype system, so without this the steps
// column of cartRules_data would not compile.
Q_DECLARE_METATYPE(QList<CartStep>)

class TestTransaksiCart final : public QObject {
    Q_OBJECT
private slots:
    // Each row runs its steps on a fresh till with one product, Gula, whose stock is the row's
    // stok. It then states the single line's quantity, where 0 means the cart must be empty, and
    // the exact warnings shown, in order.
    void cartRules_data() {
        QTest::addColumn<qint64>("stok");
        QTest::addColumn<QList<CartStep>>("steps");
        QTest::addColumn<qint64>("expectedJumlah"); // 0: no line
        QTest::addColumn<QStringList>("warnings");

        const CartStep add{Step::Add};
        // Stock of 0 or below refuses even the first add. The refusal gives the "habis" wording
        // with the product name, and no line is made.
        QTest::newRow("stock 0 is refused")
            << 0LL << QList<CartStep>{add} << 0LL << QStringList{"Stok Gula habis"};
        QTest::newRow("negative stock is refused")
            << -3LL << QList<CartStep>{add} << 0LL << QStringList{"Stok Gula habis"};
        // The first two adds fill the stock of 2. The third is refused with the "tidak mencukupi"
        // wording, so the line stays at 2 and exactly one warning is shown.
        QTest::newRow("stock 2 added three times") << 2LL << QList<CartStep>{add, add, add} << 2LL
                                                   << QStringList{"Stok Gula tidak mencukupi"};
        QTest::newRow("ubahJumlah to 0 removes the line")
            << 5LL << QList<CartStep>{add, {Step::Ubah, 0}} << 0LL << QStringList{};
        QTest::newRow("ubahJumlah below 0 removes the line")
            << 5LL << QList<CartStep>{add, {Step::Ubah, -4}} << 0LL << QStringList{};
        // After two adds, asking for 6 against a stock of 5 is refused. The line keeps its
        // quantity of 2, and the warning carries no product name, unlike the add refusal.
        QTest::newRow("ubahJumlah above stock keeps the quantity")
            << 5LL << QList<CartStep>{add, add, {Step::Ubah, 6}} << 2LL
            << QStringList{"Stok tidak mencukupi"};
        QTest::newRow("ubahJumlah up to the stock")
            << 5LL << QList<CartStep>{add, {Step::Ubah, 5}} << 5LL << QStringList{};
        // Changing the quantity of a product that has no line neither adds a line nor warns.
        QTest::newRow("ubahJumlah without a line does nothing")
            << 5LL << QList<CartStep>{{Step::Ubah, 3}} << 0LL << QStringList{};
        QTest::newRow("remove") << 5LL << QList<CartStep>{add, add, {Step::Remove}} << 0LL
                                << QStringList{};
    }
    void cartRules() {
        QFETCH(qint64, stok);
        QFETCH(QList<CartStep>, steps);
        QFETCH(qint64, expectedJumlah);
        QFETCH(QStringList, warnings);

        // Service::None sets up a till with no pricing service, so these rules are checked against
        // the cart alone.
        Till till(Till::Service::None);
        const Produk gula = produk(1, "Gula", 15000, stok);
        for (const CartStep& s : steps) {
            switch (s.step) {
            case Step::Add:
                till.controller->addToCart(gula);
                break;
            case Step::Ubah:
                till.controller->ubahJumlah(gula, s.jumlah);
                break;
            case Step::Remove:
                till.controller->removeFromCart(gula);
                break;
            }
        }
        if (expectedJumlah == 0) {
            QVERIFY(till.controller->cart().isEmpty());
        } else {
            QCOMPARE(till.controller->cart().size(), 1);
            QCOMPARE(till.controller->cart().first().jumlah, expectedJumlah);
        }
        QStringList shown;
        // Every entry must be a Peringatan. A notice of any other kind fails here, before the
        // messages are compared.
        for (const auto& entry : till.env.notifier().entries()) {
            QCOMPARE(entry.kind, Kind::Peringatan);
            shown << entry.message;
        }
        QCOMPARE(shown, warnings);
    }

    // Adding a product that already has a line raises that line's quantity and keeps its place, so
    // Kopi stays first. cartChanged fires once per add, three in all.
    void linesKeepTheirOrderAndOneLinePerProduct() {
        Till till(Till::Service::None);
        QSignalSpy cartSpy(till.controller, &TransaksiController::cartChanged);
        const Produk gula = produk(1, "Gula", 15000, 10);
        const Produk kopi = produk(2, "Kopi", 2000, 10);
        till.controller->addToCart(kopi);
        till.controller->addToCart(gula);
        till.controller->addToCart(kopi);
        QCOMPARE(till.controller->cart().size(), 2);
        QCOMPARE(till.controller->cart().at(0).produk.nama_produk, "Kopi");
        QCOMPARE(till.controller->cart().at(0).jumlah, 2);
        QCOMPARE(till.controller->cart().at(1).produk.nama_produk, "Gula");
        QCOMPARE(cartSpy.count(), 3);
        // The totals here are 3 units and 2 × 2000 + 15000 = 19000.
        QCOMPARE(till.controller->totalItem(), 3);
        QCOMPARE(till.controller->totalHarga(), 19000);
    }

    void stockLimitIsTheOneHeldInTheLine() {
        Till till(Till::Service::None);
        // The cart line keeps the stock it saw on the first add, 1. The second add is refused
        // against that 1 even though the newer copy says 50.
        till.controller->addToCart(produk(1, "Gula", 15000, 1));
        // A newer copy of the product with more stock does not lift the line's limit.
        till.controller->addToCart(produk(1, "Gula", 15000, 50));
        QCOMPARE(till.controller->cart().first().jumlah, 1);
        QCOMPARE(till.env.notifier().lastMessage(), "Stok Gula tidak mencukupi");
    }

    // The subtotal is (price − discount per unit) × quantity, with the per-unit price held at 0 or
    // more and at most the full price. For example, (10000 − 1500) × 2 = 17000. A 12000 discount
    // gives 0 per unit, and a −500 discount leaves 10000.
    void lineSubtotalClampsThePriceAfterDiscount_data() {
        QTest::addColumn<qint64>("harga");
        QTest::addColumn<qint64>("diskon");
        QTest::addColumn<qint64>("jumlah");
        QTest::addColumn<qint64>("subtotal");
        QTest::newRow("no discount") << 10000LL << 0LL << 3LL << 30000LL;
        QTest::newRow("per-unit discount") << 10000LL << 1500LL << 2LL << 17000LL;
        QTest::newRow("discount above price gives 0") << 10000LL << 12000LL << 4LL << 0LL;
        QTest::newRow("negative discount gives the price") << 10000LL << -500LL << 2LL << 20000LL;
    }
    void lineSubtotalClampsThePriceAfterDiscount() {
        QFETCH(qint64, harga);
        QFETCH(qint64, diskon);
        QFETCH(qint64, jumlah);
        QFETCH(qint64, subtotal);
        Till till(Till::Service::None);
        const Produk p = produk(1, "Teh", harga, 100, diskon);
        till.controller->addToCart(p);
        // The quantity is set after the first add, so the subtotal is read for the row's jumlah
        // rather than 1.
        till.controller->ubahJumlah(p, jumlah);
        QCOMPARE(till.controller->cart().first().subtotal(), subtotal);
        QCOMPARE(till.controller->totalHarga(), subtotal);
    }

    // The discount percent is held to 0..100, and the money handed over is held to 0..999999999.
    // Values inside the range are stored as given.
    void inputsAreClamped_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("discount 150") << "diskon" << 150LL << 100LL;
        QTest::newRow("discount -3") << "diskon" << -3LL << 0LL;
        QTest::newRow("discount 15") << "diskon" << 15LL << 15LL;
        QTest::newRow("money -5") << "uang" << -5LL << 0LL;
        QTest::newRow("money one billion") << "uang" << 1000000000LL << 999999999LL;
        QTest::newRow("money far above") << "uang" << 9000000000000LL << 999999999LL;
        QTest::newRow("money nine nines") << "uang" << 999999999LL << 999999999LL;
    }
    void inputsAreClamped() {
        QFETCH(QString, input);
        QFETCH(qint64, value);
        QFETCH(qint64, stored);
        Till till(Till::Service::None);
        // Any input other than "diskon" is treated as the money handed over.
        if (input == "diskon") {
            till.controller->setDiskonPersen(value);
            QCOMPARE(till.controller->diskonPersen(), stored);
        } else {
            till.controller->setUangBayar(value);
            QCOMPARE(till.controller->uangBayar(), stored);
        }
    }

    // The code is stored trimmed of surrounding whitespace, tabs included. Setting "HEMAT10 "
    // trims to the value already held, so kodePromo changes and signals only once.
    void promotionCodeIsStoredTrimmed() {
        Till till(Till::Service::None);
        QSignalSpy spy(till.controller, &TransaksiController::kodePromoChanged);
        till.controller->setKodePromo("  HEMAT10 \t");
        QCOMPARE(till.controller->kodePromo(), "HEMAT10");
        till.controller->setKodePromo("HEMAT10 ");
        QCOMPARE(spy.count(), 1);
    }

    // The local amount due is the cart total less the percent discount, with the discount rounded
    // half away from zero. For example, 10 % of 12345 is 1234.5, which rounds to 1235 and gives
    // 11110. 10 % of 12344 is 1234.4, which rounds to 1234 and also gives 11110. Change is the
    // money handed over minus that total and may be negative, as in 50000 − 85000 = −35000.
    void localAmountDue_data() {
        QTest::addColumn<qint64>("harga");
        QTest::addColumn<qint64>("persen");
        QTest::addColumn<qint64>("uang");
        QTest::addColumn<qint64>("totalAkhir");
        QTest::addColumn<qint64>("kembalian");
        QTest::newRow("100000 at 15 %") << 100000LL << 15LL << 50000LL << 85000LL << -35000LL;
        QTest::newRow("12345 at 10 % rounds the discount up")
            << 12345LL << 10LL << 20000LL << 11110LL << 8890LL;
        QTest::newRow("12344 at 10 % rounds the discount down")
            << 12344LL << 10LL << 0LL << 11110LL << -11110LL;
        QTest::newRow("a half is rounded away from zero") << 5LL << 10LL << 5LL << 4LL << 1LL;
        QTest::newRow("no discount") << 47500LL << 0LL << 50000LL << 47500LL << 2500LL;
        QTest::newRow("100 %") << 47500LL << 100LL << 0LL << 0LL << 0LL;
    }
    void localAmountDue() {
        QFETCH(qint64, harga);
        QFETCH(qint64, persen);
        QFETCH(qint64, uang);
        QFETCH(qint64, totalAkhir);
        QFETCH(qint64, kembalian);
        Till till(Till::Service::None);
        till.controller->addToCart(produk(1, "Beras", harga, 5));
        till.controller->setDiskonPersen(persen);
        till.controller->setUangBayar(uang);
        // With no pricing service the server figures are never used, so totalAkhir must equal the
        // local fallback total.
        QVERIFY(!till.controller->useServerCalculation());
        QCOMPARE(till.controller->_fallbackTotalAkhir(), totalAkhir);
        QCOMPARE(till.controller->totalAkhir(), totalAkhir);
        QCOMPARE(till.controller->kembalian(), kembalian);
    }

    // Each change to the cart, discount or money handed over emits totalsChanged once, so three
    // changes give exactly 3 signals.
    void totalsAreAnnouncedOnEveryChange() {
        Till till(Till::Service::None);
        QSignalSpy spy(till.controller, &TransaksiController::totalsChanged);
        till.controller->addToCart(produk(1, "Beras", 10000, 5));
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(20000);
        QCOMPARE(spy.count(), 3);
    }

    // The items for the pricing request follow cart order, one object per line. harga_jual is the
    // product's price before its per-unit discount, so Teh is sent at 4000, not 3500. Its two adds
    // appear as jumlah 2.
    void itemsOfTheRequestFollowTheCart() {
        Till till(Till::Service::None);
        const Produk teh = produk(7, "Teh", 4000, 5, 500);
        till.controller->addToCart(produk(3, "Gula", 15000, 5));
        till.controller->addToCart(teh);
        till.controller->addToCart(teh);
        const QJsonArray expected{
            QJsonObject{{"id_produk", 3}, {"jumlah", 1}, {"harga_jual", 15000}},
            QJsonObject{{"id_produk", 7}, {"jumlah", 2}, {"harga_jual", 4000}},
        };
        QCOMPARE(till.controller->_buildItemsForCalculation(), expected);
    }

    void emptyingTheCartClearsTheFiguresWithoutARequest() {
        // This till uses the stub service. The first add alone sends one pricing request on its
        // own, without an explicit recalculatePayment call.
        Till till;
        // promo_error is set in the reply so the test can show that emptying the cart clears the
        // payment error as well.
        till.stub.setReply(kPricingPath, 200,
                           successReply({{"subtotal", 15000},
                                         {"promo_terpakai", true},
                                         {"promo_kode", "HEMAT10"},
                                         {"promo_nominal", 1500},
                                         {"ppn_nominal", 1485},
                                         {"total_bayar", 14985},
                                         {"promo_error", "x"}}));
        const Produk gula = produk(1, "Gula", 15000, 5);
        till.controller->addToCart(gula);
        QTRY_VERIFY(till.controller->useServerCalculation());
        QCOMPARE(till.controller->promoKode(), "HEMAT10");
        QCOMPARE(till.stub.count(kPricingPath), 1);

        // Removing the only line must switch off server pricing and reset the figures to a default
        // PaymentFigures. It must also clear the error and emit serverFiguresChanged exactly once.
        QSignalSpy figures(till.controller, &TransaksiController::serverFiguresChanged);
        till.controller->removeFromCart(gula);
        QVERIFY(!till.controller->useServerCalculation());
        QCOMPARE(till.controller->serverFigures(), PaymentFigures{});
        QCOMPARE(till.controller->paymentError(), "");
        QCOMPARE(figures.count(), 1);
        // Nothing is waiting to price the empty cart, so no second request will come.
        QVERIFY(!till.controller->isRecalculationPending());
        QVERIFY(!till.controller->isCalculating());
        QCOMPARE(till.stub.count(kPricingPath), 1);
    }

    // The search is trimmed first. An exact barcode or kode_produk match, compared
    // case-sensitively, wins over a case-insensitive name match. Within the same kind of match,
    // the first product in list order wins.
    void submittedTextFindsProducts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("exact barcode beats a name containing it") << "8991"
                                                                  << "Sabun Cair";
        QTest::newRow("exact kode_produk") << "P000003"
                                           << "Kopi Hitam";
        QTest::newRow("codes are case sensitive, names are not") << "p000003"
                                                                 << "";
        QTest::newRow("name in any letter case") << "KOPI"
                                                 << "Kopi Hitam";
        QTest::newRow("first of several names in list order") << "sabun"
                                                              << "Sabun 8991";
        QTest::newRow("surrounding spaces are ignored") << "  8991 "
                                                        << "Sabun Cair";
        QTest::newRow("nothing") << "teh botol"
                                 << "";
        QTest::newRow("a barcode used twice finds the first") << "2222"
                                                              << "Kopi Hitam";
        // P000002 is Sabun Cair's kode and also Susu's barcode. Sabun Cair is listed earlier, so
        // it is found, whichever field matched.
        QTest::newRow("an earlier kode beats a later barcode") << "P000002"
                                                               << "Sabun Cair";
    }
    void submittedTextFindsProducts() {
        QFETCH(QString, text);
        QFETCH(QString, found);
        Till till(Till::Service::None);
        Produk sabun = produk(1, "Sabun 8991", 3000, 5);
        sabun.barcode = "1111";
        sabun.kode_produk = "P000001";
        Produk sabunCair = produk(2, "Sabun Cair", 9000, 5);
        sabunCair.barcode = "8991";
        sabunCair.kode_produk = "P000002";
        Produk kopi = produk(3, "Kopi Hitam", 2000, 5);
        kopi.barcode = "2222";
        // Rows are listed by kode_produk, so Sabun 8991 comes first.
        storeProduk(till.env, sabun);
        storeProduk(till.env, sabunCair);
        storeProduk(till.env, kopi);
        // Teh is stored after Kopi Hitam with the same barcode 2222, so the lookup must stop at
        // the first one listed.
        Produk teh = produk(4, "Teh", 3000, 5);
        teh.barcode = "2222";
        storeProduk(till.env, teh);
        Produk susu = produk(5, "Susu", 6000, 5);
        susu.barcode = "P000002";
        storeProduk(till.env, susu);
        // cariProduk reads products through a ProdukController in the registry, so it is
        // registered only after every row is stored.
        till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));

        const std::optional<Produk> result = till.controller->cariProduk(text);
        if (found.isEmpty()) {
            QVERIFY(!result);
        } else {
            QVERIFY(result);
            QCOMPARE(result->nama_produk, found);
        }
    }

    // submitPencarian returns true whenever a product is found, even if the cart then refuses it
    // for stock. It returns false with a Peringatan when nothing matches. Blank text returns false
    // without any notice.
    void submittingAddsOrWarns() {
        Till till(Till::Service::None);
        Produk habis = produk(1, "Gula Habis", 15000, 0);
        habis.barcode = "8990001";
        storeProduk(till.env, habis);
        storeProduk(till.env, produk(2, "Kopi", 2000, 4));
        till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));

        QVERIFY(till.controller->submitPencarian("kopi"));
        QCOMPARE(till.controller->cart().size(), 1);

        // The not-found warning quotes the text as typed.
        QVERIFY(!till.controller->submitPencarian("teh botol"));
        QCOMPARE(till.env.notifier().last().kind, Kind::Peringatan);
        QCOMPARE(till.env.notifier().lastMessage(), "Produk \"teh botol\" tidak ditemukan");

        // Found, but the cart's own stock rule refuses it.
        QVERIFY(till.controller->submitPencarian("8990001"));
        QCOMPARE(till.env.notifier().lastMessage(), "Stok Gula Habis habis");
        QCOMPARE(till.controller->cart().size(), 1);

        till.env.notifier().clear();
        QVERIFY(!till.controller->submitPencarian("   "));
        QVERIFY(till.env.notifier().isEmpty());
    }

    void lookupFollowsReloadedProducts() {
        Till till(Till::Service::None);
        // The lookup reads the list held by the registered ProdukController. A row stored after
        // that list was loaded stays invisible until fetchProduk reloads it.
        storeProduk(till.env, produk(1, "Kopi", 2000, 4));
        auto& produkController =
            till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));
        QVERIFY(!till.controller->cariProduk("Susu"));
        storeProduk(till.env, produk(2, "Susu", 6000, 4));
        produkController.fetchProduk();
        QCOMPARE(till.controller->cariProduk("susu")->nama_produk, "Susu");

        // A new ProdukController (the product page built again) is picked up too.
        till.env.registry().remove<ProdukController>();
        // With the controller removed from the registry, nothing can be found, even a product that
        // is still stored.
        QVERIFY(!till.controller->cariProduk("kopi"));
        till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));
        QCOMPARE(till.controller->cariProduk("kopi")->nama_produk, "Kopi");
    }

    // prepareLookup builds a search index in the background, so the test waits for
    // isSearchIndexed. Suggestions must give the same results with or without the index.
    void searchIndexIsMadeAfterEveryReload() {
        Till till(Till::Service::None);
        storeProduk(till.env, produk(1, "Kopi Susu", 2000, 4));
        storeProduk(till.env, produk(2, "Teh Manis", 3000, 4));
        auto& produkController =
            till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));
        auto names = [&](const QString& query) {
            QStringList found;
            for (const Produk& p : till.controller->saranProduk(query))
                found << p.nama_produk;
            return found;
        };
        // Before this call the suggestions already work. The index only changes how they are
        // found, which is why it is requested explicitly here.
        till.controller->prepareLookup();
        QTRY_VERIFY(till.controller->isSearchIndexed());
        QCOMPARE(names("kopi"), QStringList{"Kopi Susu"});

        // A reload drops the index of the old list; searches read the new texts until the
        // new index is there.
        storeProduk(till.env, produk(3, "Kopi Gula Aren", 5000, 4));
        produkController.fetchProduk();
        QVERIFY(!till.controller->isSearchIndexed());
        QCOMPARE(names("kopi"), (QStringList{"Kopi Susu", "Kopi Gula Aren"}));
        QTRY_VERIFY(till.controller->isSearchIndexed());
        QCOMPARE(names("kopi"), (QStringList{"Kopi Susu", "Kopi Gula Aren"}));
        QCOMPARE(names("gula ar"), QStringList{"Kopi Gula Aren"});

        // New stock after a sale keeps it.
        produkController.refreshStok({1});
        QVERIFY(till.controller->isSearchIndexed());
        QCOMPARE(names("susu"), QStringList{"Kopi Susu"});
    }

    // Ten Gula names and one barcode containing GULA give 11 matches for the trimmed,
    // case-insensitive query. The list is capped at 8, in list order, starting with Gula 1. An
    // empty query suggests nothing.
    void suggestionsAreLimitedToEight() {
        Till till(Till::Service::None);
        for (int i = 1; i <= 10; ++i)
            storeProduk(till.env, produk(i, QStringLiteral("Gula %1").arg(i), 1000, 5));
        Produk kopi = produk(11, "Kopi", 2000, 5);
        kopi.barcode = "GULA-KODE";
        storeProduk(till.env, kopi);
        till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));

        const QList<Produk> saran = till.controller->saranProduk("  GULA ");
        QCOMPARE(saran.size(), 8);
        QCOMPARE(saran.first().nama_produk, "Gula 1");
        QCOMPARE(till.controller->saranProduk("gula-kode").size(), 1);
        QVERIFY(till.controller->saranProduk("teh").isEmpty());
        QVERIFY(till.controller->saranProduk("").isEmpty());
    }

    // A suggestion matches only when the query lies inside one text: a name, a barcode or a kode.
    // The texts of one product are not joined to each other, nor to the next product's texts. Case
    // is ignored, including for letters beyond ASCII.
    void suggestionsMatchWithinOneText_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a name in another letter case") << "KOPI" << QStringList{"Kopi Susu"};
        QTest::newRow("letters beyond ASCII in any case")
            << QStringLiteral("ÉCLAIR") << QStringList{QStringLiteral("Éclair Cokelat")};
        QTest::newRow("inside a barcode") << "9100" << QStringList{"Kopi Susu"};
        QTest::newRow("a kode in lower case")
            << "p000002" << QStringList{QStringLiteral("Éclair Cokelat")};
        // "susu899" would only match if Kopi Susu's name ran straight into its barcode 899100.
        // "100p0" would need that barcode's end joined to its kode, and "p000001éc" would need
        // Kopi's kode joined to the Éclair name.
        QTest::newRow("not from a name into its barcode") << "susu899" << QStringList{};
        QTest::newRow("not from a barcode into its kode") << "100p0" << QStringList{};
        QTest::newRow("not from one product into the next") << "p000001éc" << QStringList{};
    }
    void suggestionsMatchWithinOneText() {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        Till till(Till::Service::None);
        Produk kopi = produk(1, "Kopi Susu", 2000, 5);
        kopi.barcode = "899100";
        kopi.kode_produk = "P000001";
        storeProduk(till.env, kopi);
        Produk eclair = produk(2, QStringLiteral("Éclair Cokelat"), 9000, 5);
        eclair.kode_produk = "P000002";
        storeProduk(till.env, eclair);
        till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));

        QStringList found;
        for (const Produk& p : till.controller->saranProduk(query))
            found << p.nama_produk;
        QCOMPARE(found, names);
    }
};

QTEST_GUILESS_MAIN(TestTransaksiCart)
#include "test_transaksi_cart.moc"
