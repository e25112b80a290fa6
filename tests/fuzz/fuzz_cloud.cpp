/*
 * Runs fuzz inputs through the cloud endpoints' own body and query checks and, for input that
 * passes, through the work behind them, against a temporary database holding one store. serve
 * picks the endpoint by path. Login and pull-transaksi only check what their readers accept. The
 * remaining endpoints need a JSON object body: price runs the cart through every settings variant
 * over a fixed catalogue, and push clears the store's synced rows, stores the push, then reads
 * back what the tills would pull. The settings list and the catalogue are built once and shared by
 * every input.
 */
#include "fuzz_cloud.h"

#include "catalog/store_records.h"
#include "fuzz_support.h"
#include "http/cloud_server.h"
#include "http/json_http.h"
#include "pricing/payment_calculator.h"
#include "storage/cloud_database.h"
#include "storage/sql_sync_store.h"
#include "sync/sync_endpoints.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

namespace fuzz {

using namespace tarvo::cloud;

namespace {

const QString apiBase = QStringLiteral("/api/v1");

// The store settings a cart is priced with: none, tax only, and each kind of promotion.
const QList<StoreSettings>& settingsVariants() {
    // Built once on first use. The first entry is default StoreSettings; each rule below must be
    // accepted by apply, and a refused rule is reported through expect.
    static const QList<StoreSettings> variants = [] {
        QList<StoreSettings> all{StoreSettings{}};
        const char* const rules[] = {
            R"({"ppn_aktif": 1, "ppn_persen": 11})",
            R"({"promo_aktif": 1, "promo_kode": "HEMAT", "promo_tipe": "persen",
                "promo_nilai": 12.5, "promo_min_belanja": 10000, "ppn_aktif": 1,
                "ppn_persen": 11})",
            R"({"promo_aktif": 1, "promo_kode": "POTONG", "promo_tipe": "nominal",
                "promo_nilai": 5000, "promo_scope": "produk", "promo_produk_id": 1})",
            R"({"promo_aktif": 1, "promo_kode": "GRATIS", "promo_tipe": "beli_x_gratis_y",
                "promo_buy_qty": 2, "promo_get_qty": 1, "promo_scope": "kategori",
                "promo_kategori_id": 1, "promo_kuota": 5})",
        };
        for (const char* rule : rules) {
            StoreSettings settings;
            const auto problem = settings.apply(QJsonDocument::fromJson(rule).object());
            expect(!problem, "fuzz settings refused:", problem.value_or(QString()));
            all << settings;
        }
        return all;
    }();
    return variants;
}

// Products 1 to 4, from cheap to dear, one with a discount above its price.
const QHash<qint64, ProductRecord>& catalogue() {
    static const QHash<qint64, ProductRecord> products = [] {
        QHash<qint64, ProductRecord> all;
        // Each row holds the selling price, the discount and the category id. Product 4 sells at
        // 1000 with a discount of 2000. Product 3's price is near a trillion, so totals can grow
        // large.
        const qint64 prices[][3] = {
            {5000, 500, 1}, {12000, 0, 1}, {999'999'999'999, 1, 2}, {1000, 2000, 2}};
        for (qint64 id = 1; id <= 4; ++id) {
            ProductRecord product;
            product.idProduk = id;
            product.idKategori = prices[id - 1][2];
            product.namaProduk = QStringLiteral("Produk %1").arg(id);
            product.hargaJual = prices[id - 1][0];
            product.diskon = prices[id - 1][1];
            product.hargaBeli = product.hargaJual / 2;
            product.stok = 100;
            all.insert(id, product);
        }
        return all;
    }();
    return products;
}

void price(const QJsonObject& body) {
    const auto parsed = PricingRequest::fromJson(body);
    const auto* cart = std::get_if<PricingRequest>(&parsed);
    if (!cart)
        return;
    // A fixed clock in UTC+7 keeps every input priced at the same moment, so a result depends only
    // on the input.
    const QDateTime now(QDate(2026, 12, 15), QTime(10, 30), QTimeZone(7 * 3600));
    for (const StoreSettings& settings : settingsVariants()) {
        const auto priced = PaymentCalculator::calculate(*cart, settings, catalogue(), now);
        // A variant that refuses the cart is skipped. Any result must not owe a negative amount,
        // and its JSON is built the way the endpoint would answer.
        if (const auto* result = std::get_if<PricingResult>(&priced)) {
            expect(result->totalBayar >= 0, "negative amount due");
            jsonResponse(QJsonObject{{QStringLiteral("data"), result->toJson()}});
        }
    }
}

void push(CloudShop& shop, const QJsonObject& body, SyncEndpoints::PushKind kind) {
    auto parsed = SyncEndpoints::readPush(body, kind);
    auto* accepted = std::get_if<SyncPush>(&parsed);
    if (!accepted)
        return;
    // Every accepted push is stored under this one installation id, whatever the body carried.
    accepted->installation = QStringLiteral("0b7f3c2e-5f1a-4d39-9a57-3c1e2b9d8f60");
    // Clearing first means no row left by an earlier input shapes how this push is stored or read
    // back.
    shop.reset();
    const QDateTime now(QDate(2026, 12, 15), QTime(3, 30), QTimeZone::utc());
    try {
        shop.store().store(CloudShop::storeId, *accepted, now);
        // What the tills read back: GET pull and GET pull-transaksi over every day.
        jsonResponse(shop.store().masterData(CloudShop::storeId));
        jsonResponse(
            shop.store().transactions(CloudShop::storeId, QDate(1, 1, 1), QDate(9999, 12, 31)));
    } catch (const DatabaseError& error) {
        fail("a push that passed the checks failed to store:", QString::fromUtf8(error.what()));
    }
}

} // namespace

// methodName is "GET" for Get and "POST" for every other method. The target is parsed in strict
// mode, so a malformed target leaves the url invalid.
HttpRequest jsonRequest(HttpRequest::Method method, const QByteArray& target,
                        const QByteArray& body) {
    HttpRequest request;
    request.method = method;
    request.methodName = method == HttpRequest::Method::Get ? "GET" : "POST";
    request.target = target;
    request.url = QUrl::fromEncoded(target, QUrl::StrictMode);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = body;
    return request;
}

CloudShop::CloudShop() : m_dir(std::make_unique<QTemporaryDir>()) {
    ensureApplication();
    m_database = std::make_unique<CloudDatabase>(m_dir->filePath(QStringLiteral("cloud.db")));
    m_database->open();
    // Writes skip syncing to disk, which the throwaway file has no need of.
    m_database->exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // Inserts the single store, with id storeId, that every push and read in this file uses.
    m_database->exec(QStringLiteral("INSERT INTO stores (id, name, created_at) VALUES (?, ?, ?)"),
                     {storeId, QStringLiteral("Toko Uji"), QStringLiteral("2026-01-01T00:00:00Z")});
    m_store = std::make_unique<SqlSyncStore>(*m_database);
}

CloudShop::~CloudShop() = default;

void CloudShop::reset() {
    // Table names are gathered in full before any delete runs, all inside one transaction.
    m_database->inTransaction([this] {
        QSqlQuery tables = m_database->exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'store_%' "
            "AND name != 'store_settings'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString& table : names)
            m_database->exec(QStringLiteral("DELETE FROM \"%1\"").arg(table));
    });
}

// Login and pull-transaksi are checked from the request itself, before any JSON body is read. An
// accepted e-mail must be non-blank and already trimmed, and an accepted window must have two
// valid dates.
void serve(CloudShop& shop, const HttpRequest& request) {
    const QString path = request.path();
    if (path == apiBase + QStringLiteral("/login")) {
        const auto body = CloudServer::readLoginBody(request);
        if (const auto* login = std::get_if<LoginBody>(&body))
            expect(!login->email.isEmpty() && login->email == login->email.trimmed(),
                   "login accepted an e-mail that is blank or not trimmed");
        return;
    }
    if (path == apiBase + QStringLiteral("/sync/pull-transaksi")) {
        if (const auto window = SyncEndpoints::readWindow(request))
            expect(window->first.isValid() && window->second.isValid(), "invalid window dates");
        return;
    }
    // A body that is not a JSON object ends the request here. A path matching none of the
    // endpoints below does nothing.
    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return;
    if (path == apiBase + QStringLiteral("/sync/calculate-payment"))
        price(*body);
    else if (path == apiBase + QStringLiteral("/sync/push"))
        push(shop, *body, SyncEndpoints::PushKind::Transactions);
    else if (path == apiBase + QStringLiteral("/sync/push-all"))
        push(shop, *body, SyncEndpoints::PushKind::Everything);
}

} // namespace fuzz
