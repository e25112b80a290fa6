// tarvo-cloud answering "/api/v1/ai/chat" for the one-year shop of gen_shop (100,000 products,
// about 110,000 sales with 500,000 lines, a year of purchases and expenses), synchronised into
// the service: one benchmark per kind of question, each a whole request over loopback from a
// logged-in till to the built-in answer (no outside model).
//
// The service runs in this process on a thread of its own, with its clock pinned to noon of the
// shop's last day (30 Nov 2026 in Jakarta), so "today" and "this month" hold a full day and
// month of trade. The service's database is made once from the generated shop through the
// service's own sync reading and storage (as "/sync/push-all" stores a till's batches) and kept
// beside it in TARVO_BENCH_DATA.
//
//   TARVO_BENCH_DATA=$HOME/.cache/tarvo-bench build/default/bench/bench_ai_chat

#include "bench_data.h"
#include "cloud_bench_service.h"

#include "auth/password_hasher.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"
#include "storage/sql_sync_store.h"
#include "sync/sync_endpoints.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <future>
#include <memory>
#include <stdexcept>

namespace {

using namespace tarvo::cloud;

const QString storeName = QStringLiteral("Toko Tahunan");
const QString email = QStringLiteral("pemilik@toko.test");
const QString password = QStringLiteral("rahasia-pemilik");
constexpr int batchRows = 5000; // the most rows "/sync/push-all" takes in one list

class FixedClock final : public Clock {
public:
    QDateTime now() const override {
        return QDateTime(QDate(2026, 11, 30), QTime(5, 0), Qt::UTC); // 12:00 in Jakarta
    }
};

const FixedClock fixedClock;

QJsonValue jsonOf(const QVariant& value) {
    return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value);
}

// Every row of `sql` as an object under its column names.
QList<QJsonObject> rows(const QSqlDatabase& shop, const QString& sql) {
    QSqlQuery q(shop);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw std::runtime_error("cannot read the shop: " + sql.toStdString());
    QList<QJsonObject> list;
    while (q.next()) {
        const QSqlRecord record = q.record();
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), jsonOf(q.value(i)));
        list.append(row);
    }
    return list;
}

QJsonObject emptyPushAll() {
    QJsonObject body;
    for (const char* key :
         {"kategori", "produk", "member", "supplier", "penjualan", "pembelian", "pengeluaran"})
        body.insert(QLatin1String(key), QJsonArray());
    return body;
}

// Stores `list` (rows of one key of a push-all) in batches, as a till's full sync sends them.
void pushInBatches(SqlSyncStore& store, qint64 storeId, const QString& key,
                   const QList<QJsonObject>& list) {
    for (qsizetype from = 0; from < list.size(); from += batchRows) {
        QJsonArray batch;
        for (qsizetype i = from; i < std::min(list.size(), from + batchRows); ++i)
            batch.append(list.at(i));
        QJsonObject body = emptyPushAll();
        body.insert(key, batch);
        auto push = SyncEndpoints::readPush(body, SyncEndpoints::PushKind::Everything);
        if (const QString* problem = std::get_if<QString>(&push))
            throw std::runtime_error("the shop's rows were refused: " + problem->toStdString());
        SyncPush& rows = std::get<SyncPush>(push);
        rows.installation = QStringLiteral("6f1c2b3a-0d4e-4f5a-9b8c-7d6e5f4a3b2c");
        store.store(storeId, rows, fixedClock.now());
    }
}

// Transactions with their lines under "detail", read in one pass over each table.
QList<QJsonObject> withLines(QList<QJsonObject> parents, const QList<QJsonObject>& lines,
                             const QString& key) {
    QHash<qint64, QJsonArray> byParent;
    for (const QJsonObject& line : lines)
        byParent[line.value(key).toInteger()].append(line);
    for (QJsonObject& parent : parents)
        parent.insert(QStringLiteral("detail"), byParent.value(parent.value(key).toInteger()));
    return parents;
}

void fillFromShop(CloudDatabase& cloud, qint64 storeId, const QString& shopFile) {
    const QString connection = QStringLiteral("bench-ai-shop");
    {
        QSqlDatabase shop = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        shop.setDatabaseName(shopFile);
        shop.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!shop.open())
            throw std::runtime_error("cannot open the shop");
        SqlSyncStore store(cloud);
        pushInBatches(
            store, storeId, QStringLiteral("kategori"),
            rows(shop, QStringLiteral("SELECT id_kategori, nama_kategori FROM kategori")));
        pushInBatches(store, storeId, QStringLiteral("supplier"),
                      rows(shop, QStringLiteral("SELECT id_supplier, nama, alamat, telepon"
                                                " FROM supplier")));
        pushInBatches(
            store, storeId, QStringLiteral("penjualan"),
            withLines(
                rows(shop, QStringLiteral("SELECT id_penjualan, id_member, total_item, total_harga,"
                                          " diskon, bayar, diterima, created_at, promo_kode,"
                                          " promo_tipe, promo_nilai, promo_nominal, ppn_nominal"
                                          " FROM penjualan ORDER BY id_penjualan")),
                rows(shop, QStringLiteral("SELECT id_penjualan, id_produk, harga_jual,"
                                          " jumlah, diskon, subtotal FROM penjualan_detail"
                                          " ORDER BY id_penjualan_detail")),
                QStringLiteral("id_penjualan")));
        pushInBatches(
            store, storeId, QStringLiteral("pembelian"),
            withLines(rows(shop, QStringLiteral("SELECT id_pembelian, id_supplier, total_item,"
                                                " total_harga, diskon, bayar, created_at,"
                                                " status_bayar FROM pembelian"
                                                " ORDER BY id_pembelian")),
                      rows(shop, QStringLiteral("SELECT id_pembelian, id_produk, harga_beli,"
                                                " jumlah, subtotal FROM pembelian_detail"
                                                " ORDER BY id_pembelian_detail")),
                      QStringLiteral("id_pembelian")));
        pushInBatches(store, storeId, QStringLiteral("pengeluaran"),
                      rows(shop, QStringLiteral("SELECT id_pengeluaran, deskripsi, nominal,"
                                                " created_at FROM pengeluaran")));
        // Last, as a full sync's products carry the stock that already counts every sale.
        pushInBatches(store, storeId, QStringLiteral("produk"),
                      rows(shop, QStringLiteral("SELECT id_produk, id_kategori, kode_produk,"
                                                " barcode, nama_produk, merk, harga_beli,"
                                                " diskon, harga_jual, stok FROM produk")));
    }
    QSqlDatabase::removeDatabase(connection);
}

// The service's database for the shop: made on first use, then kept.
QString cloudDatabaseFile() {
    const QString shopFile = BenchData::fullShop(12);
    const QString path =
        QDir(BenchData::folder())
            .filePath(QStringLiteral("cloud-ai-") + QFileInfo(shopFile).fileName());
    if (QFile::exists(path))
        return path;
    const QString building = path + QStringLiteral(".building");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral(".throttle-key")})
        QFile::remove(building + suffix);
    std::fprintf(stderr, "synchronising the one-year shop into %s ...\n", qPrintable(path));
    {
        CloudDatabase cloud(building);
        cloud.open();
        AccountStore accounts(cloud);
        const qint64 storeId = accounts.ensureStore(storeName, fixedClock.now());
        UserRecord owner;
        owner.email = email;
        owner.name = QStringLiteral("Pemilik");
        owner.level = 1;
        owner.storeId = storeId;
        owner.passwordHash = PasswordHasher(PasswordHasher::Strength::Minimal).hash(password);
        accounts.insertUser(owner, fixedClock.now());
        fillFromShop(cloud, storeId, shopFile);
        cloud.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot keep the service's database");
    QFile::remove(building + QStringLiteral("-wal"));
    QFile::remove(building + QStringLiteral("-shm"));
    return path;
}

// The service on a thread of its own (its database connection belongs to that thread), so the
// blocking client can wait on this one.
class ServiceThread final : public QThread {
public:
    explicit ServiceThread(QString file) : m_file(std::move(file)) {}
    ~ServiceThread() override {
        quit();
        wait();
    }

    quint16 startAndWait() {
        start();
        return m_port.get_future().get();
    }

    // Processor time the service's thread has used so far, in milliseconds: on a busy machine
    // it says what a request costs better than the time it takes.
    double cpuMs() const {
        timespec spent{};
        clock_gettime(m_cpuClock, &spent);
        return static_cast<double>(spent.tv_sec) * 1e3 + static_cast<double>(spent.tv_nsec) / 1e6;
    }

protected:
    void run() override {
        quint16 port = 0;
        pthread_getcpuclockid(pthread_self(), &m_cpuClock);
        try {
            CloudDatabase database(m_file);
            database.open();
            const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
            CloudServer server(database, hasher, fixedClock);
            port = server.listen(QHostAddress::LocalHost, 0);
            m_port.set_value(port);
            if (port != 0)
                exec();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "the service failed: %s\n", error.what());
            if (port == 0)
                m_port.set_value(0);
        }
    }

private:
    QString m_file;
    std::promise<quint16> m_port;
    clockid_t m_cpuClock = CLOCK_THREAD_CPUTIME_ID;
};

struct Session {
    std::unique_ptr<ServiceThread> service;
    std::unique_ptr<cloud_bench::BlockingHttp> http;
    QByteArray token;
    QString productName; // one of the 100,000, for the product questions
    std::string error;
};

Session& session() {
    static Session s = [] {
        Session made;
        try {
            const QString file = cloudDatabaseFile();
            {
                CloudDatabase peek(file);
                peek.open();
                QSqlQuery q = peek.exec(QStringLiteral(
                    "SELECT nama_produk FROM store_products WHERE id_produk = 54321"));
                made.productName = q.next() ? q.value(0).toString() : QString();
            }
            made.service = std::make_unique<ServiceThread>(file);
            const quint16 port = made.service->startAndWait();
            if (port == 0)
                throw std::runtime_error("the service did not listen");
            made.http = std::make_unique<cloud_bench::BlockingHttp>(port);
            made.token = made.http->login(email.toUtf8(), password.toUtf8());
            if (made.token.isEmpty())
                throw std::runtime_error("the owner could not log in");
        } catch (const std::exception& error) {
            made.error = error.what();
        }
        return made;
    }();
    return s;
}

void askRepeatedly(benchmark::State& state, const QString& question) {
    Session& s = session();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    QString message = question;
    message.replace(QStringLiteral("{produk}"), s.productName);
    const QByteArray body =
        QJsonDocument(QJsonObject{{"message", message}, {"history", QJsonArray()}})
            .toJson(QJsonDocument::Compact);
    QString reply;
    const double cpuBefore = s.service->cpuMs();
    for (auto _ : state) {
        const auto answer = s.http->exchange("POST", "/api/v1/ai/chat", body, s.token);
        if (!answer || answer->first != 200) {
            state.SkipWithError("the question was refused");
            return;
        }
        reply = QJsonDocument::fromJson(answer->second)["data"]["reply"].toString();
    }
    state.counters["service_cpu_ms"] =
        (s.service->cpuMs() - cpuBefore) / static_cast<double>(state.iterations());
    state.SetLabel(reply.left(60).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString());
}

const std::pair<const char*, const char*> questions[] = {
    {"revenue_today", "Berapa omzet hari ini?"},
    {"revenue_month", "Penjualan bulan ini"},
    {"profit_today", "Berapa laba hari ini?"},
    {"profit_month", "Laba bulan ini"},
    {"best_sellers_month", "Produk terlaris"},
    {"slow_sellers_month", "Produk apa yang kurang laku bulan ini?"},
    {"low_stock", "Stok menipis"},
    {"supplier_debts", "Hutang supplier"},
    {"product_named", "Berapa harga {produk}?"},
    {"product_appended", "berapa stoknya? (produk: {produk})"},
    {"product_unknown", "berapa harga pizza keju?"},
    {"how_to", "Bagaimana cara mencetak nota?"},
    {"full_analysis", "Analisis lengkap"},
    {"fallback", "Siapa pemenang piala dunia?"},
};

const bool registered = [] {
    for (const auto& [name, question] : questions) {
        const QString text = QString::fromUtf8(question);
        benchmark::RegisterBenchmark(
            (std::string("BM_AiChat/") + name).c_str(),
            [text](benchmark::State& state) { askRepeatedly(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    }
    return true;
}();

} // namespace
