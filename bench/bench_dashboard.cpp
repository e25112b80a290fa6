// The dashboard on both full-size generated shops (a year of trade ending 2026-11-30, the last
// day of a 30-day month, so the chart has its most days): reading the month's figures, a full
// load with its spinner, and a silent load after a new sale, with the time the user-interface
// thread was busy while it ran. The page is shown offscreen, so its updates and repaints count.

#include "bench_data.h"
#include "bench_stats.h"
#include "core/controllers/dashboard_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/laporan/dashboard_figures.h"
#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/dashboard/dashboard_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFutureWatcherBase>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench_stats::millisecondsSince;
using bench_stats::SteadyClock;

const QDateTime kNow(QDate(2026, 11, 30), QTime(20, 0));

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return kNow; }
};

// Errors would be toasts; here they end the run's figures.
class PrintingNotifier final : public Notifier {
public:
    void show(Kind kind, const QString& message) override {
        if (kind == Kind::Error)
            std::fprintf(stderr, "dashboard error: %s\n", qPrintable(message));
    }
};

// How long a piece of work held this thread: wall time, and the processor time the thread
// itself used (the difference is time other programs had the core).
struct Stretch {
    double wall = 0;
    double cpu = 0;
    // The load's own work: its start, or the hand-over of its result to the controller (the
    // future's watcher), as opposed to the page's relayout and repaint that follow.
    bool ofTheLoad = false;
};

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

template <class Work> Stretch timed(Work&& work) {
    const auto start = SteadyClock::now();
    const double cpuStart = threadCpuMilliseconds();
    work();
    return {millisecondsSince(start), threadCpuMilliseconds() - cpuStart};
}

// Times every event the application dispatches on this thread while `measuring` is on: each is
// a stretch during which the window could not react.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!measuring || depth > 0)
            return QApplication::notify(receiver, event);
        ++depth;
        bool result = false;
        // Asked before the event is handled, which may delete the receiver.
        const bool ofTheLoad = qobject_cast<QFutureWatcherBase*>(receiver) != nullptr;
        Stretch stretch = timed([&] { result = QApplication::notify(receiver, event); });
        stretch.ofTheLoad = ofTheLoad;
        stretches.push_back(stretch);
        --depth;
        return result;
    }

    bool measuring = false;
    int depth = 0;
    std::vector<Stretch> stretches;
};

TimingApplication* timingApp() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// Argument 0: the grocery of gen_shop; 1: the hardware shop of its "bangunan" style.
struct Shop {
    explicit Shop(benchmark::State& state)
        : copy(ShopPlan::forStyle(state.range(0) ? ShopStyle::Bangunan : ShopStyle::Kelontong)) {
        registry.put<Notifier>(std::make_unique<PrintingNotifier>());
        auto& clock = registry.put<Clock>(std::make_unique<FixedClock>());
        registry.put(std::make_unique<DatabaseHelper>(copy.path(), &clock)).database();
    }
    QSqlDatabase db() const { return registry.get<DatabaseHelper>().database(); }

    ShopCopy copy;
    ServiceRegistry registry;
};

// The page as the owner sees it, its first load done.
struct ShownDashboard {
    explicit ShownDashboard(ServiceRegistry& registry)
        : view(std::make_unique<DashboardView>(registry)) {
        // Only the benchmark starts loads.
        view->controller().setRefreshInterval(std::chrono::hours(1));
        view->resize(1280, 900);
        view->show();
        waitUntilIdle();
    }
    ~ShownDashboard() { view.reset(); }

    DashboardController& controller() const { return view->controller(); }
    void waitUntilIdle() const {
        while (controller().isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<DashboardView> view;
};

// One more sale today, so that the next load brings new figures to the page.
void addSale(const QSqlDatabase& db, qint64 number) {
    const QString createdAt = Clock::toIso(kNow.addSecs(-number));
    const qint64 idPenjualan = sql::insert(db, QStringLiteral("penjualan"),
                                           {{QStringLiteral("total_item"), 1},
                                            {QStringLiteral("total_harga"), 15000},
                                            {QStringLiteral("bayar"), 15000},
                                            {QStringLiteral("diterima"), 15000},
                                            {QStringLiteral("created_at"), createdAt}});
    sql::insert(db, QStringLiteral("penjualan_detail"),
                {{QStringLiteral("id_penjualan"), idPenjualan},
                 {QStringLiteral("id_produk"), 1 + number % 1000},
                 {QStringLiteral("harga_jual"), 15000},
                 {QStringLiteral("jumlah"), 1},
                 {QStringLiteral("subtotal"), 15000},
                 {QStringLiteral("created_at"), createdAt}});
}

struct LoadTimes {
    Stretch call;     // load() itself, until it waits for the pool thread
    double total = 0; // until the new figures are on the page and repainted
};

LoadTimes runLoad(DashboardController& controller, bool silent) {
    bool finished = false;
    const auto connection = QObject::connect(&controller, &DashboardController::loadFinished,
                                             [&finished] { finished = true; });
    LoadTimes times;
    const auto start = SteadyClock::now();
    times.call = timed([&] { controller.load(silent); });
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    times.total = millisecondsSince(start);
    QObject::disconnect(connection);
    return times;
}

// The month's figures and the counts, read on the program's connection: the work a load hands to
// the pool thread.
void BM_DashboardRead(benchmark::State& state) {
    try {
        Shop shop(state);
        const QSqlDatabase db = shop.db();
        for (auto _ : state) {
            benchmark::DoNotOptimize(DashboardFigures::read(db, kNow.date()));
            benchmark::DoNotOptimize(MasterCounts::read(db));
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Loads after a new sale each, timed from the call until the new figures are on the page and
// repainted, with how long the user-interface thread was held meanwhile: `block_max_ms` is the
// longest single stretch (starting the load, applying its result, repainting), in wall time,
// `block_max_cpu_ms` the same in the thread's own processor time (without the time other programs
// had the core), `block_sum_cpu_ms` all stretches together, `load_cpu_ms` the longest of the
// load's own stretches (its start, the hand-over of its result with the labels and series set);
// each the median over the iterations.
void measureLoads(benchmark::State& state, bool silent) {
    try {
        Shop shop(state);
        ShownDashboard page(shop.registry);
        TimingApplication* app = timingApp();
        std::vector<double> longestWall;
        std::vector<double> longestCpu;
        std::vector<double> totalCpu;
        std::vector<double> loadStretchCpu;
        qint64 sales = 0;
        for (auto _ : state) {
            state.PauseTiming();
            addSale(shop.db(), ++sales);
            app->stretches.clear();
            state.ResumeTiming();

            app->measuring = true;
            const LoadTimes times = runLoad(page.controller(), silent);
            app->measuring = false;
            Stretch call = times.call;
            call.ofTheLoad = true;
            app->stretches.push_back(call);
            state.SetIterationTime(times.total / 1000.0);

            double wall = 0;
            double cpu = 0;
            double cpuSum = 0;
            double loadCpu = 0;
            for (const Stretch& stretch : app->stretches) {
                wall = std::max(wall, stretch.wall);
                cpu = std::max(cpu, stretch.cpu);
                cpuSum += stretch.cpu;
                if (stretch.ofTheLoad)
                    loadCpu = std::max(loadCpu, stretch.cpu);
            }
            longestWall.push_back(wall);
            longestCpu.push_back(cpu);
            totalCpu.push_back(cpuSum);
            loadStretchCpu.push_back(loadCpu);
        }
        state.counters["block_max_ms"] = bench_stats::median(longestWall);
        state.counters["block_max_cpu_ms"] = bench_stats::median(longestCpu);
        state.counters["block_sum_cpu_ms"] = bench_stats::median(totalCpu);
        state.counters["load_cpu_ms"] = bench_stats::median(loadStretchCpu);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The refresh button: the spinner, the figures read on the pool thread, the page updated.
void BM_DashboardFullLoad(benchmark::State& state) {
    measureLoads(state, /*silent=*/false);
}

// The 30-second refresh, or the reload 600 ms after a sale: no spinner.
void BM_DashboardSilentLoad(benchmark::State& state) {
    measureLoads(state, /*silent=*/true);
}

} // namespace

// Both shops, ten runs in each of three repetitions.
void onBothShops(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("bangunan")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10)
        ->Repetitions(3);
}

BENCHMARK(BM_DashboardRead)->Apply(onBothShops);
BENCHMARK(BM_DashboardFullLoad)->Apply(onBothShops)->UseManualTime();
BENCHMARK(BM_DashboardSilentLoad)->Apply(onBothShops)->UseManualTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
