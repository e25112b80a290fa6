// The sync pull of three months (about 27,000 sales with their lines) into the one-year shop,
// from a stub service serving the shop's own rows as canned JSON: the time from the request to
// the replaced window, and the longest the event loop went without running a 2 ms ticker
// meanwhile (a stall the window would show as a freeze). The CPU column is the event loop's thread;
// counter process_cpu_s adds every thread (the pool's writes and the stub's sending included).

#include "bench_data.h"
#include "bench_stats.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/sync_service.h"
#include "event_loop_stall.h"
#include "stub_http_server.h"
#include "task_outcome.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <ctime>
#include <memory>
#include <pthread.h>
#include <stdexcept>

namespace {

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

QJsonArray rowsOf(const QSqlDatabase& db, const QString& statement, const QVariantList& binds) {
    QJsonArray rows;
    for (const sql::Row& row : sql::select(db, statement, binds))
        rows.append(QJsonObject::fromVariantMap(row));
    return rows;
}

// The window's rows as the service gives them back: every sale, purchase and expense with its
// lines under "detail".
QByteArray windowReply(const QSqlDatabase& db, const SyncWindow& window) {
    const QVariantList binds{window.dari, window.sampai};
    const QString inWindow = QStringLiteral("DATE(created_at) BETWEEN ? AND ?");
    QJsonObject data;
    struct Kind {
        const char* table;
        const char* key;
        const char* lines;
    };
    for (const Kind& kind : {Kind{"penjualan", "id_penjualan", "penjualan_detail"},
                             Kind{"pembelian", "id_pembelian", "pembelian_detail"},
                             Kind{"pengeluaran", "id_pengeluaran", nullptr}}) {
        const QString table = QLatin1String(kind.table);
        const QString key = QLatin1String(kind.key);
        QHash<qint64, QJsonArray> lines;
        if (kind.lines) {
            for (const sql::Row& line :
                 sql::select(db,
                             QStringLiteral("SELECT d.* FROM %1 d JOIN %2 p ON p.%3 = d.%3 WHERE "
                                            "DATE(p.created_at) BETWEEN ? AND ?")
                                 .arg(QLatin1String(kind.lines), table, key),
                             binds))
                lines[line.value(key).toLongLong()].append(QJsonObject::fromVariantMap(line));
        }
        QJsonArray rows;
        for (const QJsonValue& value :
             rowsOf(db, QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, inWindow), binds)) {
            QJsonObject row = value.toObject();
            if (kind.lines)
                row.insert(QStringLiteral("detail"), lines.value(row.value(key).toInteger()));
            rows.append(row);
        }
        data.insert(table, rows);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

void BM_PullTransaksiThreeMonths(benchmark::State& state) {
    try {
        ShopCopy shop(ShopPlan::forStyle(ShopStyle::Kelontong));
        ServiceRegistry registry;
        registry.put<Clock>(
            std::make_unique<FixedClock>(QDateTime(ShopPlan().lastDay, QTime(21, 0))));
        auto& helper = registry.put(std::make_unique<DatabaseHelper>(shop.path()));
        const QSqlDatabase db = helper.database();
        // Everything the shop holds has reached the service already.
        for (const char* table :
             {"penjualan", "penjualan_detail", "pembelian", "pembelian_detail", "pengeluaran"})
            sql::exec(db, QStringLiteral("UPDATE %1 SET is_synced = 1").arg(QLatin1String(table)));

        // The service answers from a thread of its own, as a real one would from another
        // machine: its work is no stall of the program's.
        QThread serverThread;
        serverThread.start();
        QObject serverContext;
        serverContext.moveToThread(&serverThread);
        std::unique_ptr<StubHttpServer> stub;
        clockid_t stubClock = CLOCK_THREAD_CPUTIME_ID;
        bool started = false;
        QMetaObject::invokeMethod(
            &serverContext,
            [&] {
                stub = std::make_unique<StubHttpServer>();
                started = stub->start();
                pthread_getcpuclockid(pthread_self(), &stubClock);
            },
            Qt::BlockingQueuedConnection);
        const auto stopServer = qScopeGuard([&] {
            QMetaObject::invokeMethod(
                &serverContext, [&] { stub.reset(); }, Qt::BlockingQueuedConnection);
            serverThread.quit();
            serverThread.wait();
        });
        if (!started)
            throw std::runtime_error("stub server did not start");
        registry.put(std::make_unique<ApiService>(registry, stub->origin()));
        auto& sync = registry.put(std::make_unique<SyncService>(registry));
        const SyncWindow window = sync.currentWindow();
        const QByteArray reply = windowReply(db, window);
        QMetaObject::invokeMethod(
            &serverContext, [&] { stub->setReply("/api/v1/sync/pull-transaksi", 200, reply); },
            Qt::BlockingQueuedConnection);

        std::vector<double> stalls;
        std::vector<double> cpu;
        std::vector<double> stubCpu;
        PullSummary summary;
        const bool everySaleChanged = state.range(0) != 0;
        for (auto _ : state) {
            if (everySaleChanged) {
                // The till's copy of every sale of the window differs from the service's, so
                // the pull writes each one again with its lines.
                state.PauseTiming();
                sql::exec(db,
                          QStringLiteral("UPDATE penjualan SET updated_at = 'lama' WHERE "
                                         "DATE(created_at) BETWEEN ? AND ?"),
                          {window.dari, window.sampai});
                state.ResumeTiming();
            }
            const double cpuBefore = processCpuSeconds();
            const double stubBefore = cpuSeconds(stubClock);
            auto outcome = track(sync.pullTransaksi(window.dari, window.sampai));
            const double longest = waitMeasuringLongestStall(*outcome);
            cpu.push_back(processCpuSeconds() - cpuBefore);
            stubCpu.push_back(cpuSeconds(stubClock) - stubBefore);
            if (outcome->error)
                std::rethrow_exception(outcome->error);
            summary = *outcome->value;
            stalls.push_back(longest);
        }
        state.counters["process_cpu_s"] = bench_stats::median(cpu);
        // The stub's sending, part of the process's figure but no work of the program's.
        state.counters["stub_cpu_s"] = bench_stats::median(stubCpu);
        state.counters["sales"] = summary.penjualan;
        state.counters["reply_MiB"] = double(reply.size()) / (1024.0 * 1024.0);
        state.counters["longest_stall_ms"] = bench_stats::median(stalls);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
// Argument 0: the service gives every row back as the till stores it; 1: every sale changed.
BENCHMARK(BM_PullTransaksiThreeMonths)
    ->ArgName("every_sale_changed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace
