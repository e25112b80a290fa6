// Completing a sale (what is stored, with which figures, and what a failure leaves behind) and
// parking carts.

#include "core/controllers/member_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/kasir/transaction_listener.h"
#include "task_outcome.h"
#include "test_transaksi_support.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace transaksi_test;
using Kind = Notifier::Kind;

namespace {

// Gula 15000 x 2 and Teh 4000 (500 off per unit) x 1: 33500 in the cart.
struct Basket {
    // Both products are kept as returned by storeProduk, so later checks read each product's
    // stored id_produk from them instead of assuming ids.
    Produk gula;
    Produk teh;
};

// Adds Gula, Teh, then Gula again, so the cart holds two lines in the order Gula (jumlah 2) then
// Teh (jumlah 1), not three lines. Stock defaults to 10 each; callers pass smaller stocks when a
// sale should bring a product to zero.
Basket fillBasket(Till& till, qint64 stokGula = 10, qint64 stokTeh = 10) {
    Basket b{storeProduk(till.env, produk(1, "Gula", 15000, stokGula)),
             storeProduk(till.env, produk(2, "Teh", 4000, stokTeh, 500))};
    till.controller->addToCart(b.gula);
    till.controller->addToCart(b.teh);
    till.controller->addToCart(b.gula);
    return b;
}

// Kept consistent so a stored sale can be checked figure by figure: 10% of 33500 is 3350, leaving
// 30150; the promo takes 10% of that, 3015, leaving 27135; 11% tax is 2984.85, rounded to 2985;
// 27135 + 2985 = 30120 to pay, and 40000 paid gives 9880 back.
const QJsonObject kServerFigures{
    {"subtotal", 33500},      {"diskon_nominal", 3350},  {"setelah_diskon", 30150},
    {"promo_terpakai", true}, {"promo_kode", "HEMAT10"}, {"promo_tipe", "persen"},
    {"promo_nilai", 10},      {"promo_nominal", 3015},   {"ppn_aktif", true},
    {"ppn_persen", 11},       {"ppn_nominal", 2985},     {"total_bayar", 30120},
    {"kembalian", 9880}};

// A refused sale also finishes without error (see refusalsWriteNothing), so this only proves the
// task completed; each test then checks the database and the notifier for what happened.
void finish(TransaksiController& controller) {
    auto outcome = track(controller.prosesTransaksi());
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->error);
}

// qFatal stops the whole test binary rather than failing one test, so a wrong row count is never
// silently read past.
sql::Row onlySale(TestEnv& env) {
    const sql::Rows rows = sql::select(env.db(), "SELECT * FROM penjualan");
    if (rows.size() != 1)
        qFatal("expected exactly one sale, found %d", int(rows.size()));
    return rows.first();
}

// Installs a SQLite trigger that RAISEs ABORT, making the chosen statement fail partway through
// the controller's writes so rollback can be checked.
void failStatement(TestEnv& env, const QString& trigger) {
    sql::exec(env.db(), trigger);
}

// Registered in the registry as the TransactionListener so a test can count how often the
// controller calls triggerAfterTransaction after a sale.
class CountingListener final : public TransactionListener {
public:
    explicit CountingListener(int& calls) : m_calls(calls) {}
    void triggerAfterTransaction() override { ++m_calls; }

private:
    // A reference to the test's counter, which must stay valid for as long as the listener can be
    // called.
    int& m_calls;
};

} // namespace

class TestTransaksiSale final : public QObject {
    Q_OBJECT
private slots:
    // The service answers with kServerFigures; the sale must store those figures rather than
    // recompute them from the cart.
    void saleStoresTheServerFigures() {
        Till till;
        till.stub.setReply(kPricingPath, 200, successReply(kServerFigures));
        const Basket b = fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        till.controller->setKodePromo("HEMAT10");
        // Wait until the controller has adopted the service's reply and no pricing request is
        // still running before taking the request count.
        QTRY_VERIFY(till.controller->useServerCalculation());
        QTRY_VERIFY(!till.controller->isCalculating());
        // Taken after pricing has settled, so any request that BAYAR itself sends shows up as a
        // difference afterwards.
        const int requests = till.stub.count(kPricingPath);

        finish(*till.controller);
        QCOMPARE(till.stub.count(kPricingPath), requests); // the figures were current

        const sql::Row sale = onlySale(till.env);
        // No member was selected, so the column stays NULL rather than holding 0.
        QVERIFY(sale.value("id_member").isNull());
        // Counts units, not lines: 2 Gula + 1 Teh = 3.
        QCOMPARE(sale.value("total_item"), 3);
        QCOMPARE(sale.value("total_harga"), 33500);
        // The stored discount is the service's diskon_nominal (3350), not one the till derives
        // from the 10% it was given.
        QCOMPARE(sale.value("diskon"), 3350);
        QCOMPARE(sale.value("promo_kode"), "HEMAT10");
        QCOMPARE(sale.value("promo_tipe"), "persen");
        QCOMPARE(sale.value("promo_nilai").toDouble(), 10.0);
        QCOMPARE(sale.value("promo_nominal"), 3015);
        QCOMPARE(sale.value("ppn_nominal"), 2985);
        // bayar is the cash handed over; diterima is the service's total_bayar, and kembalian is
        // taken from the service's reply as well.
        QCOMPARE(sale.value("bayar"), 40000);
        QCOMPARE(sale.value("diterima"), 30120);
        QCOMPARE(sale.value("kembalian"), 9880);
        // created_at comes from the test clock, while updated_at stays NULL and is_synced is 0 for
        // a sale made just now.
        QCOMPARE(sale.value("created_at"), till.env.clock().nowIso());
        QVERIFY(sale.value("updated_at").isNull());
        QCOMPARE(sale.value("is_synced"), 0);

        // Ordered by id so the lines come back in the order they were written, Gula first as in
        // the cart.
        const sql::Rows lines = sql::select(
            till.env.db(), "SELECT * FROM penjualan_detail ORDER BY id_penjualan_detail");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("id_penjualan"), sale.value("id_penjualan"));
        QCOMPARE(lines[0].value("id_produk"), 1);
        QCOMPARE(lines[0].value("nama_produk"), "Gula");
        QCOMPARE(lines[0].value("harga_jual"), 15000);
        // Gula has no per-unit discount, so its subtotal is 2 × 15000.
        QCOMPARE(lines[0].value("diskon"), 0);
        QCOMPARE(lines[0].value("jumlah"), 2);
        QCOMPARE(lines[0].value("subtotal"), 30000);
        QCOMPARE(lines[1].value("nama_produk"), "Teh");
        // Teh's per-unit discount is stored on the line, and its subtotal is (4000 − 500) × 1 =
        // 3500.
        QCOMPARE(lines[1].value("diskon"), 500);
        QCOMPARE(lines[1].value("subtotal"), 3500);
        QCOMPARE(lines[1].value("is_synced"), 0);
        // Detail lines are written without a created_at of their own.
        QVERIFY(lines[1].value("created_at").isNull());
        // Stock drops by the quantity sold: 10 − 2 = 8 for Gula and 10 − 1 = 9 for Teh.
        QCOMPARE(stokOf(till.env, *b.gula.id_produk), 8);
        QCOMPARE(stokOf(till.env, *b.teh.id_produk), 9);

        // The till is ready for the next customer.
        QVERIFY(till.controller->cart().isEmpty());
        // Every cashier input goes back to its empty value, the promo code included, and the
        // server figures return to a default PaymentFigures.
        QCOMPARE(till.controller->uangBayar(), 0);
        QCOMPARE(till.controller->diskonPersen(), 0);
        QCOMPARE(till.controller->kodePromo(), "");
        QVERIFY(!till.controller->selectedMemberId());
        QVERIFY(!till.controller->useServerCalculation());
        QCOMPARE(till.controller->serverFigures(), PaymentFigures{});
        QVERIFY(!till.controller->isProcessing());
        // The notifier was never cleared here, so neither the pricing nor the sale posted a
        // notification.
        QVERIFY(till.env.notifier().isEmpty());
    }

    // Three ways a sale ends up using the till's own figures: no service at all, a later pricing
    // that fails, and a cart changed after a good reply while the service is gone.
    void saleWithLocalFigures_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("service unreachable") << "unreachable";
        QTest::newRow("good reply, then a failed recalculation") << "good then failed";
        QTest::newRow("good reply, cart changed, service gone") << "changed then failed";
    }
    void saleWithLocalFigures() {
        QFETCH(QString, scenario);
        // Only the first scenario starts with the service unreachable; the other two begin with a
        // working stub.
        Till till(scenario == "unreachable" ? Till::Service::Unreachable : Till::Service::Stub);
        till.stub.setReply(kPricingPath, 200, successReply(kServerFigures));
        const Basket b = fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        till.controller->setKodePromo("HEMAT10");

        // The basket's own sum: 2 × 15000 + (4000 − 500).
        qint64 cartTotal = 33500;
        if (scenario != "unreachable") {
            QTRY_VERIFY(till.controller->useServerCalculation());
            QTRY_VERIFY(!till.controller->isCalculating());
            // From now on the stub closes the connection, so any further pricing request fails.
            till.stub.setReply(kPricingPath, 200, {}, StubHttpServer::Behaviour::Close);
            if (scenario == "good then failed") {
                // A failed recalculation still completes the task without error, but the
                // controller stops using the server figures.
                const auto priced = track(till.controller->recalculatePayment(false));
                QTRY_VERIFY(priced->done);
                QVERIFY(!priced->error);
                QVERIFY(!till.controller->useServerCalculation());
            } else {
                // Still showing the figures of the smaller cart when BAYAR is pressed.
                till.controller->ubahJumlah(b.teh, 2);
                cartTotal = 37000;
                QVERIFY(till.controller->useServerCalculation());
            }
        }
        // Cleared so that only what BAYAR itself posts is counted.
        till.env.notifier().clear();
        finish(*till.controller);

        // The 10% discount rounded half up in whole units: for 33500, (335000 + 50) / 100 = 3350,
        // giving 30150; for 37000, 3700, giving 33300.
        const qint64 diterima = cartTotal - (cartTotal * 10 + 50) / 100;
        const sql::Row sale = onlySale(till.env);
        QCOMPARE(sale.value("total_harga"), cartTotal);
        // With local figures the percentage shows only in diterima; the discount, promo and tax
        // columns stay empty or zero even though a promo code was set.
        QCOMPARE(sale.value("diskon"), 0);
        QVERIFY(sale.value("promo_kode").isNull());
        QVERIFY(sale.value("promo_tipe").isNull());
        QCOMPARE(sale.value("promo_nilai").toDouble(), 0.0);
        QCOMPARE(sale.value("promo_nominal"), 0);
        QCOMPARE(sale.value("ppn_nominal"), 0);
        QCOMPARE(sale.value("bayar"), 40000);
        QCOMPARE(sale.value("diterima"), diterima);
        QCOMPARE(sale.value("kembalian"), 40000 - diterima);
        // The failed pricing at BAYAR is reported, the sale goes on.
        QCOMPARE(till.env.notifier().entries().size(), 1);
        QCOMPARE(till.env.notifier().last().kind, Kind::Error);
        QVERIFY(till.env.notifier().lastMessage().startsWith(
            "Gagal hitung pembayaran server: Gagal hitung pembayaran: "));
        // The sale still completes, so the cart is emptied.
        QVERIFY(till.controller->cart().isEmpty());
    }

    // Each row gives the figures the receipt and the stored sale must both show.
    void receiptHoldsTheSaleAsStored_data() {
        QTest::addColumn<bool>("service");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("diskon");
        QTest::addColumn<qint64>("promo");
        QTest::addColumn<qint64>("ppn");
        QTest::addColumn<qint64>("total");
        // The service's subtotal differs from the cart's own sum: the sale keeps the service's.
        QTest::newRow("service figures") << true << qint64(34000) << qint64(3400) << qint64(3060)
                                         << qint64(3029) << qint64(30569);
        // Without a service only the 10% discount applies: 33500 − 3350 = 30150.
        QTest::newRow("local figures")
            << false << qint64(33500) << qint64(0) << qint64(0) << qint64(0) << qint64(30150);
    }
    void receiptHoldsTheSaleAsStored() {
        QFETCH(bool, service);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, diskon);
        QFETCH(qint64, promo);
        QFETCH(qint64, ppn);
        QFETCH(qint64, total);
        Till till(service ? Till::Service::Stub : Till::Service::Unreachable);
        // Starts from kServerFigures and overwrites the amounts with the row's, deriving
        // setelah_diskon and kembalian so the reply stays self-consistent.
        QJsonObject figures = kServerFigures;
        for (const auto& [key, value] :
             {std::pair{"subtotal", subtotal}, std::pair{"diskon_nominal", diskon},
              std::pair{"setelah_diskon", subtotal - diskon}, std::pair{"promo_nominal", promo},
              std::pair{"ppn_nominal", ppn}, std::pair{"total_bayar", total},
              std::pair{"kembalian", 40000 - total}})
            figures.insert(QLatin1String(key), value);
        till.stub.setReply(kPricingPath, 200, successReply(figures));
        fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        // Only a stub can be adopted; with an unreachable service there is nothing to wait for.
        if (service)
            QTRY_VERIFY(till.controller->useServerCalculation());
        finish(*till.controller);

        const sql::Row sale = onlySale(till.env);
        // lastNota is set by a successful sale, so it can be dereferenced here.
        const NotaTransaksi& nota = *till.controller->lastNota();
        QCOMPARE(nota.subtotal, subtotal);
        QCOMPARE(nota.diskon, diskon);
        QCOMPARE(nota.promo, promo);
        QCOMPARE(nota.ppn, ppn);
        QCOMPARE(nota.total, total);
        QCOMPARE(nota.kembalian, 40000 - total);
        // A reprint reads the same figures back.
        QCOMPARE(sale.value("total_harga"), nota.subtotal);
        QCOMPARE(sale.value("diskon"), nota.diskon);
        QCOMPARE(sale.value("promo_nominal"), nota.promo);
        QCOMPARE(sale.value("ppn_nominal"), nota.ppn);
        QCOMPARE(sale.value("diterima"), nota.total);
        QCOMPARE(sale.value("kembalian"), nota.kembalian);
    }

    // The first reply prices the cart as it stands; the change made just before BAYAR is never
    // priced ahead of it.
    void aChangeNotYetPricedIsPricedAgainAtBayar() {
        Till till;
        till.stub.setReply(kPricingPath, 200,
                           successReply({{"subtotal", 33500}, {"total_bayar", 33500}}));
        const Basket b = fillBasket(till);
        till.controller->setUangBayar(50000);
        QTRY_VERIFY(till.controller->useServerCalculation());
        QTRY_VERIFY(!till.controller->isCalculating());
        // Counted once the first pricing has settled, so exactly one extra request is expected
        // from BAYAR.
        const int before = till.stub.count(kPricingPath);

        // The reply for the changed cart: 11% of 37000 is 4070, so 41070 is due and 50000 − 41070
        // = 8930 comes back.
        till.stub.setReply(kPricingPath, 200,
                           successReply({{"subtotal", 37000},
                                         {"ppn_nominal", 4070},
                                         {"total_bayar", 41070},
                                         {"kembalian", 8930}}));
        // BAYAR follows the change at once, so it must send the new quantities itself.
        till.controller->ubahJumlah(b.teh, 2);
        finish(*till.controller);

        QCOMPARE(till.stub.count(kPricingPath), before + 1);
        // Teh is the second item in the request, and its quantity there is the new 2.
        QCOMPARE(requestBody(till.stub.last())["items"].toArray().at(1)["jumlah"], 2);
        const sql::Row sale = onlySale(till.env);
        QCOMPARE(sale.value("total_harga"), 37000);
        QCOMPARE(sale.value("ppn_nominal"), 4070);
        QCOMPARE(sale.value("diterima"), 41070);
        QCOMPARE(sale.value("kembalian"), 8930);
    }

    // 30149 is one below the local total of 30150 (33500 less 10%).
    void refusalsWriteNothing_data() {
        QTest::addColumn<bool>("emptyCart");
        QTest::addColumn<qint64>("uang");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty cart") << true << 0LL << "Keranjang kosong";
        QTest::newRow("money short") << false << 30149LL << "Uang pembayaran kurang";
    }
    void refusalsWriteNothing() {
        QFETCH(bool, emptyCart);
        QFETCH(qint64, uang);
        QFETCH(QString, warning);
        // An unreachable service keeps the totals local, so the shortfall is measured against
        // 30150.
        Till till(Till::Service::Unreachable);
        if (!emptyCart)
            fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(uang);
        // The refusal appears as a warning, not as a task error.
        finish(*till.controller);
        QCOMPARE(till.env.notifier().last().kind, Kind::Peringatan);
        QCOMPARE(till.env.notifier().lastMessage(), warning);
        QCOMPARE(count(till.env, "penjualan"), 0);
        // Nothing is cleared on refusal: the cart keeps its two lines and the amount paid is left
        // as entered.
        QCOMPARE(till.controller->cart().size(), emptyCart ? 0 : 2);
        QCOMPARE(till.controller->uangBayar(), uang);
    }

    // One trigger blocks the stock update; the other lets the sale row and Gula's line go in and
    // then blocks Teh's, so earlier writes have to be undone.
    void aFailingStatementLeavesNoTrace_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("stock update fails") << "CREATE TRIGGER t BEFORE UPDATE ON produk "
                                               "BEGIN SELECT RAISE(ABORT, 'stok terkunci'); END";
        QTest::newRow("second line fails")
            << "CREATE TRIGGER t BEFORE INSERT ON penjualan_detail WHEN NEW.id_produk = 2 "
               "BEGIN SELECT RAISE(ABORT, 'stok terkunci'); END";
    }
    void aFailingStatementLeavesNoTrace() {
        QFETCH(QString, trigger);
        // No pricing service, so BAYAR goes straight to writing the sale.
        Till till(Till::Service::None);
        const Basket b = fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        // Member 3 has no row; the id is only checked to survive the failure unchanged.
        till.controller->setSelectedMemberId(3);
        failStatement(till.env, trigger);
        // A copy of the cart as it was before BAYAR, to compare line by line afterwards.
        const QList<CartItem> cartBefore = till.controller->cart();
        QSignalSpy success(till.controller, &TransaksiController::transaksiBerhasil);

        // The task ends without error; the failure reaches the cashier only through the notifier.
        finish(*till.controller);

        QCOMPARE(count(till.env, "penjualan"), 0);
        QCOMPARE(count(till.env, "penjualan_detail"), 0);
        // Stock stays at 10 in both cases, including the one where only the later stock update
        // fails.
        QCOMPARE(stokOf(till.env, *b.gula.id_produk), 10);
        QCOMPARE(stokOf(till.env, *b.teh.id_produk), 10);
        QCOMPARE(till.controller->cart().size(), cartBefore.size());
        for (qsizetype i = 0; i < cartBefore.size(); ++i) {
            QCOMPARE(till.controller->cart()[i].produk.id_produk, cartBefore[i].produk.id_produk);
            QCOMPARE(till.controller->cart()[i].jumlah, cartBefore[i].jumlah);
        }
        QCOMPARE(till.controller->diskonPersen(), 10);
        QCOMPARE(till.controller->uangBayar(), 40000);
        QCOMPARE(till.controller->selectedMemberId(), std::optional<qint64>(3));
        QCOMPARE(till.env.notifier().last().kind, Kind::Error);
        QVERIFY(till.env.notifier().lastMessage().startsWith("Gagal memproses transaksi: "));
        QVERIFY(till.env.notifier().lastMessage().contains("stok terkunci"));
        QCOMPARE(success.count(), 0);
        QVERIFY(!till.controller->isProcessing());

        // Once the fault is gone the same cart goes through.
        sql::exec(till.env.db(), "DROP TRIGGER t");
        // The same inputs were kept, so a second BAYAR stores one sale with both lines.
        finish(*till.controller);
        QCOMPARE(count(till.env, "penjualan"), 1);
        QCOMPARE(count(till.env, "penjualan_detail"), 2);
    }

    // Checks that stock is lowered from the value in the database at sale time, not from the copy
    // captured when the product went into the cart.
    void stockIsLoweredFromTheStoredValue() {
        Till till(Till::Service::None);
        const Basket b = fillBasket(till, 2, 1);
        // A purchase raised the stock after the lines were made.
        sql::exec(till.env.db(), "UPDATE produk SET stok = 40 WHERE id_produk = 1");
        till.controller->setUangBayar(50000);
        finish(*till.controller);
        QCOMPARE(stokOf(till.env, *b.gula.id_produk), 38);
        QCOMPARE(stokOf(till.env, *b.teh.id_produk), 0);
    }

    void theSaleIsCommittedDurablyBeforeItIsReported() {
        Till till(Till::Service::None);
        fillBasket(till);
        till.controller->setUangBayar(50000);
        bool seenByAnotherConnection = false;
        // The path of the database file, so a second, independent connection can be opened on it.
        const QString file = till.env.databaseHelper().filePath();
        // The handler runs when transaksiBerhasil is emitted, i.e. at the moment the sale is
        // reported as done.
        connect(till.controller, &TransaksiController::transaksiBerhasil, this, [&] {
            // Another connection sees the sale: it is committed, not merely written.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery query(other);
            QVERIFY(query.exec("SELECT COUNT(*) FROM penjualan"));
            QVERIFY(query.next());
            seenByAnotherConnection = query.value(0).toInt() == 1;
        });
        finish(*till.controller);
        QVERIFY(seenByAnotherConnection);
        // The QSqlDatabase handle opened in the handler has gone out of scope by now, so the named
        // connection can be removed.
        QSqlDatabase::removeDatabase("other");
        QSqlQuery pragma(till.env.db());
        QVERIFY(pragma.exec("PRAGMA synchronous"));
        QVERIFY(pragma.next());
        QCOMPARE(pragma.value(0).toInt(), 2); // FULL
    }

    // Registers product, member and setting controllers plus a counting listener, so the receipt
    // can carry the member's name and the shop setting, and the listener and product list can be
    // checked.
    void successReportsTheReceiptAndRefreshes() {
        Till till(Till::Service::None);
        const qint64 idMember =
            sql::insert(till.env.db(), "member",
                        {{"kode_member", "MBR-1"}, {"nama", "Siti"}, {"created_at", "2024-01-01"}});
        const Basket b = fillBasket(till);
        auto& produkController =
            till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));
        till.env.registry().put(std::make_unique<MemberController>(till.env.registry()));
        till.env.registry().put(std::make_unique<SettingController>(till.env.registry()));
        int listenerCalls = 0;
        till.env.registry().put<TransactionListener>(
            std::make_unique<CountingListener>(listenerCalls));
        // The product list shows stock 10 before the sale, the baseline for the refresh checked at
        // the end.
        QCOMPARE(produkController.produkList().first().stok, 10);

        till.controller->setSelectedMemberId(idMember);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        QSignalSpy success(till.controller, &TransaksiController::transaksiBerhasil);
        finish(*till.controller);

        QCOMPARE(success.count(), 1);
        // The signal's first argument carries the receipt.
        const NotaTransaksi nota = success.first().first().value<NotaTransaksi>();
        const qint64 id = onlySale(till.env).value("id_penjualan").toLongLong();
        QCOMPARE(nota.idPenjualan, id);
        // The receipt number is "TRX-" followed by the stored sale id.
        QCOMPARE(nota.nomor(), QStringLiteral("TRX-%1").arg(id));
        QCOMPARE(nota.items.size(), 2);
        // Each receipt line is a map with the product name, the quantity, the price, the per-unit
        // discount and the line subtotal.
        QCOMPARE(nota.items[1], (QVariantMap{{"nama", "Teh"},
                                             {"qty", 1LL},
                                             {"harga", 4000LL},
                                             {"diskon", 500LL},
                                             {"subtotal", 3500LL}}));
        QCOMPARE(nota.subtotal, 33500);
        // Local figures keep the discount column at 0 while the total carries it: 33500 − 3350 =
        // 30150, and 40000 − 30150 = 9850 in change.
        QCOMPARE(nota.diskon, 0);
        QCOMPARE(nota.total, 30150);
        QCOMPARE(nota.bayar, 40000);
        QCOMPARE(nota.kembalian, 9850);
        // The name is looked up through the registered member controller for the selected id.
        QCOMPARE(nota.namaMember, std::optional<QString>("Siti"));
        QVERIFY(nota.setting);
        // The shop name is taken from the registered setting; the receipt in
        // receiptWithoutRegisteredHelpers shows what it falls back to.
        QCOMPARE(nota.namaToko(), "Tarvo POS");
        QVERIFY(!nota.namaKasir);
        QCOMPARE(till.controller->lastNota()->idPenjualan, id);

        QCOMPARE(listenerCalls, 1);
        // The product list's refresh can land after finish returns, hence the retrying compare.
        QTRY_COMPARE(produkController.produkList().first().stok, 8);
        Q_UNUSED(b);
    }

    // After a sale the product controller adjusts the sold products' stock in its existing list,
    // emitting stokChanged and not a whole-list change.
    void saleUpdatesTheSoldStockInPlace() {
        Till till(Till::Service::None);
        const Basket b = fillBasket(till);
        auto& produkController =
            till.env.registry().put(std::make_unique<ProdukController>(till.env.registry()));
        // The till looks codes up in the list it indexed before the sale.
        QVERIFY(till.controller->cariProduk(QStringLiteral("Gula")));
        QSignalSpy listChanged(&produkController, &ProdukController::produkListChanged);
        QSignalSpy stokChanged(&produkController, &ProdukController::stokChanged);
        till.controller->setUangBayar(40000);
        finish(*till.controller);

        QTRY_COMPARE(stokChanged.count(), 1);
        QCOMPARE(listChanged.count(), 0);
        // The list must still match the table row for row, in kode_produk order, ids and stock
        // included.
        const sql::Rows stored = sql::select(till.env.db(), "SELECT * FROM produk ORDER BY "
                                                            "kode_produk");
        QCOMPARE(produkController.produkList().size(), stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QCOMPARE(produkController.produkList().at(i).id_produk,
                     std::optional<qint64>(stored.at(i).value("id_produk").toLongLong()));
            QCOMPARE(produkController.produkList().at(i).stok,
                     stored.at(i).value("stok").toLongLong());
        }
        // The till's code lookup and its suggestions both show the lowered stock without being
        // rebuilt.
        QCOMPARE(till.controller->cariProduk(QStringLiteral("Gula"))->stok, 8);
        QCOMPARE(till.controller->saranProduk(QStringLiteral("teh")).first().stok, 9);
        Q_UNUSED(b);
    }

    // No member or setting controller is registered, so member 99 gets no name and the receipt has
    // no setting.
    void receiptWithoutRegisteredHelpers() {
        Till till(Till::Service::None);
        fillBasket(till);
        till.controller->setSelectedMemberId(99);
        // Exactly the local total with no discount, so the change is 0.
        till.controller->setUangBayar(33500);
        finish(*till.controller);
        const NotaTransaksi& nota = *till.controller->lastNota();
        QVERIFY(!nota.namaMember);
        QVERIFY(!nota.setting);
        // The shop name the receipt falls back to when it has no setting.
        QCOMPARE(nota.namaToko(), "TOKO");
        QCOMPARE(nota.kembalian, 0);
    }

    void aSecondBayarWhileTheFirstRunsIsIgnored() {
        // HeldTill's server holds each request until the test answers it, which keeps the first
        // BAYAR in progress.
        HeldTill till;
        TestEnv& env = till.env;
        StubHttpServer& server = till.server;
        TransaksiController& controller = *till.controller;
        controller.addToCart(storeProduk(env, produk(1, "Gula", 15000, 5)));
        controller.setUangBayar(20000);

        auto first = track(controller.prosesTransaksi());
        // The second call finishes at once and does nothing, while the first is still processing.
        auto second = track(controller.prosesTransaksi());
        QVERIFY(second->done);
        QVERIFY(controller.isProcessing());
        QTRY_COMPARE(server.pending(), 1);
        // Answers the first request held by the server, letting the first BAYAR finish.
        server.answer(0, successReply({{"total_bayar", 15000}}));
        QTRY_VERIFY(first->done);
        QCOMPARE(count(env, "penjualan"), 1);
        // Only one sale was stored, so stock drops once: 5 − 1 = 4.
        QCOMPARE(stokOf(env, 1), 4);
        QVERIFY(!controller.isProcessing());
    }

    // A service that takes the connection and never answers must not hold BAYAR: after the
    // limit the sale is stored with the local figures.
    void bayarCompletesOnLocalFiguresWhenTheServiceNeverAnswers() {
        // The service accepts the request but never replies, and BAYAR gives up on it after 300
        // ms.
        Till till;
        till.stub.setReply(kPricingPath, 200, {}, StubHttpServer::Behaviour::NeverReply);
        till.controller->setBayarPricingLimit(std::chrono::milliseconds(300));
        fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(40000);
        till.env.notifier().clear();

        auto outcome = track(till.controller->prosesTransaksi());
        // The generous wait only bounds the test; the limit set above is what ends the pricing.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY(!outcome->error);
        QVERIFY(!till.controller->isProcessing());
        const sql::Row sale = onlySale(till.env);
        QCOMPARE(sale.value("total_harga"), 33500);
        // The local 10% discount: 33500 − 3350.
        QCOMPARE(sale.value("diterima"), 33500 - 3350);
        QCOMPARE(till.env.notifier().last().kind, Kind::Error);
        QVERIFY2(till.env.notifier().lastMessage().contains("timeout"),
                 qPrintable(till.env.notifier().lastMessage()));
    }

    // What is sold is what the cashier confirmed: while BAYAR waits for the service nothing
    // reaches the cart, its inputs or the parked carts.
    void theCartIsFrozenWhileBayarRuns() {
        // The held server keeps BAYAR waiting while the test tries to change what is being sold.
        HeldTill till;
        TestEnv& env = till.env;
        StubHttpServer& server = till.server;
        TransaksiController& controller = *till.controller;
        const Produk gula = storeProduk(env, produk(1, "Gula", 15000, 5));
        const Produk teh = storeProduk(env, produk(2, "Teh", 4000, 5));
        controller.addToCart(gula);
        controller.setUangBayar(20000);

        auto sale = track(controller.prosesTransaksi());
        // Wait until the pricing request is held, so every call below happens mid-sale.
        QTRY_COMPARE(server.pending(), 1);
        env.notifier().clear();
        // None of these changes may take effect: adding, changing quantity, removing, emptying,
        // editing the inputs and parking the cart.
        controller.addToCart(teh);
        controller.addToCart(gula);
        controller.ubahJumlah(gula, 3);
        controller.removeFromCart(gula);
        controller.kosongkanKeranjang();
        controller.setUangBayar(1);
        controller.setDiskonPersen(50);
        controller.setKodePromo("CURANG");
        controller.setSelectedMemberId(7);
        // Parking is refused too while the sale runs.
        QVERIFY(!controller.simpanDraft("Parkir"));
        QCOMPARE(controller.cart().size(), 1);
        QCOMPARE(controller.cart().first().jumlah, 1);
        QCOMPARE(controller.uangBayar(), 20000);
        QCOMPARE(controller.diskonPersen(), 0);
        QVERIFY(controller.kodePromo().isEmpty());
        QVERIFY(!controller.selectedMemberId());
        QVERIFY(!env.notifier().isEmpty());
        // Each ignored call leaves this message for the cashier.
        QCOMPARE(env.notifier().lastMessage(), QStringLiteral("Tunggu, transaksi sedang diproses"));

        server.answer(0, successReply({{"total_bayar", 15000}, {"kembalian", 5000}}));
        QTRY_VERIFY(sale->done);
        const sql::Row stored = onlySale(env);
        // Only the original single Gula was sold, paid with the original 20000 and with no member.
        QCOMPARE(stored.value("total_harga"), 15000);
        QCOMPARE(stored.value("bayar"), 20000);
        QVERIFY(stored.value("id_member").isNull());
        QCOMPARE(count(env, "penjualan_draft"), 0);
        // Afterwards the till takes input again.
        controller.addToCart(teh);
        // The sale emptied the cart, so it now holds only the newly added Teh.
        QCOMPARE(controller.cart().size(), 1);
    }

    // --- Parked carts ---------------------------------------------------------------------

    void draftRoundTrip() {
        Till till(Till::Service::None);
        const Basket b = fillBasket(till);
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(20000);
        till.controller->setSelectedMemberId(5);
        till.controller->setKodePromo("HEMAT10");

        // Parking empties the cart and resets the payment, discount and member, but leaves the
        // promo code in place.
        QVERIFY(till.controller->simpanDraft("Draft 9:05"));
        QCOMPARE(till.env.notifier().last().kind, Kind::Sukses);
        QCOMPARE(till.env.notifier().lastMessage(), "Draft \"Draft 9:05\" berhasil disimpan");
        QVERIFY(till.controller->cart().isEmpty());
        QCOMPARE(till.controller->uangBayar(), 0);
        QCOMPARE(till.controller->diskonPersen(), 0);
        QVERIFY(!till.controller->selectedMemberId());
        QCOMPARE(till.controller->kodePromo(), "HEMAT10");

        const sql::Row draft =
            sql::selectOne(till.env.db(), "SELECT * FROM penjualan_draft").value();
        QCOMPARE(draft.value("nama_draft"), "Draft 9:05");
        // The draft keeps the member and the discount as the percentage (10), not as an amount.
        QCOMPARE(draft.value("id_member"), 5);
        QCOMPARE(draft.value("diskon"), 10);
        QCOMPARE(draft.value("created_at"), till.env.clock().nowIso());
        const sql::Rows lines =
            sql::select(till.env.db(), "SELECT * FROM penjualan_draft_detail ORDER BY id");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("id_produk"), 1);
        // Lines keep the price they had when the cart was parked.
        QCOMPARE(lines[0].value("harga_jual"), 15000);
        QCOMPARE(lines[0].value("jumlah"), 2);
        QCOMPARE(lines[0].value("subtotal"), 30000);
        QCOMPARE(lines[1].value("subtotal"), 3500);

        // The shop raised the price of Gula and sold some Teh since.
        sql::exec(till.env.db(), "UPDATE produk SET harga_jual = 16000 WHERE id_produk = 1");
        sql::exec(till.env.db(), "UPDATE produk SET stok = 7, nama_produk = 'Teh Celup' "
                                 "WHERE id_produk = 2");
        // Set before loading to show that loadDraft does not touch the amount paid.
        till.controller->setUangBayar(12345);
        QVERIFY(till.controller->loadDraft(draft.value("id_draft").toLongLong()));
        QCOMPARE(till.env.notifier().lastMessage(), "Keranjang berhasil dipulihkan dari draft");
        QCOMPARE(till.controller->cart().size(), 2);
        // The parked price 15000 wins over the new 16000, while name and stock come from the
        // current product row (Teh Celup, 7).
        QCOMPARE(till.controller->cart()[0].produk.harga_jual, 15000);
        QCOMPARE(till.controller->cart()[0].jumlah, 2);
        QCOMPARE(till.controller->cart()[1].produk.nama_produk, "Teh Celup");
        QCOMPARE(till.controller->cart()[1].produk.stok, 7);
        QCOMPARE(till.controller->cart()[1].produk.diskon, 500);
        // The total is computed from the parked prices: 2 × 15000 + 3500.
        QCOMPARE(till.controller->totalHarga(), 33500);
        QCOMPARE(till.controller->diskonPersen(), 10);
        QCOMPARE(till.controller->selectedMemberId(), std::optional<qint64>(5));
        QCOMPARE(till.controller->uangBayar(), 12345);
        // Loading a draft consumes it: the draft and all its lines are deleted.
        QCOMPARE(count(till.env, "penjualan_draft"), 0);
        QCOMPARE(count(till.env, "penjualan_draft_detail"), 0);
        Q_UNUSED(b);
    }

    void draftListIsNewestFirst() {
        Till till(Till::Service::None);
        const Produk gula = storeProduk(till.env, produk(1, "Gula", 15000, 5));
        // Each draft takes one Gula, since parking empties the cart for the next round.
        for (const QString& nama : {QStringLiteral("Pagi"), QStringLiteral("Siang")}) {
            till.controller->addToCart(gula);
            QVERIFY(till.controller->simpanDraft(nama));
        }
        const QList<QVariantMap> drafts = till.controller->getDraftList();
        QCOMPARE(drafts.size(), 2);
        // "Siang" was parked last and is listed first.
        QCOMPARE(drafts[0].value("nama_draft"), "Siang");
        QCOMPARE(drafts[1].value("nama_draft"), "Pagi");

        // Deleting the newest draft also deletes its line, leaving only the other draft's single
        // line.
        QVERIFY(till.controller->hapusDraft(drafts[0].value("id_draft").toLongLong()));
        QCOMPARE(till.controller->getDraftList().size(), 1);
        QCOMPARE(count(till.env, "penjualan_draft_detail"), 1);
    }

    // A line whose product has been deleted is dropped on loading, and the draft's lines are still
    // removed.
    void loadingADraftDropsLinesOfDeletedProducts() {
        Till till(Till::Service::None);
        fillBasket(till);
        QVERIFY(till.controller->simpanDraft("Draft"));
        sql::exec(till.env.db(), "DELETE FROM produk WHERE id_produk = 1");
        const qint64 id = till.controller->getDraftList().first().value("id_draft").toLongLong();
        QVERIFY(till.controller->loadDraft(id));
        QCOMPARE(till.controller->cart().size(), 1);
        QCOMPARE(till.controller->cart().first().produk.nama_produk, "Teh");
        QCOMPARE(count(till.env, "penjualan_draft_detail"), 0);
    }

    // An unknown draft id returns false, emits no cartChanged and posts no notification, leaving
    // the cart and discount as they were.
    void loadingAMissingDraftChangesNothing() {
        Till till(Till::Service::None);
        fillBasket(till);
        till.controller->setDiskonPersen(5);
        till.env.notifier().clear();
        QSignalSpy cart(till.controller, &TransaksiController::cartChanged);
        QVERIFY(!till.controller->loadDraft(424242));
        QCOMPARE(cart.count(), 0);
        QCOMPARE(till.controller->cart().size(), 2);
        QCOMPARE(till.controller->diskonPersen(), 5);
        QVERIFY(till.env.notifier().isEmpty());
    }

    // Parking an empty cart gives the same warning as BAYAR on an empty cart, and writes nothing.
    void parkingAnEmptyCartIsRefused() {
        Till till(Till::Service::None);
        QVERIFY(!till.controller->simpanDraft("Kosong"));
        QCOMPARE(till.env.notifier().lastMessage(), "Keranjang kosong");
        QCOMPARE(count(till.env, "penjualan_draft"), 0);
    }

    // The trigger blocks Teh's draft line after the draft row and Gula's line were written; both
    // must be rolled back.
    void aFailedParkingLeavesNoHalfDraft() {
        Till till(Till::Service::None);
        fillBasket(till);
        till.controller->setDiskonPersen(10);
        failStatement(till.env, "CREATE TRIGGER t BEFORE INSERT ON penjualan_draft_detail "
                                "WHEN NEW.id_produk = 2 BEGIN SELECT RAISE(ABORT, 'penuh'); END");
        till.env.notifier().clear();
        QVERIFY(!till.controller->simpanDraft("Draft"));
        QCOMPARE(count(till.env, "penjualan_draft"), 0);
        QCOMPARE(count(till.env, "penjualan_draft_detail"), 0);
        QCOMPARE(till.controller->cart().size(), 2);
        QCOMPARE(till.controller->diskonPersen(), 10);
        // The failed parking leaves the cart and discount intact and posts no notification.
        QVERIFY(till.env.notifier().isEmpty());
    }

    // Deleting the draft fails, yet loading still succeeds and fills the cart.
    void aFailedDeleteKeepsTheWholeDraft() {
        Till till(Till::Service::None);
        fillBasket(till);
        QVERIFY(till.controller->simpanDraft("Draft"));
        failStatement(till.env, "CREATE TRIGGER t BEFORE DELETE ON penjualan_draft "
                                "BEGIN SELECT RAISE(ABORT, 'terkunci'); END");
        const qint64 id = till.controller->getDraftList().first().value("id_draft").toLongLong();
        QVERIFY(till.controller->loadDraft(id));
        QCOMPARE(till.controller->cart().size(), 2);
        // Neither the draft nor any of its lines went missing.
        QCOMPARE(count(till.env, "penjualan_draft"), 1);
        QCOMPARE(count(till.env, "penjualan_draft_detail"), 2);
    }
};

// Runs without a GUI; the .moc include is required because the Q_OBJECT test class is declared in
// this .cpp file.
QTEST_GUILESS_MAIN(TestTransaksiSale)
#include "test_transaksi_sale.moc"
