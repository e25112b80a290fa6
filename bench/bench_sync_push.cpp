// The program's push of 5,000 unsynced sales of 4 lines each to tarvo-cloud on loopback, in
// batches of 500: the time from reading the rows to the last batch marked, and the longest the
// event loop went without running a 2 ms ticker meanwhile.

#include "bench_stats.h"
#include "cloud_server_process.h"
#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "core/services/secure_storage_service.h"
#include "core/services/sync_service.h"
#include "event_loop_stall.h"
#include "task_outcome.h"
#include "test_env.h"

#include <benchmark/benchmark.h>

#include <QJsonObject>

#include <memory>
#include <stdexcept>

namespace {

// 5,000 sales of 4 lines each give 20,000 detail rows, all naming products 1 to 30.
constexpr int kSales = 5000;
constexpr int kLinesPerSale = 4;
constexpr int kProducts = 30;
const QString kEmail = QStringLiteral("kasir@toko.test");
const QString kPassword = QStringLiteral("rahasia-kasir");

// Writes all rows in one transaction with is_synced 0. Each sale's lines go in first because the
// sale's total is summed from them, and each sale is stamped 37 s after the one before, starting
// at 08:00 on the start day.
void addUnsyncedSales(const QSqlDatabase& db) {
    sql::Transaction transaction(db);
    sql::Prepared sale(db, QStringLiteral("INSERT INTO penjualan (id_penjualan, total_item, "
                                          "total_harga, bayar, diterima, kembalian, created_at, "
                                          "is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"));
    sql::Prepared line(db, QStringLiteral("INSERT INTO penjualan_detail (id_penjualan, "
                                          "id_produk, nama_produk, harga_jual, jumlah, diskon, "
                                          "subtotal, created_at, is_synced) VALUES (?, ?, ?, ?, "
                                          "?, 0, ?, ?, 0)"));
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (qint64 id = 1; id <= kSales; ++id) {
        const QString createdAt =
            start.addSecs(id * 37).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
        qint64 total = 0;
        for (int i = 0; i < kLinesPerSale; ++i) {
            const qint64 produk = 1 + (id * kLinesPerSale + i) % kProducts;
            const qint64 harga = 1000 * produk;
            total += harga * 2;
            line.run({id, produk, QStringLiteral("Produk %1").arg(produk), harga, 2, harga * 2,
                      createdAt});
        }
        // total_item is 8 (4 lines × 2 units); bayar is the total plus 5000, diterima the total,
        // and kembalian 5000.
        sale.run({id, kLinesPerSale * 2, total, total + 5000, total, 5000, createdAt});
    }
    transaction.commit();
}

// Each iteration starts a fresh server and environment and logs in with timing paused, so only the
// push and its wait are timed; stalls keeps each push's longest event-loop stall.
void BM_PushDataFiveThousandSales(benchmark::State& state) {
    try {
        std::vector<double> stalls;
        for (auto _ : state) {
            state.PauseTiming();
            CloudServerProcess cloud;
            if (!cloud.addUser(kEmail, QStringLiteral("Kasir"), 2, kPassword) || !cloud.start())
                throw std::runtime_error("tarvo-cloud did not start");
            TestEnv env;
            auto& api =
                env.registry().put(std::make_unique<ApiService>(env.registry(), cloud.origin()));
            auto& sync = env.registry().put(std::make_unique<SyncService>(env.registry()));
            addUnsyncedSales(env.db());
            auto login = track(api.login(kEmail, kPassword));
            waitMeasuringLongestStall(*login);
            if (login->error)
                std::rethrow_exception(login->error);
            // The token from the login reply is stored under tokenKey() before the push starts.
            env.secureStore().values().insert(
                SecureStorageService::tokenKey(),
                login->value->value("data").toObject().value("token").toString());
            state.ResumeTiming();

            auto pushed = track(sync.pushData());
            stalls.push_back(waitMeasuringLongestStall(*pushed));
            if (pushed->error)
                std::rethrow_exception(pushed->error);

            state.PauseTiming();
            // This untimed check ends the benchmark through SkipWithError if any sale is still
            // marked unsynced.
            const auto left = sql::selectOne(
                env.db(),
                QStringLiteral("SELECT COUNT(*) AS n FROM penjualan WHERE is_synced = 0"));
            if (left->value(QStringLiteral("n")).toLongLong() != 0)
                throw std::runtime_error("the service did not take every sale");
            cloud.stop();
            state.ResumeTiming();
        }
        // longest_stall_ms is the median of the three pushes' longest stalls.
        state.counters["sales"] = kSales;
        state.counters["longest_stall_ms"] = bench_stats::median(stalls);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
// Three iterations measured in wall time, since the push waits on another process.
BENCHMARK(BM_PushDataFiveThousandSales)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
