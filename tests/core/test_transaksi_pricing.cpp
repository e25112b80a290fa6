// Pricing the cart on the cloud service: the request, reading the reply, refusals and
// failures, the delays before a request and the reply that comes too late.

#include "test_transaksi_support.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace transaksi_test;
using Kind = Notifier::Kind;

namespace {

// A text constant kept in this file's scope.
const QString kAnyText = QStringLiteral("<any>");

// Runs recalculatePayment to its end.
void price(TransaksiController& controller, bool showError) {
    // track collects the asynchronous result of recalculatePayment. The helper waits until it is
    // done and fails the test if it ended in an error, even when the reply was a refusal.
    const auto outcome = track(controller.recalculatePayment(showError));
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->error);
}

} // namespace

class TestTransaksiPricing final : public QObject {
    Q_OBJECT
private slots:
    // A code of only spaces is trimmed to nothing, so the request must leave out kode_promo
    // entirely instead of sending an empty value.
    void requestCarriesTheCartAndInputs_data() {
        QTest::addColumn<QString>("kode");
        QTest::addColumn<bool>("hasKode");
        QTest::newRow("with a promotion code") << "HEMAT10" << true;
        QTest::newRow("without a promotion code") << "   " << false;
    }
    void requestCarriesTheCartAndInputs() {
        QFETCH(QString, kode);
        QFETCH(bool, hasKode);
        Till till;
        till.stub.setReply(kPricingPath, 200, successReply({}));
        // The two adds of the same product make one line of quantity 2. harga_jual stays 18000
        // although the product has a per-unit discount of 1000.
        till.controller->addToCart(produk(4, "Minyak", 18000, 9, 1000));
        till.controller->addToCart(produk(4, "Minyak", 18000, 9, 1000));
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(50000);
        till.controller->setKodePromo(kode);
        price(*till.controller, false);

        // The request inspected is the latest one the stub received, the one sent by price.
        const StubHttpServer::Request request = till.stub.last();
        QCOMPARE(request.method, "POST");
        QJsonObject expected{
            {"diskon", 10},
            {"diterima", 50000},
            {"items",
             QJsonArray{QJsonObject{{"id_produk", 4}, {"jumlah", 2}, {"harga_jual", 18000}}}},
        };
        if (hasKode)
            expected.insert("kode_promo", kode);
        QCOMPARE(requestBody(request), expected);
        // The keys go out in the documented order.
        QVERIFY(request.body.startsWith(R"({"diskon":10,"diterima":50000,"items":)"));
    }

    // Each row prices one line of 20000 at 10 % with 50000 handed over. Keys missing from the
    // reply fall back to these cart figures. serverSubtotal falls back to 20000, and setelahDiskon
    // to the subtotal as read. totalBayar falls back to the local 18000, and kembalian to 50000
    // minus the total, 32000.
    void replyFiguresAreRead_data() {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<PaymentFigures>("expected");

        // Cart: one line of 20000, 10 % discount, 50000 handed over; local total 18000.
        PaymentFigures full;
        full.serverSubtotal = 20000;
        full.diskonNominal = 2000;
        full.setelahDiskon = 18000;
        full.promoTerpakai = true;
        full.promoKode = "HEMAT10";
        full.promoTipe = "persen";
        full.promoNilai = 10.0;
        full.promoNominal = 1800;
        full.ppnAktif = true;
        full.ppnPersen = 11.0;
        full.ppnNominal = 1782;
        full.totalBayar = 17982;
        full.serverKembalian = 32018;
        QTest::newRow("every key")
            << QJsonObject{{"subtotal", 20000},       {"diskon_nominal", 2000},
                           {"setelah_diskon", 18000}, {"promo_terpakai", true},
                           {"promo_kode", "HEMAT10"}, {"promo_tipe", "persen"},
                           {"promo_nilai", 10},       {"promo_nominal", 1800},
                           {"ppn_aktif", true},       {"ppn_persen", 11},
                           {"ppn_nominal", 1782},     {"total_bayar", 17982},
                           {"kembalian", 32018}}
            << full;

        PaymentFigures empty;
        empty.serverSubtotal = 20000;
        empty.setelahDiskon = 20000;
        empty.totalBayar = 18000;
        empty.serverKembalian = 32000;
        QTest::newRow("no keys: the cart's own figures") << QJsonObject{} << empty;
        QTest::newRow("null counts as missing")
            << QJsonObject{{"subtotal", QJsonValue::Null}, {"total_bayar", QJsonValue::Null}}
            << empty;

        PaymentFigures chained;
        chained.serverSubtotal = 21000;
        chained.setelahDiskon = 21000;
        chained.totalBayar = 19500;
        chained.serverKembalian = 30500;
        // Fallbacks chain on values already read from the reply. A subtotal of 21000 gives
        // setelahDiskon 21000, and a total of 19500 gives kembalian 50000 − 19500 = 30500.
        QTest::newRow("fallbacks use the figures just read")
            << QJsonObject{{"subtotal", 21000}, {"total_bayar", 19500}} << chained;

        PaymentFigures truncated = empty;
        truncated.serverSubtotal = 19999;
        truncated.setelahDiskon = 19999;
        truncated.diskonNominal = -5;
        truncated.totalBayar = 17999;
        truncated.serverKembalian = 32001;
        truncated.promoNilai = 12.5;
        // Whole-number figures are cut toward zero, so 19999.99 becomes 19999 and −5.7 becomes −5.
        // setelahDiskon follows the cut subtotal and not subtotal minus discount. The change is
        // 50000 − 17999 = 32001. promo_nilai is a real and keeps 12.5.
        QTest::newRow("reals are truncated toward zero") << QJsonObject{{"subtotal", 19999.99},
                                                                        {"diskon_nominal", -5.7},
                                                                        {"total_bayar", 17999.5},
                                                                        {"promo_nilai", 12.5}}
                                                         << truncated;

        PaymentFigures flags = empty;
        flags.promoTerpakai = true;
        // Only the JSON number 1 sets a flag. The text "true", 0 and 2 all leave it false.
        QTest::newRow("flags: the number 1 is true, anything else false")
            << QJsonObject{{"promo_terpakai", 1}, {"ppn_aktif", "true"}} << flags;
        QTest::newRow("flags: 0 and 2 are false")
            << QJsonObject{{"promo_terpakai", 0}, {"ppn_aktif", 2}} << empty;

        PaymentFigures texts = empty;
        texts.promoKode = "10";
        texts.promoTipe = "true";
        texts.promoError = "Minimal belanja Rp 50.000";
        // Text figures take any JSON value as text, so the number 10 becomes "10" and the boolean
        // true becomes "true". They are not treated as wrong types.
        QTest::newRow("text figures take the value's text form")
            << QJsonObject{{"promo_kode", 10},
                           {"promo_tipe", true},
                           {"promo_error", "Minimal belanja Rp 50.000"}}
            << texts;

        PaymentFigures big = empty;
        big.totalBayar = 9007199254740993LL;
        big.serverKembalian = 50000 - 9007199254740993LL;
        // The reply is parsed from raw JSON text so the large number reaches the controller as
        // written. totalBayar and the change must keep all of its digits.
        QTest::newRow("large whole numbers keep every digit")
            << QJsonDocument::fromJson(R"({"total_bayar":9007199254740993})").object() << big;
    }
    void replyFiguresAreRead() {
        QFETCH(QJsonObject, data);
        QFETCH(PaymentFigures, expected);
        Till till;
        till.stub.setReply(kPricingPath, 200, successReply(data));
        till.controller->addToCart(produk(1, "Beras", 20000, 5));
        till.controller->setDiskonPersen(10);
        till.controller->setUangBayar(50000);
        // useServerCalculation must turn on exactly once, with no notice shown even though
        // showError is true.
        QSignalSpy used(till.controller, &TransaksiController::useServerCalculationChanged);
        price(*till.controller, true);

        QVERIFY(till.controller->useServerCalculation());
        QCOMPARE(till.controller->serverFigures(), expected);
        QCOMPARE(till.controller->paymentError(), expected.promoError);
        QCOMPARE(till.controller->totalAkhir(), expected.totalBayar);
        QCOMPARE(till.controller->kembalian(), expected.serverKembalian);
        QCOMPARE(used.count(), 1);
        QVERIFY(till.env.notifier().isEmpty());
    }

    // A refusal is any JSON reply whose status is not success, whatever the HTTP code, 200
    // included. The refusal's message becomes paymentError, or "Kalkulasi pembayaran gagal" when
    // the reply has none.
    void refusalKeepsTheLastGoodFigures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refusal with a message")
            << 422
            << QByteArray(R"({"status":"error","message":"Produk dengan id 1 tidak ditemukan"})")
            << "Produk dengan id 1 tidak ditemukan";
        QTest::newRow("refusal without a message")
            << 200 << QByteArray(R"({"status":"gagal"})") << "Kalkulasi pembayaran gagal";
        QTest::newRow("bad request with a JSON body")
            << 400 << QByteArray(R"({"status":"error","message":"Format JSON tidak valid"})")
            << "Format JSON tidak valid";
        QTest::newRow("server error with a JSON body")
            << 500 << QByteArray(R"({"status":"error","message":"Terjadi kesalahan pada server"})")
            << "Terjadi kesalahan pada server";
    }
    void refusalKeepsTheLastGoodFigures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Both settings of showError are run on a fresh till. A notice appears only when it is
        // true, and then exactly one Peringatan.
        for (const bool showError : {false, true}) {
            Till till;
            till.stub.setReply(kPricingPath, 200,
                               successReply({{"total_bayar", 9000}, {"ppn_nominal", 900}}));
            till.controller->addToCart(produk(1, "Beras", 10000, 5));
            till.controller->setDiskonPersen(10);
            // The first, successful pricing gives total 9000 and PPN 900. The refusal that follows
            // must leave those server figures readable.
            price(*till.controller, false);
            QVERIFY(till.controller->useServerCalculation());

            till.stub.setReply(kPricingPath, status, body);
            price(*till.controller, showError);
            QVERIFY(!till.controller->useServerCalculation());
            QCOMPARE(till.controller->paymentError(), message);
            // The figures stay; the amount due is the local one again.
            QCOMPARE(till.controller->totalBayar(), 9000);
            QCOMPARE(till.controller->ppnNominal(), 900);
            // The local total is 10000 less 10 %, which is 9000, and no money is handed over, so
            // the change is −9000.
            QCOMPARE(till.controller->totalAkhir(), 9000);
            QCOMPARE(till.controller->kembalian(), -9000);
            if (showError) {
                QCOMPARE(till.env.notifier().entries().size(), 1);
                QCOMPARE(till.env.notifier().last().kind, Kind::Peringatan);
                QCOMPARE(till.env.notifier().lastMessage(), message);
            } else {
                QVERIFY(till.env.notifier().isEmpty());
            }
        }
    }

    // Failures in transport, in the reply format, or from a missing service all drop back to the
    // local figures. The notice is an Error that repeats paymentError after the "Gagal hitung
    // pembayaran server: " prefix.
    void failureFallsBackToLocalFigures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("prefix"); // of paymentError
        QTest::newRow("service unreachable") << "unreachable"
                                             << "Gagal hitung pembayaran: ";
        QTest::newRow("connection closed") << "close"
                                           << "Gagal hitung pembayaran: ";
        QTest::newRow("body is not JSON") << "text"
                                          << "Balasan server tidak valid";
        QTest::newRow("figure of the wrong type")
            << "wrong type"
            << "Nilai \"total_bayar\" pada balasan server tidak valid";
        QTest::newRow("data of the wrong type") << "wrong data"
                                                << "Nilai \"data\" pada balasan server tidak valid";
        QTest::newRow("no pricing service registered") << "none"
                                                       << "Layanan server belum tersedia";
    }
    void failureFallsBackToLocalFigures() {
        QFETCH(QString, setup);
        QFETCH(QString, prefix);
        Till till(setup == "unreachable" ? Till::Service::Unreachable
                  : setup == "none"      ? Till::Service::None
                                         : Till::Service::Stub);
        // Each setup other than "unreachable" and "none" makes the stub send a broken reply.
        // "wrong type" sends total_bayar as text, and "wrong data" sends data as an array.
        if (setup == "close")
            till.stub.setReply(kPricingPath, 200, {}, StubHttpServer::Behaviour::Close);
        else if (setup == "text")
            till.stub.setReply(kPricingPath, 200, "OK");
        else if (setup == "wrong type")
            till.stub.setReply(kPricingPath, 200, successReply({{"total_bayar", "85000"}}));
        else if (setup == "wrong data")
            till.stub.setReply(kPricingPath, 200, R"({"status":"success","data":[1,2]})");
        till.controller->addToCart(produk(1, "Beras", 100000, 5));
        till.controller->setDiskonPersen(15);
        till.controller->setUangBayar(50000);
        price(*till.controller, true);

        QVERIFY(!till.controller->useServerCalculation());
        QVERIFY2(till.controller->paymentError().startsWith(prefix),
                 qPrintable(till.controller->paymentError()));
        QVERIFY(!till.controller->paymentError().startsWith("Exception: "));
        // These are the local figures: 100000 less 15 % is 85000, and 50000 − 85000 = −35000.
        QCOMPARE(till.controller->totalAkhir(), 85000);
        QCOMPARE(till.controller->kembalian(), -35000);
        QCOMPARE(till.env.notifier().last().kind, Kind::Error);
        QCOMPARE(till.env.notifier().lastMessage(),
                 "Gagal hitung pembayaran server: " + till.controller->paymentError());
    }

    void isCalculatingWhileTheRequestIsOut() {
        Till till;
        // The stub never answers, so the request stays out for the whole test.
        till.stub.setReply(kPricingPath, 200, {}, StubHttpServer::Behaviour::NeverReply);
        till.controller->addToCart(produk(1, "Beras", 10000, 5));
        QSignalSpy spy(till.controller, &TransaksiController::isCalculatingChanged);
        till.controller->recalculatePayment(false);
        // isCalculating is already true before the request reaches the stub. It changes only once
        // while the request is waiting.
        QVERIFY(till.controller->isCalculating());
        QTRY_COMPARE(till.stub.count(kPricingPath), 1);
        QVERIFY(till.controller->isCalculating());
        QCOMPARE(spy.count(), 1);
    }

    // Five quick changes in a row produce a single request. That request carries the state after
    // the last change, quantity 4 and discount 5.
    void aBurstOfChangesSendsOneRequest() {
        Till till;
        till.stub.setReply(kPricingPath, 200, successReply({{"total_bayar", 1}}));
        const Produk beras = produk(1, "Beras", 10000, 9);
        till.controller->addToCart(beras);
        till.controller->addToCart(beras);
        till.controller->setDiskonPersen(5);
        till.controller->setUangBayar(100000);
        till.controller->ubahJumlah(beras, 4);
        QTRY_VERIFY(till.controller->useServerCalculation());
        QCOMPARE(till.stub.count(kPricingPath), 1);
        QCOMPARE(requestBody(till.stub.last()).value("items").toArray().first()["jumlah"], 4);
        QCOMPARE(requestBody(till.stub.last()).value("diskon"), 5);
    }

    void typingACodeSendsOneRequestAfterTheLastLetter() {
        Till till;
        till.stub.setReply(kPricingPath, 200, successReply({{"promo_kode", "HEMAT10"}}));
        till.controller->addToCart(produk(1, "Beras", 60000, 9));
        // The first add sends its own request. Those requests are cleared so that only the
        // requests from typing are counted.
        QTRY_COMPARE(till.stub.count(kPricingPath), 1);
        till.stub.clearRequests();

        QElapsedTimer sinceLastLetter;
        QString typed;
        for (const QChar letter : QStringLiteral("HEMAT10")) {
            typed += letter;
            till.controller->setKodePromo(typed);
            sinceLastLetter.start();
            // Events are processed after each letter, yet a recalculation stays pending and
            // nothing is sent. Each letter restarts the wait.
            QCoreApplication::processEvents();
            QVERIFY(till.controller->isRecalculationPending());
            QCOMPARE(till.stub.count(kPricingPath), 0);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            !till.controller->isRecalculationPending() && !till.controller->isCalculating(), 5000);
        // The debounce (450 ms) and then the pricing delay (300 ms), never less.
        QVERIFY2(sinceLastLetter.elapsed() >= 750,
                 qPrintable(QString::number(sinceLastLetter.elapsed())));
        // Nothing else waits: the one request is all there will be.
        QCOMPARE(till.stub.count(kPricingPath), 1);
        QCOMPARE(requestBody(till.stub.last()).value("kode_promo"), "HEMAT10");
    }

    // HeldTill's server holds each request until the test answers it. Both requests can then be
    // out at once, answered in any order.
    void aReplyOvertakenByANewerRequestIsDropped() {
        HeldTill till;
        StubHttpServer& server = till.server;
        TransaksiController& controller = *till.controller;

        const Produk beras = produk(1, "Beras", 10000, 9);
        controller.addToCart(beras);
        controller.recalculatePayment(false);
        controller.addToCart(beras);
        controller.recalculatePayment(false);
        QTRY_COMPARE(server.pending(), 2);
        // Whichever held request carries quantity 1 is the older one, since the second add made
        // the quantity 2.
        const qsizetype older = QJsonDocument::fromJson(server.pendingRequest(0).body)
                                            .object()["items"]
                                            .toArray()
                                            .first()["jumlah"]
                                            .toInt() == 1
                                    ? 0
                                    : 1;
        const qsizetype newer = 1 - older;

        server.answer(newer, successReply({{"subtotal", 20000}, {"total_bayar", 20000}}));
        QTRY_VERIFY(controller.useServerCalculation());
        QCOMPARE(controller.totalBayar(), 20000);
        // The older request is still unanswered, so the till stays calculating after the newer
        // reply is applied.
        QVERIFY(controller.isCalculating());

        QSignalSpy figures(&controller, &TransaksiController::serverFiguresChanged);
        // The late reply for quantity 1 must change nothing: there is no signal, and the total and
        // subtotal stay 20000.
        server.answer(older, successReply({{"subtotal", 10000}, {"total_bayar", 10000}}));
        QTRY_VERIFY(!controller.isCalculating());
        QCOMPARE(figures.count(), 0);
        QCOMPARE(controller.totalBayar(), 20000);
        QCOMPARE(controller.serverSubtotal(), 20000);
    }

    void aFailureOvertakenByANewerRequestIsDropped() {
        HeldTill till;
        StubHttpServer& server = till.server;
        TransaksiController& controller = *till.controller;
        controller.addToCart(produk(1, "Beras", 10000, 9));
        controller.recalculatePayment(false);
        // Two requests go out for the same cart. The test treats request 1 as the newer one and
        // answers it first.
        controller.recalculatePayment(false);
        QTRY_COMPARE(server.pending(), 2);
        server.answer(1, successReply({{"total_bayar", 10000}}));
        QTRY_VERIFY(controller.useServerCalculation());
        // The late refusal must not clear server pricing or set paymentError.
        server.answer(0, R"({"status":"error","message":"terlambat"})");
        QTRY_VERIFY(!controller.isCalculating());
        QVERIFY(controller.useServerCalculation());
        QCOMPARE(controller.paymentError(), "");
    }

    void aReplyForAnEmptiedCartIsDropped() {
        HeldTill till;
        StubHttpServer& server = till.server;
        TransaksiController& controller = *till.controller;
        const Produk beras = produk(1, "Beras", 10000, 9);
        controller.addToCart(beras);
        controller.recalculatePayment(false);
        QTRY_COMPARE(server.pending(), 1);
        // The cart is emptied while the request is out. Its reply must then be ignored, leaving
        // local pricing with a total of 0.
        controller.removeFromCart(beras);
        server.answer(0, successReply({{"total_bayar", 10000}}));
        QTRY_VERIFY(!controller.isCalculating());
        QVERIFY(!controller.useServerCalculation());
        QCOMPARE(controller.totalBayar(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransaksiPricing)
#include "test_transaksi_pricing.moc"
