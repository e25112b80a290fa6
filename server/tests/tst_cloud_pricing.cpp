// POST /api/v1/sync/calculate-payment through the real HTTP stack, with the service in this
// process so that "now" is pinned: the store's pricing rules as one table, then the refusals.

#include "cloud_test_database.h"
#include "http_test_client.h"
#include "in_process_cloud.h"
#include "pinned_clock.h"

#include "catalog/store_catalog.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "pricing/payment_calculator.h"
#include "storage/account_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace tarvo::cloud;

namespace {

// 15:00 in Jakarta (WIB, UTC+7) on 1 March 2024.
const QDateTime afternoon(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

// Builds one cart line as the endpoint reads it. harga_jual is the price the till charged. The
// catalogue's per-unit discount is taken off that price, as the rows below show.
QJsonObject item(qint64 id, qint64 jumlah, qint64 harga) {
    return QJsonObject{{"id_produk", id}, {"jumlah", jumlah}, {"harga_jual", harga}};
}

// The JSON body for the endpoint. kode_promo is left out entirely when no code is given, so "no
// code" and "empty code" are not the same request. pricesByTheStoreRules relies on this when it
// checks for the key in the raw bytes.
QByteArray cart(const QJsonArray& items, qint64 diskon = 0, qint64 diterima = 0,
                const QString& kode = {}) {
    QJsonObject body{{"diskon", diskon}, {"diterima", diterima}, {"items", items}};
    if (!kode.isEmpty())
        body.insert("kode_promo", kode);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Gula (Sembako) 15000; Teh (Minuman) 4000 with 500 off per unit; Kopi (Minuman) 12345;
// Sabun (Mandi) 5000 with a discount above its price.
const QJsonArray gula4{item(1, 4, 15000)};

// `lines` cart lines of the products with ids 1 to `products`, in turn, one unit each.
QJsonArray manyLines(int lines, int products) {
    // Cycles through the product ids with i % products + 1. For example, 5 lines over 4 products
    // give ids 1, 2, 3, 4, 1. Every line has price 1000, so each line's subtotal depends only on
    // that product's catalogue discount.
    QJsonArray items;
    for (int i = 0; i < lines; ++i)
        items.append(item(i % products + 1, 1, 1000));
    return items;
}

// A promotion that applies to the 60000 gula4 cart at the pinned time. Each key in extra replaces
// or adds the setting of that name. For example, hemat10({{"promo_aktif", false}}) differs from
// the base in that one key.
QJsonObject hemat10(const QJsonObject& extra = {}) {
    QJsonObject settings{{"promo_aktif", true},        {"promo_kode", "HEMAT10"},
                         {"promo_tipe", "persen"},     {"promo_nilai", 10},
                         {"promo_min_belanja", 50000}, {"promo_scope", "semua"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

// What the reply must hold when a code was sent but refused. total_bayar is the total with no
// promotion, promo_nominal is 0, promo_kode and promo_tipe are empty, and the reason is in
// promo_error.
QJsonObject notApplied(qint64 total, const QString& error) {
    return QJsonObject{{"total_bayar", total}, {"promo_terpakai", false}, {"promo_nominal", 0},
                       {"promo_kode", ""},     {"promo_tipe", ""},        {"promo_error", error}};
}

} // namespace

// Each test talks to a cloud service built in init from a pinned clock, and then to the catalogue
// of one store with a logged-in user. The pricing rows change only the store settings and the
// clock before each request.
class TestCloudPricing final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pricesByTheStoreRules_data();
    void pricesByTheStoreRules();
    void refusesWhatCannotBePriced_data();
    void refusesWhatCannotBePriced();
    void pricesAThousandLinesAtOnce();
    void needsALiveToken();
    void productsOfAnotherStoreAreUnknown();
    void roundingAndRupiahText();

private:
    HttpTestClient::Reply price(const QByteArray& body, const QString& token = {});

    // Owned here and handed to the cloud by reference. It must be destroyed after m_cloud, which
    // cleanup does.
    std::unique_ptr<PinnedClock> m_clock;
    std::unique_ptr<InProcessCloud> m_cloud;
    // Non-owning. Both point into m_cloud and are valid only between init and cleanup.
    CloudServer* m_server = nullptr;
    HttpTestClient* m_client = nullptr;
    // Id of the store "Toko Ani". Its catalogue holds products 1 to 4, and every request made
    // through price() is priced against it.
    qint64 m_storeId = 0;
    QString m_token;
};

// Builds a fresh cloud, store, user and catalogue before each test, so settings saved by one test
// do not carry into the next.
void TestCloudPricing::init() {
    m_clock = std::make_unique<PinnedClock>();
    // The clock is pinned before the cloud exists, so the catalogue saves below are stamped with
    // the same instant as the requests.
    m_clock->set(afternoon);
    m_cloud = std::make_unique<InProcessCloud>(*m_clock);
    QVERIFY2(m_cloud->isListening(), qPrintable(m_cloud->errorString()));
    m_server = &m_cloud->server();
    m_client = &m_cloud->client();

    m_storeId = m_cloud->storeId("Toko Ani");
    m_token = m_cloud->addLoggedInUser("Toko Ani", "ani@toko.test");
    QVERIFY(!m_token.isEmpty());

    StoreCatalog& catalog = m_server->catalog();
    // The products take part in the rules by their categories. Teh and Kopi share category 1,
    // which the category-scope rows depend on, while Gula is 3 and Sabun is 4. Stock is a fixed 10
    // for each and plays no part in pricing here.
    const auto product = [&](qint64 id, qint64 kategori, const char* nama, qint64 harga,
                             qint64 diskon) {
        ProductRecord p;
        p.idProduk = id;
        p.idKategori = kategori;
        p.namaProduk = QString::fromUtf8(nama);
        p.hargaJual = harga;
        p.diskon = diskon;
        p.stok = 10;
        catalog.saveProduct(m_storeId, p, m_clock->now());
    };
    product(1, 3, "Gula", 15000, 0);
    product(2, 1, "Teh", 4000, 500);
    product(3, 1, "Kopi", 12345, 0);
    // Sabun's discount of 6000 is above its price of 5000. It is there to show a line's unit price
    // clamped at 0 rather than going negative.
    product(4, 4, "Sabun", 5000, 6000);
}

// Tears down in the reverse order of init. The cloud was constructed from *m_clock, so it goes
// first.
void TestCloudPricing::cleanup() {
    m_client = nullptr;
    m_server = nullptr;
    m_cloud.reset();
    m_clock.reset();
}

// An empty token falls back to the user's own. To send no Authorization at all, needsALiveToken
// calls m_client->send directly.
HttpTestClient::Reply TestCloudPricing::price(const QByteArray& body, const QString& token) {
    return m_client->send("POST", "/api/v1/sync/calculate-payment", body,
                          HttpTestClient::bearer(token.isEmpty() ? m_token : token));
}

// Each row fixes the settings, the instant and the request body. Worked totals: 2 × 15000 = 30000,
// and change is diterima − total_bayar, so 50000 − 30000 = 20000.
void TestCloudPricing::pricesByTheStoreRules_data() {
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonObject>("expected"); // the keys of "data" that must have these values

    const QJsonObject none;
    QTest::newRow("plain cart, no tax, change from the money received")
        << none << afternoon << cart({item(1, 2, 15000)}, 0, 50000)
        << QJsonObject{{"subtotal", 30000},       {"diskon_nominal", 0},  {"setelah_diskon", 30000},
                       {"promo_terpakai", false}, {"ppn_aktif", false},   {"ppn_persen", 0},
                       {"ppn_nominal", 0},        {"total_bayar", 30000}, {"diterima", 50000},
                       {"kembalian", 20000}};
    QTest::newRow("money not yet received gives a negative change")
        << none << afternoon << cart({item(1, 1, 15000)})
        << QJsonObject{{"total_bayar", 15000}, {"kembalian", -15000}};
    // 3 × (4000 − 500) = 10500.
    QTest::newRow("per-unit discount from the catalogue")
        << none << afternoon << cart({item(2, 3, 4000)})
        << QJsonObject{{"subtotal", 10500}, {"total_bayar", 10500}};
    QTest::newRow("per-unit discount above the price counts 0")
        << none << afternoon << cart({item(4, 1, 5000), item(1, 1, 15000)})
        << QJsonObject{{"subtotal", 15000}};
    QTest::newRow("the price the till charged is used")
        << none << afternoon << cart({item(1, 1, 14000)}) << QJsonObject{{"subtotal", 14000}};
    // 10 % of 12345 is 1234.5, which rounds to 1235. Then 12345 − 1235 = 11110.
    QTest::newRow("sale discount, half rounded away from zero")
        << none << afternoon << cart({item(3, 1, 12345)}, 10)
        << QJsonObject{{"diskon_nominal", 1235}, {"setelah_diskon", 11110}, {"total_bayar", 11110}};
    // 30000 less 10 % gives 27000, and 11 % of 27000 is 2970. PPN is taken on the discounted
    // amount, not on the 30000.
    QTest::newRow("PPN on the amount after the discount")
        << QJsonObject{{"ppn_aktif", true}, {"ppn_persen", 11}} << afternoon
        << cart({item(1, 2, 15000)}, 10)
        << QJsonObject{{"setelah_diskon", 27000},
                       {"ppn_aktif", true},
                       {"ppn_persen", 11},
                       {"ppn_nominal", 2970},
                       {"total_bayar", 29970}};
    // 12.5 % of 10500 is 1312.5, which rounds to 1313. ppn_persen may hold a fraction.
    QTest::newRow("PPN of 12.5 % rounds a half up")
        << QJsonObject{{"ppn_aktif", true}, {"ppn_persen", 12.5}} << afternoon
        << cart({item(2, 3, 4000)}) << QJsonObject{{"ppn_nominal", 1313}, {"total_bayar", 11813}};
    // With PPN off, the reply reports ppn_persen as 0 even though the stored setting is 11.
    QTest::newRow("PPN switched off charges nothing")
        << QJsonObject{{"ppn_aktif", false}, {"ppn_persen", 11}} << afternoon
        << cart({item(1, 2, 15000)}) << QJsonObject{{"ppn_nominal", 0}, {"ppn_persen", 0}};

    // gula4 is 4 × 15000 = 60000, which meets the 50000 minimum. 10 % of it is 6000, leaving
    // 54000.
    QTest::newRow("percentage promotion")
        << hemat10() << afternoon << cart(gula4, 0, 0, "HEMAT10")
        << QJsonObject{{"promo_terpakai", true}, {"promo_kode", "HEMAT10"},
                       {"promo_tipe", "persen"}, {"promo_nilai", 10},
                       {"promo_nominal", 6000},  {"total_bayar", 54000}};
    // A lower-case code matches, and the reply echoes the code as stored, not as typed.
    QTest::newRow("code in any letter case")
        << hemat10() << afternoon << cart(gula4, 0, 0, "hemat10")
        << QJsonObject{{"promo_terpakai", true}, {"promo_kode", "HEMAT10"}};
    QTest::newRow("no code, no promotion and no error")
        << hemat10() << afternoon << cart(gula4)
        << QJsonObject{{"promo_terpakai", false}, {"total_bayar", 60000}};
    QTest::newRow("below the minimum purchase")
        << hemat10() << afternoon << cart({item(1, 3, 15000)}, 0, 0, "HEMAT10")
        << notApplied(45000, "Minimal belanja Rp 50.000 untuk kode promo ini");
    // The 20 % sale discount brings 60000 down to 48000, below the minimum, yet the promotion
    // still applies. The minimum is checked against the 60000 subtotal, while the 10 % is taken of
    // 48000.
    QTest::newRow("minimum compared before the sale discount")
        << hemat10() << afternoon << cart({item(1, 4, 15000)}, 20, 0, "HEMAT10")
        << QJsonObject{{"setelah_diskon", 48000}, {"promo_nominal", 4800}};
    QTest::newRow("unknown code") << hemat10() << afternoon << cart(gula4, 0, 0, "HEMAT20")
                                  << notApplied(60000, "Kode promo tidak valid");
    // An inactive promotion gives the same error text as an unknown code.
    QTest::newRow("promotion switched off")
        << hemat10({{"promo_aktif", false}}) << afternoon << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Kode promo tidak valid");
    // 60000 − 10 % = 54000. The promotion takes 10 % of 54000 = 5400, leaving 48600. PPN is 11 %
    // of 48600 = 5346, so the total is 53946 and the change is 60000 − 53946 = 6054.
    QTest::newRow("sale discount, then promotion, then PPN")
        << hemat10({{"ppn_aktif", true}, {"ppn_persen", 11}}) << afternoon
        << cart(gula4, 10, 60000, "HEMAT10")
        << QJsonObject{{"diskon_nominal", 6000}, {"setelah_diskon", 54000}, {"promo_nominal", 5400},
                       {"ppn_nominal", 5346},    {"total_bayar", 53946},    {"kembalian", 6054}};
    QTest::newRow("fixed amount") << hemat10({{"promo_tipe", "nominal"}, {"promo_nilai", 5000}})
                                  << afternoon << cart(gula4, 0, 0, "HEMAT10")
                                  << QJsonObject{{"promo_tipe", "nominal"},
                                                 {"promo_nominal", 5000},
                                                 {"total_bayar", 55000}};
    // A 20000 fixed amount on a 3500 cart is cut to 3500, so the total stops at 0 and never goes
    // negative.
    QTest::newRow("fixed amount never above what is left")
        << hemat10({{"promo_tipe", "nominal"}, {"promo_nilai", 20000}, {"promo_min_belanja", 0}})
        << afternoon << cart({item(2, 1, 4000)}, 0, 0, "HEMAT10")
        << QJsonObject{{"promo_nominal", 3500}, {"total_bayar", 0}};
    // Only the Teh line counts toward the promotion: 2 × 3500 = 7000, and 50 % of that is 3500.
    // Total: 15000 + 7000 − 3500 = 18500.
    QTest::newRow("product scope")
        << hemat10({{"promo_scope", "produk"},
                    {"promo_produk_id", 2},
                    {"promo_nilai", 50},
                    {"promo_min_belanja", 0}})
        << afternoon << cart({item(1, 1, 15000), item(2, 2, 4000)}, 0, 0, "HEMAT10")
        << QJsonObject{{"promo_nominal", 3500}, {"total_bayar", 18500}};
    QTest::newRow("product scope without that product")
        << hemat10({{"promo_scope", "produk"}, {"promo_produk_id", 2}, {"promo_min_belanja", 0}})
        << afternoon << cart({item(1, 1, 15000)}, 0, 0, "HEMAT10")
        << notApplied(15000, "Kode promo tidak berlaku untuk produk di keranjang");
    // Category 1 is Teh 7000 plus Kopi 12345, which is 19345. 10 % of it is 1934.5, which rounds
    // to 1935. Subtotal 34345 − 1935 = 32410.
    QTest::newRow("category scope")
        << hemat10(
               {{"promo_scope", "kategori"}, {"promo_kategori_id", 1}, {"promo_min_belanja", 0}})
        << afternoon
        << cart({item(1, 1, 15000), item(2, 2, 4000), item(3, 1, 12345)}, 0, 0, "HEMAT10")
        << QJsonObject{{"subtotal", 34345}, {"promo_nominal", 1935}, {"total_bayar", 32410}};
    // The sale discount is 10 % of 34345 = 3434.5, which rounds to 3435. The category lines,
    // scaled by the same 10 %, come to about 17410. Their 10 % gives 1741, and 30910 − 1741 =
    // 29169.
    QTest::newRow("category scope after the sale discount")
        << hemat10(
               {{"promo_scope", "kategori"}, {"promo_kategori_id", 1}, {"promo_min_belanja", 0}})
        << afternoon
        << cart({item(1, 1, 15000), item(2, 2, 4000), item(3, 1, 12345)}, 10, 0, "HEMAT10")
        << QJsonObject{{"diskon_nominal", 3435},
                       {"setelah_diskon", 30910},
                       {"promo_nominal", 1741},
                       {"total_bayar", 29169}};
    // For beli_x_gratis_y, promo_nilai plays no part. The buy and get quantities decide the free
    // units, counted only on product 1 here.
    const QJsonObject buy2get1 = hemat10({{"promo_tipe", "beli_x_gratis_y"},
                                          {"promo_nilai", 0},
                                          {"promo_buy_qty", 2},
                                          {"promo_get_qty", 1},
                                          {"promo_scope", "produk"},
                                          {"promo_produk_id", 1},
                                          {"promo_min_belanja", 0}});
    // Every group of 2 + 1 = 3 units gives one free unit. 7 units make 2 full groups, so 2 × 15000
    // = 30000 is free. The subtotal is 105000 + 3500 = 108500, and 108500 − 30000 = 78500.
    QTest::newRow("buy 2 get 1: seven units, two free")
        << buy2get1 << afternoon << cart({item(1, 7, 15000), item(2, 1, 4000)}, 0, 0, "HEMAT10")
        << QJsonObject{
               {"promo_tipe", "beli_x_gratis_y"}, {"promo_nominal", 30000}, {"total_bayar", 78500}};
    // 2 units do not complete a group of 3.
    QTest::newRow("buy 2 get 1: too few units")
        << buy2get1 << afternoon << cart({item(1, 2, 15000)}, 0, 0, "HEMAT10")
        << notApplied(30000, "Beli 2 gratis 1: jumlah produk belum mencukupi");
    // In the settings, promo_terpakai is a use count. In the reply, the key of the same name is a
    // boolean for whether the promotion applied. 5 uses of a quota of 5 leave none.
    QTest::newRow("quota used up")
        << hemat10({{"promo_kuota", 5}, {"promo_terpakai", 5}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10") << notApplied(60000, "Kuota promo sudah habis");
    QTest::newRow("quota not yet used up")
        << hemat10({{"promo_kuota", 5}, {"promo_terpakai", 4}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10") << QJsonObject{{"promo_nominal", 6000}};
    QTest::newRow("before the first day")
        << hemat10({{"promo_mulai", "2024-03-02"}}) << afternoon << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo belum berlaku");
    QTest::newRow("after the last day")
        << hemat10({{"promo_selesai", "2024-02-29"}}) << afternoon << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo sudah berakhir");
    // Both dates are inclusive, so the promotion is live at 15:00 on its only day.
    QTest::newRow("the last day counts in full")
        << hemat10({{"promo_mulai", "2024-03-01"}, {"promo_selesai", "2024-03-01"}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10") << QJsonObject{{"promo_terpakai", true}};
    QTest::newRow("days count in the store's time zone")
        << hemat10({{"promo_mulai", "2024-03-01"}})
        << QDateTime(QDate(2024, 2, 29), QTime(20, 0), Qt::UTC) // 03:00 on 1 March in Jakarta
        << cart(gula4, 0, 0, "HEMAT10") << QJsonObject{{"promo_terpakai", true}};
    // 20:00 UTC on 29 February is still 29 February in London (UTC+0 in winter). Under that zone
    // the start date has not been reached.
    QTest::newRow("another zone, another day")
        << hemat10({{"promo_mulai", "2024-03-01"}, {"zona_waktu", "Europe/London"}})
        << QDateTime(QDate(2024, 2, 29), QTime(20, 0), Qt::UTC) << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo belum berlaku");
    QTest::newRow("outside the hours")
        << hemat10({{"promo_jam_mulai", "08:00"}, {"promo_jam_selesai", "12:00"}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo hanya berlaku pukul 08:00 - 12:00");
    QTest::newRow("inside the hours")
        << hemat10({{"promo_jam_mulai", "14:00"}, {"promo_jam_selesai", "16:00"}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10") << QJsonObject{{"promo_terpakai", true}};
    // The end of the hour range is exclusive: at exactly 15:00, a 10:00–15:00 window has closed.
    QTest::newRow("the end hour is outside")
        << hemat10({{"promo_jam_mulai", "10:00"}, {"promo_jam_selesai", "15:00"}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo hanya berlaku pukul 10:00 - 15:00");
    // When the start hour is after the end hour, the window runs past midnight. 15:00 falls
    // outside 22:00–02:00, while 23:30 in the next row falls inside.
    QTest::newRow("overnight hours, afternoon")
        << hemat10({{"promo_jam_mulai", "22:00"}, {"promo_jam_selesai", "02:00"}}) << afternoon
        << cart(gula4, 0, 0, "HEMAT10")
        << notApplied(60000, "Promo hanya berlaku pukul 22:00 - 02:00");
    QTest::newRow("overnight hours, late evening")
        << hemat10({{"promo_jam_mulai", "22:00"}, {"promo_jam_selesai", "02:00"}})
        << QDateTime(QDate(2024, 3, 1), QTime(16, 30), Qt::UTC) // 23:30 in Jakarta
        << cart(gula4, 0, 0, "HEMAT10") << QJsonObject{{"promo_terpakai", true}};
}

// Checks each row's expected keys, then the rules that hold for every reply: every figure is
// present, promo_error appears only for a refused code, and the total adds up.
void TestCloudPricing::pricesByTheStoreRules() {
    QFETCH(QJsonObject, settings);
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, body);
    QFETCH(QJsonObject, expected);

    StoreSettings stored;
    // apply returns a reason when a setting is refused. A refused row would otherwise test the
    // default settings without anyone noticing.
    const auto problem = stored.apply(settings);
    QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
    QVERIFY2(!stored.problem(), qPrintable(stored.problem().value_or(QString())));
    // The settings are saved at the instant init pinned. Only then is the clock moved, so the
    // row's instant affects only the pricing request.
    m_server->catalog().saveSettings(m_storeId, stored, m_clock->now());
    m_clock->set(now);

    const HttpTestClient::Reply reply = price(body);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.value("status").toString(), "success");
    const QJsonObject data = reply.body.value("data").toObject();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // An empty expected promo_error means the key must be absent, not present with empty text.
        if (it.key() == "promo_error" && it.value().toString().isEmpty()) {
            QVERIFY(!data.contains("promo_error"));
            continue;
        }
        // QJsonDocument cannot hold a bare value, so each value is wrapped in {"v": …} to print it
        // in the failure message.
        QVERIFY2(data.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: got %2, want %3")
                                .arg(it.key(),
                                     QJsonDocument(QJsonObject{{"v", data.value(it.key())}})
                                         .toJson(QJsonDocument::Compact),
                                     QJsonDocument(QJsonObject{{"v", it.value()}})
                                         .toJson(QJsonDocument::Compact))));
    }
    // The reply always carries every figure the program reads.
    for (const char* key : {"subtotal", "diskon_nominal", "setelah_diskon", "promo_terpakai",
                            "promo_kode", "promo_tipe", "promo_nilai", "promo_nominal", "ppn_aktif",
                            "ppn_persen", "ppn_nominal", "total_bayar", "kembalian"})
        QVERIFY2(data.contains(key), key);
    const bool applied = data.value("promo_terpakai").toBool();
    // body.contains searches the raw JSON bytes. It finds kode_promo only when cart() added it, so
    // a reply without a code must never carry promo_error.
    QCOMPARE(data.contains("promo_error"), !applied && body.contains("kode_promo"));
    // total_bayar = setelah_diskon − promo_nominal + ppn_nominal. For example, 54000 − 5400 + 5346
    // = 53946.
    QCOMPARE(data.value("total_bayar").toInteger(), data.value("setelah_diskon").toInteger() -
                                                        data.value("promo_nominal").toInteger() +
                                                        data.value("ppn_nominal").toInteger());
}

// 400 is used only when the body is not a JSON object. Every other problem is 422. Item positions
// in the messages count from 1, so the 7 in the third row is item 2.
void TestCloudPricing::refusesWhatCannotBePriced_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown product") << cart({item(1, 1, 15000), item(99, 1, 1000)}) << 422
                                     << "Produk dengan id 99 tidak ditemukan";
    QTest::newRow("negative quantity")
        << cart({item(1, -2, 15000)}) << 422 << "Jumlah produk 1 harus lebih dari 0";
    QTest::newRow("zero quantity")
        << cart({item(1, 0, 15000)}) << 422 << "Jumlah produk 1 harus lebih dari 0";
    QTest::newRow("quantity with a fraction")
        << QByteArray(R"({"items":[{"id_produk":1,"jumlah":1.5,"harga_jual":15000}]})") << 422
        << "Item ke-1 tidak valid";
    QTest::newRow("quantity as text")
        << QByteArray(R"({"items":[{"id_produk":1,"jumlah":"2","harga_jual":15000}]})") << 422
        << "Item ke-1 tidak valid";
    QTest::newRow("item that is not an object")
        << QByteArray(R"({"items":[{"id_produk":1,"jumlah":1,"harga_jual":1},7]})") << 422
        << "Item ke-2 tidak valid";
    QTest::newRow("huge quantity")
        << cart({item(1, 1000001, 15000)}) << 422 << "Jumlah produk 1 terlalu besar";
    QTest::newRow("negative price")
        << cart({item(1, 1, -1)}) << 422 << "Harga jual produk 1 tidak valid";
    QTest::newRow("no items") << QByteArray(R"({"diskon":0,"diterima":0})") << 422
                              << "Daftar item tidak valid";
    QTest::newRow("empty items") << cart({}) << 422 << "Keranjang kosong";
    QTest::newRow("discount above 100")
        << cart({item(1, 1, 15000)}, 101) << 422 << "Diskon harus antara 0 dan 100";
    QTest::newRow("negative discount")
        << cart({item(1, 1, 15000)}, -1) << 422 << "Diskon harus antara 0 dan 100";
    QTest::newRow("discount as text")
        << QByteArray(R"({"diskon":"10","items":[{"id_produk":1,"jumlah":1,"harga_jual":1}]})")
        << 422 << "Diskon tidak valid";
    QTest::newRow("negative money received")
        << cart({item(1, 1, 15000)}, 0, -5) << 422 << "Uang diterima tidak valid";
    QTest::newRow("code that is not text")
        << QByteArray(R"({"kode_promo":10,"items":[{"id_produk":1,"jumlah":1,"harga_jual":1}]})")
        << 422 << "Kode promo tidak valid";
    QTest::newRow("a list instead of an object")
        << QByteArray("[1,2]") << 400 << "Format JSON tidak valid";
    QTest::newRow("not JSON") << QByteArray("diskon=10") << 400 << "Format JSON tidak valid";
    // 1001 lines over 4 products. All ids are known, so only the line count is at fault.
    QTest::newRow("1,001 lines") << cart(manyLines(1001, 4)) << 422
                                 << "Keranjang melebihi 1.000 baris";
    // Refused before anything is looked up: not a query per unknown id.
    QTest::newRow("10,000 unknown products")
        << cart(manyLines(10000, 10000)) << 422 << "Keranjang melebihi 1.000 baris";
}

// 1000 lines is the most a cart may hold, and it is still priced.
void TestCloudPricing::pricesAThousandLinesAtOnce() {
    // Ids 1..4 are the catalogue; every line of the 1,000 is found by the one lookup.
    const HttpTestClient::Reply reply = price(cart(manyLines(1000, 4)));
    QCOMPARE(reply.status, 200);
    // 250 units at each of 1000 - 0 (Gula), 1000 - 500 (Teh), 1000 - 0 (Kopi), 1000 - 1000
    // (Sabun, clamped to 0).
    QCOMPARE(reply.body.value("data").toObject().value("subtotal").toInteger(),
             250 * (1000 + 500 + 1000 + 0));

    // One unknown id among known ones is still named.
    QJsonArray items = manyLines(999, 4);
    // 999 + 1 = 1000 lines, so the size check passes and the lookup reports the one id it did not
    // find.
    items.append(item(77, 1, 1000));
    const HttpTestClient::Reply unknown = price(cart(items));
    QCOMPARE(unknown.status, 422);
    QCOMPARE(unknown.body.value("message").toString(), "Produk dengan id 77 tidak ditemukan");
}

// A refusal carries status "error" and a message, and never a partial data object.
void TestCloudPricing::refusesWhatCannotBePriced() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const HttpTestClient::Reply reply = price(body);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body.value("status").toString(), "error");
    QCOMPARE(reply.body.value("message").toString(), message);
    QVERIFY(!reply.body.contains("data"));
}

// The first request sends an empty authorization value and so carries no token at all. Both a
// missing and an invalid token give 401.
void TestCloudPricing::needsALiveToken() {
    const QByteArray body = cart({item(1, 1, 15000)});
    HttpTestClient::Reply reply =
        m_client->send("POST", "/api/v1/sync/calculate-payment", body, QByteArray());
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.body.value("message").toString(), "Sesi berakhir, silakan login kembali");
    reply = price(body, "not-a-token");
    QCOMPARE(reply.status, 401);
    // A valid token with the wrong method gets 404, the same as a path with no route.
    reply = m_client->send("GET", "/api/v1/sync/calculate-payment", {},
                           HttpTestClient::bearer(m_token));
    QCOMPARE(reply.status, 404);
}

void TestCloudPricing::productsOfAnotherStoreAreUnknown() {
    // A second store owns product 50. Pricing for Toko Ani looks products up only in its own
    // store, so id 50 is unknown there.
    const qint64 other = m_server->accounts().ensureStore("Toko Budi", m_clock->now());
    ProductRecord p;
    p.idProduk = 50;
    p.idKategori = 1;
    p.namaProduk = "Milik Budi";
    p.hargaJual = 1000;
    m_server->catalog().saveProduct(other, p, m_clock->now());
    const HttpTestClient::Reply reply = price(cart({item(50, 1, 1000)}));
    QCOMPARE(reply.status, 422);
    QCOMPARE(reply.body.value("message").toString(), "Produk dengan id 50 tidak ditemukan");
}

// percentOf rounds halves away from zero on both signs: 1234.5 becomes 1235 and −1234.5 becomes
// −1235. The last case shows that 100 % of a 15-digit amount comes back exact.
void TestCloudPricing::roundingAndRupiahText() {
    QCOMPARE(PaymentCalculator::percentOf(12345, 10), 1235);
    QCOMPARE(PaymentCalculator::percentOf(12344, 10), 1234);
    QCOMPARE(PaymentCalculator::percentOf(-12345, 10), -1235);
    QCOMPARE(PaymentCalculator::percentOf(10500, 12.5), 1313);
    QCOMPARE(PaymentCalculator::percentOf(999'999'999'999'999, 100), 999'999'999'999'999);
    // rupiah puts a dot between each group of three digits, with no dot below 1000.
    QCOMPARE(PaymentCalculator::rupiah(50000), "Rp 50.000");
    QCOMPARE(PaymentCalculator::rupiah(1500), "Rp 1.500");
    QCOMPARE(PaymentCalculator::rupiah(500), "Rp 500");
    QCOMPARE(PaymentCalculator::rupiah(1234567), "Rp 1.234.567");
}

TARVO_CLOUD_TEST_MAIN(TestCloudPricing)
#include "tst_cloud_pricing.moc"
