// The assistant's answers through the real HTTP stack, on a small store whose figures are
// worked out by hand below, with the service's clock pinned; its refusals; and the outside
// model it may ask first, played by a stub on 127.0.0.1.

#include "cloud_test_database.h"
#include "http_test_client.h"
#include "in_process_cloud.h"
#include "pinned_clock.h"

#include "assistant/assistant_endpoint.h"
#include "assistant/chat_model_client.h"
#include "catalog/store_catalog.h"
#include "common/clock.h"
#include "http/cloud_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace tarvo::cloud;

namespace {

// 12:00 in Jakarta (UTC+7) on 15 December 2026.
const QDateTime noonInJakarta(QDate(2026, 12, 15), QTime(5, 0), Qt::UTC);

// Compact encoding, so the bytes sent carry no line breaks or indentation; every request body here
// and every stub reply goes through this.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds one product row of the full sync; merk is always null, and kode and barcode take a
// QJsonValue so a row can send null where the product has none, as Roti Bakar and Air Mineral do.
QJsonObject product(qint64 id, qint64 kategori, const QString& nama, const QJsonValue& kode,
                    const QJsonValue& barcode, qint64 beli, qint64 jual, qint64 diskon,
                    qint64 stok) {
    return {{"id_produk", id},    {"id_kategori", kategori}, {"kode_produk", kode},
            {"barcode", barcode}, {"nama_produk", nama},     {"merk", QJsonValue::Null},
            {"harga_beli", beli}, {"diskon", diskon},        {"harga_jual", jual},
            {"stok", stok}};
}

// One sale line with no line discount; subtotal is passed in, not worked out, so it can differ
// from harga times jumlah, as Kopi Susu's 2 x 5.000 sent as 9.000 in sale 1 does.
QJsonObject line(qint64 sale, qint64 produk, qint64 harga, qint64 jumlah, qint64 subtotal) {
    return {{"id_penjualan", sale}, {"id_produk", produk}, {"harga_jual", harga},
            {"jumlah", jumlah},     {"diskon", 0},         {"subtotal", subtotal}};
}

QJsonObject sale(qint64 id, const QString& at, qint64 totalHarga, qint64 diskon,
                 const QJsonArray& detail) {
    // total_item is the sum of the lines' jumlah, e.g. sale 1 with lines of 2 and 1 gives 3.
    qint64 items = 0;
    for (const QJsonValue& l : detail)
        items += l["jumlah"].toInteger();
    // bayar and diterima are both totalHarga less the sale's discount, e.g. sale 2: 14.000 - 1.400
    // = 12.600; every promo field and ppn_nominal is null or zero, so that discount is the only
    // reduction.
    return {{"id_penjualan", id},
            {"id_member", QJsonValue::Null},
            {"total_item", items},
            {"total_harga", totalHarga},
            {"diskon", diskon},
            {"bayar", totalHarga - diskon},
            {"diterima", totalHarga - diskon},
            {"created_at", at},
            {"promo_kode", QJsonValue::Null},
            {"promo_tipe", QJsonValue::Null},
            {"promo_nilai", 0},
            {"promo_nominal", 0},
            {"ppn_nominal", 0},
            {"detail", detail}};
}

QJsonObject purchase(qint64 id, qint64 supplier, const QString& at, qint64 total,
                     const QJsonValue& status) {
    // Every purchase carries one line of one unit of product 4 at the full total, so the purchase
    // total and its line subtotal always agree.
    QJsonObject row{{"id_pembelian", id},
                    {"id_supplier", supplier},
                    {"total_item", 1},
                    {"total_harga", total},
                    {"diskon", 0},
                    {"bayar", total},
                    {"created_at", at},
                    {"detail", QJsonArray{QJsonObject{{"id_pembelian", id},
                                                      {"id_produk", 4},
                                                      {"harga_beli", total},
                                                      {"jumlah", 1},
                                                      {"subtotal", total}}}}};
    // Passing QJsonValue::Undefined leaves status_bayar out of the row entirely, which is how
    // purchase 5 is sent; a null value would still add the key.
    if (!status.isUndefined())
        row.insert("status_bayar", status);
    return row;
}

// The shop, as one full sync sends it. By hand, for 15 Dec 2026 and December 2026:
//
// today (15 Dec)     revenue (diterima)      cost of goods
//   sale 1  10:00    13.000                  Kopi Susu 2 x 3.000 + Teh Manis 1 x 2.000 = 8.000
//   sale 2  11:30    14.000 - 1.400 = 12.600 Mie Goreng 4 x 2.500 = 10.000
//   sale 3  11:45     7.000                  product 9, gone since: 70 % of 7.000 = 4.900
//   expenses 5.000    -> revenue 32.600 (3 sales), cost 22.900, gross 9.700, net 4.700
// rest of December
//   sale 4  2 Dec    45.000                  Kopi Susu 10 x 3.000 = 30.000
//   sale 5 31 Dec     8.000                  Teh Manis 2 x 2.000 = 4.000 (a later day of the
//                                            month still counts for the month)
//   expenses 100.000 on 1 Dec
//   -> month: revenue 85.600 (5 sales), cost 56.900, gross 28.700, expenses 105.000,
//      net -76.300
// November: sale 6 on 30 Nov 23:59, Roti Bakar 3 x 10.000 = 30.000.
// Units sold in December: Kopi Susu 2 + 10 = 12 (Rp 9.000 + 45.000 = 54.000), Mie Goreng 4
// (14.000), Teh Manis 1 + 2 = 3 (12.000), product 9 1; Roti Bakar and Air Mineral none.
// Stock: Teh Manis 3 (low), Roti Bakar 0 and Air Mineral -2 (out).
// Debts: CV Sumber Rejeki 150.000 + 50.000, UD Maju 75.000 (its purchase of 40.000 is paid,
// as is one sent without a status) -> 275.000 from 3 purchases.
QJsonObject shop() {
    // The ids match the id_kategori values used by the products below: 1 is Minuman, 2 is Makanan.
    const QJsonArray kategori{
        QJsonObject{{"id_kategori", 1}, {"nama_kategori", "Minuman"}},
        QJsonObject{{"id_kategori", 2}, {"nama_kategori", "Makanan"}},
    };
    // The stok values span the bands the answers use: 12 and 40 are ample, 3 falls in the low
    // band, and 0 and -2 are out of stock.
    const QJsonArray produk{
        product(1, 1, "Kopi Susu", "KS01", "8991000000011", 3000, 5000, 500, 12),
        product(2, 1, "Teh Manis", "TM01", "8991000000028", 2000, 4000, 0, 3),
        product(3, 2, "Roti Bakar", "RB01", QJsonValue::Null, 6000, 10000, 0, 0),
        product(4, 2, "Mie Goreng", "MG01", "8991000000042", 2500, 3500, 0, 40),
        product(5, 1, "Air Mineral", QJsonValue::Null, QJsonValue::Null, 1500, 3000, 0, -2),
    };
    const QJsonArray supplier{
        QJsonObject{{"id_supplier", 1}, {"nama", "CV Sumber Rejeki"}},
        QJsonObject{{"id_supplier", 2}, {"nama", "UD Maju"}},
    };
    // Sale 6 sits one second before midnight at the end of the previous month, so it must stay out
    // of the pinned month; sale 3 sells product 9, which has no row in produk.
    const QJsonArray penjualan{
        sale(1, "2026-12-15T10:00:00.000000", 13000, 0,
             {line(1, 1, 5000, 2, 9000), line(1, 2, 4000, 1, 4000)}),
        sale(2, "2026-12-15T11:30:00.000000", 14000, 1400, {line(2, 4, 3500, 4, 14000)}),
        sale(3, "2026-12-15T11:45:00.000000", 7000, 0, {line(3, 9, 7000, 1, 7000)}),
        sale(4, "2026-12-02T09:00:00.000000", 45000, 0, {line(4, 1, 5000, 10, 45000)}),
        sale(5, "2026-12-31T09:00:00.000000", 8000, 0, {line(5, 2, 4000, 2, 8000)}),
        sale(6, "2026-11-30T23:59:59.000000", 30000, 0, {line(6, 3, 10000, 3, 30000)}),
    };
    // Purchase 2 lies in the previous month yet still counts as debt, so the debt total does not
    // depend on when a purchase was made.
    const QJsonArray pembelian{
        purchase(1, 1, "2026-12-03T08:00:00.000000", 150000, "hutang"),
        purchase(2, 1, "2026-11-10T08:00:00.000000", 50000, "hutang"),
        purchase(3, 2, "2026-12-04T08:00:00.000000", 75000, "hutang"),
        purchase(4, 2, "2026-12-05T08:00:00.000000", 40000, "lunas"),
        purchase(5, 2, "2026-12-06T08:00:00.000000", 60000, QJsonValue::Undefined),
    };
    // One expense falls on the pinned day and one on the first of the month, so the day sees only
    // the first and the month sees both.
    const QJsonArray pengeluaran{
        QJsonObject{{"id_pengeluaran", 1},
                    {"deskripsi", "Plastik"},
                    {"nominal", 5000},
                    {"created_at", "2026-12-15T08:00:00.000000"}},
        QJsonObject{{"id_pengeluaran", 2},
                    {"deskripsi", "Sewa"},
                    {"nominal", 100000},
                    {"created_at", "2026-12-01T07:00:00.000000"}},
    };
    // The member list is sent empty; every key of the full sync is present even when it has no
    // rows.
    return {{"kategori", kategori},      {"produk", produk},       {"member", QJsonArray()},
            {"supplier", supplier},      {"penjualan", penjualan}, {"pembelian", pembelian},
            {"pengeluaran", pengeluaran}};
}

// The product the program's context rule takes from a reply: the first pattern that matches,
// in its order, with a name longer than two characters.
QString contextProduct(const QString& reply) {
    // Each pattern needs at least three characters inside its delimiters; the quoted form comes
    // first, so a reply quoting a phrase before any bold name yields the quoted phrase.
    const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("\"([^\"]{3,80})\"")),
        QRegularExpression(QStringLiteral("«([^»]{3,80})»")),
        QRegularExpression(QStringLiteral("\\*\\*([^*]{3,80})\\*\\*")),
        QRegularExpression(QStringLiteral("produk[:\\s]+([A-Za-z0-9 ]{3,60})"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("untuk[:\\s]+\"?([A-Za-z0-9 ]{3,60})\"?"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    // Patterns are tried in array order, not by where in the reply they match, and only each
    // pattern's first match is looked at; if that capture trims to two characters or fewer, the
    // next pattern is tried.
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(reply);
        // Trimming matters for the produk and untuk forms, whose classes allow spaces: for
        // "produk: ab" the regex backtracks to capture " ab", which trims to "ab" and is rejected.
        if (match.hasMatch() && match.captured(1).trimmed().size() > 2)
            return match.captured(1).trimmed();
    }
    // An empty string means no product is taken from the reply, which the data rows spell as none.
    return {};
}

// history defaults to an empty array, so this helper always sends the key; the no history row
// builds its body by hand to leave it out.
QJsonObject chatBody(const QString& message, const QJsonArray& history = {}) {
    return {{"message", message}, {"history", history}};
}

// A stand-in for an OpenAI-compatible model server: answers every request with the status
// and body it was given (or never, when told to hang) and keeps the last request's body.
class StubModel final {
public:
    // status and body are sent back unchanged for every request, so one stub serves one scenario;
    // set them before the server under test first calls it.
    int status = 200;
    QByteArray body;
    // When hang is set the request is still recorded, but nothing is written and the socket stays
    // open, so the caller can end only by its own timeout.
    bool hang = false;
    // lastPath and lastRequest are overwritten by each complete request, so after several calls
    // only the latest is visible.
    QByteArray lastPath;
    QJsonObject lastRequest;

    bool listen() {
        // Each socket is parented to the server and so destroyed with it; its readyRead handler
        // uses the socket as context, so the handler goes away with the socket.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { read(socket); });
            }
        });
        // Port 0 lets the system pick a free port, on loopback only; url() reads the actual port
        // back, so call it after listen() succeeds.
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // Data may arrive in pieces, so nothing is parsed until the blank line that ends the
        // headers has been buffered.
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        static const QRegularExpression length(QStringLiteral("content-length:\\s*(\\d+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QString head = QString::fromLatin1(buffer.first(headEnd));
        // Without a Content-Length header the capture is empty and converts to 0, so such a
        // request counts as complete with an empty body and lastRequest becomes an empty object.
        const qsizetype size = length.match(head).captured(1).toLongLong();
        // Waits for the whole body: the head, the four bytes of the blank line, then size bytes; a
        // 120-byte head with a 300-byte body needs 424 buffered bytes.
        if (buffer.size() < headEnd + 4 + size)
            return;
        // The request target is the second space-separated token of the first line, so "POST
        // /v1/chat/completions HTTP/1.1" gives /v1/chat/completions.
        lastPath = buffer.first(buffer.indexOf("\r\n")).split(' ').value(1);
        // A body that is not a JSON object leaves lastRequest empty.
        lastRequest = QJsonDocument::fromJson(buffer.mid(headEnd + 4, size)).object();
        // Clearing before answering lets a later request on the same socket start from nothing;
        // any bytes past this request's body are dropped with it.
        buffer.clear();
        if (hang)
            return;
        // The reason phrase is just X; Content-Length matches the body, and Connection: close with
        // the disconnect below tells the client the response ends here.
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    // One buffer per socket, so requests on different connections never mix.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Wraps content as the single first choice of a chat completion response; the tests expect the
// assistant to hand this content back as its reply unchanged.
QByteArray modelAnswer(const QString& content) {
    return json(
        {{"choices", QJsonArray{QJsonObject{
                         {"index", 0},
                         {"message", QJsonObject{{"role", "assistant"}, {"content", content}}},
                     }}}});
}

} // namespace

// Each test gets a fresh in-process cloud, a signed-in user and the shop synced, with the clock
// pinned; tests that need an outside model restart the cloud with their own settings.
class TestCloudAssistant final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersFromTheStoresFigures_data();
    void answersFromTheStoresFigures();
    void todayIsTheStoresCalendarDay();
    void returnedSalesAreLeftOutWhole_data();
    void returnedSalesAreLeftOutWhole();
    void howToQuestionsAnswerFromTheGuide();
    void unknownQuestionListsWhatItCanAnswer();
    void refusesMalformedBodies_data();
    void refusesMalformedBodies();
    void needsALiveTokenAndSeesOnlyItsStore();
    void modelAnswersWithTheStoresFigures();
    void longModelAnswerFitsTheHistory_data();
    void longModelAnswerFitsTheHistory();
    void modelFailureFallsBackToTheBuiltInAnswer_data();
    void modelFailureFallsBackToTheBuiltInAnswer();
    void modelUrlNamesTheChatEndpoint_data();
    void modelUrlNamesTheChatEndpoint();

private:
    // An empty token means the setup user's token, so every call through ask is authenticated;
    // unauthenticated requests have to go through the client directly.
    HttpTestClient::Reply ask(const QJsonObject& body, const QString& token = {});
    QString reply(const QString& message);
    void startCloud(const CloudServerSettings& settings);

    // The cloud reads time from this clock, so setting it during a test moves the service's notion
    // of now without a restart.
    PinnedClock m_clock;
    std::unique_ptr<InProcessCloud> m_cloud;
    // Bearer token of the user made by startCloud, replaced each time it runs.
    QString m_token;
};

void TestCloudAssistant::startCloud(const CloudServerSettings& settings) {
    // The old cloud is destroyed before the new one is built, so two instances never exist at
    // once.
    m_cloud.reset();
    m_cloud = std::make_unique<InProcessCloud>(m_clock, settings);
    QVERIFY2(m_cloud->isListening(), qPrintable(m_cloud->errorString()));
    // The store name given here is what storeId() looks up later and what the model's grounding is
    // expected to name.
    m_token = m_cloud->addLoggedInUser("Toko Ani", "ani@toko.test");
    QVERIFY(!m_token.isEmpty());
    // One push-all carries the whole shop from shop(); every figure the tests expect depends on it
    // being taken in full.
    const HttpTestClient::Reply pushed = m_cloud->client().send(
        "POST", "/api/v1/sync/push-all", json(shop()), HttpTestClient::bearer(m_token));
    QVERIFY2(pushed.status == 200, qPrintable(pushed.body["message"].toString()));
}

void TestCloudAssistant::init() {
    // The clock is pinned before the cloud starts, so the cloud never sees any other time.
    m_clock.set(noonInJakarta);
    // Empty settings; the model tests call startCloud again with settings of their own.
    startCloud({});
}

void TestCloudAssistant::cleanup() {
    // Ends this test's server before the next init builds another.
    m_cloud.reset();
}

HttpTestClient::Reply TestCloudAssistant::ask(const QJsonObject& body, const QString& token) {
    return m_cloud->client().send("POST", "/api/v1/ai/chat", json(body),
                                  HttpTestClient::bearer(token.isEmpty() ? m_token : token));
}

QString TestCloudAssistant::reply(const QString& message) {
    const HttpTestClient::Reply answer = ask(chatBody(message));
    // A failed call returns a marker holding the status and message instead of a reply, so a
    // content check then fails with the server's reason in its output.
    if (answer.status != 200 || answer.body["status"].toString() != QLatin1String("success"))
        return QStringLiteral("<HTTP %1: %2>")
            .arg(answer.status)
            .arg(answer.body["message"].toString());
    // The answer text sits at data.reply inside a success envelope.
    return answer.body["data"]["reply"].toString();
}

void TestCloudAssistant::answersFromTheStoresFigures_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected"); // pieces of the answer, each present
    QTest::addColumn<QString>("product");      // what the program's context rule takes from it

    // A default QString is empty, matching what contextProduct returns when no pattern matches.
    const QString none;
    // 13.000 + 12.600 + 7.000 = 32.600 received on the pinned day from its three sales.
    QTest::newRow("revenue today")
        << "Berapa omzet hari ini?"
        << QStringList{"Penjualan hari ini (15 Des 2026): Rp 32.600 dari 3 transaksi."} << none;
    // 32.600 + 45.000 + 8.000 = 85.600 from five sales; sale 6 of the previous month stays out.
    QTest::newRow("revenue this month")
        << "Penjualan bulan ini"
        << QStringList{"Penjualan bulan ini (Des 2026): Rp 85.600 dari 5 transaksi."} << none;
    // The appended product part changes nothing in a revenue answer, and the answer names no
    // product.
    QTest::newRow("revenue with an appended product")
        << "pendapatan bulan ini (produk: Kopi Susu)"
        << QStringList{"Penjualan bulan ini (Des 2026): Rp 85.600 dari 5 transaksi."} << none;
    // Secara contains the letters cara, yet the question must be read as a profit question and not
    // as a guide question.
    QTest::newRow("secara is not a how-to question")
        << "Secara keseluruhan berapa laba bulan ini?"
        << QStringList{"Laba bersih bulan ini (Des 2026): -Rp 76.300 (rugi)"} << none;
    // Only sale 6, 3 x 10.000, falls in the previous month.
    QTest::newRow("revenue last month")
        << "penjualan bulan lalu"
        << QStringList{"Penjualan bulan lalu (Nov 2026): Rp 30.000 dari 1 transaksi."} << none;
    // No sale lies on the day before, so both figures are zero.
    QTest::newRow("revenue yesterday")
        << "omzet kemarin" << QStringList{"Penjualan kemarin (14 Des 2026): Rp 0 dari 0 transaksi."}
        << none;
    // HPP 8.000 + 10.000 + 4.900 = 22.900; 32.600 - 22.900 = 9.700 gross; less 5.000 of expenses
    // leaves 4.700.
    QTest::newRow("profit today") << "berapa laba hari ini?"
                                  << QStringList{"Laba bersih hari ini (15 Des 2026): Rp 4.700",
                                                 "- Penjualan: Rp 32.600 (3 transaksi)",
                                                 "- HPP: Rp 22.900", "- Laba kotor: Rp 9.700",
                                                 "- Pengeluaran: Rp 5.000"}
                                  << none;
    // 85.600 - 56.900 = 28.700 gross; 28.700 - 105.000 = -76.300, written with the minus before Rp
    // and marked rugi.
    QTest::newRow("profit this month, a loss")
        << "Untung bulan ini berapa?"
        << QStringList{"Laba bersih bulan ini (Des 2026): -Rp 76.300 (rugi)",
                       "- Penjualan: Rp 85.600 (5 transaksi)", "- HPP: Rp 56.900",
                       "- Laba kotor: Rp 28.700", "- Pengeluaran: Rp 105.000"}
        << none;
    // Ranked by units, 12, 4, 3; the Rp figures follow the line subtotals, so Kopi Susu shows
    // 9.000 + 45.000 = 54.000 and not 12 x 5.000.
    QTest::newRow("best sellers of the month")
        << "Produk apa yang paling laku bulan ini?"
        << QStringList{"Barang paling laku bulan ini (Des 2026):",
                       "1. **Kopi Susu**: 12 terjual (Rp 54.000)",
                       "2. **Mie Goreng**: 4 terjual (Rp 14.000)",
                       "3. **Teh Manis**: 3 terjual (Rp 12.000)"}
        << "Kopi Susu";
    // This shorter phrasing names no period, yet its first row is the month's, not the day's.
    QTest::newRow("best sellers, the suggestion chip")
        << "Produk terlaris" << QStringList{"1. **Kopi Susu**: 12 terjual (Rp 54.000)"}
        << "Kopi Susu";
    // Product 9 has no row, so it is listed unnamed and without bold; with one unit each, it still
    // comes before Teh Manis, whose line brought 4.000 against its 7.000.
    QTest::newRow("best sellers of today")
        << "terlaris hari ini"
        << QStringList{"Barang paling laku hari ini (15 Des 2026):",
                       "1. **Mie Goreng**: 4 terjual (Rp 14.000)",
                       "2. **Kopi Susu**: 2 terjual (Rp 9.000)",
                       "3. barang yang sudah dihapus (id 9): 1 terjual (Rp 7.000)",
                       "4. **Teh Manis**: 1 terjual (Rp 4.000)"}
        << "Mie Goreng";
    // The two products with no sale come first, and the count line reports them.
    QTest::newRow("slow sellers of the month")
        << "produk yang kurang laku bulan ini"
        << QStringList{"Barang kurang laku bulan ini (Des 2026):",
                       "1. **Roti Bakar**: 0 terjual (Rp 0)",
                       "2. **Air Mineral**: 0 terjual (Rp 0)",
                       "3. **Teh Manis**: 3 terjual (Rp 12.000)",
                       "2 barang tidak terjual sama sekali"}
        << "Roti Bakar";
    // The low band runs from 1 to 5, so Teh Manis at 3 is low while 0 and -2 are out; the low list
    // comes first, which makes Teh Manis the context product.
    QTest::newRow("low stock")
        << "Stok menipis"
        << QStringList{"Stok menipis (1-5 unit): 1 barang\n1. **Teh Manis**: stok 3",
                       "Stok habis: 2 barang\n1. **Air Mineral**: stok -2\n2. **Roti Bakar**: "
                       "stok 0"}
        << "Teh Manis";
    // Asking only about empty stock starts the answer at the out-of-stock list, so Air Mineral
    // becomes the context product.
    QTest::newRow("out of stock first")
        << "barang apa saja yang stok habis?"
        << QStringList{"Stok habis: 2 barang\n1. **Air Mineral**: stok -2"} << "Air Mineral";
    // Only purchases marked hutang are summed: 150.000 + 50.000 for the first supplier and 75.000
    // for the second.
    QTest::newRow("supplier debts")
        << "Hutang supplier"
        << QStringList{"Hutang ke supplier: Rp 275.000 dari 3 pembelian.",
                       "- CV Sumber Rejeki: Rp 200.000 (2 pembelian)",
                       "- UD Maju: Rp 75.000 (1 pembelian)"}
        << none;
    // Price net of the per-unit discount: 5.000 - 500 = 4.500.
    QTest::newRow("price of a named product")
        << "Berapa harga Kopi Susu?"
        << QStringList{"Harga jual **Kopi Susu**: Rp 5.000, diskon Rp 500 per unit, jadi Rp 4.500."}
        << "Kopi Susu";
    // The question itself names no product, so the appended (produk: ...) part supplies it.
    QTest::newRow("stock of the appended product")
        << "berapa stoknya? (produk: Teh Manis)" << QStringList{"Stok **Teh Manis** saat ini: 3."}
        << "Teh Manis";
    // The product named in the question is used even though the suffix names another.
    QTest::newRow("a named product wins over the appended one")
        << "berapa stok Mie Goreng (produk: Kopi Susu)"
        << QStringList{"Stok **Mie Goreng** saat ini: 40."} << "Mie Goreng";
    // Lower-case names still match; stock 0 gets the habis mark.
    QTest::newRow("stock of a product sold out")
        << "stok roti bakar" << QStringList{"Stok **Roti Bakar** saat ini: 0 (habis)."}
        << "Roti Bakar";
    // The same 5.000 - 500 = 4.500 as the price answer, phrased around the discount.
    QTest::newRow("discount of the appended product")
        << "ada diskon? (produk: Kopi Susu)"
        << QStringList{"Diskon **Kopi Susu**: Rp 500 per unit (harga jual Rp 5.000 jadi Rp 4.500)."}
        << "Kopi Susu";
    // A zero diskon is reported as tidak ada, not as Rp 0.
    QTest::newRow("no discount") << "diskonnya? (produk: Teh Manis)"
                                 << QStringList{"Diskon **Teh Manis**: tidak ada."} << "Teh Manis";
    // Answered from kode_produk.
    QTest::newRow("code") << "kode produk Mie Goreng" << QStringList{"Kode **Mie Goreng**: MG01."}
                          << "Mie Goreng";
    QTest::newRow("barcode") << "barcodenya? (produk: Kopi Susu)"
                             << QStringList{"Barcode **Kopi Susu**: 8991000000011."} << "Kopi Susu";
    // Roti Bakar's id_kategori 2 resolves to Makanan through the category list.
    QTest::newRow("category") << "kategorinya apa? (produk: Roti Bakar)"
                              << QStringList{"Kategori **Roti Bakar**: Makanan."} << "Roti Bakar";
    // harga_beli, not harga_jual, answers a purchase price question.
    QTest::newRow("purchase price")
        << "harga beli teh manis" << QStringList{"Harga beli **Teh Manis**: Rp 2.000."}
        << "Teh Manis";
    // One word of a name is enough to find the product; the check stops at the price, so the rest
    // of the answer is not compared.
    QTest::newRow("part of a name")
        << "berapa harga kopi?" << QStringList{"Harga jual **Kopi Susu**: Rp 5.000"} << "Kopi Susu";
    // A bare name gives a summary card; a null kode shows as belum diisi, and negative stock is
    // marked habis like zero.
    QTest::newRow("a name alone gives the product's card")
        << "Air Mineral"
        << QStringList{"**Air Mineral**", "- Harga jual: Rp 3.000", "- Stok: -2 (habis)",
                       "- Kategori: Minuman", "- Kode: belum diisi"}
        << "Air Mineral";
    // An unmatched name gives an apology and no context product.
    QTest::newRow("unknown product")
        << "berapa harga pizza?"
        << QStringList{"Maaf, saya tidak menemukan barang itu di data toko."} << none;
    // One reply gathers the day's and month's profit, the month's best seller, both stock counts
    // and the debt total; its first bold name is Kopi Susu.
    QTest::newRow("full analysis")
        << "Analisis lengkap"
        << QStringList{"Laba bersih hari ini (15 Des 2026): Rp 4.700",
                       "Laba bersih bulan ini (Des 2026): -Rp 76.300 (rugi)",
                       "Paling laku bulan ini (Des 2026): **Kopi Susu** (12 terjual)",
                       "Stok menipis: 1 barang, stok habis: 2 barang",
                       "Hutang ke supplier: Rp 275.000"}
        << "Kopi Susu";
}

void TestCloudAssistant::answersFromTheStoresFigures() {
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    QFETCH(QString, product);
    // Each piece only has to appear somewhere, so text and order around the pieces are not
    // checked.
    const QString answer = reply(message);
    for (const QString& piece : expected)
        QVERIFY2(answer.contains(piece),
                 qPrintable(answer + QStringLiteral("\n--- lacks ---\n") + piece));
    // Checks the product the context rule would take from this answer; none means no pattern may
    // yield a name.
    QCOMPARE(contextProduct(answer), product);
}

void TestCloudAssistant::todayIsTheStoresCalendarDay() {
    // 03:00 on the 16th in Jakarta, still the 15th in UTC.
    m_clock.set(QDateTime(QDate(2026, 12, 15), QTime(20, 0), Qt::UTC));
    // At 20:00 UTC the store's day has already turned over, and no sale lies on the new day.
    QCOMPARE(reply("omzet hari ini"),
             QStringLiteral("Penjualan hari ini (16 Des 2026): Rp 0 dari 0 transaksi."));

    // Reads the current settings first so that saving them changes only the zone.
    StoreSettings settings = m_cloud->server().catalog().settings(m_cloud->storeId("Toko Ani"));
    // With the zone at UTC the same instant falls back on the pinned day, and its three sales
    // return.
    settings.zonaWaktu = QStringLiteral("UTC");
    // Saved straight to the catalog with no restart; the very next question already uses the new
    // zone.
    m_cloud->server().catalog().saveSettings(m_cloud->storeId("Toko Ani"), settings, m_clock.now());
    QCOMPARE(reply("omzet hari ini"),
             QStringLiteral("Penjualan hari ini (15 Des 2026): Rp 32.600 dari 3 transaksi."));
}

// The shop with two returns, as the program's report counts them: a sale with any return is
// left out whole. Sale 2 (today, Mie Goreng 4 x 3.500 less 1.400) has one of its four units
// returned; sale 6 (30 Nov) is returned on 1 Dec, which leaves November empty and December as
// it was. Today: revenue 32.600 - 12.600 = 20.000 from 2 sales, cost 22.900 - 10.000 = 12.900,
// gross 7.100, net 2.100. December: 73.000 from 4 sales, cost 46.900, gross 26.100, net
// 26.100 - 105.000 = -78.900. Mie Goreng sold nothing in December.
void TestCloudAssistant::returnedSalesAreLeftOutWhole_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected");
    // Text each answer must not hold.
    QTest::addColumn<QStringList>("absent");

    // 32.600 less sale 2's 12.600.
    QTest::newRow("revenue today")
        << "Berapa omzet hari ini?"
        << QStringList{"Penjualan hari ini (15 Des 2026): Rp 20.000 dari 2 transaksi."}
        << QStringList{};
    // 7.100 gross less 5.000 of expenses gives 2.100.
    QTest::newRow("profit today") << "berapa laba hari ini?"
                                  << QStringList{"Laba bersih hari ini (15 Des 2026): Rp 2.100",
                                                 "- Penjualan: Rp 20.000 (2 transaksi)",
                                                 "- HPP: Rp 12.900", "- Laba kotor: Rp 7.100"}
                                  << QStringList{};
    // The whole month: 85.600 - 12.600 = 73.000 and 56.900 - 10.000 = 46.900.
    QTest::newRow("profit this month")
        << "Untung bulan ini berapa?"
        << QStringList{"Laba bersih bulan ini (Des 2026): -Rp 78.900 (rugi)",
                       "- Penjualan: Rp 73.000 (4 transaksi)", "- HPP: Rp 46.900",
                       "- Laba kotor: Rp 26.100"}
        << QStringList{};
    // The return of sale 6 is dated in the pinned month, yet the sale leaves the month it was made
    // in.
    QTest::newRow("a return made in a later month")
        << "penjualan bulan lalu"
        << QStringList{"Penjualan bulan lalu (Nov 2026): Rp 0 dari 0 transaksi."} << QStringList{};
    // Mie Goreng's only sale on the day is left out, so the rest move up one place.
    QTest::newRow("best sellers of today")
        << "terlaris hari ini"
        << QStringList{"1. **Kopi Susu**: 2 terjual (Rp 9.000)",
                       "2. barang yang sudah dihapus (id 9): 1 terjual (Rp 7.000)",
                       "3. **Teh Manis**: 1 terjual (Rp 4.000)"}
        << QStringList{"Mie Goreng"};
    // Mie Goreng now has no counted sale and joins the unsold list, making three.
    QTest::newRow("slow sellers of the month")
        << "produk yang kurang laku bulan ini"
        << QStringList{"1. **Roti Bakar**: 0 terjual (Rp 0)", "2. **Mie Goreng**: 0 terjual (Rp 0)",
                       "3. **Air Mineral**: 0 terjual (Rp 0)",
                       "4. **Teh Manis**: 3 terjual (Rp 12.000)",
                       "3 barang tidak terjual sama sekali"}
        << QStringList{};
}

void TestCloudAssistant::returnedSalesAreLeftOutWhole() {
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);

    // Each return holds one line, and the refund is harga times jumlah, e.g. 3.500 x 1 = 3.500 for
    // sale 2.
    const auto saleReturn = [](qint64 id, qint64 sale, const QString& at, qint64 produk,
                               qint64 harga, qint64 jumlah) {
        return QJsonObject{{"id_return", id},
                           {"id_penjualan", sale},
                           {"alasan", "Kemasan rusak"},
                           {"total_item", jumlah},
                           {"total_refund", harga * jumlah},
                           {"created_at", at},
                           {"detail", QJsonArray{QJsonObject{{"id_produk", produk},
                                                             {"jumlah", jumlah},
                                                             {"harga_jual", harga},
                                                             {"subtotal", harga * jumlah}}}}};
    };
    // The same full sync again stores no transaction twice; it now carries the returns.
    QJsonObject body = shop();
    // Sale 2's return takes back one of its four units, yet the rows above expect the whole sale
    // gone.
    body["penjualan_return"] =
        QJsonArray{saleReturn(1, 2, "2026-12-15T12:00:00.000000", 4, 3500, 1),
                   saleReturn(2, 6, "2026-12-01T09:00:00.000000", 3, 10000, 3)};
    // Pushed with the same token before asking, so every answer already sees the returns.
    const HttpTestClient::Reply pushed = m_cloud->client().send(
        "POST", "/api/v1/sync/push-all", json(body), HttpTestClient::bearer(m_token));
    QVERIFY2(pushed.status == 200, qPrintable(pushed.body["message"].toString()));

    const QString answer = reply(message);
    for (const QString& piece : expected)
        QVERIFY2(answer.contains(piece),
                 qPrintable(answer + QStringLiteral("\n--- lacks ---\n") + piece));
    // Pieces that must not appear, such as Mie Goreng among the day's best sellers.
    for (const QString& piece : absent)
        QVERIFY2(!answer.contains(piece),
                 qPrintable(answer + QStringLiteral("\n--- holds ---\n") + piece));
}

void TestCloudAssistant::howToQuestionsAnswerFromTheGuide() {
    // A cara question is answered from the guide text, not from the figures.
    const QString answer = reply("Bagaimana cara mencetak nota?");
    QVERIFY2(answer.startsWith(QStringLiteral("Panduan Kasir (Transaksi):")), qPrintable(answer));
    QVERIFY2(answer.contains(QStringLiteral("Cetak Nota: Setelah transaksi berhasil, klik Cetak "
                                            "Nota untuk mencetak struk")),
             qPrintable(answer));
}

void TestCloudAssistant::unknownQuestionListsWhatItCanAnswer() {
    // A question no rule matches lists the topics it can answer.
    const QString answer = reply("Siapa pemenang piala dunia?");
    QVERIFY2(answer.startsWith(QStringLiteral("Maaf, saya belum bisa menjawab pertanyaan itu.")),
             qPrintable(answer));
    // Each topic word must appear; the same string serves as the failure message.
    for (const char* topic : {"laba", "paling laku", "stok menipis", "hutang", "barcode", "cara"})
        QVERIFY2(answer.contains(QLatin1String(topic)), topic);
    // The list names no product the context rule could take.
    QCOMPARE(contextProduct(answer), QString());
}

void TestCloudAssistant::refusesMalformedBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // One valid entry, repeated to build histories on either side of the 20-entry bound.
    const QJsonObject entry{{"role", "user"}, {"content", "halo"}};
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(entry);
    QJsonArray twentyOne = twenty;
    twentyOne.append(entry);
    // Wraps one history entry around a valid message, so only that entry can be refused; its
    // errors number entries from 1.
    const auto withEntry = [](const QJsonValue& value) {
        return json(chatBody("laba hari ini", QJsonArray{value}));
    };

    // A body that is not a JSON object gets 400, not 422, and its message is not checked.
    QTest::newRow("not an object") << QByteArray("[1]") << 400 << QString();
    // A missing message and one that is not a string give the same error.
    QTest::newRow("no message") << json({{"history", QJsonArray()}}) << 422
                                << "\"message\" wajib berupa teks";
    QTest::newRow("message not text")
        << json({{"message", 5}}) << 422 << "\"message\" wajib berupa teks";
    // Whitespace alone counts as blank.
    QTest::newRow("blank message")
        << json(chatBody("   ")) << 422 << "Pertanyaan tidak boleh kosong";
    // 2001 characters are refused and 2000 taken, so the bound includes 2000.
    QTest::newRow("message of 2001 characters")
        << json(chatBody(QString(2001, u'a'))) << 422
        << "Pertanyaan terlalu panjang (paling banyak 2000 karakter)";
    QTest::newRow("message of 2000 characters")
        << json(chatBody(QString(2000, u'a'))) << 200 << QString();
    QTest::newRow("history not a list") << json({{"message", "laba"}, {"history", "x"}}) << 422
                                        << "\"history\" wajib berupa daftar";
    // 21 entries are refused and 20 taken.
    QTest::newRow("history of 21")
        << json(chatBody("laba", twentyOne)) << 422 << "\"history\" paling banyak 20 pesan";
    QTest::newRow("history of 20") << json(chatBody("laba", twenty)) << 200 << QString();
    // history may be left out altogether.
    QTest::newRow("no history") << json({{"message", "laba"}}) << 200 << QString();
    QTest::newRow("entry not an object")
        << withEntry("halo") << 422 << "history ke-1: harus berupa objek";
    QTest::newRow("entry of another role")
        << withEntry(QJsonObject{{"role", "system"}, {"content", "x"}}) << 422
        << "history ke-1: \"role\" harus \"user\" atau \"assistant\"";
    QTest::newRow("entry content not text")
        << withEntry(QJsonObject{{"role", "user"}, {"content", 1}}) << 422
        << "history ke-1: \"content\" harus teks";
    // Any key besides role and content is refused by name.
    QTest::newRow("entry with another key")
        << withEntry(QJsonObject{{"role", "user"}, {"content", "x"}, {"time", "09:05"}}) << 422
        << "history ke-1: kolom \"time\" tidak dikenal";
    QTest::newRow("entry content too long")
        << withEntry(QJsonObject{{"role", "assistant"}, {"content", QString(8001, u'a')}}) << 422
        << "history ke-1: \"content\" terlalu panjang (paling banyak 8000 karakter)";
}

// Raw bytes are sent as given, so bodies that are not valid chat requests reach the server
// unchanged.
void TestCloudAssistant::refusesMalformedBodies() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    const HttpTestClient::Reply answer =
        m_cloud->client().send("POST", "/api/v1/ai/chat", body, HttpTestClient::bearer(m_token));
    QCOMPARE(answer.status, status);
    // The envelope status is success for 200 and error for every other status.
    QCOMPARE(answer.body["status"].toString(),
             status == 200 ? QStringLiteral("success") : QStringLiteral("error"));
    // A taken request must still carry a non-empty reply, even a message of 2000 letters a.
    if (status == 200)
        QVERIFY(!answer.body["data"]["reply"].toString().isEmpty());
    // Rows with an empty message skip the message check.
    if (!message.isEmpty())
        QCOMPARE(answer.body["message"].toString(), message);
}

void TestCloudAssistant::needsALiveTokenAndSeesOnlyItsStore() {
    const QByteArray body = json(chatBody("omzet hari ini"));
    HttpTestClient& client = m_cloud->client();
    // No Authorization header at all gives 401.
    QCOMPARE(client.send("POST", "/api/v1/ai/chat", body).status, 401);
    // A token the server never issued is refused too.
    QCOMPARE(client.send("POST", "/api/v1/ai/chat", body, HttpTestClient::bearer("00ff")).status,
             401);

    // A second store with its own user and no synced data.
    const QString other = m_cloud->addLoggedInUser("Toko Budi", "budi@toko.test");
    QVERIFY(!other.isEmpty());
    const auto otherReply = [&](const QString& message) {
        const HttpTestClient::Reply answer = ask(chatBody(message), other);
        return answer.body["data"]["reply"].toString();
    };
    // The second store sees none of the first store's sales, debts or products.
    QCOMPARE(otherReply("omzet hari ini"),
             QStringLiteral("Penjualan hari ini (15 Des 2026): Rp 0 dari 0 transaksi."));
    QCOMPARE(otherReply("Hutang supplier"),
             QStringLiteral("Tidak ada hutang ke supplier yang tercatat."));
    QVERIFY(otherReply("berapa harga Kopi Susu?").startsWith(QStringLiteral("Maaf")));

    // After logout the same token no longer opens the chat.
    QCOMPARE(client.send("POST", "/api/v1/logout", {}, HttpTestClient::bearer(other)).status, 200);
    QCOMPARE(ask(chatBody("omzet hari ini"), other).status, 401);
}

void TestCloudAssistant::modelAnswersWithTheStoresFigures() {
    // The stub must be listening before startCloud so its real port can go into the settings.
    StubModel model;
    QVERIFY(model.listen());
    model.body = modelAnswer(QStringLiteral("Laba hari ini **Rp 4.700**."));
    CloudServerSettings settings;
    settings.assistant.url = model.url();
    // The model name must reach the request's model field unchanged.
    settings.assistant.model = QStringLiteral("qwen2.5:3b");
    startCloud(settings);

    const QJsonArray history{QJsonObject{{"role", "user"}, {"content", "halo"}},
                             QJsonObject{{"role", "assistant"}, {"content", "Halo juga"}}};
    // Two history entries plus the question.
    const HttpTestClient::Reply answer = ask(chatBody("berapa laba hari ini?", history));
    QCOMPARE(answer.status, 200);
    // The model's text comes back unchanged, markup included.
    QCOMPARE(answer.body["data"]["reply"].toString(),
             QStringLiteral("Laba hari ini **Rp 4.700**."));

    // The cloud appends the chat path to the bare origin it was given.
    QCOMPARE(model.lastPath, QByteArray("/v1/chat/completions"));
    QCOMPARE(model.lastRequest["model"].toString(), QStringLiteral("qwen2.5:3b"));
    const QJsonArray messages = model.lastRequest["messages"].toArray();
    // One system message, the two history entries, then the question: 1 + 2 + 1 = 4.
    QCOMPARE(messages.size(), 4);
    QCOMPARE(messages[0]["role"].toString(), QStringLiteral("system"));
    // The system message carries the store's name and the same figures the built-in answers give.
    const QString grounding = messages[0]["content"].toString();
    for (const char* figure :
         {"Toko Ani", "Laba bersih hari ini (15 Des 2026): Rp 4.700",
          "Laba bersih bulan ini (Des 2026): -Rp 76.300 (rugi)", "- HPP: Rp 22.900"})
        QVERIFY2(grounding.contains(QString::fromUtf8(figure)), figure);
    // History keeps its order and contents, and the new question goes last as a user message.
    QCOMPARE(messages[1].toObject(), history[0].toObject());
    QCOMPARE(messages[2].toObject(), history[1].toObject());
    QCOMPARE(messages[3].toObject(),
             (QJsonObject{{"role", "user"}, {"content", "berapa laba hari ini?"}}));
}

void TestCloudAssistant::longModelAnswerFitsTheHistory_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("expected");

    // The cut limit is read from the endpoint; the ellipsis, U+2026, is one character and counts
    // towards it.
    const qsizetype limit = AssistantEndpoint::maxHistoryContentLength;
    const QString ellipsis(QChar(0x2026));
    // Words of seven characters: the one at 7,994 ends on the limit and leaves no room for
    // the ellipsis, so the cut falls after the one before it.
    QString words;
    // Repeats a seven-character word past the limit by at least 500 characters, so every row built
    // from it needs a cut.
    while (words.size() < limit + 500)
        words += QStringLiteral("Untung ");
    // 7.993 is 1.142 words of seven characters less the final space, so the kept text ends on a
    // word and the ellipsis follows it.
    QTest::newRow("cut at a word") << words << words.first(7993) + ellipsis;
    // A reply of exactly the limit is kept whole, with no ellipsis.
    QTest::newRow("exactly the limit") << words.first(limit) << words.first(limit);
    const QString oneWord(limit + 10, u'x');
    // With no space to cut at, the text is cut hard at one under the limit, leaving room for the
    // ellipsis.
    QTest::newRow("one long word") << oneWord << oneWord.first(limit - 1) + ellipsis;
    // A character outside the BMP straddling the cut is left out whole.
    const QString wide =
        QString(limit - 2, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("xxxx");
    // The wide character's two UTF-16 units sit at limit - 2 and limit - 1; keeping limit - 1
    // units would split it, so both go and the reply is limit - 1 units long.
    QTest::newRow("no half character") << wide << wide.first(limit - 2) + ellipsis;
}

void TestCloudAssistant::longModelAnswerFitsTheHistory() {
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    StubModel model;
    QVERIFY(model.listen());
    model.body = modelAnswer(answer);
    CloudServerSettings settings;
    settings.assistant.url = model.url();
    startCloud(settings);

    // The question only triggers the call; the reply is whatever the stub returns, cut as needed.
    const QString first = reply("analisis lengkap");
    // Comparing sizes first gives a plain failure when only the length is off.
    QCOMPARE(first.size(), expected.size());
    QCOMPARE(first, expected);
    QVERIFY(first.size() <= AssistantEndpoint::maxHistoryContentLength);

    // The next question carries that answer in its history and is still taken.
    const QJsonArray history{QJsonObject{{"role", "user"}, {"content", "analisis lengkap"}},
                             QJsonObject{{"role", "assistant"}, {"content", first}}};
    // A cut reply fed back as history fits the history content limit, so the request is taken.
    const HttpTestClient::Reply next = ask(chatBody("laba hari ini", history));
    QCOMPARE(next.status, 200);
    // Index 2 is the assistant entry, after the system message and the user entry, and it reaches
    // the model as sent.
    QCOMPARE(model.lastRequest["messages"].toArray().at(2).toObject().value("content").toString(),
             expected);
}

void TestCloudAssistant::modelFailureFallsBackToTheBuiltInAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("hang");
    // Each row is one way the model can fail: an error status, a body that is not JSON, no
    // choices, a blank answer, or silence.
    QTest::newRow("server error") << 500 << QByteArray("{\"error\":\"model not loaded\"}") << false;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
    QTest::newRow("no answer in it") << 200 << QByteArray("{\"choices\":[]}") << false;
    QTest::newRow("blank answer") << 200 << modelAnswer(QStringLiteral("  ")) << false;
    QTest::newRow("no reply in time") << 200 << QByteArray() << true;
}

void TestCloudAssistant::modelFailureFallsBackToTheBuiltInAnswer() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, hang);
    StubModel model;
    QVERIFY(model.listen());
    model.status = status;
    model.body = body;
    model.hang = hang;
    CloudServerSettings settings;
    settings.assistant.url = model.url();
    // A one-second timeout keeps the hang row short; the built-in answer must still come back
    // after it.
    settings.assistant.timeout = std::chrono::seconds(1);
    startCloud(settings);

    // The reply is exactly the built-in revenue answer, with no model text or error added.
    QCOMPARE(reply("Berapa omzet hari ini?"),
             QStringLiteral("Penjualan hari ini (15 Des 2026): Rp 32.600 dari 3 transaksi."));
    // The stub did receive a request, so the built-in answer follows a real attempt to ask the
    // model.
    QVERIFY(!model.lastRequest.isEmpty());
}

void TestCloudAssistant::modelUrlNamesTheChatEndpoint_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("used");
    const QString endpoint = QStringLiteral("http://127.0.0.1:11434/v1/chat/completions");
    // A bare origin, with or without a slash, and a /v1/ base all get the chat path appended; a
    // URL already ending in it is left as it is.
    QTest::newRow("origin") << "http://127.0.0.1:11434" << endpoint;
    QTest::newRow("origin with a slash") << "http://127.0.0.1:11434/" << endpoint;
    QTest::newRow("OpenAI-style base") << "http://127.0.0.1:11434/v1/" << endpoint;
    QTest::newRow("the endpoint itself") << endpoint << endpoint;
    // A path prefix is kept, and the chat path goes after it.
    QTest::newRow("under a path") << "https://model.toko.test/llm"
                                  << "https://model.toko.test/llm/v1/chat/completions";
}

void TestCloudAssistant::modelUrlNamesTheChatEndpoint() {
    QFETCH(QString, given);
    QFETCH(QString, used);
    // completionsUrl is called on the class itself and needs no running cloud.
    QCOMPARE(ChatModelClient::completionsUrl(QUrl(given)).toString(), used);
}

TARVO_CLOUD_TEST_MAIN(TestCloudAssistant)
#include "tst_cloud_assistant.moc"
