// The tills' synchronisation through the real HTTP stack: push, push-all, pull, setting and
// pull-transaksi, with the stable ids and per-installation retries the tills rely on.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "http_test_client.h"
#include "in_process_cloud.h"
#include "raw_http_connection.h"

#include "catalog/demo_catalog.h"
#include "catalog/store_catalog.h"
#include "common/system_clock.h"
#include "http/cloud_server.h"
#include "storage/cloud_database.h"
#include "till/till_requests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

using namespace tarvo::cloud;

namespace {

// These installation ids go in the installation header; each stands for one till. The service
// keeps the local ids of different installations apart.
const QByteArray tillA = "0f8c3a52-6f0e-4d7b-9a61-2b1d6c1e8a01";
const QByteArray tillB = "5b2e9d14-8c3f-4a06-b7e2-93c4d1a0f6b2";
const QByteArray tillC = "c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f";
// A query window wide enough for every timestamp the tests push. Tests use it wherever they want
// all transactions back.
const QString everything = QStringLiteral("?dari=2000-01-01&sampai=2099-12-31");
// Every product of the test store starts from this stock in init. Stock checks are written as this
// value plus or minus each pushed line.
constexpr qint64 startingStock = 100;

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a sale line through till::saleLine, priced at 3,500 unless another price is given.
QJsonObject line(qint64 produk, qint64 jumlah, qint64 harga = 3500) {
    return till::saleLine(produk, jumlah, harga);
}

// The line's subtotal is worked out from its price and quantity, e.g. 10 units at 2,500 give
// 25,000.
QJsonObject purchaseLine(qint64 produk, qint64 jumlah, qint64 harga = 2500) {
    return {{"id_produk", produk},
            {"harga_beli", harga},
            {"jumlah", jumlah},
            {"subtotal", harga * jumlah}};
}

using till::sale;

// The header totals are fixed at 2,500 whatever the detail holds. The repushed-purchase test reads
// 2,500 back for a purchase of ten units, so the header is stored as sent.
QJsonObject purchase(qint64 localId, const QString& createdAt, const QJsonArray& detail) {
    return {{"id_supplier", 1},
            {"total_item", 1},
            {"total_harga", 2500},
            {"diskon", 0},
            {"bayar", 2500},
            {"created_at", createdAt},
            {"id_pembelian_lokal", localId},
            {"detail", detail}};
}

// The till-side id is what the service renumbers when another installation has already taken that
// id.
QJsonObject expense(qint64 localId, const QString& createdAt) {
    return {{"deskripsi", "Listrik"},
            {"nominal", 250000},
            {"created_at", createdAt},
            {"id_pengeluaran_lokal", localId}};
}

// A return as "/sync/push" sends it under "penjualan_return": the sale's id on the service.
QJsonObject saleReturn(qint64 localId, qint64 sale, const QString& createdAt,
                       const QJsonArray& detail) {
    // The header totals are summed from the lines. For lines of 2 × 3,500 and 1 × 3,500, the
    // return counts 3 items and refunds 10,500.
    qint64 items = 0;
    qint64 refund = 0;
    for (const QJsonValue& l : detail) {
        items += l["jumlah"].toInteger();
        refund += l["subtotal"].toInteger();
    }
    return {{"id_penjualan", sale},   {"alasan", "Kemasan rusak"}, {"total_item", items},
            {"total_refund", refund}, {"created_at", createdAt},   {"id_return_lokal", localId},
            {"detail", detail}};
}

// Each return line gets subtotal = price × quantity.
QJsonObject returnLine(qint64 produk, qint64 jumlah, qint64 harga = 3500) {
    return {{"id_produk", produk},
            {"jumlah", jumlah},
            {"harga_jual", harga},
            {"subtotal", harga * jumlah}};
}

using till::pushBody;

// The seven lists that push-all is expected to carry, all empty. A refusal row shows that a body
// missing one of them is refused.
QJsonObject emptyPushAll() {
    return {{"kategori", QJsonArray()},   {"produk", QJsonArray()},    {"member", QJsonArray()},
            {"supplier", QJsonArray()},   {"penjualan", QJsonArray()}, {"pembelian", QJsonArray()},
            {"pengeluaran", QJsonArray()}};
}

// A push-all body of one product and nothing else.
QJsonObject pushAllOfProduct(qint64 id, const QString& name, qint64 hargaBeli, qint64 hargaJual,
                             qint64 stok) {
    // The product goes into category 1, and the other lists stay empty.
    QJsonObject all = emptyPushAll();
    all["produk"] = QJsonArray{QJsonObject{{"id_produk", id},
                                           {"id_kategori", 1},
                                           {"nama_produk", name},
                                           {"harga_beli", hargaBeli},
                                           {"harga_jual", hargaJual},
                                           {"stok", stok}}};
    return all;
}

// The row of `list` whose `key` is `id`.
QJsonObject rowWith(const QJsonArray& list, const QString& key, qint64 id) {
    // A linear search in which the first matching row wins. When nothing matches an empty object
    // comes back, and its fields then read as undefined.
    for (const QJsonValue& row : list) {
        if (row[key].toInteger() == id)
            return row.toObject();
    }
    return {};
}

// `body` with `change` applied to its list `list`, element `index`.
QJsonObject changed(QJsonObject body, const QString& list, qsizetype index,
                    const std::function<void(QJsonObject&)>& change) {
    // body arrives by value, so the caller's object is untouched and the changed copy is returned.
    // Qt's JSON containers hold values, so each level is taken out, changed and written back.
    QJsonArray rows = body[list].toArray();
    QJsonObject row = rows.at(index).toObject();
    change(row);
    rows.replace(index, row);
    body[list] = rows;
    return body;
}

// A clock the test moves on, for tokens that run out.
class SteppedClock final : public Clock {
public:
    // Time moves only when the test calls advanceSeconds, so a token can be aged without waiting.
    QDateTime now() const override { return m_now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    // Starts at the real current UTC time, so tokens issued before any advance are fresh.
    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

} // namespace

// Each test starts a service in this process with one logged-in store and three products. It then
// talks to that service over HTTP, as tills do.
class TestCloudSync final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pushThenPullKeepsEveryColumn();
    void refusedBodiesStoreNothing_data();
    void refusedBodiesStoreNothing();
    void retriedPushIsStoredOnce();
    void reusedLocalIdAtAnotherTimeIsANewSale();
    void repushedPurchaseTakesOnlyItsPaymentStatus();
    void sameLocalIdsOfTwoInstallationsGetDistinctIds();
    void anotherStoreNeitherSeesNorChangesThisStore();
    void stockFollowsSalesAndPurchasesOfEveryTill();
    void pullTransaksiReturnsTheDaysAsked_data();
    void pullTransaksiReturnsTheDaysAsked();
    void everyEndpointNeedsALiveToken_data();
    void everyEndpointNeedsALiveToken();
    void everyEndpointRefusesExpiredAndRevokedTokens_data();
    void everyEndpointRefusesExpiredAndRevokedTokens();
    void everyEndpointKeepsAnotherStoreOut_data();
    void everyEndpointKeepsAnotherStoreOut();
    void largeBatchesOnlyForLoggedInPushes_data();
    void largeBatchesOnlyForLoggedInPushes();
    void batchBeyondTheLimitIsRefusedBeforeItIsRead();
    void returnsArePushedOnceAndPulledBack();
    void pushWithoutReturnsKeepsItsReply();
    void settingCarriesTheStoreSettings();
    void demoStoreFillsANewTill();

private:
    // These helpers default to the test store's token. push sends a POST with an optional
    // installation header; the readers return the "data" object of the pull endpoints.
    HttpTestClient::Reply push(const QJsonObject& body, const QByteArray& installation = {},
                               const QString& path = QStringLiteral("/api/v1/sync/push"),
                               const QString& token = {});
    HttpTestClient::Reply get(const QString& path, const QString& token = {});
    QJsonObject transactions(const QString& token = {});
    QJsonObject masterData(const QString& token = {});
    qint64 stock(qint64 produk);

    // The clock the in-process service is built with. init also uses it to time-stamp the products
    // it saves.
    SystemClock m_clock;
    std::unique_ptr<InProcessCloud> m_cloud;
    // Points into m_cloud and is valid only while m_cloud lives, which is why cleanup clears it
    // before the reset.
    HttpTestClient* m_client = nullptr;
    // The token of the store created in init, used whenever a helper is given no token.
    QString m_token;
};

void TestCloudSync::init() {
    // A fresh service and database for every test, so ids and stock start from the same point each
    // time.
    m_cloud = std::make_unique<InProcessCloud>(m_clock);
    QVERIFY2(m_cloud->isListening(), qPrintable(m_cloud->errorString()));
    m_client = &m_cloud->client();
    m_token = m_cloud->addLoggedInUser("Toko Ani", "ani@toko.test");
    QVERIFY(!m_token.isEmpty());
    const qint64 storeId = m_cloud->storeId("Toko Ani");
    // Products 1 to 3 cost 2,500, sell for 3,500 and start with 100 each. They are written
    // straight into the catalogue rather than pushed.
    for (qint64 id = 1; id <= 3; ++id) {
        ProductRecord p;
        p.idProduk = id;
        p.idKategori = 1;
        p.namaProduk = QStringLiteral("Produk %1").arg(id);
        p.hargaBeli = 2500;
        p.hargaJual = 3500;
        p.stok = startingStock;
        m_cloud->server().catalog().saveProduct(storeId, p, m_clock.now());
    }
}

void TestCloudSync::cleanup() {
    // Cleared first, so the pointer does not outlive the service it points into.
    m_client = nullptr;
    m_cloud.reset();
}

HttpTestClient::Reply TestCloudSync::push(const QJsonObject& body, const QByteArray& installation,
                                          const QString& path, const QString& token) {
    HttpTestClient::Headers headers;
    // Without the header, the push comes from an unnamed till, which the service treats as one
    // more installation.
    if (!installation.isEmpty())
        headers.append({"X-Tarvo-Installation", installation});
    // An empty token stands for the test store's own token. Tests pass another token only to act
    // as another store.
    return m_client->send("POST", path, json(body),
                          HttpTestClient::bearer(token.isEmpty() ? m_token : token), headers);
}

HttpTestClient::Reply TestCloudSync::get(const QString& path, const QString& token) {
    return m_client->send("GET", path, {},
                          HttpTestClient::bearer(token.isEmpty() ? m_token : token));
}

QJsonObject TestCloudSync::transactions(const QString& token) {
    const auto reply = get("/api/v1/sync/pull-transaksi" + everything, token);
    // A failed pull is logged and yields an empty object. The caller's comparison then fails while
    // the reply stays visible in the log.
    if (reply.status != 200)
        qWarning() << "pull-transaksi answered" << reply.status << reply.body;
    return reply.body["data"].toObject();
}

QJsonObject TestCloudSync::masterData(const QString& token) {
    const auto reply = get("/api/v1/sync/pull", token);
    if (reply.status != 200)
        qWarning() << "pull answered" << reply.status << reply.body;
    return reply.body["data"].toObject();
}

qint64 TestCloudSync::stock(qint64 produk) {
    // Gives -1 when the product is missing from the pull, because toInteger falls back to its
    // default on an undefined value.
    return rowWith(masterData()["produk"].toArray(), "id_produk", produk)["stok"].toInteger(-1);
}

// The push-all rows carry ids the till chose and microsecond timestamps, and the test expects both
// back unchanged.
void TestCloudSync::pushThenPullKeepsEveryColumn() {
    // Master data and transactions as "/sync/push-all" sends them, every column filled.
    const QJsonObject kategori{{"id_kategori", 7},
                               {"nama_kategori", "Alat Tulis"},
                               {"created_at", "2024-05-01T08:00:00.000001"},
                               {"updated_at", "2024-05-02T09:00:00.000002"}};
    const QJsonObject produk{{"id_produk", 70},
                             {"id_kategori", 7},
                             {"kode_produk", "ATK-0070"},
                             {"barcode", "8990000000707"},
                             {"nama_produk", "Pulpen Hitam"},
                             {"merk", "Standar"},
                             {"harga_beli", 1800},
                             {"diskon", 200},
                             {"harga_jual", 2500},
                             {"stok", 44},
                             {"created_at", "2024-05-01T08:01:00.000003"},
                             {"updated_at", "2024-05-03T10:00:00.000004"}};
    const QJsonObject member{{"id_member", 5},
                             {"kode_member", "MBR-20240501-0005"},
                             {"nama", "Rina"},
                             {"alamat", "Jl. Braga No. 1"},
                             {"telepon", "0811"},
                             {"created_at", "2024-05-01T08:02:00.000005"},
                             {"updated_at", "2024-05-04T11:00:00.000006"}};
    const QJsonObject supplier{{"id_supplier", 3},
                               {"nama", "CV Kertas"},
                               {"alamat", "Jl. Asia Afrika"},
                               {"telepon", "022-1"},
                               {"created_at", "2024-05-01T08:03:00.000007"},
                               {"updated_at", "2024-05-05T12:00:00.000008"}};
    // Lines carry their own id at the till too, which the service does not keep.
    const QJsonObject saleLine{{"id_penjualan_detail", 31}, {"id_penjualan", 11}, {"id_produk", 70},
                               {"harga_jual", 2500},        {"jumlah", 3},        {"diskon", 200},
                               {"subtotal", 6900}};
    const QJsonObject allSale{
        {"id_penjualan", 11},      {"id_member", 5},
        {"total_item", 3},         {"total_harga", 6900},
        {"diskon", 690},           {"bayar", 10000},
        {"diterima", 6831},        {"created_at", "2024-05-06T13:14:15.161718"},
        {"promo_kode", "HEMAT10"}, {"promo_tipe", "persen"},
        {"promo_nilai", 12.5},     {"promo_nominal", 100},
        {"ppn_nominal", 721},      {"detail", QJsonArray{saleLine}}};
    const QJsonObject buyLine{
        {"id_pembelian_detail", 12}, {"id_pembelian", 4}, {"id_produk", 70},
        {"harga_beli", 1800},        {"jumlah", 10},      {"subtotal", 18000}};
    const QJsonObject allPurchase{{"id_pembelian", 4},
                                  {"id_supplier", 3},
                                  {"total_item", 10},
                                  {"total_harga", 18000},
                                  {"diskon", 500},
                                  {"bayar", 17500},
                                  {"created_at", "2024-05-06T07:00:00.000001"},
                                  {"detail", QJsonArray{buyLine}}};
    const QJsonObject allExpense{{"id_pengeluaran", 9},
                                 {"deskripsi", "Sewa kios"},
                                 {"nominal", 1500000},
                                 {"created_at", "2024-05-06T06:00:00.000002"}};
    QJsonObject all = emptyPushAll();
    all["kategori"] = QJsonArray{kategori};
    all["produk"] = QJsonArray{produk};
    all["member"] = QJsonArray{member};
    all["supplier"] = QJsonArray{supplier};
    all["penjualan"] = QJsonArray{allSale};
    all["pembelian"] = QJsonArray{allPurchase};
    all["pengeluaran"] = QJsonArray{allExpense};
    // push-all stores the sale under its id 11 as sent. The later push of local id 12 therefore
    // collides with nothing.
    const auto pushedAll = push(all, tillA, "/api/v1/sync/push-all");
    QCOMPARE(pushedAll.status, 200);
    QCOMPARE(pushedAll.body["status"].toString(), QStringLiteral("success"));

    // Then the next sale through "/sync/push".
    QJsonObject nextSale = sale(12, "2024-05-06T15:00:00.000001", {line(1, 2)});
    // Optional fields of a pushed sale, set so that the round trip covers them too.
    nextSale["id_member"] = 5;
    nextSale["promo_kode"] = "HEMAT10";
    nextSale["promo_tipe"] = "nominal";
    nextSale["promo_nilai"] = 1000;
    nextSale["promo_nominal"] = 1000;
    nextSale["ppn_nominal"] = 660;
    nextSale["diskon"] = 100;
    const auto pushed = push(pushBody({nextSale}), tillA);
    QCOMPARE(pushed.status, 200);
    const QJsonObject noChanges{
        {"penjualan", QJsonObject()}, {"pembelian", QJsonObject()}, {"pengeluaran", QJsonObject()}};
    // No local id was renumbered, so each of the three maps under "ids" is empty.
    QCOMPARE(pushed.body["ids"].toObject(), noChanges);

    // Master data comes back exactly as sent; the product's stock as sent with it.
    const QJsonObject master = masterData();
    QCOMPARE(rowWith(master["kategori"].toArray(), "id_kategori", 7), kategori);
    // The product comes back with the stock of 44 as sent, although the same push-all also sold 3
    // of it. Push-all stock is the till's count, already net of those sales.
    QCOMPARE(rowWith(master["produk"].toArray(), "id_produk", 70), produk);
    QCOMPARE(rowWith(master["member"].toArray(), "id_member", 5), member);
    QCOMPARE(rowWith(master["supplier"].toArray(), "id_supplier", 3), supplier);
    // The /sync/push sale of 2 units lowers product 1 from 100 to 98.
    QCOMPARE(stock(1), startingStock - 2);

    // Transactions come back with every column they were sent with, under their own ids,
    // plus what the program keeps beside them (change, product names, line times).
    const QJsonObject data = transactions();
    // The expected form of a pulled sale. The local id becomes the service id, updated_at is null,
    // and change is bayar minus diterima (10,000 − 6,831 = 3,169 for the push-all sale). Each line
    // gains its sale id, the product name and the sale's time.
    const auto expectedSale = [](QJsonObject sent, qint64 id, const QString& productName) {
        sent.remove("id_penjualan_lokal");
        sent["id_penjualan"] = id;
        sent["updated_at"] = QJsonValue::Null;
        sent["kembalian"] = sent["bayar"].toInteger() - sent["diterima"].toInteger();
        QJsonArray lines;
        for (const QJsonValue& l : sent["detail"].toArray()) {
            QJsonObject expectedLine = l.toObject();
            // A line's id at the till is not kept: the service numbers the lines itself.
            expectedLine.remove("id_penjualan_detail");
            expectedLine["id_penjualan"] = id;
            expectedLine["nama_produk"] = productName;
            expectedLine["created_at"] = sent["created_at"];
            lines.append(expectedLine);
        }
        sent["detail"] = lines;
        return sent;
    };
    QCOMPARE(rowWith(data["penjualan"].toArray(), "id_penjualan", 11),
             expectedSale(allSale, 11, "Pulpen Hitam"));
    QCOMPARE(rowWith(data["penjualan"].toArray(), "id_penjualan", 12),
             expectedSale(nextSale, 12, "Produk 1"));

    // A purchase also gets a null updated_at. Its line drops the till's line id and gains the
    // product name and the purchase's time.
    QJsonObject expectedPurchase = allPurchase;
    expectedPurchase["updated_at"] = QJsonValue::Null;
    QJsonObject expectedBuyLine = buyLine;
    expectedBuyLine.remove("id_pembelian_detail");
    expectedBuyLine["nama_produk"] = "Pulpen Hitam";
    expectedBuyLine["created_at"] = allPurchase["created_at"];
    expectedPurchase["detail"] = QJsonArray{expectedBuyLine};
    // Comparing the whole arrays also shows that no second purchase or expense appeared.
    QCOMPARE(data["pembelian"].toArray(), QJsonArray{expectedPurchase});

    QJsonObject expectedExpense = allExpense;
    expectedExpense["updated_at"] = QJsonValue::Null;
    QCOMPARE(data["pengeluaran"].toArray(), QJsonArray{expectedExpense});
}

// Each row spoils one part of an otherwise valid push and gives the status and exact message
// expected. Messages count sales and lines from 1, so index 1 shows as "ke-2".
void TestCloudSync::refusedBodiesStoreNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("installation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Two good sales, a purchase and an expense; each row below spoils one thing of it.
    const QJsonObject good =
        pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 2)}),
                  sale(2, "2024-05-06T10:05:00.000000", {line(2, 1), line(3, 4)})},
                 {purchase(1, "2024-05-06T07:00:00.000000", {purchaseLine(1, 10)})},
                 {expense(1, "2024-05-06T08:00:00.000000")});
    const QString push = QStringLiteral("/api/v1/sync/push");
    // Changes the second sale of the good body and serialises the result.
    const auto secondSale = [&](const std::function<void(QJsonObject&)>& change) {
        return json(changed(good, "penjualan", 1, change));
    };
    // Changes the second line of that second sale, which has two lines.
    const auto secondSaleLine = [&](const std::function<void(QJsonObject&)>& change) {
        return secondSale([&](QJsonObject& s) {
            QJsonArray lines = s["detail"].toArray();
            QJsonObject l = lines.at(1).toObject();
            change(l);
            lines.replace(1, l);
            s["detail"] = lines;
        });
    };
    const QString bad = QStringLiteral("Data tidak valid: ");

    // A body that is not a JSON object, or a malformed installation id, gets 400. Anything that
    // parses is then checked field by field and gets 422.
    QTest::newRow("not a JSON object") << push << QByteArray("[1, 2]") << QByteArray() << 400
                                       << QStringLiteral("Format JSON tidak valid");
    QTest::newRow("malformed installation")
        << push << json(good) << QByteArray("kasir-1") << 400
        << QStringLiteral("Header X-Tarvo-Installation harus berupa UUID");
    // A list is required even when it would be empty.
    QJsonObject noExpenses = good;
    noExpenses.remove("pengeluaran");
    QTest::newRow("a list missing") << push << json(noExpenses) << QByteArray() << 422
                                    << bad + "\"pengeluaran\" wajib berupa daftar";
    QJsonObject thirdSaleNoObject = good;
    QJsonArray sales = good["penjualan"].toArray();
    // A number among the sales; it is the third entry, hence "ke-3".
    sales.append(7);
    thirdSaleNoObject["penjualan"] = sales;
    QTest::newRow("a sale that is no object") << push << json(thirdSaleNoObject) << QByteArray()
                                              << 422 << bad + "penjualan ke-3: harus berupa objek";
    // A quantity sent as a string is refused, not converted.
    QTest::newRow("quantity as text")
        << push << secondSaleLine([](QJsonObject& l) { l["jumlah"] = "4"; }) << QByteArray() << 422
        << bad + "penjualan ke-2: detail ke-2: \"jumlah\" harus bilangan bulat";
    QTest::newRow("quantity with a fraction")
        << push << secondSaleLine([](QJsonObject& l) { l["jumlah"] = 1.5; }) << QByteArray() << 422
        << bad + "penjualan ke-2: detail ke-2: \"jumlah\" harus bilangan bulat";
    // Quantities start at 1, so a line of zero is refused.
    QTest::newRow("quantity zero")
        << push << secondSaleLine([](QJsonObject& l) { l["jumlah"] = 0; }) << QByteArray() << 422
        << bad + "penjualan ke-2: detail ke-2: \"jumlah\" tidak boleh kurang dari 1";
    QTest::newRow("line without its product")
        << push << secondSaleLine([](QJsonObject& l) { l.remove("id_produk"); }) << QByteArray()
        << 422 << bad + "penjualan ke-2: detail ke-2: \"id_produk\" wajib diisi";
    QTest::newRow("sale without lines")
        << push << secondSale([](QJsonObject& s) { s.remove("detail"); }) << QByteArray() << 422
        << bad + "penjualan ke-2: \"detail\" wajib berupa daftar";
    QTest::newRow("sale without its local id")
        << push << secondSale([](QJsonObject& s) { s.remove("id_penjualan_lokal"); })
        << QByteArray() << 422 << bad + "penjualan ke-2: \"id_penjualan_lokal\" wajib diisi";
    // Local ids start at 1.
    QTest::newRow("local id zero")
        << push << secondSale([](QJsonObject& s) { s["id_penjualan_lokal"] = 0; }) << QByteArray()
        << 422 << bad + "penjualan ke-2: \"id_penjualan_lokal\" tidak boleh kurang dari 1";
    QTest::newRow("total missing")
        << push << secondSale([](QJsonObject& s) { s.remove("total_harga"); }) << QByteArray()
        << 422 << bad + "penjualan ke-2: \"total_harga\" wajib diisi";
    QTest::newRow("negative money")
        << push << secondSale([](QJsonObject& s) { s["bayar"] = -5000; }) << QByteArray() << 422
        << bad + "penjualan ke-2: \"bayar\" tidak boleh kurang dari 0";
    // 256 characters, one more than the limit named in the message.
    QTest::newRow("promotion code too long")
        << push << secondSale([](QJsonObject& s) { s["promo_kode"] = QString(256, u'A'); })
        << QByteArray() << 422
        << bad + "penjualan ke-2: \"promo_kode\" terlalu panjang (paling banyak 255 karakter)";
    QTest::newRow("time that is no date")
        << push << secondSale([](QJsonObject& s) { s["created_at"] = "kemarin sore"; })
        << QByteArray() << 422
        << bad + "penjualan ke-2: \"created_at\" harus waktu yang diawali tanggal yyyy-MM-dd";
    // An unknown column is refused rather than ignored, including a store id a till might try to
    // set.
    QTest::newRow("column the program does not have")
        << push << secondSale([](QJsonObject& s) { s["id_toko"] = 2; }) << QByteArray() << 422
        << bad + "penjualan ke-2: kolom \"id_toko\" tidak dikenal";
    QTest::newRow("promotion value as text")
        << push << secondSale([](QJsonObject& s) { s["promo_nilai"] = "10"; }) << QByteArray()
        << 422 << bad + "penjualan ke-2: \"promo_nilai\" harus angka";
    // 2,001 characters, one more than the limit.
    QTest::newRow("expense description too long")
        << push
        << json(changed(good, "pengeluaran", 0,
                        [](QJsonObject& e) { e["deskripsi"] = QString(2001, u'x'); }))
        << QByteArray() << 422
        << bad + "pengeluaran ke-1: \"deskripsi\" terlalu panjang (paling banyak 2000 karakter)";
    // 1,001 lines, one more than the limit for a single sale.
    QTest::newRow("too many lines in one sale") << push << secondSale([](QJsonObject& s) {
        QJsonArray lines;
        for (int i = 0; i < 1001; ++i)
            lines.append(line(1, 1));
        s["detail"] = lines;
    }) << QByteArray() << 422 << bad + "penjualan ke-2: \"detail\" paling banyak 1000 baris";
    // 5,001 expenses, each valid on its own, one more than the limit for a list.
    QJsonObject manyExpenses = good;
    QJsonArray expenses;
    for (int i = 1; i <= 5001; ++i)
        expenses.append(expense(i, "2024-05-06T08:00:00.000000"));
    manyExpenses["pengeluaran"] = expenses;
    QTest::newRow("too many expenses in one push")
        << push << json(manyExpenses) << QByteArray() << 422
        << bad + "\"pengeluaran\" paling banyak 5000 baris";
    // A null supplier counts as missing.
    QTest::newRow("purchase without supplier")
        << push
        << json(changed(good, "pembelian", 0,
                        [](QJsonObject& p) { p["id_supplier"] = QJsonValue::Null; }))
        << QByteArray() << 422 << bad + "pembelian ke-1: \"id_supplier\" wajib diisi";
    // The payment status must be one of the two values the message lists.
    QTest::newRow("purchase with an unknown payment status")
        << push
        << json(changed(good, "pembelian", 0, [](QJsonObject& p) { p["status_bayar"] = "cicil"; }))
        << QByteArray() << 422
        << bad + "pembelian ke-1: \"status_bayar\" harus salah satu dari: lunas, hutang";

    // push-all: master rows and the transactions under their plain id keys.
    QJsonObject all = pushAllOfProduct(1, "Produk Baru", 1, 2, 5);
    // push-all carries the sale under "id_penjualan" instead of the local id.
    QJsonObject allSale = sale(8, "2024-05-06T11:00:00.000000", {line(1, 1)});
    allSale.remove("id_penjualan_lokal");
    allSale["id_penjualan"] = 8;
    all["penjualan"] = QJsonArray{allSale};
    const QString pushAll = QStringLiteral("/api/v1/sync/push-all");
    QTest::newRow("push-all product without a name")
        << pushAll
        << json(changed(all, "produk", 0, [](QJsonObject& p) { p.remove("nama_produk"); }))
        << QByteArray() << 422 << bad + "produk ke-1: \"nama_produk\" wajib diisi";
    // In push-all each line names its sale, and that id must equal the sale it sits in. Here 9
    // differs from 8.
    QTest::newRow("push-all line of another sale")
        << pushAll
        << json(changed(all, "penjualan", 0,
                        [](QJsonObject& s) {
                            QJsonObject l = line(1, 1);
                            l["id_penjualan"] = 9;
                            s["detail"] = QJsonArray{l};
                        }))
        << QByteArray() << 422
        << bad + "penjualan ke-1: detail ke-1: \"id_penjualan\" tidak sama dengan transaksinya";
    QJsonObject noMembers = all;
    noMembers.remove("member");
    QTest::newRow("push-all without members") << pushAll << json(noMembers) << QByteArray() << 422
                                              << bad + "\"member\" wajib berupa daftar";
}

// The whole push must fail as one. Even the valid rows before the spoiled one are not stored, and
// master data, stock included, stays as it was.
void TestCloudSync::refusedBodiesStoreNothing() {
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, installation);
    QFETCH(int, status);
    QFETCH(QString, message);

    // Captured before the request, so catalogue and stock can be compared afterwards.
    const QJsonObject masterBefore = masterData();
    HttpTestClient::Headers headers;
    if (!installation.isEmpty())
        headers.append({"X-Tarvo-Installation", installation});
    const auto reply = m_client->send("POST", path, body, HttpTestClient::bearer(m_token), headers);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.body["status"].toString(), QStringLiteral("error"));
    QCOMPARE(reply.body["message"].toString(), message);

    // A store with no transactions pulls four empty lists, returns included.
    const QJsonObject nothing{{"penjualan", QJsonArray()},
                              {"pembelian", QJsonArray()},
                              {"pengeluaran", QJsonArray()},
                              {"penjualan_return", QJsonArray()}};
    QCOMPARE(transactions(), nothing);
    QCOMPARE(masterData(), masterBefore);
}

void TestCloudSync::retriedPushIsStoredOnce() {
    const QJsonObject body =
        pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 2)}),
                  sale(2, "2024-05-06T10:05:00.000000", {line(1, 3)})},
                 {purchase(1, "2024-05-06T07:00:00.000000", {purchaseLine(1, 10)})},
                 {expense(1, "2024-05-06T08:00:00.000000")});
    // The other till took id 2 first, so this till's sale 2 is renumbered: the retry must say
    // the same.
    QCOMPARE(push(pushBody({sale(2, "2024-05-05T09:00:00.000000", {line(2, 1)})}), tillB).status,
             200);

    // Till A's sale 1 keeps id 1. Its sale 2 meets the id till B already holds and is stored as 3.
    // The reply lists only renumbered ids.
    const auto first = push(body, tillA);
    QCOMPARE(first.status, 200);
    const auto retry = push(body, tillA);
    QCOMPARE(retry.status, 200);
    // The retry is recognised as the same sale, so its reply repeats the mapping to 3 instead of
    // creating a sale 4.
    QCOMPARE(retry.body, first.body);
    QCOMPARE(retry.body["ids"]["penjualan"].toObject(), QJsonObject({{"2", 3}}));

    const QJsonObject data = transactions();
    QCOMPARE(data["penjualan"].toArray().size(), 3);
    QCOMPARE(data["pembelian"].toArray().size(), 1);
    QCOMPARE(data["pengeluaran"].toArray().size(), 1);
    // Product 1: 100 − 2 − 3 + 10 = 105, counted once despite the retry. Till B's sale touched
    // only product 2.
    QCOMPARE(stock(1), startingStock - 2 - 3 + 10);
}

void TestCloudSync::reusedLocalIdAtAnotherTimeIsANewSale() {
    // A till whose database was started afresh counts its sales from 1 again.
    QCOMPARE(push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 2)})}), tillA).status,
             200);
    // Same till and same local id, but a later time, is a new sale, so it takes the next free id,
    // 2.
    const auto again = push(pushBody({sale(1, "2024-07-01T09:00:00.000000", {line(1, 5)})}), tillA);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body["ids"]["penjualan"].toObject(), QJsonObject({{"1", 2}}));
    const QJsonArray sales = transactions()["penjualan"].toArray();
    QCOMPARE(sales.size(), 2);
    QCOMPARE(rowWith(sales, "id_penjualan", 2)["detail"][0]["jumlah"].toInteger(), 5);
    // Both sales count: 100 − 2 − 5 = 93.
    QCOMPARE(stock(1), startingStock - 2 - 5);
}

void TestCloudSync::repushedPurchaseTakesOnlyItsPaymentStatus() {
    // Reads "id status total" for each stored purchase straight from the database, in id order.
    const auto statuses = [this] {
        QStringList list;
        QSqlQuery q = m_cloud->database().exec(
            QStringLiteral("SELECT id, status_bayar, total_harga FROM store_purchases"
                           " ORDER BY id"));
        while (q.next())
            list.append(
                QStringLiteral("%1 %2 %3")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
        return list;
    };
    // Counts the stored purchase lines, or -1 when the query yields no row. A repeated push must
    // not add lines.
    const auto lineCount = [this] {
        QSqlQuery q =
            m_cloud->database().exec(QStringLiteral("SELECT COUNT(*) FROM store_purchase_lines"));
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    // Till B holds id 1 already, so till A's purchase 1 is kept as 2 and the till takes 2 over.
    QCOMPARE(
        push(pushBody({}, {purchase(1, "2024-05-05T07:00:00.000000", {purchaseLine(2, 1)})}), tillB)
            .status,
        200);

    QJsonObject owed = purchase(1, "2024-05-06T07:00:00.000000", {purchaseLine(1, 10)});
    owed["status_bayar"] = "hutang";
    // Till A's purchase 1 is stored as 2 because till B holds 1, and the reply maps 1 to 2.
    const auto first = push(pushBody({}, {owed}), tillA);
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body["ids"]["pembelian"].toObject(), QJsonObject({{"1", 2}}));
    QCOMPARE(statuses(), QStringList({"1 lunas 2500", "2 hutang 2500"}));

    // Paid, under the till's first id: a reply lost on the way is answered the same.
    QJsonObject paid = owed;
    paid["status_bayar"] = "lunas";
    paid["total_harga"] = 999; // not a field a push may change
    // Same till, same local id, same time: only the payment status is taken over. The total stays
    // 2,500, and the reply equals the first one.
    const auto again = push(pushBody({}, {paid}), tillA);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body, first.body);
    QCOMPARE(statuses(), QStringList({"1 lunas 2500", "2 lunas 2500"}));

    // Owed again and paid again under the id the till took over.
    QCOMPARE(push(pushBody({}, {owed}), tillA).status, 200);
    // The till now uses local id 2, the id it adopted from the earlier reply. Nothing needs
    // renumbering, so the purchase map is empty, and the status returns to lunas.
    paid["id_pembelian_lokal"] = 2;
    const auto renumbered = push(pushBody({}, {paid}), tillA);
    QCOMPARE(renumbered.status, 200);
    QCOMPARE(renumbered.body["ids"]["pembelian"].toObject(), QJsonObject());
    QCOMPARE(statuses(), QStringList({"1 lunas 2500", "2 lunas 2500"}));

    // Another till's purchase of the same time and id is not this one.
    QJsonObject otherTill = paid;
    otherTill["status_bayar"] = "hutang";
    // Till C's purchase with the same local id and time is a new purchase. It is stored as 3 with
    // all its fields, total 999 included.
    QCOMPARE(push(pushBody({}, {otherTill}), tillC).status, 200);
    QCOMPARE(statuses(), QStringList({"1 lunas 2500", "2 lunas 2500", "3 hutang 999"}));

    // One line per stored purchase; none of the repeated pushes added lines.
    QCOMPARE(lineCount(), 3);
    // Product 1 gained 10 once from till A's purchase and 10 from till C's, giving 120. Product 2
    // gained 1 from till B's.
    QCOMPARE(stock(1), startingStock + 10 + 10);
    QCOMPARE(stock(2), startingStock + 1);
}

// Two tills count from 1 independently. The service gives its own ids where they collide and
// reports only those.
void TestCloudSync::sameLocalIdsOfTwoInstallationsGetDistinctIds() {
    const QJsonObject fromA = pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 1)}),
                                        sale(2, "2024-05-06T10:01:00.000000", {line(1, 2)})},
                                       {}, {expense(1, "2024-05-06T08:00:00.000000")});
    const auto a = push(fromA, tillA);
    QCOMPARE(a.status, 200);
    // Till A pushes first, so its local ids become service ids unchanged.
    QCOMPARE(a.body["ids"]["penjualan"].toObject(), QJsonObject());

    const QJsonObject fromB = pushBody({sale(1, "2024-05-06T11:00:00.000000", {line(2, 3)}),
                                        sale(2, "2024-05-06T11:01:00.000000", {line(2, 4)}),
                                        sale(5, "2024-05-06T11:02:00.000000", {line(2, 5)})},
                                       {}, {expense(1, "2024-05-06T09:00:00.000000")});
    const auto b = push(fromB, tillB);
    QCOMPARE(b.status, 200);
    // Till B's sales 1 and 2 meet ids held by till A and become 3 and 4. Its sale 5 is free and
    // stays 5, and its expense 1 becomes 2.
    const QJsonObject expectedIds{{"penjualan", QJsonObject{{"1", 3}, {"2", 4}}},
                                  {"pembelian", QJsonObject()},
                                  {"pengeluaran", QJsonObject{{"1", 2}}}};
    QCOMPARE(b.body["ids"].toObject(), expectedIds);
    // Pushing till B's body again gives the same mapping and stores nothing new.
    QCOMPARE(push(fromB, tillB).body["ids"].toObject(), expectedIds);

    // A till that does not name itself is one more installation.
    const auto anonymous = push(pushBody({sale(1, "2024-05-06T12:00:00.000000", {line(3, 6)})}));
    // The unnamed till's sale 1 takes the next free id, 6.
    QCOMPARE(anonymous.body["ids"]["penjualan"].toObject(), QJsonObject({{"1", 6}}));

    // Each sale is there once, its lines under its new id.
    const QJsonArray sales = transactions()["penjualan"].toArray();
    QCOMPARE(sales.size(), 6);
    // Each sale's quantity equals its expected service id, so one loop checks ids and lines
    // together.
    const QList<std::pair<qint64, qint64>> quantityById = {{1, 1}, {2, 2}, {3, 3},
                                                           {4, 4}, {5, 5}, {6, 6}};
    for (const auto& [id, jumlah] : quantityById) {
        const QJsonArray detail = rowWith(sales, "id_penjualan", id)["detail"].toArray();
        QCOMPARE(detail.size(), 1);
        QCOMPARE(detail.at(0)["id_penjualan"].toInteger(), id);
        QCOMPARE(detail.at(0)["jumlah"].toInteger(), jumlah);
    }
    QCOMPARE(transactions()["pengeluaran"].toArray().size(), 2);
}

// Stores share one service but none of their data, even when the same till pushes to both.
void TestCloudSync::anotherStoreNeitherSeesNorChangesThisStore() {
    QCOMPARE(push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 2)})}), tillA).status,
             200);
    const QJsonObject ownBefore = transactions();
    const QJsonObject masterBefore = masterData();

    const QString other = m_cloud->addLoggedInUser("Toko Budi", "budi@toko.test");
    QVERIFY(!other.isEmpty());
    const QJsonObject nothing{{"penjualan", QJsonArray()},
                              {"pembelian", QJsonArray()},
                              {"pengeluaran", QJsonArray()},
                              {"penjualan_return", QJsonArray()}};
    // The new store pulls nothing, neither transactions nor master data.
    QCOMPARE(transactions(other), nothing);
    const QJsonObject noMaster{{"kategori", QJsonArray()},
                               {"produk", QJsonArray()},
                               {"member", QJsonArray()},
                               {"supplier", QJsonArray()}};
    QCOMPARE(masterData(other), noMaster);

    // The same till's ids and products in the other store are that store's own.
    QJsonObject all = pushAllOfProduct(1, "Barang Budi", 1, 2, 9);
    QCOMPARE(push(all, tillA, "/api/v1/sync/push-all", other).status, 200);
    const auto otherPush = push(pushBody({sale(1, "2024-06-01T10:00:00.000000", {line(1, 7)})}),
                                tillA, "/api/v1/sync/push", other);
    QCOMPARE(otherPush.status, 200);
    // Ids are kept per store: the second store has no sale 1 yet, so nothing is renumbered.
    QCOMPARE(otherPush.body["ids"]["penjualan"].toObject(), QJsonObject());

    QCOMPARE(transactions(), ownBefore);
    QCOMPARE(masterData(), masterBefore);
    QCOMPARE(transactions(other)["penjualan"].toArray().size(), 1);
    // The second store's product 1 is its own: the 9 sent with push-all, less the 7 sold, gives 2.
    QCOMPARE(rowWith(masterData(other)["produk"].toArray(), "id_produk", 1)["stok"].toInteger(),
             9 - 7);
}

// Stock follows every till's sales and purchases until a push-all product sets it to the till's
// count.
void TestCloudSync::stockFollowsSalesAndPurchasesOfEveryTill() {
    QCOMPARE(
        push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 3), line(2, 1)})}), tillA)
            .status,
        200);
    QCOMPARE(push(pushBody({sale(1, "2024-05-06T10:30:00.000000", {line(1, 2)})},
                           {purchase(1, "2024-05-06T07:00:00.000000",
                                     {purchaseLine(1, 10), purchaseLine(2, 5)})}),
                  tillB)
                 .status,
             200);
    // Product 1: 100 − 3 − 2 + 10 = 105. Product 2: 100 − 1 + 5 = 104. Product 3 is untouched.
    QCOMPARE(stock(1), startingStock - 3 - 2 + 10);
    QCOMPARE(stock(2), startingStock - 1 + 5);
    QCOMPARE(stock(3), startingStock);

    // A product sent with push-all brings its till's count, which already holds the sales
    // and purchases sent beside it.
    QJsonObject all = pushAllOfProduct(3, "Produk 3", 2500, 3500, 50);
    // The local id is dropped because push-all carries the sale under "id_penjualan".
    QJsonObject allSale = sale(0, "2024-05-06T11:00:00.000000", {line(3, 4), line(2, 1)});
    allSale.remove("id_penjualan_lokal");
    allSale["id_penjualan"] = 2;
    all["penjualan"] = QJsonArray{allSale};
    QCOMPARE(push(all, tillA, "/api/v1/sync/push-all").status, 200);
    // Product 3 shows the 50 sent, not 50 − 4, since that count already includes the sale. Product
    // 2 is not among the pushed products and still loses the 1 sold: 103.
    QCOMPARE(stock(3), 50);
    QCOMPARE(stock(2), startingStock - 1 + 5 - 1);
}

// Each row is a query string and the sale ids expected back, in order. The single value -1 marks a
// query that must be refused.
void TestCloudSync::pullTransaksiReturnsTheDaysAsked_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids"); // nothing: refused with 422

    QTest::newRow("the window, both ends included")
        << "?dari=2024-11-01&sampai=2025-01-05" << QList<qint64>{2, 3};
    // Both ends are whole days. A sale at the last microsecond of that day is in; one at midnight
    // of the next day is out.
    QTest::newRow("one day") << "?dari=2024-10-31&sampai=2024-10-31" << QList<qint64>{1};
    QTest::newRow("no day") << "?dari=2025-01-07&sampai=2025-02-01" << QList<qint64>{};
    QTest::newRow("everything") << everything << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("no parameters") << "" << QList<qint64>{-1};
    QTest::newRow("sampai missing") << "?dari=2024-11-01" << QList<qint64>{-1};
    QTest::newRow("not a date") << "?dari=2024-11-01&sampai=besok" << QList<qint64>{-1};
    // A well-formed date that does not exist is refused too.
    QTest::newRow("no such day") << "?dari=2024-02-30&sampai=2024-03-01" << QList<qint64>{-1};
}

void TestCloudSync::pullTransaksiReturnsTheDaysAsked() {
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);
    // Four sales straddle the window edges, and one expense falls in mid November.
    QCOMPARE(push(pushBody({sale(1, "2024-10-31T23:59:59.999999", {line(1, 1)}),
                            sale(2, "2024-11-01T00:00:00.000000", {line(1, 1)}),
                            sale(3, "2025-01-05T23:59:59.999999", {line(1, 1)}),
                            sale(4, "2025-01-06T00:00:00.000000", {line(1, 1)})},
                           {}, {expense(1, "2024-11-15T12:00:00.000000")}),
                  tillA)
                 .status,
             200);

    const auto reply = get("/api/v1/sync/pull-transaksi" + query);
    // For the refused rows only the 422 and its message are checked.
    if (ids == QList<qint64>{-1}) {
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.body["message"].toString(),
                 QStringLiteral("Parameter \"dari\" dan \"sampai\" harus tanggal yyyy-MM-dd"));
        return;
    }
    QCOMPARE(reply.status, 200);
    QList<qint64> found;
    for (const QJsonValue& row : reply.body["data"]["penjualan"].toArray())
        found.append(row["id_penjualan"].toInteger());
    QCOMPARE(found, ids);
    // The 15 November expense falls inside only the windows that hold sale 2 (1 November) or ask
    // for everything.
    const bool expenseInside = query == everything || ids.contains(2);
    QCOMPARE(reply.body["data"]["pengeluaran"].toArray().size(), expenseInside ? 1 : 0);
}

// Every endpoint that needs a login, with its verb. The expired-token test reuses this table.
void TestCloudSync::everyEndpointNeedsALiveToken_data() {
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::newRow("push") << QByteArray("POST") << "/api/v1/sync/push";
    QTest::newRow("push-all") << QByteArray("POST") << "/api/v1/sync/push-all";
    QTest::newRow("pull") << QByteArray("GET") << "/api/v1/sync/pull";
    QTest::newRow("setting") << QByteArray("GET") << "/api/v1/sync/setting";
    QTest::newRow("pull-transaksi")
        << QByteArray("GET") << "/api/v1/sync/pull-transaksi" + everything;
    QTest::newRow("calculate-payment") << QByteArray("POST") << "/api/v1/sync/calculate-payment";
    QTest::newRow("ai/chat") << QByteArray("POST") << "/api/v1/ai/chat";
    QTest::newRow("me") << QByteArray("GET") << "/api/v1/me";
    QTest::newRow("logout") << QByteArray("POST") << "/api/v1/logout";
}

void TestCloudSync::everyEndpointNeedsALiveToken() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    // A POST carries a valid push body, so the 401 can come only from the token.
    const QByteArray body =
        verb == "POST" ? json(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 1)})}))
                       : QByteArray();
    // First no Authorization header at all, then a bearer token that no login returned.
    for (const QByteArray& authorization :
         {QByteArray(), HttpTestClient::bearer(QString(64, u'0'))}) {
        const auto reply = m_client->send(verb, path, body, authorization);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.body["status"].toString(), QStringLiteral("error"));
    }
    // Neither attempt stored the pushed sale.
    QCOMPARE(transactions()["penjualan"].toArray().size(), 0);
}

// A token that has run out (30 days) or was logged out opens no endpoint, and a push with it
// stores nothing.
void TestCloudSync::everyEndpointRefusesExpiredAndRevokedTokens_data() {
    everyEndpointNeedsALiveToken_data();
}

void TestCloudSync::everyEndpointRefusesExpiredAndRevokedTokens() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    // A separate service on a stepped clock, so tokens can be aged; it does not touch m_cloud.
    SteppedClock clock;
    InProcessCloud cloud(clock);
    QVERIFY2(cloud.isListening(), qPrintable(cloud.errorString()));
    HttpTestClient& client = cloud.client();
    // Two tokens of the same store: the first is logged out, the second is left to age.
    const QString revoked = cloud.addLoggedInUser("Toko Ani", "ani@toko.test");
    const QString expired = cloud.addLoggedInUser("Toko Ani", "ani.dua@toko.test");
    QCOMPARE(client.send("POST", "/api/v1/logout", {}, HttpTestClient::bearer(revoked)).status,
             200);
    // 30 × 24 × 60 × 60 = 2,592,000 seconds. A token exactly that old is expected to be refused.
    clock.advanceSeconds(30 * 24 * 60 * 60);
    // Issued after the jump, so it is live and can check that nothing was stored.
    const QString live = cloud.addLoggedInUser("Toko Ani", "ani.tiga@toko.test");

    const QByteArray body =
        verb == "POST" ? json(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 1)})}))
                       : QByteArray();
    for (const QString& token : {revoked, expired}) {
        const auto reply = client.send(verb, path, body, HttpTestClient::bearer(token));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.body["status"].toString(), QStringLiteral("error"));
    }
    const auto stored = client.send("GET", "/api/v1/sync/pull-transaksi" + everything, {},
                                    HttpTestClient::bearer(live));
    QCOMPARE(stored.status, 200);
    QCOMPARE(stored.body["data"]["penjualan"].toArray().size(), 0);
}

// Another store's token reaches that store only: what it reads holds nothing of this store,
// what it sends changes nothing here, and this store's own token keeps working.
void TestCloudSync::everyEndpointKeepsAnotherStoreOut_data() {
    // Each row gives what the second store's token sends and the reply keys it must hold, with
    // their values. Other keys are not checked.
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonObject>("data"); // what the reply's "data" (or its message) must hold

    // A push-all reusing product id 1, which the test store also has.
    QJsonObject all = pushAllOfProduct(1, "Barang Budi", 1, 2, 9);
    // Product 1 exists only in the test store's catalogue, so pricing it with the second store's
    // token fails.
    const QJsonObject cartOfThisStore{
        {"items", QJsonArray{QJsonObject{{"id_produk", 1}, {"jumlah", 1}, {"harga_jual", 3500}}}}};
    // Product 9 is saved for the second store inside the test. The code is the test store's
    // promotion, unknown to the second store, so the price stays 1,000 with no tax.
    const QJsonObject ownCartWithThisStoresCode{
        {"items", QJsonArray{QJsonObject{{"id_produk", 9}, {"jumlah", 1}, {"harga_jual", 1000}}}},
        {"kode_promo", "ANI10"}};

    // The push is accepted, but the sale lands in the second store only.
    QTest::newRow("push a sale of this store's product")
        << QByteArray("POST") << "/api/v1/sync/push"
        << pushBody({sale(1, "2024-06-01T10:00:00.000000", {line(1, 7)})}) << 200 << QJsonObject();
    QTest::newRow("push-all over this store's product id")
        << QByteArray("POST") << "/api/v1/sync/push-all" << all << 200 << QJsonObject();
    // The second store has no members or suppliers; its product and category lists are not checked
    // here.
    QTest::newRow("pull") << QByteArray("GET") << "/api/v1/sync/pull" << QJsonObject() << 200
                          << QJsonObject{{"member", QJsonArray()}, {"supplier", QJsonArray()}};
    // The second store gets its own name, with tax and promotion both off.
    QTest::newRow("setting") << QByteArray("GET") << "/api/v1/sync/setting" << QJsonObject() << 200
                             << QJsonObject{{"nama_perusahaan", "Toko Budi"},
                                            {"ppn_aktif", false},
                                            {"promo_aktif", false}};
    QTest::newRow("pull-transaksi")
        << QByteArray("GET") << "/api/v1/sync/pull-transaksi" + everything << QJsonObject() << 200
        << QJsonObject{{"penjualan", QJsonArray()}, {"penjualan_return", QJsonArray()}};
    QTest::newRow("calculate-payment of this store's product")
        << QByteArray("POST") << "/api/v1/sync/calculate-payment" << cartOfThisStore << 422
        << QJsonObject{{"message", "Produk dengan id 1 tidak ditemukan"}};
    QTest::newRow("calculate-payment with this store's promo code")
        << QByteArray("POST") << "/api/v1/sync/calculate-payment" << ownCartWithThisStoresCode
        << 200
        << QJsonObject{{"promo_terpakai", false},
                       {"promo_error", "Kode promo tidak valid"},
                       {"ppn_nominal", 0},
                       {"total_bayar", 1000}};
    // The chat reply is checked only for leaking none of the test store's marks.
    QTest::newRow("ai/chat about this store's product")
        << QByteArray("POST") << "/api/v1/ai/chat"
        << QJsonObject{{"message", "berapa harga Produk 1?"}} << 200 << QJsonObject();
    QTest::newRow("me") << QByteArray("GET") << "/api/v1/me" << QJsonObject() << 200
                        << QJsonObject{{"email", "budi@toko.test"}};
    QTest::newRow("logout") << QByteArray("POST") << "/api/v1/logout" << QJsonObject() << 200
                            << QJsonObject{{"message", "Logout berhasil"}};
}

void TestCloudSync::everyEndpointKeepsAnotherStoreOut() {
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QJsonObject, data);

    // This store: a sale, its products, its tax and an active promotion.
    QCOMPARE(push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 2)})}), tillA).status,
             200);
    // The settings are applied and saved straight into the catalogue. The test takes a false
    // result from apply as acceptance.
    StoreSettings settings;
    QVERIFY(!settings.apply(QJsonObject{{"alamat", "Jl. Braga No. 1"},
                                        {"ppn_aktif", true},
                                        {"ppn_persen", 11},
                                        {"promo_aktif", true},
                                        {"promo_kode", "ANI10"},
                                        {"promo_tipe", "persen"},
                                        {"promo_nilai", 10}}));
    m_cloud->server().catalog().saveSettings(m_cloud->storeId("Toko Ani"), settings, m_clock.now());
    // Records the status and body the test store's token gets from each reader endpoint and from
    // the chat. Any change caused by the second store then shows up as a difference.
    const auto ownView = [this] {
        QJsonObject view;
        for (const QString& path :
             {QStringLiteral("/api/v1/sync/pull"), "/api/v1/sync/pull-transaksi" + everything,
              QStringLiteral("/api/v1/sync/setting"), QStringLiteral("/api/v1/me")}) {
            const auto reply = get(path);
            view[path] = QJsonObject{{"status", reply.status}, {"body", reply.body}};
        }
        // The chat request goes through push, which only POSTs the object, with no installation
        // header.
        const auto answer = push(QJsonObject{{"message", "berapa harga Produk 1?"}}, {},
                                 QStringLiteral("/api/v1/ai/chat"));
        view["/api/v1/ai/chat"] = QJsonObject{{"status", answer.status}, {"body", answer.body}};
        return view;
    };
    const QJsonObject before = ownView();
    // Each mark below is this store's own, found in what its token sees.
    const QList<QLatin1String> marks{QLatin1String("Toko Ani"),
                                     QLatin1String("ani@toko.test"),
                                     QLatin1String("Jl. Braga"),
                                     QLatin1String("ANI10"),
                                     QLatin1String("\"nama_produk\":\"Produk "),
                                     QLatin1String("Rp 3.500"),
                                     QLatin1String("\"stok\":98")};
    // Each mark must first appear in the test store's own view, so its absence from the second
    // store's reply means something. "stok":98 is 100 less the 2 sold.
    const QString ownText = QString::fromUtf8(json(before));
    for (const QLatin1String& mark : marks)
        QVERIFY2(ownText.contains(mark), qPrintable(mark + QLatin1String(" in ") + ownText));

    const QString other = m_cloud->addLoggedInUser("Toko Budi", "budi@toko.test");
    QVERIFY(!other.isEmpty());
    // The second store gets product 9, so its pricing row has a product of its own.
    ProductRecord own;
    own.idProduk = 9;
    own.idKategori = 1;
    own.namaProduk = QStringLiteral("Barang Budi");
    own.hargaJual = 1000;
    own.stok = 5;
    m_cloud->server().catalog().saveProduct(m_cloud->storeId("Toko Budi"), own, m_clock.now());

    // An empty body object means no body at all, as in the GET rows.
    const auto reply = m_client->send(verb, path, body.isEmpty() ? QByteArray() : json(body),
                                      HttpTestClient::bearer(other));
    QCOMPARE(reply.status, status);
    // Replies with "data" are checked inside it. Others, such as errors and logout, are checked at
    // the top level, where "message" sits.
    const QJsonObject answer =
        reply.body.contains("data") ? reply.body["data"].toObject() : reply.body;
    for (auto it = data.begin(); it != data.end(); ++it) {
        QVERIFY2(answer.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(answer[it.key()], it.value());
    }
    const QString text = QString::fromUtf8(json(reply.body));
    // The raw text of the second store's reply may hold none of the marks.
    for (const QLatin1String& mark : marks)
        QVERIFY2(!text.contains(mark), qPrintable(text));

    // The test store reads exactly as before, so the request changed nothing it sees. After the
    // logout row this also shows the test store's token still works.
    QCOMPARE(ownView(), before);
}

// A logged-in push may grow to the bulk limit. Without a session, and on the pricing endpoint, the
// standard limit applies.
void TestCloudSync::largeBatchesOnlyForLoggedInPushes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<int>("status");
    const qsizetype bulk = HttpLimits{}.maxBulkBodyBytes;
    const qsizetype standard = HttpLimits{}.maxBodyBytes;
    QTest::newRow("push at the bulk limit") << "/api/v1/sync/push" << true << bulk << 200;
    QTest::newRow("push-all at the bulk limit") << "/api/v1/sync/push-all" << true << bulk << 200;
    // Twice the standard limit is refused, because without a session only the standard limit
    // applies.
    QTest::newRow("push of 2 MiB without a session")
        << "/api/v1/sync/push" << false << 2 * standard << 413;
    // One byte over the standard limit is refused even with a valid session.
    QTest::newRow("pricing keeps the standard limit")
        << "/api/v1/sync/calculate-payment" << true << standard + 1 << 413;
}

void TestCloudSync::largeBatchesOnlyForLoggedInPushes() {
    QFETCH(QString, path);
    QFETCH(bool, loggedIn);
    QFETCH(qsizetype, size);
    QFETCH(int, status);

    // A valid body padded with spaces: only its size matters.
    QByteArray body = json(path.endsWith("push-all") ? emptyPushAll() : pushBody({}));
    // Trailing whitespace keeps JSON valid, so padding changes only the size. The target size must
    // not be smaller than the JSON itself.
    body.append(QByteArray(size - body.size(), ' '));
    const auto reply = m_client->send("POST", path, body,
                                      loggedIn ? HttpTestClient::bearer(m_token) : QByteArray());
    QCOMPARE(reply.status, status);
    if (status == 413)
        QCOMPARE(reply.body["message"].toString(), QStringLiteral("Permintaan terlalu besar"));
}

// Only headers are sent, declaring a length one byte past the bulk limit with Expect:
// 100-continue. The 413 must come back without the body ever being written.
void TestCloudSync::batchBeyondTheLimitIsRefusedBeforeItIsRead() {
    RawHttpConnection connection(m_cloud->port());
    QVERIFY(connection.waitForConnected());
    connection.send(RawHttpConnection::request(
        "POST", "/api/v1/sync/push",
        {"Authorization: " + HttpTestClient::bearer(m_token), "Content-Type: application/json",
         "Content-Length: " + QByteArray::number(HttpLimits{}.maxBulkBodyBytes + 1),
         "Expect: 100-continue"}));
    const auto reply = connection.nextReply();
    QVERIFY(reply);
    QCOMPARE(reply->status, 413);
}

// Returns are stored once per till and local id, renumbered across tills like sales, and put their
// goods back in stock.
void TestCloudSync::returnsArePushedOnceAndPulledBack() {
    QCOMPARE(
        push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 3), line(2, 1)})}), tillA)
            .status,
        200);
    // An empty push plus a list of returns.
    QJsonObject body = pushBody({});
    body["penjualan_return"] = QJsonArray{
        saleReturn(1, 1, "2024-05-06T11:00:00.000000", {returnLine(1, 2), returnLine(2, 1)})};
    const auto first = push(body, tillA);
    QCOMPARE(first.status, 200);
    // Till A's return 1 keeps id 1, so the returns map is empty. It still appears in the reply
    // because returns were sent.
    QCOMPARE(first.body["ids"]["penjualan_return"], QJsonValue(QJsonObject()));
    // A lost reply and the retry: kept once, the same answer.
    const auto retry = push(body, tillA);
    QCOMPARE(retry.body, first.body);

    // Another till's return under the same local id is a return of its own.
    QJsonObject fromB = pushBody({});
    fromB["penjualan_return"] =
        QJsonArray{saleReturn(1, 1, "2024-05-06T12:00:00.000000", {returnLine(1, 1)})};
    const auto b = push(fromB, tillB);
    QCOMPARE(b.status, 200);
    // Till B's return 1 meets the id held by till A's return and becomes 2.
    QCOMPARE(b.body["ids"]["penjualan_return"], QJsonValue(QJsonObject{{"1", 2}}));

    const QJsonArray returns = transactions()["penjualan_return"].toArray();
    QCOMPARE(returns.size(), 2);
    const QJsonObject fromA = rowWith(returns, "id_return", 1);
    QCOMPARE(fromA["id_penjualan"].toInteger(), 1);
    QCOMPARE(fromA["alasan"].toString(), QStringLiteral("Kemasan rusak"));
    QCOMPARE(fromA["total_item"].toInteger(), 3);
    QCOMPARE(fromA["total_refund"].toInteger(), 3 * 3500);
    QCOMPARE(fromA["created_at"].toString(), QStringLiteral("2024-05-06T11:00:00.000000"));
    const QJsonArray detail = fromA["detail"].toArray();
    QCOMPARE(detail.size(), 2);
    QCOMPARE(detail.at(0)["id_return"].toInteger(), 1);
    QCOMPARE(detail.at(0)["id_produk"].toInteger(), 1);
    QCOMPARE(detail.at(0)["jumlah"].toInteger(), 2);
    QCOMPARE(detail.at(0)["harga_jual"].toInteger(), 3500);
    QCOMPARE(detail.at(0)["subtotal"].toInteger(), 7000);
    QCOMPARE(rowWith(returns, "id_return", 2)["detail"][0]["jumlah"].toInteger(), 1);
    // Returned goods are back in stock, once.
    QCOMPARE(stock(1), startingStock - 3 + 2 + 1);
    QCOMPARE(stock(2), startingStock - 1 + 1);

    // A bad return refuses the whole push.
    QJsonObject bad = pushBody({sale(2, "2024-05-07T10:00:00.000000", {line(1, 1)})});
    // The return loses its sale id, a required field.
    QJsonObject spoilt = saleReturn(3, 1, "2024-05-07T11:00:00.000000", {returnLine(1, 1)});
    spoilt.remove("id_penjualan");
    bad["penjualan_return"] = QJsonArray{spoilt};
    const auto refused = push(bad, tillA);
    QCOMPARE(refused.status, 422);
    QCOMPARE(
        refused.body["message"].toString(),
        QStringLiteral("Data tidak valid: penjualan_return ke-1: \"id_penjualan\" wajib diisi"));
    // The valid sale 2 in the same push was refused along with the return, so one sale and two
    // returns remain.
    QCOMPARE(transactions()["penjualan"].toArray().size(), 1);
    QCOMPARE(transactions()["penjualan_return"].toArray().size(), 2);
}

// When no returns are sent, "ids" keeps only its three maps. QJsonObject returns its keys sorted,
// hence this order.
void TestCloudSync::pushWithoutReturnsKeepsItsReply() {
    const auto reply = push(pushBody({sale(1, "2024-05-06T10:00:00.000000", {line(1, 1)})}), tillA);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body["ids"].toObject().keys(),
             QStringList({"pembelian", "pengeluaran", "penjualan"}));
}

// Every setting saved for the store comes back from /sync/setting, plus the store name and
// tipe_nota.
void TestCloudSync::settingCarriesTheStoreSettings() {
    StoreSettings stored;
    const QJsonObject settings{{"alamat", "Jl. Braga No. 1"},
                               {"telepon", "022-42"},
                               {"ppn_aktif", true},
                               {"ppn_persen", 11.5},
                               {"promo_aktif", true},
                               {"promo_kode", "BELI2"},
                               {"promo_tipe", "beli_x_gratis_y"},
                               {"promo_nilai", 0},
                               {"promo_min_belanja", 20000},
                               {"promo_scope", "produk"},
                               {"promo_kuota", 50},
                               {"promo_terpakai", 7},
                               {"promo_produk_id", 2},
                               {"promo_kategori_id", QJsonValue::Null},
                               {"promo_buy_qty", 2},
                               {"promo_get_qty", 1},
                               {"promo_mulai", "2024-05-01"},
                               {"promo_selesai", "2024-05-31"},
                               {"promo_jam_mulai", "08:00"},
                               {"promo_jam_selesai", "21:00"},
                               {"zona_waktu", "Asia/Makassar"}};
    // A false result from apply is taken as acceptance, as in the store-isolation test.
    QVERIFY(!stored.apply(settings));
    m_cloud->server().catalog().saveSettings(m_cloud->storeId("Toko Ani"), stored, m_clock.now());

    const auto reply = get("/api/v1/sync/setting");
    QCOMPARE(reply.status, 200);
    QJsonObject expected = settings;
    expected["nama_perusahaan"] = "Toko Ani";
    expected["tipe_nota"] = 1;
    // Exact equality: the reply holds these keys and no others, including the null category id and
    // the usage count of 7.
    QCOMPARE(reply.body["data"].toObject(), expected);

    // Another store's token reads that store's settings, never these.
    const QString other = m_cloud->addLoggedInUser("Toko Budi", "budi@toko.test");
    // The second store's token reads its own name and none of these values.
    const auto foreign = get("/api/v1/sync/setting", other);
    QCOMPARE(foreign.status, 200);
    QCOMPARE(foreign.body["data"]["nama_perusahaan"].toString(), QStringLiteral("Toko Budi"));
    QVERIFY(foreign.body["data"]["promo_kode"].toString() != QStringLiteral("BELI2"));
    QVERIFY(foreign.body["data"]["alamat"].toString() != QStringLiteral("Jl. Braga No. 1"));
}

// Starts the real program with --demo and checks that a new till can pull the demo catalogue and
// settings.
void TestCloudSync::demoStoreFillsANewTill() {
    CloudServerProcess cloud;
    QVERIFY2(cloud.start({QStringLiteral("--demo")}), qPrintable(cloud.errorString()));
    // The password comes from the environment, unless the program printed one at startup; the
    // printed one then wins.
    QString password = qEnvironmentVariable("TARVO_DEMO_PASSWORD");
    const QString prefix = QStringLiteral("tarvo-cloud demo password: ");
    for (const QString& printed : cloud.startupOutput()) {
        if (printed.startsWith(prefix))
            password = printed.mid(prefix.size()).trimmed();
    }
    HttpTestClient client;
    client.setOrigin(cloud.origin());
    const QString token = client.loginToken("kasir@tarvo.local", password);
    QVERIFY(!token.isEmpty());

    const auto pulled = client.send("GET", "/api/v1/sync/pull", {}, HttpTestClient::bearer(token));
    QCOMPARE(pulled.status, 200);
    const QJsonObject data = pulled.body["data"].toObject();
    // The pull must match the built-in catalogue in both count and names.
    QCOMPARE(data["kategori"].toArray().size(), DemoCatalog::categories().size());
    for (const CategoryRecord& c : DemoCatalog::categories())
        QCOMPARE(rowWith(data["kategori"].toArray(), "id_kategori", c.idKategori)["nama_kategori"]
                     .toString(),
                 c.namaKategori);
    const QList<ProductRecord> products = DemoCatalog::products();
    QCOMPARE(products.size(), 30);
    QCOMPARE(data["produk"].toArray().size(), products.size());
    for (const ProductRecord& p : products) {
        const QJsonObject row = rowWith(data["produk"].toArray(), "id_produk", p.idProduk);
        // Only the fields the catalogue record serialises are compared; the pulled row may hold
        // more.
        const QJsonObject expected = p.toJson();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(row[it.key()], it.value());
    }
    // 3 members and 3 suppliers, each member code starting with "MBR-".
    QCOMPARE(data["member"].toArray().size(), 3);
    QCOMPARE(data["supplier"].toArray().size(), 3);
    for (const QJsonValue& member : data["member"].toArray())
        QVERIFY(member["kode_member"].toString().startsWith("MBR-"));

    const auto setting =
        client.send("GET", "/api/v1/sync/setting", {}, HttpTestClient::bearer(token));
    QCOMPARE(setting.status, 200);
    const QJsonObject s = setting.body["data"].toObject();
    // The demo settings: a 10 % code with a 50,000 minimum, and 11 % tax switched on.
    QCOMPARE(s["nama_perusahaan"].toString(), QStringLiteral("Toko Demo"));
    QCOMPARE(s["promo_kode"].toString(), QStringLiteral("HEMAT10"));
    QCOMPARE(s["promo_aktif"].toBool(), true);
    QCOMPARE(s["promo_tipe"].toString(), QStringLiteral("persen"));
    QCOMPARE(s["promo_nilai"].toDouble(), 10.0);
    QCOMPARE(s["promo_min_belanja"].toInteger(), 50000);
    QCOMPARE(s["ppn_aktif"], QJsonValue(true));
    QCOMPARE(s["ppn_persen"].toDouble(), 11.0);
    // Only the address's type is checked, not its text.
    QVERIFY(s["alamat"].isString());
}

TARVO_CLOUD_TEST_MAIN(TestCloudSync)
#include "tst_cloud_sync.moc"
