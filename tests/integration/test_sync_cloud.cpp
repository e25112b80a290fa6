/*
 * Runs the till's sync code against a real tarvo-cloud process, in places through a FaultProxy
 * relay that can drop, delay, cut or replace replies on a chosen path. A Till bundles a TestEnv
 * with its own ApiService and SyncService and writes sales and returns straight into SQL, moving
 * stock the way the till does. A Shop owns the service with one account, hands out logged-in
 * tills, seeds master data and reads the service's SQLite file read-only. Because each till
 * numbers its rows on its own, sales and returns are compared as counts keyed by their created_at
 * stamps, on every till and on the service alike.
 */
#include "cloud_server_process.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/penjualan_controller.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/connectivity.h"
#include "core/services/api_service.h"
#include "core/services/auto_sync_service.h"
#include "core/services/secure_storage_service.h"
#include "core/services/sync_service.h"
#include "fault_proxy.h"
#include "manual_app_lifecycle.h"
#include "memory_platform.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The account Shop creates on the service; Till::logIn uses it by default.
const QString kEmail = QStringLiteral("kasir@toko.id");
const QString kPassword = QStringLiteral("rahasia-123");
// Every sync request of these tests gives up this soon, so a fault costs little time.
constexpr auto kSyncTimeout = 1500ms;

// Drives a coroutine through track() and spins the event loop for up to 30 s until it is done. A
// hang aborts the whole run, because the outcome would otherwise be read before it was set.
template <class T> std::shared_ptr<TaskOutcome<T>> finish(QCoro::Task<T>&& task) {
    auto outcome = track(std::move(task));
    if (!QTest::qWaitFor([&] { return outcome->done; }, 30000))
        qFatal("task did not end");
    return outcome;
}

// Turns an outcome into text: empty on success, the AppError's message for app errors, and a fixed
// text for any other exception. Tests therefore assert success by comparing with an empty QString.
QString failure(const TaskOutcomeBase& outcome) {
    if (auto error = outcome.errorAs<AppError>())
        return error->message();
    return outcome.error ? QStringLiteral("unexpected exception") : QString();
}

// One till: its own database, preferences (so its own installation id) and login.
struct Till {
    // The API is pointed at `origin`, which is either the service or the relay. The registry keeps
    // both services, so the raw pointers stay valid as long as `env` does.
    explicit Till(const QUrl& origin) {
        api = &env.registry().put(std::make_unique<ApiService>(env.registry(), origin));
        api->setSyncTimeout(kSyncTimeout);
        sync = &env.registry().put(std::make_unique<SyncService>(env.registry()));
    }

    // Logs in through the API directly and stores the token from data.token under the secure
    // store's token key, where the sync code reads it. Returns false on a request error or an
    // empty token.
    bool logIn(const QString& email = kEmail, const QString& password = kPassword) {
        auto reply = finish(api->login(email, password));
        if (reply->error)
            return false;
        const QString token = reply->value->value("data").toObject().value("token").toString();
        env.secureStore().values().insert(SecureStorageService::tokenKey(), token);
        return !token.isEmpty();
    }

    QSqlDatabase db() { return env.db(); }
    // Returns the first column of the first row, so the statement must yield at least one row.
    qint64 count(const QString& statement, const QVariantList& binds = {}) {
        return sql::selectOne(db(), statement, binds)->first().toLongLong();
    }
    qint64 stok(qint64 produk) {
        return count("SELECT stok FROM produk WHERE id_produk = ?", {produk});
    }

    // A sale of `jumlah` units of product 1 at 3,500, with the local stock moved as the till
    // does; `createdAt` tells the sales apart across tills.
    qint64 sell(const QString& createdAt, qint64 jumlah = 1) {
        // The sale, its line and the stock change commit together. For example, jumlah 2 gives
        // total 7000, kembalian 43000 and stock minus 2; is_synced 0 marks both rows for the next
        // push.
        sql::Transaction transaction(db());
        const qint64 id = sql::insert(db(), "penjualan",
                                      {{"total_item", jumlah},
                                       {"total_harga", jumlah * 3500},
                                       {"bayar", 50000},
                                       {"diterima", jumlah * 3500},
                                       {"kembalian", 50000 - jumlah * 3500},
                                       {"created_at", createdAt},
                                       {"is_synced", 0}});
        sql::insert(db(), "penjualan_detail",
                    {{"id_penjualan", id},
                     {"id_produk", 1},
                     {"nama_produk", "Air Mineral 600ml"},
                     {"harga_jual", 3500},
                     {"jumlah", jumlah},
                     {"subtotal", jumlah * 3500},
                     {"created_at", createdAt},
                     {"is_synced", 0}});
        sql::exec(db(), "UPDATE produk SET stok = stok - ? WHERE id_produk = 1", {jumlah});
        transaction.commit();
        return id;
    }

    // A return of `jumlah` units of product 1 of sale `sale`, stock moved back as the till does.
    qint64 returnSale(qint64 sale, const QString& createdAt, qint64 jumlah = 1) {
        // Return and line commit together with the stock going back up. For example, jumlah 1
        // refunds 3500 and adds 1 to product 1. No is_synced value is written here.
        sql::Transaction transaction(db());
        const qint64 id = sql::insert(db(), "penjualan_return",
                                      {{"id_penjualan", sale},
                                       {"alasan", "Rusak"},
                                       {"total_item", jumlah},
                                       {"total_refund", jumlah * 3500},
                                       {"created_at", createdAt}});
        sql::insert(db(), "penjualan_return_detail",
                    {{"id_return", id},
                     {"id_produk", 1},
                     {"jumlah", jumlah},
                     {"harga_jual", 3500},
                     {"subtotal", jumlah * 3500}});
        sql::exec(db(), "UPDATE produk SET stok = stok + ? WHERE id_produk = 1", {jumlah});
        transaction.commit();
        return id;
    }

    // Returns as "<time of the return> <time of its sale>" → how often, with the number of
    // their lines.
    QMap<QString, qint64> returns() {
        // The key pairs each return's stamp with its sale's stamp, e.g. "…10:05… …10:01…" → 1, so
        // the same return can be matched across tills whose ids differ. The LEFT JOIN keys a
        // return whose sale is missing with "-", and the extra "lines" key counts all return
        // lines.
        QMap<QString, qint64> found;
        for (const sql::Row& row :
             sql::select(db(), "SELECT r.created_at || ' ' || IFNULL(p.created_at, '-') AS k, "
                               "COUNT(*) AS n FROM penjualan_return r LEFT JOIN penjualan p ON "
                               "p.id_penjualan = r.id_penjualan GROUP BY 1"))
            found.insert(row.value("k").toString(), row.value("n").toLongLong());
        found.insert("lines", count("SELECT COUNT(*) FROM penjualan_return_detail"));
        return found;
    }

    // The sales as time stamp → local id, and how often each stamp occurs.
    QMap<QString, qint64> sales() {
        // A count above 1 for a stamp shows a sale that was stored twice.
        QMap<QString, qint64> byStamp;
        for (const sql::Row& row :
             sql::select(db(), "SELECT created_at, COUNT(*) AS n FROM penjualan GROUP BY 1"))
            byStamp.insert(row.value("created_at").toString(), row.value("n").toLongLong());
        return byStamp;
    }
    // Assumes exactly one sale carries the stamp; used to compare local ids across tills.
    qint64 saleId(const QString& createdAt) {
        return count("SELECT id_penjualan FROM penjualan WHERE created_at = ?", {createdAt});
    }

    // What an automatic run does with transactions.
    QString syncTransactions() {
        auto pushed = finish(sync->pushData());
        if (pushed->error)
            return failure(*pushed);
        const SyncWindow window = sync->currentWindow();
        auto pulled = finish(sync->pullTransaksi(window.dari, window.sampai));
        return failure(*pulled);
    }

    // Declared first, so it is destroyed last, after nothing refers to its registry any more.
    TestEnv env;
    ApiService* api = nullptr;
    SyncService* sync = nullptr;
};

// The service with one shop, its account and the shop's master data pushed by a first till.
struct Shop {
    // Any failure to create the account or start the service aborts the whole run, since no test
    // can go on without it.
    Shop() {
        if (!cloud.addUser(kEmail, QStringLiteral("Kasir Satu"), 2, kPassword) || !cloud.start())
            qFatal("tarvo-cloud did not start: %s", qPrintable(cloud.errorString()));
    }

    // An empty origin means talking to the service directly; a till that cannot log in aborts the
    // run.
    std::unique_ptr<Till> till(const QUrl& origin = {}) {
        auto till = std::make_unique<Till>(origin.isEmpty() ? cloud.origin() : origin);
        if (!till->logIn())
            qFatal("login failed");
        return till;
    }

    // Category 1 and products 1 and 2 with 100 in stock, sent by `till` with a push of everything.
    static void seedMasterData(Till& till) {
        const QSqlDatabase db = till.db();
        sql::exec(db, "INSERT INTO kategori (id_kategori, nama_kategori, created_at) "
                      "VALUES (1, 'Minuman', '2024-01-02T08:00:00.000000')");
        sql::exec(db, "INSERT INTO produk (id_produk, id_kategori, kode_produk, barcode, "
                      "nama_produk, merk, harga_beli, diskon, harga_jual, stok, created_at) VALUES "
                      "(1, 1, 'P001', '899100', 'Air Mineral 600ml', 'Segar', 2500, 0, 3500, 100, "
                      "'2024-01-02T08:00:00.000000'), "
                      "(2, 1, 'P002', '899200', 'Teh Botol', NULL, 3200, 200, 4500, 100, "
                      "'2024-01-02T08:00:00.000000')");
        sql::exec(db, "INSERT INTO supplier (id_supplier, nama, alamat, telepon, created_at) "
                      "VALUES (1, 'CV Makmur', 'Jl. Riau 8', '022-1', '2024-01-02T08:00:00')");
    }

    // The relay between tills and the service, started on first use.
    FaultProxy& proxy() {
        // The relay starts on first use. Its late replies come after twice the sync timeout (3000
        // ms against 1500 ms), so a LateReply request always times out on the till while the
        // service still handles it.
        if (!m_proxy) {
            m_proxy = std::make_unique<FaultProxy>(cloud.origin());
            if (!m_proxy->start())
                qFatal("the relay did not start");
            m_proxy->setLateReplyDelay(kSyncTimeout * 2);
        }
        return *m_proxy;
    }

    // A second till, behind the relay, that took the master data a first till pushed.
    std::unique_ptr<Till> tillBehindProxy() {
        // Logs in through the relay and pulls the master data. The pull has to succeed, or the run
        // aborts.
        auto till = this->till(proxy().origin());
        if (finish(till->sync->pullData())->error)
            qFatal("pull of the master data failed");
        return till;
    }

    // The same after a first till, gone since, pushed the master data.
    std::unique_ptr<Till> secondTillBehindProxy() {
        // The direct first till exists only for this statement; what it pushed stays on the
        // service for the second till to pull.
        pushMasterData(*till());
        return tillBehindProxy();
    }

    void pushMasterData(Till& till) {
        seedMasterData(till);
        auto pushed = finish(till.sync->pushAllData());
        if (pushed->error)
            qFatal("push of everything failed: %s", qPrintable(failure(*pushed)));
    }

    // Sales the service keeps, as time stamp → how often.
    QMap<QString, qint64> serviceSales() {
        // The service's own table, keyed the same way as Till::sales, so the two maps compare
        // directly.
        return serviceCounts("SELECT created_at, COUNT(*) FROM store_sales GROUP BY 1");
    }
    // Returns the service keeps, keyed as Till::returns.
    QMap<QString, qint64> serviceReturns() {
        // Joins each return to its sale within the same store to get the sale's stamp, and adds
        // the "lines" count, giving the same shape as Till::returns.
        QMap<QString, qint64> found = serviceCounts(
            "SELECT r.created_at || ' ' || IFNULL(s.created_at, '-'), COUNT(*) FROM "
            "store_returns r LEFT JOIN store_sales s ON s.store_id = r.store_id AND s.id = "
            "r.id_penjualan GROUP BY 1");
        found.insert(
            "lines",
            serviceCounts("SELECT 'lines', COUNT(*) FROM store_return_lines").value("lines"));
        return found;
    }
    // A statement's rows of (key, count) on the service's database.
    QMap<QString, qint64> serviceCounts(const QString& statement) {
        // Each read uses a new connection name. The inner block drops `db` and `q` before
        // removeDatabase, which needs no copy of the connection left alive. Opening the file
        // read-only keeps the test from writing to the service's file.
        const QString name = QStringLiteral("service-%1").arg(++m_reads);
        QMap<QString, qint64> byKey;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(cloud.databasePath());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                qFatal("cannot read the service's database");
            QSqlQuery q(db);
            q.exec(statement);
            while (q.next())
                byKey.insert(q.value(0).toString(), q.value(1).toLongLong());
        }
        QSqlDatabase::removeDatabase(name);
        return byKey;
    }

    CloudServerProcess cloud;
    std::unique_ptr<FaultProxy> m_proxy;
    int m_reads = 0;
};

// A stamp for 10:<minute> on one fixed day, zero-padded: stamp(5) is "2024-03-04T10:05:00.000000".
QString stamp(int minute) {
    return QStringLiteral("2024-03-04T10:%1:00.000000").arg(minute, 2, 10, QLatin1Char('0'));
}

// Works on a copy; keys that are not in the row are ignored.
sql::Row withoutKeys(sql::Row row, const QStringList& keys) {
    for (const QString& key : keys)
        row.remove(key);
    return row;
}

} // namespace

class TestSyncCloud final : public QObject {
    Q_OBJECT
private slots:
    void demoTillFillsItselfOnItsFirstAutomaticRun() {
        // The demo account's password comes from this variable, so it is set before the service
        // starts with --demo.
        qputenv("TARVO_DEMO_PASSWORD", "demo-rahasia-1");
        CloudServerProcess cloud;
        QVERIFY2(cloud.start({QStringLiteral("--demo")}), qPrintable(cloud.errorString()));
        Till till(cloud.origin());
        ServiceRegistry& registry = till.env.registry();
        registry.put<Connectivity>(std::make_unique<ManualConnectivity>());
        registry.put<AppLifecycle>(std::make_unique<ManualAppLifecycle>());
        // Short delays make each automatic run start within milliseconds; retryFirst 200 ms makes
        // the first retry after a failed run come quickly.
        AutoSyncService::Delays delays;
        delays.afterStart = 10ms;
        delays.afterReconnect = 10ms;
        delays.afterTransaction = 10ms;
        delays.retryFirst = 200ms;
        auto& autoSync = registry.put(std::make_unique<AutoSyncService>(registry, delays));
        QSignalSpy finished(&autoSync, &AutoSyncService::syncFinished);
        // Before the first login the service refuses the run.
        QVERIFY(finished.wait(20000));
        QVERIFY(!autoSync.lastError().isEmpty());
        QCOMPARE(till.count("SELECT COUNT(*) FROM produk"), 0);

        // After logging into the demo account, the next automatic run fills the empty till: 30
        // products, 3 members, categories, and settings with promo HEMAT10 and 11% PPN.
        auto& auth = registry.put(std::make_unique<AuthController>(registry));
        auto login = finish(
            auth.login(QStringLiteral("kasir@tarvo.local"), QStringLiteral("demo-rahasia-1")));
        QCOMPARE(login->value, std::optional<bool>(true));
        QVERIFY(finished.wait(20000));
        QCOMPARE(autoSync.lastError(), QString());
        QCOMPARE(till.count("SELECT COUNT(*) FROM produk"), 30);
        QCOMPARE(till.count("SELECT COUNT(*) FROM member"), 3);
        QVERIFY(till.count("SELECT COUNT(*) FROM kategori") > 0);
        QCOMPARE(till.count("SELECT COUNT(*) FROM setting WHERE promo_aktif = 1 AND "
                            "promo_kode = 'HEMAT10'"),
                 1);
        QCOMPARE(till.count("SELECT COUNT(*) FROM setting WHERE ppn_aktif = 1 AND "
                            "ppn_persen = 11"),
                 1);

        // Later runs only refresh stock: a product of this till's own stays.
        sql::exec(till.db(), "UPDATE produk SET nama_produk = 'Diganti' WHERE id_produk = 1");
        // The manual run refreshes stock only, so the product renamed to 'Diganti' keeps its local
        // name.
        QVERIFY(!finish(autoSync.syncManual())->error);
        QCOMPARE(autoSync.lastError(), QString());
        QCOMPARE(till.count("SELECT COUNT(*) FROM produk WHERE nama_produk = 'Diganti'"), 1);

        // A sale while the service is stopped fails its run; the service back on its port gets
        // it from the next try, with no sale, network change or periodic run to start one.
        const int port = cloud.origin().port();
        cloud.stop();
        const qint64 sale = till.sell(stamp(1));
        autoSync.triggerAfterTransaction();
        QVERIFY(finished.wait(20000));
        QVERIFY(!autoSync.lastError().isEmpty());
        // The one unsynced sale stays pending after the failed run.
        QCOMPARE(autoSync.pendingCount(), 1);
        // Restarted on the old port because the till's ApiService still uses the first origin.
        QVERIFY(cloud.start({QStringLiteral("--demo"), "--port", QString::number(port)}));
        // The count is refreshed at the end of a successful run.
        QTRY_COMPARE_WITH_TIMEOUT(autoSync.pendingCount(), 0, 20000);
        QCOMPARE(autoSync.lastError(), QString());
        QCOMPARE(till.count("SELECT is_synced FROM penjualan WHERE id_penjualan = ?", {sale}), 1);
    }

    // Snapshots seven transaction tables on A, pushes them, then lets B pull master data and the
    // window. Every column except the local ones must arrive unchanged on both tills.
    void pushThenPullKeepsEveryColumn() {
        Shop shop;
        auto a = shop.till();
        shop.pushMasterData(*a);
        const QSqlDatabase db = a->db();
        sql::exec(db, "INSERT INTO member (id_member, kode_member, nama, created_at) "
                      "VALUES (7, 'MBR-1', 'Siti', '2024-01-05T10:00:00.000000')");
        sql::exec(db,
                  "INSERT INTO penjualan (id_penjualan, id_member, total_item, total_harga, "
                  "diskon, promo_kode, promo_tipe, promo_nilai, promo_nominal, ppn_nominal, bayar, "
                  "diterima, kembalian, created_at, updated_at, is_synced) VALUES (5, 7, 3, "
                  "11880, 500, 'HEMAT10', 'persen', 10.0, 1200, 1080, 20000, 11880, 8120, "
                  "'2024-03-04T09:15:30.123456', '2024-03-04T09:20:00.000000', 0)");
        sql::exec(db,
                  "INSERT INTO penjualan_detail (id_penjualan, id_produk, nama_produk, harga_jual, "
                  "jumlah, diskon, subtotal, created_at, updated_at, is_synced) VALUES "
                  "(5, 1, 'Air Mineral 600ml', 3500, 2, 0, 7000, '2024-03-04T09:15:30.123456', "
                  "NULL, 0), (5, 2, 'Teh Botol', 4500, 1, 200, 4300, "
                  "'2024-03-04T09:15:30.123456', NULL, 0)");
        sql::exec(db, "INSERT INTO pembelian (id_pembelian, id_supplier, total_item, total_harga, "
                      "diskon, bayar, status_bayar, created_at, updated_at, is_synced) VALUES "
                      "(3, 1, 10, 25000, 1000, 0, 'hutang', '2024-03-03T08:00:00.000000', "
                      "'2024-03-03T08:05:00.000000', 0)");
        sql::exec(db, "INSERT INTO pembelian_detail (id_pembelian, id_produk, nama_produk, "
                      "harga_beli, jumlah, subtotal, created_at, is_synced) VALUES (3, 1, "
                      "'Air Mineral 600ml', 2500, 10, 25000, '2024-03-03T08:00:00.000000', 0)");
        sql::exec(db, "INSERT INTO pengeluaran (id_pengeluaran, deskripsi, nominal, created_at, "
                      "updated_at, is_synced) VALUES (4, 'Listrik', 200000, "
                      "'2024-03-02T12:00:00.000000', '2024-03-02T12:30:00.000000', 0)");
        // A return of the tea, made before the sale was pushed: it follows its sale.
        sql::exec(db, "INSERT INTO penjualan_return (id_return, id_penjualan, alasan, total_item, "
                      "total_refund, created_at) VALUES (9, 5, 'Salah rasa', 1, 4300, "
                      "'2024-03-04T11:00:00.000000')");
        sql::exec(db, "INSERT INTO penjualan_return_detail (id_return, id_produk, jumlah, "
                      "harga_jual, subtotal) VALUES (9, 2, 1, 4500, 4300)");
        const QStringList tables{"penjualan",
                                 "penjualan_detail",
                                 "pembelian",
                                 "pembelian_detail",
                                 "pengeluaran",
                                 "penjualan_return",
                                 "penjualan_return_detail"};
        // Line ids are the service's to number, is_synced is what the push changes and a
        // transaction's updated_at never leaves the till.
        const QStringList local{"is_synced", "id_penjualan_detail", "id_pembelian_detail",
                                "id_return_detail", "updated_at"};
        // ORDER BY 1 sorts by the id column, so rows before and after pair up by position.
        QHash<QString, sql::Rows> before;
        for (const QString& table : tables)
            before[table] = sql::select(db, "SELECT * FROM " + table + " ORDER BY 1");

        QCOMPARE(a->syncTransactions(), QString());
        auto b = shop.till();
        QVERIFY(!finish(b->sync->pullData())->error);
        const SyncWindow window = b->sync->currentWindow();
        QVERIFY(!finish(b->sync->pullTransaksi(window.dari, window.sampai))->error);

        for (Till* till : {a.get(), b.get()}) {
            for (const QString& table : tables) {
                const sql::Rows after =
                    sql::select(till->db(), "SELECT * FROM " + table + " ORDER BY 1");
                // Equal sizes show that nothing was duplicated or lost by the round trip.
                QCOMPARE(after.size(), before[table].size());
                for (qsizetype i = 0; i < after.size(); ++i) {
                    // Return lines follow their return and have no flag of their own.
                    if (table != "penjualan_return_detail")
                        QCOMPARE(after[i].value("is_synced").toInt(), 1);
                    sql::Row expected = withoutKeys(before[table][i], local);
                    // Another till cannot know this till's payment status of a purchase.
                    if (till == b.get() && table == "pembelian")
                        expected.remove("status_bayar");
                    const sql::Row actual =
                        withoutKeys(after[i], local + (till == b.get() && table == "pembelian"
                                                           ? QStringList{"status_bayar"}
                                                           : QStringList{}));
                    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                        QVERIFY2(actual.value(it.key()) == it.value(),
                                 qPrintable(QStringLiteral("%1.%2: %3 became %4")
                                                .arg(table, it.key(), it.value().toString(),
                                                     actual.value(it.key()).toString())));
                }
            }
        }
        // The service moved its stock with the sale, the purchase and the return.
        QVERIFY(!finish(b->sync->pullStokProduk())->error);
        // Product 1: 100 - 2 sold + 10 bought = 108. Product 2: 100 - 1 sold + 1 returned = 100.
        QCOMPARE(b->stok(1), 100 - 2 + 10);
        QCOMPARE(b->stok(2), 100 - 1 + 1);
    }

    void refusedPushLeavesRowsUnsyncedAndThePullKeepsThem() {
        Shop shop;
        auto a = shop.till();
        shop.pushMasterData(*a);
        a->sell(stamp(1));
        // A negative total is refused by the service, and with it the whole push.
        const qint64 bad = a->sell(stamp(2));
        sql::exec(a->db(), "UPDATE penjualan SET total_harga = -1 WHERE id_penjualan = ?", {bad});

        // The run reports no error, yet both sales and both lines stay unsynced and the service
        // stores neither.
        QCOMPARE(a->syncTransactions(), QString());
        QCOMPARE(a->count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 2);
        QCOMPARE(a->count("SELECT COUNT(*) FROM penjualan_detail WHERE is_synced = 0"), 2);
        QCOMPARE(a->sales(), (QMap<QString, qint64>{{stamp(1), 1}, {stamp(2), 1}}));
        QVERIFY(shop.serviceSales().isEmpty());
    }

    void unsyncedSaleInTheWindowSurvivesAFullSync() {
        Shop shop;
        auto a = shop.till();
        shop.pushMasterData(*a);
        a->sell(stamp(1));
        QCOMPARE(a->syncTransactions(), QString());
        auto b = shop.till();
        QVERIFY(!finish(b->sync->pullData())->error);
        // Till B has not pulled yet: its own sale takes id 1, which the service holds for A's.
        b->sell(stamp(2));
        // B's push and pull happen inside one syncAll; its sale must end up synced with its one
        // line still attached after the renumbering.
        QVERIFY(!finish(b->sync->syncAll())->error);
        QCOMPARE(b->env.notifier().lastMessage(),
                 QStringLiteral("Sinkronisasi berhasil diselesaikan"));
        QCOMPARE(shop.serviceSales(), (QMap<QString, qint64>{{stamp(1), 1}, {stamp(2), 1}}));
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 0);
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan_detail WHERE id_penjualan = ?",
                          {b->saleId(stamp(2))}),
                 1);
        QCOMPARE(b->syncTransactions(), QString());
        // After each till pulls, both hold exactly the service's sales, and the same stamp has the
        // same local id on A and on B.
        QCOMPARE(b->sales(), shop.serviceSales());
        QCOMPARE(a->syncTransactions(), QString());
        QCOMPARE(a->sales(), shop.serviceSales());
        QCOMPARE(a->saleId(stamp(2)), b->saleId(stamp(2)));
    }

    void pushAllThenPullOnASecondTill() {
        Shop shop;
        auto a = shop.till();
        shop.seedMasterData(*a);
        // A sale of 3 taken before the first push of everything; it is pushed along with the
        // master data.
        a->sell(stamp(1), 3);
        QVERIFY(!finish(a->sync->pushAllData())->error);
        QCOMPARE(a->count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 0);

        auto b = shop.till();
        QVERIFY(!finish(b->sync->pullData())->error);
        QVERIFY(!finish(b->sync->pullStokProduk())->error);
        QCOMPARE(b->syncTransactions(), QString());
        for (const QString& table :
             {QStringLiteral("kategori"), QStringLiteral("produk"), QStringLiteral("supplier")}) {
            const QString select = "SELECT * FROM " + table + " ORDER BY 1";
            sql::Rows expected = sql::select(a->db(), select);
            sql::Rows actual = sql::select(b->db(), select);
            // is_synced and updated_at are local bookkeeping, so every other column of the master
            // data must match between the tills.
            for (sql::Row& row : expected)
                row = withoutKeys(row, {"is_synced", "updated_at"});
            for (sql::Row& row : actual)
                row = withoutKeys(row, {"is_synced", "updated_at"});
            QCOMPARE(actual, expected);
        }
        // The product pushed with the sale already counted it: stock moved once.
        QCOMPARE(b->stok(1), 97);
        QCOMPARE(b->sales(), (QMap<QString, qint64>{{stamp(1), 1}}));
    }

    void pulledProductWithAnUnknownColumnLeavesTheMasterDataUntouched() {
        Shop shop;
        auto b = shop.secondTillBehindProxy();
        FaultProxy& proxy = shop.proxy();
        const sql::Rows before = sql::select(b->db(), "SELECT * FROM produk ORDER BY 1");
        QCOMPARE(before.size(), 2);

        // A canned pull reply whose product carries an unknown column with a statement in its
        // name. The pull must fail and leave products and the one category as they were.
        proxy.answerWith(R"({"status":"success","data":{"kategori":[],"produk":[{"id_produk":9,)"
                         R"("id_kategori":1,"nama_produk":"Baru","harga_beli":1,"harga_jual":2,)"
                         R"("stok":1,"warna; DROP TABLE produk":"merah"}]}})");
        proxy.setFault(FaultProxy::Fault::Canned, "/sync/pull ");
        auto pulled = finish(b->sync->pullData());
        QVERIFY(pulled->error);
        QCOMPARE(proxy.faulted(), 1);
        QCOMPARE(sql::select(b->db(), "SELECT * FROM produk ORDER BY 1"), before);
        QCOMPARE(b->count("SELECT COUNT(*) FROM kategori"), 1);
    }

    void lostReplyThenRetryStoresTheSaleOnce() {
        Shop shop;
        auto b = shop.secondTillBehindProxy();
        FaultProxy& proxy = shop.proxy();
        b->sell(stamp(1), 2);

        // With a late reply the service stores the sale while the till times out, so the till gets
        // ApiConnectionError and keeps the sale unsynced although the service already has it once.
        proxy.setFault(FaultProxy::Fault::LateReply, "/sync/push");
        QVERIFY(finish(b->sync->pushData())->errorAs<ApiConnectionError>());
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 1);
        QCOMPARE(shop.serviceSales(), (QMap<QString, qint64>{{stamp(1), 1}}));

        proxy.setFault(FaultProxy::Fault::None);
        // The retry pushes the same sale again; the service still holds it once, and stock moves
        // once: 100 - 2 = 98.
        QCOMPARE(b->syncTransactions(), QString());
        QCOMPARE(shop.serviceSales(), (QMap<QString, qint64>{{stamp(1), 1}}));
        QCOMPARE(b->sales(), (QMap<QString, qint64>{{stamp(1), 1}}));
        QVERIFY(!finish(b->sync->pullStokProduk())->error);
        QCOMPARE(b->stok(1), 98);
    }

    void lostReplyThenRetryStoresTheReturnOnce() {
        Shop shop;
        auto b = shop.secondTillBehindProxy();
        FaultProxy& proxy = shop.proxy();
        // Sale of 2 at minute 1 and its return at minute 5, both pushed in the next run.
        b->returnSale(b->sell(stamp(1), 2), stamp(5));
        // The sale, then in a second request its return.
        QCOMPARE(b->syncTransactions(), QString());
        b->returnSale(b->saleId(stamp(1)), stamp(6));

        proxy.setFault(FaultProxy::Fault::LateReply, "/sync/push");
        // The second return reaches the service, but the till never sees the reply, so its return
        // stays unsynced.
        QVERIFY(finish(b->sync->pushData())->errorAs<ApiConnectionError>());
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan_return WHERE is_synced = 0"), 1);

        proxy.setFault(FaultProxy::Fault::None);
        QCOMPARE(b->syncTransactions(), QString());
        const QMap<QString, qint64> expected{
            {stamp(5) + ' ' + stamp(1), 1}, {stamp(6) + ' ' + stamp(1), 1}, {"lines", 2}};
        QCOMPARE(shop.serviceReturns(), expected);
        QCOMPARE(b->returns(), expected);
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan_return WHERE is_synced = 0"), 0);
        QVERIFY(!finish(b->sync->pullStokProduk())->error);
        // 100 - 2 sold + 1 + 1 returned = 100; a return stored twice would give 101.
        QCOMPARE(b->stok(1), 100 - 2 + 1 + 1);
    }

    void twoTillsOfflineConverge() {
        Shop shop;
        auto a = shop.till();
        shop.pushMasterData(*a);
        auto b = shop.till();
        QVERIFY(!finish(b->sync->pullData())->error);
        a->sell(stamp(1));
        QCOMPARE(a->syncTransactions(), QString());
        QCOMPARE(b->syncTransactions(), QString());

        // While the service is away both tills sell under the same local ids; A takes a return
        // on one of its new sales, B removes A's first sale and one of its own new ones into
        // the archive.
        const int port = shop.cloud.origin().port();
        shop.cloud.stop();
        // With the service stopped, A's and B's new sales take the same local ids, each till
        // counting on from its own rows.
        const qint64 returned = a->sell(stamp(10), 2);
        a->sell(stamp(11));
        a->returnSale(returned, stamp(30));
        b->sell(stamp(20));
        const qint64 unpushed = b->sell(stamp(21));
        // B's return has the same local id as A's, and its sale is renumbered on the way.
        b->returnSale(b->sell(stamp(22), 3), stamp(31));
        PenjualanController penjualan(b->env.registry());
        for (const qint64 id : {b->saleId(stamp(1)), unpushed})
            QVERIFY(penjualan.hapusPenjualan({{"id_penjualan", id}, {"total_item", 1}}));
        // A's run fails while the service is away.
        QVERIFY(!a->syncTransactions().isEmpty());

        // Back on its old port, where the tills look for it.
        QVERIFY(shop.cloud.start({"--port", QString::number(port)}));
        // A, B, A, B: in the second round each till pulls what the other pushed after its own
        // first run.
        for (Till* till : {a.get(), b.get(), a.get(), b.get()})
            QCOMPARE(till->syncTransactions(), QString());
        for (Till* till : {a.get(), b.get()})
            QVERIFY(!finish(till->sync->pullStokProduk())->error);

        QMap<QString, qint64> expected{
            {stamp(1), 1}, {stamp(10), 1}, {stamp(11), 1}, {stamp(20), 1}, {stamp(22), 1}};
        QCOMPARE(shop.serviceSales(), expected);
        QCOMPARE(a->sales(), expected);
        // A sale this till removed stays removed; the other till's sales under the id of its
        // own unpushed removed sale arrive all the same.
        expected.remove(stamp(1));
        QCOMPARE(b->sales(), expected);
        for (const QString& sale : expected.keys())
            QCOMPARE(a->saleId(sale), b->saleId(sale));
        // 100 - 1 (minute 1) - 2 (10) - 1 (11) - 1 (20) - 3 (22) + 1 + 1 (the two returns) = 94;
        // the removed sale of minute 21 adds no term.
        QCOMPARE(a->stok(1), 100 - 1 - 2 - 1 - 1 - 3 + 1 + 1);
        QCOMPARE(b->stok(1), a->stok(1));
        // Both returns on both tills and the service, each once and with its sale; the archive
        // still points at A's first sale.
        const QMap<QString, qint64> returns{
            {stamp(30) + ' ' + stamp(10), 1}, {stamp(31) + ' ' + stamp(22), 1}, {"lines", 2}};
        QCOMPARE(shop.serviceReturns(), returns);
        QCOMPARE(a->returns(), returns);
        QCOMPARE(b->returns(), returns);
        // Equal id sums show that the returns carry the same ids on both tills.
        QCOMPARE(a->count("SELECT SUM(id_return) FROM penjualan_return"),
                 b->count("SELECT SUM(id_return) FROM penjualan_return"));
        // B's archive row for the sale of minute 1 must point at that sale's final id, the one A
        // holds.
        QCOMPARE(b->count("SELECT COUNT(*) FROM penjualan_deleted WHERE id_penjualan_asli = ?",
                          {a->saleId(stamp(1))}),
                 1);
    }

    // Each row pairs one fault with the request path it is applied to.
    void faultsLeaveEverySaleOnceEverywhere_data() {
        QTest::addColumn<FaultProxy::Fault>("fault");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("drop push") << FaultProxy::Fault::Drop << QByteArray("/sync/push");
        QTest::newRow("late push reply")
            << FaultProxy::Fault::LateReply << QByteArray("/sync/push");
        QTest::newRow("push reply cut") << FaultProxy::Fault::CutReply << QByteArray("/sync/push");
        QTest::newRow("push 500") << FaultProxy::Fault::ServerError << QByteArray("/sync/push");
        QTest::newRow("push malformed")
            << FaultProxy::Fault::MalformedJson << QByteArray("/sync/push");
        QTest::newRow("pull reply cut")
            << FaultProxy::Fault::CutReply << QByteArray("/sync/pull-transaksi");
        QTest::newRow("pull malformed")
            << FaultProxy::Fault::MalformedJson << QByteArray("/sync/pull-transaksi");
        QTest::newRow("pull 500") << FaultProxy::Fault::ServerError << QByteArray("/sync/pull");
        QTest::newRow("late pull reply")
            << FaultProxy::Fault::LateReply << QByteArray("/sync/pull-transaksi");
    }

    void faultsLeaveEverySaleOnceEverywhere() {
        QFETCH(FaultProxy::Fault, fault);
        QFETCH(QByteArray, path);
        Shop shop;
        FaultProxy& proxy = shop.proxy();
        auto a = shop.till(proxy.origin());
        shop.pushMasterData(*a);
        auto b = shop.tillBehindProxy();

        proxy.setFault(fault, path);
        int minute = 0;
        // Three rounds: A sells 1, B sells 2, and each syncs with its result ignored, giving six
        // sales at minutes 1 to 6.
        for (int round = 0; round < 3; ++round) {
            a->sell(stamp(++minute));
            b->sell(stamp(++minute), 2);
            a->syncTransactions();
            b->syncTransactions();
        }
        // At least one request really hit the fault, so the row exercised it.
        QVERIFY(proxy.faulted() > 0);

        proxy.setFault(FaultProxy::Fault::None);
        // A, B, A: A's last pull sees what B pushed after A's first clean run.
        for (Till* till : {a.get(), b.get(), a.get()})
            QCOMPARE(till->syncTransactions(), QString());
        QMap<QString, qint64> expected;
        for (int m = 1; m <= minute; ++m)
            expected.insert(stamp(m), 1);
        QCOMPARE(shop.serviceSales(), expected);
        QCOMPARE(a->sales(), expected);
        QCOMPARE(b->sales(), expected);
        for (const QString& sale : expected.keys())
            QCOMPARE(a->saleId(sale), b->saleId(sale));
        for (Till* till : {a.get(), b.get()})
            QVERIFY(!finish(till->sync->pullStokProduk())->error);
        // 100 - 3 × 1 - 3 × 2 = 91 on both tills; a sale stored twice on the service would show up
        // here as well.
        QCOMPARE(a->stok(1), 100 - 9);
        QCOMPARE(b->stok(1), 100 - 9);
    }
};

QTEST_GUILESS_MAIN(TestSyncCloud)
#include "test_sync_cloud.moc"
