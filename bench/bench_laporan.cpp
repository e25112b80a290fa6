// The profit-and-loss report on both full-size generated shops (a year of trade, about 110,000
// sales with 490,000 lines): the page's load for the last month and for the whole year, the
// figures engine on the window's own connection, and the literal definitions run on a bare
// sqlite3 connection as the floor to compare with.

#include "bench_data.h"
#include "core/controllers/laporan_controller.h"
#include "core/database/db_helper.h"
#include "core/laporan/period_figures.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "laba_rugi_reference.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

// The generated year ends on 2026-11-30; the report is read that evening.
const QDateTime kNow(QDate(2026, 11, 30), QTime(22, 0));

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return kNow; }
};

// Argument 0: 0 the grocery of gen_shop, 1 its hardware shop; argument 1: 0 the month to date,
// 1 the whole year.
QDate periodStart(const benchmark::State& state) {
    return state.range(1) ? kNow.date().addYears(-1).addDays(1)
                          : QDate(kNow.date().year(), kNow.date().month(), 1);
}

template <class Body> void onShop(benchmark::State& state, Body body) {
    try {
        ShopCopy shop(
            ShopPlan::forStyle(state.range(0) ? ShopStyle::Bangunan : ShopStyle::Kelontong));
        ServiceRegistry registry;
        registry.put<Clock>(std::make_unique<FixedClock>());
        registry.put(std::make_unique<DatabaseHelper>(shop.path()));
        registry.get<DatabaseHelper>().database();
        body(registry, shop.path());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// CPU time of the whole process (the window's thread and the reading one), in milliseconds.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void awaitTask(QCoro::Task<void> task) {
    bool done = false;
    [](QCoro::Task<void> inner, bool& flag) -> QCoro::Task<void> {
        co_await std::move(inner);
        flag = true;
    }(std::move(task), done);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What the user waits for: the page's load, read on its own connection and applied.
void BM_LoadData(benchmark::State& state) {
    onShop(state, [&](ServiceRegistry& registry, const QString&) {
        LaporanController controller(registry);
        awaitTask(controller.setStartDate(periodStart(state)));
        // The machine is shared: the CPU the load takes says more than the wall clock when
        // other work competes for the cores.
        const double cpuBefore = processCpuMs();
        for (auto _ : state)
            awaitTask(controller.loadData());
        state.counters["cpu_ms"] = (processCpuMs() - cpuBefore) / double(state.iterations());
        state.counters["days"] = double(controller.dailyRows().size());
        state.counters["sales"] = double(controller.labaRugi()->totalTransaksi);
        state.counters["debts"] = double(controller.hutangList().size());
    });
}

// The figures alone, on the connection the window uses.
void BM_DayRows(benchmark::State& state) {
    onShop(state, [&](ServiceRegistry& registry, const QString&) {
        const QSqlDatabase db = registry.get<DatabaseHelper>().database();
        for (auto _ : state) {
            benchmark::DoNotOptimize(period_figures::dayRows(db, periodStart(state), kNow.date()));
            benchmark::DoNotOptimize(period_figures::hutangList(db));
        }
    });
}

void step(sqlite3* db, const char* statement, const std::string& from, const std::string& to) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, statement, -1, &prepared, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (!from.empty()) {
        sqlite3_bind_text(prepared, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(prepared, 2, to.c_str(), -1, SQLITE_TRANSIENT);
    }
    qint64 sum = 0;
    while (sqlite3_step(prepared) == SQLITE_ROW)
        sum += sqlite3_column_int64(prepared, 1);
    sqlite3_finalize(prepared);
    benchmark::DoNotOptimize(sum);
}

// The five queries as the definitions word them (date() on every row, NOT IN for the returns),
// on a bare sqlite3 connection, without building any rows.
void BM_BareSqliteLiteral(benchmark::State& state) {
    onShop(state, [&](ServiceRegistry&, const QString& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the shop");
        const std::string from = fmtDate(periodStart(state)).toStdString();
        const std::string to = fmtDate(kNow.date()).toStdString();
        for (auto _ : state) {
            step(db, laba_rugi_reference::kSales, from, to);
            step(db, laba_rugi_reference::kCost, from, to);
            step(db, laba_rugi_reference::kPurchases, from, to);
            step(db, laba_rugi_reference::kExpenses, from, to);
            step(db, laba_rugi_reference::kDebts, {}, {});
        }
        sqlite3_close(db);
    });
}

void periods(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bangunan", "year"})
        ->Args({0, 0})
        ->Args({0, 1})
        ->Args({1, 0})
        ->Args({1, 1})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

} // namespace

BENCHMARK(BM_LoadData)->Apply(periods);
BENCHMARK(BM_DayRows)->Apply(periods);
BENCHMARK(BM_BareSqliteLiteral)->Apply(periods);
