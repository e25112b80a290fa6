// The program as a busy shop feels it, on both generated shops (kelontong and bangunan, 100,000
// products each): loading the catalogue next to a bare sqlite3 read of the same rows, the
// product page's sales figures, the till's readiness after a sale, a barcode reader's burst of
// keystrokes into the till's search field, and deleting many products at once.

#include "bench_data.h"
#include "bench_stats.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/transaksi/transaksi_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench_stats::median;
using bench_stats::SteadyClock;
using bench_stats::threadCpuMilliseconds;
constexpr auto msSince = bench_stats::millisecondsSince;

ShopStyle styleOf(const benchmark::State& state) {
    return state.range(0) == 0 ? ShopStyle::Kelontong : ShopStyle::Bangunan;
}

ShopPlan planOf(ShopStyle style, int products) {
    ShopPlan plan = ShopPlan::forStyle(style);
    plan.products = products;
    return plan;
}

struct Shop {
    explicit Shop(ShopStyle style, int products = 100000) : copy(planOf(style, products)) {
        registry.put<Clock>(std::make_unique<SystemClock>());
        registry.put(std::make_unique<DatabaseHelper>(copy.path()));
        produk = &registry.put(std::make_unique<ProdukController>(registry));
    }
    ~Shop() { registry.clear(); }
    QSqlDatabase db() { return registry.get<DatabaseHelper>().database(); }
    sqlite3* handle() { return *static_cast<sqlite3* const*>(db().driver()->handle().constData()); }

    ShopCopy copy;
    ServiceRegistry registry;
    ProdukController* produk = nullptr;
};

template <class Body> void onShop(benchmark::State& state, Body body, int products = 100000) {
    try {
        Shop shop(styleOf(state), products);
        body(shop);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// One product as a bare program would hold it.
struct BareProduct {
    qint64 numbers[7] = {};
    std::string texts[4];
    bool present[4] = {};
};

// Every product in the list's order through the bare sqlite3 API into plain records (numbers,
// std::string texts): the floor for loading the catalogue.
std::vector<BareProduct> bareRead(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT id_produk, id_kategori, harga_beli, diskon, harga_jual, stok, "
                           "is_synced, kode_produk, barcode, nama_produk, merk FROM produk "
                           "ORDER BY kode_produk ASC",
                           -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::vector<BareProduct> products;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        BareProduct& p = products.emplace_back();
        for (int i = 0; i < 7; ++i)
            p.numbers[i] = sqlite3_column_int64(statement, i);
        for (int i = 0; i < 4; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 7 + i));
            p.present[i] = text != nullptr;
            if (text)
                p.texts[i].assign(text, std::size_t(sqlite3_column_bytes(statement, 7 + i)));
        }
    }
    sqlite3_finalize(statement);
    return products;
}

// ProdukController::fetchProduk of the whole catalogue, and untimed after each iteration the
// bare read of the same rows: counters fetch_ms, bare_ms (medians) and their ratio, and the same
// in the calling thread's CPU time (fetch_cpu_ms, bare_cpu_ms, cpu_ratio), which a machine busy
// with other work disturbs less.
void BM_FetchProdukVsBare(benchmark::State& state) {
    onShop(state, [&](Shop& shop) {
        std::vector<double> fetchMs;
        std::vector<double> bareMs;
        std::vector<double> fetchCpuMs;
        std::vector<double> bareCpuMs;
        for (auto _ : state) {
            const auto start = SteadyClock::now();
            const double cpuStart = bench_stats::threadCpuMilliseconds();
            shop.produk->fetchProduk();
            fetchCpuMs.push_back(bench_stats::threadCpuMilliseconds() - cpuStart);
            fetchMs.push_back(msSince(start));
            state.PauseTiming();
            // The replaced list is freed on the thread pool; the bare read must not share the
            // cores with that.
            QThreadPool::globalInstance()->waitForDone();
            const auto bareStart = SteadyClock::now();
            const double bareCpuStart = bench_stats::threadCpuMilliseconds();
            const std::vector<BareProduct> bare = bareRead(shop.handle());
            benchmark::DoNotOptimize(bare.data());
            bareCpuMs.push_back(bench_stats::threadCpuMilliseconds() - bareCpuStart);
            bareMs.push_back(msSince(bareStart));
            state.ResumeTiming();
        }
        if (shop.produk->produkList().size() != 100000)
            throw std::runtime_error("the list does not hold 100,000 products");
        state.counters["fetch_ms"] = median(fetchMs);
        state.counters["bare_ms"] = median(bareMs);
        state.counters["ratio"] = median(fetchMs) / median(bareMs);
        state.counters["fetch_cpu_ms"] = median(fetchCpuMs);
        state.counters["bare_cpu_ms"] = median(bareCpuMs);
        state.counters["cpu_ratio"] = median(fetchCpuMs) / median(bareCpuMs);
    });
}
BENCHMARK(BM_FetchProdukVsBare)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The units sold per product that "Terlaris" and "Kurang Laris" sort by.
void BM_SalesFigures(benchmark::State& state) {
    onShop(state, [&](Shop& shop) {
        qsizetype products = 0;
        for (auto _ : state) {
            const auto figures = shop.produk->fetchSalesData();
            if (!figures)
                throw std::runtime_error("the sales figures failed");
            products = figures->size();
        }
        state.counters["products"] = double(products);
        // The figures are those of the plain grouped query.
        QHash<qint64, qint64> grouped;
        for (const sql::Row& row :
             sql::select(shop.db(), QStringLiteral("SELECT pd.id_produk, SUM(pd.jumlah) AS n "
                                                   "FROM penjualan_detail pd WHERE "
                                                   "pd.id_penjualan NOT IN (SELECT DISTINCT "
                                                   "id_penjualan FROM penjualan_return) GROUP BY "
                                                   "pd.id_produk")))
            grouped.insert(row.value(QStringLiteral("id_produk")).toLongLong(),
                           row.value(QStringLiteral("n")).toLongLong());
        if (*shop.produk->fetchSalesData() != grouped)
            throw std::runtime_error("the sales figures differ from the grouped query");
    });
}
BENCHMARK(BM_SalesFigures)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

std::vector<Produk> sellable(const QList<Produk>& list, int count, bool thirteenDigits) {
    std::vector<Produk> chosen;
    for (qsizetype i = 0; i < list.size() && int(chosen.size()) < count; i += 97) {
        const Produk& p = list.at((i * 7919) % list.size());
        if (p.stok > 100 && p.barcode && (!thirteenDigits || p.barcode->size() == 13))
            chosen.push_back(p);
    }
    if (int(chosen.size()) < count)
        throw std::runtime_error("not enough products in stock with a barcode");
    return chosen;
}

// Drains what the event loop has queued (the reload a sale posts, timers due now).
void drainEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A 5-line sale and then the next scan: from BAYAR until the till has put the next scanned
// product into the cart, including everything the sale left queued on the event loop.
void BM_SaleThenNextScan(benchmark::State& state) {
    onShop(state, [&](Shop& shop) {
        auto& till = shop.registry.put(std::make_unique<TransaksiController>(shop.registry));
        const std::vector<Produk> products = sellable(shop.produk->produkList(), 6, false);
        if (!till.cariProduk(*products.front().barcode))
            throw std::runtime_error("a barcode was not found");
        std::vector<double> readyMs;
        for (auto _ : state) {
            state.PauseTiming();
            till.kosongkanKeranjang();
            for (std::size_t i = 0; i < 5; ++i)
                till.addToCart(products[i]);
            till.setUangBayar(TransaksiController::kMaxUangBayar);
            state.ResumeTiming();

            const auto start = SteadyClock::now();
            bool done = false;
            [](TransaksiController& c, bool& finished) -> QCoro::Task<void> {
                co_await c.prosesTransaksi();
                finished = true;
            }(till, done);
            if (!done || !till.cart().isEmpty())
                throw std::runtime_error("the sale did not complete");
            drainEvents();
            if (!till.submitPencarian(*products.back().barcode))
                throw std::runtime_error("the next scan failed");
            readyMs.push_back(msSince(start));
        }
        state.counters["ready_ms"] = median(readyMs);
    });
}
BENCHMARK(BM_SaleThenNextScan)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The till's screen on the shop, shown on the offscreen platform. `indexReadyMs`: from the till
// shown until its search index (made on the thread pool) was there; a cashier does not type
// within that time of opening the till, so the benchmarks start after it.
struct TillScreen {
    explicit TillScreen(Shop& shop) {
        transaksi = &shop.registry.put(std::make_unique<TransaksiController>(shop.registry));
        view = std::make_unique<TransaksiView>(shop.registry);
        view->resize(1280, 800);
        view->show();
        const auto shown = SteadyClock::now();
        drainEvents();
        while (!transaksi->isSearchIndexed()) {
            if (msSince(shown) > 60000)
                throw std::runtime_error("the search index was not made");
            QThread::msleep(1);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        indexReadyMs = msSince(shown);
        field = view->findChild<QLineEdit*>(QStringLiteral("searchField"));
        if (!field)
            throw std::runtime_error("no search field");
        field->setFocus();
    }
    TransaksiController* transaksi = nullptr;
    std::unique_ptr<TransaksiView> view;
    QLineEdit* field = nullptr;
    double indexReadyMs = 0;
};

// One key into the search field and what the event loop does with it right after; returns
// the UI time it took.
double typeKey(QLineEdit* field, char key) {
    const auto start = SteadyClock::now();
    if (key == '\n')
        QTest::keyClick(field, Qt::Key_Return);
    else
        QTest::keyClick(field, key);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return msSince(start);
}

// A hardware reader's scan: 13 digits and Enter with about 2 ms between keys (that wait is not
// counted, what the event loop does in it is). Counters: scan_ms (median UI time of a whole
// scan), first_scan_ms (the first scan after the till opened), worst_key_ms (the slowest
// keystroke of all scans), scan_cpu_ms (median CPU time of the UI thread per scan).
void BM_ReaderBurst(benchmark::State& state) {
    onShop(state, [&](Shop& shop) {
        TillScreen till(shop);
        auto& transaksi = shop.registry.get<TransaksiController>();
        const std::vector<Produk> products = sellable(shop.produk->produkList(), 40, true);
        std::vector<double> scans;
        std::vector<double> scanCpu;
        double worstKey = 0;
        std::size_t next = 0;
        for (auto _ : state) {
            const QByteArray code = products[next % products.size()].barcode->toLatin1() + '\n';
            ++next;
            double ui = 0;
            const double cpuStart = threadCpuMilliseconds();
            for (const char key : code) {
                const double ms = typeKey(till.field, key);
                worstKey = std::max(worstKey, ms);
                ui += ms;
                QThread::usleep(2000);
                const auto idle = SteadyClock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                ui += msSince(idle);
            }
            scanCpu.push_back(threadCpuMilliseconds() - cpuStart);
            scans.push_back(ui);
            state.SetIterationTime(ui / 1000.0);
            if (!till.field->text().isEmpty())
                throw std::runtime_error("the scan was not taken");
            if (transaksi.cart().size() >= 20) {
                state.PauseTiming();
                transaksi.kosongkanKeranjang();
                state.ResumeTiming();
            }
        }
        state.counters["first_scan_ms"] = scans.front();
        state.counters["scan_ms"] = median(scans);
        state.counters["worst_key_ms"] = worstKey;
        state.counters["scan_cpu_ms"] = median(scanCpu);
    });
}
BENCHMARK(BM_ReaderBurst)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(1);

// A person typing `text` into the till's search field, 150 ms between keys: the UI time of each
// keystroke, with whatever the event loop does for it until the next key (the suggestion list).
// Counters worst_key_ms and median_key_ms, and the same in the UI thread's CPU time
// (worst_key_cpu_ms, median_key_cpu_ms), which other programs on the machine do not lengthen;
// first_key_cpu_ms is the first key after the till opened (it shows the list for the first
// time), worst_later_key_cpu_ms the worst of the others. text_mb and index_mb: the memory of
// the lower-case texts searched and of their index; index_ready_ms: see TillScreen.
void BM_TypedKeystrokes(benchmark::State& state, const char* text, int products) {
    onShop(
        state,
        [&](Shop& shop) {
            TillScreen till(shop);
            std::vector<double> keys;
            std::vector<double> keysCpu;
            for (auto _ : state) {
                till.field->clear();
                drainEvents();
                double total = 0;
                for (const char* c = text; *c; ++c) {
                    const double cpuStart = threadCpuMilliseconds();
                    double ms = typeKey(till.field, *c);
                    double cpu = threadCpuMilliseconds() - cpuStart;
                    QThread::usleep(150000);
                    const auto idle = SteadyClock::now();
                    const double idleCpu = threadCpuMilliseconds();
                    drainEvents();
                    ms += msSince(idle);
                    cpu += threadCpuMilliseconds() - idleCpu;
                    keys.push_back(ms);
                    keysCpu.push_back(cpu);
                    total += ms;
                }
                state.SetIterationTime(total / 1000.0);
            }
            state.counters["worst_key_ms"] = *std::max_element(keys.begin(), keys.end());
            state.counters["median_key_ms"] = median(keys);
            state.counters["worst_key_cpu_ms"] = *std::max_element(keysCpu.begin(), keysCpu.end());
            state.counters["median_key_cpu_ms"] = median(keysCpu);
            state.counters["first_key_cpu_ms"] = keysCpu.front();
            state.counters["worst_later_key_cpu_ms"] =
                *std::max_element(keysCpu.begin() + 1, keysCpu.end());
            const ProdukLookup& lookup = till.transaksi->produkLookup();
            state.counters["text_mb"] = double(lookup.textMemoryBytes()) / 1e6;
            state.counters["index_mb"] = double(lookup.indexMemoryBytes()) / 1e6;
            state.counters["index_ready_ms"] = till.indexReadyMs;
        },
        products);
}
BENCHMARK_CAPTURE(BM_TypedKeystrokes, 89912, "89912", 100000)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(1);
BENCHMARK_CAPTURE(BM_TypedKeystrokes, kabel_300k, "kabel x", 300000)
    ->ArgName("bangunan")
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(1);
BENCHMARK_CAPTURE(BM_TypedKeystrokes, 89912_300k, "89912", 300000)
    ->ArgName("bangunan")
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(1);

// Deleting range(1) products picked in the product page's selection mode.
void BM_BulkDelete(benchmark::State& state) {
    const int count = int(state.range(1));
    onShop(state, [&](Shop& shop) {
        qint64 removed = 0;
        for (auto _ : state) {
            state.PauseTiming();
            QList<qint64> ids;
            const QList<Produk>& list = shop.produk->produkList();
            for (int i = 0; i < count; ++i)
                ids.append(*list.at(qsizetype(i) * 37 % list.size()).id_produk);
            const qsizetype before = list.size();
            state.ResumeTiming();
            shop.produk->deleteProdukList(ids);
            removed += before - shop.produk->produkList().size();
        }
        if (removed != qint64(count) * state.iterations())
            throw std::runtime_error("not every product was deleted");
    });
}
BENCHMARK(BM_BulkDelete)
    ->ArgNames({"bangunan", "products"})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

QtMessageHandler previousHandler = nullptr;

void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && previousHandler)
        previousHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    previousHandler = qInstallMessageHandler(dropDebugMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
