// Opening the list pages (members, suppliers, categories, purchases, expenses, sales history,
// products) and the report page on a large shop, on the offscreen platform: from the page's
// construction, which loads its rows, to its first painted picture; for the pages whose figures
// arrive from the thread pool, also the longest event while they are applied.
//
// The shop is a copy of TARVO_SHOP_DB, or of the file given with --shop FILE, or else the
// generated shop scaled to 10,000 members, suppliers and categories.

#include "bench_data.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/database/db_helper.h"
#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/kategori/kategori_view.h"
#include "gui/views/laporan/laporan_view.h"
#include "gui/views/member/member_view.h"
#include "gui/views/pembelian/pembelian_view.h"
#include "gui/views/pengeluaran/pengeluaran_view.h"
#include "gui/views/penjualan/penjualan_view.h"
#include "gui/views/produk/produk_view.h"
#include "gui/views/supplier/supplier_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString g_shopArgument;

// Errors of the page would be toasts; here they end the benchmark.
class FailingNotifier final : public Notifier {
public:
    void show(Kind kind, const QString& message) override {
        if (kind == Kind::Error)
            std::fprintf(stderr, "page error: %s\n", qPrintable(message));
    }
};

// The system's time unless a benchmark pins it (the report reads the month of "now", and the
// generated shops end on 30 November 2026).
class BenchClock final : public Clock {
public:
    QDateTime now() const override {
        return m_pinned.isValid() ? m_pinned : QDateTime::currentDateTime();
    }
    void pin(const QDateTime& now) { m_pinned = now; }

private:
    QDateTime m_pinned;
};

// This thread's CPU time in ms: on a machine shared with other work the wall time says more about
// the load than about the page.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event dispatched from the event loop, keeping the longest since the last reset
// (a freeze the user would see) with the thread's CPU time during it.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms > m_longest) {
            m_longest = ms;
            m_longestCpu = threadCpuMs() - cpu;
        }
        --m_depth;
        return result;
    }
    void resetLongest() { m_longest = m_longestCpu = 0; }
    double longestMs() const { return m_longest; }
    double longestCpuMs() const { return m_longestCpu; }

private:
    int m_depth = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
};

TimingApplication* timingApp() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// The shop the pages open: a copy, because opening a file through the program adds its indexes.
class ListShop final {
public:
    static ListShop& instance() {
        static ListShop shop;
        return shop;
    }
    ServiceRegistry& registry() { return *m_registry; }
    QString source() const { return m_source; }

private:
    ListShop() {
        m_source = g_shopArgument;
        if (m_source.isEmpty())
            m_source = qEnvironmentVariable("TARVO_SHOP_DB");
        if (m_source.isEmpty()) {
            ShopPlan plan;
            plan.members = 10000;
            plan.suppliers = 10000;
            plan.categories = 10000;
            m_source = BenchData::shopFile(plan);
        }
        const QString copy = m_dir.filePath(QStringLiteral("shop.db"));
        if (!QFile::copy(m_source, copy))
            throw std::runtime_error("cannot copy " + m_source.toStdString());
        m_registry = std::make_unique<ServiceRegistry>();
        m_registry->put<Notifier>(std::make_unique<FailingNotifier>());
        auto& clock = m_registry->put<Clock>(std::make_unique<BenchClock>());
        m_registry->put(std::make_unique<DatabaseHelper>(copy, &clock)).database();
    }

    QTemporaryDir m_dir;
    QString m_source;
    std::unique_ptr<ServiceRegistry> m_registry;
};

// The page shown at the program's usual size, laid out and painted once.
void showAndPaint(QWidget& page) {
    page.resize(1280, 760);
    page.show();
    QCoreApplication::processEvents();
    const QPixmap picture = page.grab();
    benchmark::DoNotOptimize(picture.cacheKey());
}

using PageFactory = std::function<std::unique_ptr<QWidget>(ServiceRegistry&)>;

// One iteration: the page built (its controller registered by the page loads the rows), shown
// at the program's usual size, laid out and painted once.
void openPage(benchmark::State& state, const PageFactory& make, const char* table) {
    try {
        ServiceRegistry& registry = ListShop::instance().registry();
        const QSqlDatabase db = registry.get<DatabaseHelper>().database();
        QSqlQuery count(db);
        count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
        count.next();
        state.counters["rows"] = double(count.value(0).toLongLong());
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<QWidget> page = make(registry);
            showAndPaint(*page);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            state.PauseTiming();
            page.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Runs the loop for `ms`, so that work the page left queued (figures from the pool) is done.
void runLoopFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

template <class View> std::unique_ptr<QWidget> makeView(ServiceRegistry& registry) {
    return std::make_unique<View>(registry);
}

void BM_OpenMemberPage(benchmark::State& state) {
    openPage(state, makeView<MemberView>, "member");
}
void BM_OpenSupplierPage(benchmark::State& state) {
    openPage(state, makeView<SupplierView>, "supplier");
}
void BM_OpenKategoriPage(benchmark::State& state) {
    openPage(state, makeView<KategoriView>, "kategori");
}
// The back office: the purchase page also loads the product list its form picks from.
void BM_OpenPembelianPage(benchmark::State& state) {
    openPage(state, makeView<PembelianView>, "pembelian");
}
void BM_OpenPengeluaranPage(benchmark::State& state) {
    openPage(state, makeView<PengeluaranView>, "pengeluaran");
}
void BM_OpenPenjualanPage(benchmark::State& state) {
    openPage(state, makeView<PenjualanView>, "penjualan");
}

// The product page as the program opens it: the catalogue is already loaded by the controllers
// the main layout keeps (the till or an earlier visit loaded it), so the page's own work is what
// is measured. Iteration time: construction to first paint. Counters: `open_cpu_ms` the thread's
// CPU time for it (median), `stall_ms` the longest event from the construction until the sales
// figures read on the pool have been applied.
void BM_OpenProdukPage(benchmark::State& state) {
    try {
        ServiceRegistry& registry = ListShop::instance().registry();
        if (!registry.find<ProdukController>())
            registry.put(std::make_unique<ProdukController>(registry));
        if (!registry.find<KategoriController>())
            registry.put(std::make_unique<KategoriController>(registry));
        state.counters["rows"] = double(registry.get<ProdukController>().produkList().size());
        double stall = 0;
        std::vector<double> openCpu;
        for (auto _ : state) {
            timingApp()->resetLongest();
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = threadCpuMs();
            auto page = std::make_unique<ProdukView>(registry);
            showAndPaint(*page);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            openCpu.push_back(threadCpuMs() - startCpu);
            state.SetIterationTime(took.count());
            state.PauseTiming();
            runLoopFor(1500);
            stall = std::max({stall, took.count() * 1e3, timingApp()->longestMs()});
            page.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        state.counters["stall_ms"] = stall;
        std::sort(openCpu.begin(), openCpu.end());
        if (!openCpu.empty())
            state.counters["open_cpu_ms"] = openCpu[openCpu.size() / 2];
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The report page on the shop's last evening, for the month (the page's own period) or for the
// year before it (range(0) = 1). Iteration time: the longest event from the construction until
// the figures have been applied and painted (the first paint shows a spinner; the figures are
// read on the pool). Counters: `open_ms` construction to first paint, `apply_ms` the longest
// event after it and `apply_cpu_ms` the thread's CPU time in that event, `days` the day rows.
void BM_OpenLaporanPage(benchmark::State& state) {
    try {
        ServiceRegistry& registry = ListShop::instance().registry();
        auto& clock = dynamic_cast<BenchClock&>(registry.get<Clock>());
        clock.pin(QDateTime(QDate(2026, 11, 30), QTime(19, 0)));
        const bool year = state.range(0) == 1;
        double open = 0;
        double apply = 0;
        double applyCpu = 0;
        qsizetype days = 0;
        for (auto _ : state) {
            timingApp()->resetLongest();
            const auto start = std::chrono::steady_clock::now();
            auto page = std::make_unique<LaporanView>(registry);
            page->resize(1280, 760);
            page->show();
            // The year as a picked start date sets it; the month's load the page started is
            // overtaken and dropped.
            if (year)
                page->controller().setStartDate(QDate(2025, 12, 1));
            QCoreApplication::processEvents();
            const QPixmap first = page->grab();
            benchmark::DoNotOptimize(first.cacheKey());
            open =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            while (page->controller().isLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            QCoreApplication::processEvents();
            const QPixmap applied = page->grab();
            benchmark::DoNotOptimize(applied.cacheKey());
            // The longest event includes the construction's own events; the construction itself
            // is in open_ms.
            apply = timingApp()->longestMs();
            applyCpu = timingApp()->longestCpuMs();
            days = page->controller().dailyRows().size();
            state.SetIterationTime(std::max(open, apply) / 1e3);
            state.PauseTiming();
            page.reset();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        state.counters["open_ms"] = open;
        state.counters["apply_ms"] = apply;
        state.counters["apply_cpu_ms"] = applyCpu;
        state.counters["days"] = double(days);
        clock.pin({});
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK(BM_OpenProdukPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenLaporanPage)
    ->ArgName("year")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenMemberPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenSupplierPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenKategoriPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenPembelianPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenPengeluaranPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_OpenPenjualanPage)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

int main(int argc, char** argv) {
    // --shop FILE is ours; everything else goes to Google Benchmark.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shop") == 0 && i + 1 < argc) {
            g_shopArgument = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
