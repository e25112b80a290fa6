// The product catalogue on the full-size shop (100,000 products): loading the list, and
// recomputing the product page's shown list for a search or a filter, against a bare loop over
// pre-lowered strings that gives the same rows.

#include "bench_data.h"
#include "bench_stats.h"
#include "core/catalog/produk_list_logic.h"
#include "core/controllers/produk_controller.h"
#include "core/database/db_helper.h"
#include "core/registry/service_registry.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = bench_stats::SteadyClock;
using bench_stats::median;
using bench_stats::millisecondsSince;

// A copy of the full-size shop, opened through the program's own helper.
class CatalogShop final {
public:
    CatalogShop() {
        const QString source = BenchData::fullShop(12);
        if (!m_dir.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        const QString target = m_dir.filePath(QStringLiteral("pos_database.db"));
        if (!QFile::copy(source, target))
            throw std::runtime_error("cannot copy the shop file");
        m_registry.put(std::make_unique<DatabaseHelper>(target));
        // Registering runs the first fetchProduk.
        m_controller = &m_registry.put(std::make_unique<ProdukController>(m_registry));
    }
    ~CatalogShop() { m_registry.clear(); }

    ProdukController& controller() { return *m_controller; }

private:
    QTemporaryDir m_dir;
    ServiceRegistry m_registry;
    ProdukController* m_controller = nullptr;
};

// The shop loaded once for all list benchmarks: the product list, the sales figures and the
// prepared list logic.
struct LoadedCatalog {
    QList<Produk> produk;
    QHash<qint64, qint64> sales;
    ProdukListLogic logic;
};

const LoadedCatalog& loadedCatalog() {
    static const std::unique_ptr<LoadedCatalog> loaded = [] {
        auto catalog = std::make_unique<LoadedCatalog>();
        CatalogShop shop;
        catalog->produk = shop.controller().produkList();
        const auto sales = shop.controller().fetchSalesData();
        if (!sales)
            throw std::runtime_error("cannot read the sales figures");
        catalog->sales = *sales;
        catalog->logic.setProdukList(catalog->produk);
        catalog->logic.setSalesData(catalog->sales);
        // What one keystroke costs once the search text and the orders are prepared.
        catalog->logic.prepareAll();
        return catalog;
    }();
    return *loaded;
}

// The baseline: every searchable field lowered in advance into its own std::string, the sort
// orders computed in advance, and one plain loop per recomputation.
class BareLoop final {
public:
    explicit BareLoop(const LoadedCatalog& catalog) {
        const QList<Produk>& list = catalog.produk;
        const int count = int(list.size());
        const auto lowered = [](const std::optional<QString>& field) {
            return field ? field->toLower().toStdString() : std::string();
        };
        for (const Produk& p : list) {
            m_nama.push_back(p.nama_produk.toLower().toStdString());
            m_kode.push_back(lowered(p.kode_produk));
            m_barcode.push_back(lowered(p.barcode));
            m_merk.push_back(lowered(p.merk));
            m_stok.push_back(p.stok);
            m_harga.push_back(p.harga_jual);
            m_sold.push_back(p.id_produk ? catalog.sales.value(*p.id_produk, 0) : 0);
        }
        const auto order = [count](auto less) {
            std::vector<int> rows(static_cast<std::size_t>(count));
            std::iota(rows.begin(), rows.end(), 0);
            std::stable_sort(rows.begin(), rows.end(), less);
            return rows;
        };
        m_byStok = order([this](int a, int b) { return m_stok[a] < m_stok[b]; });
        m_byHargaAsc = order([this](int a, int b) { return m_harga[a] < m_harga[b]; });
        m_byHargaDesc = order([this](int a, int b) { return m_harga[a] > m_harga[b]; });
        m_bySoldAsc = order([this](int a, int b) { return m_sold[a] < m_sold[b]; });
        m_bySoldDesc = order([this](int a, int b) { return m_sold[a] > m_sold[b]; });
        m_inOrder = order([](int, int) { return false; });
    }

    void shownRows(const std::string& query, const QString& filter, std::vector<int>& rows) const {
        rows.clear();
        const std::vector<int>* order = &m_inOrder;
        if (filter == ProdukListLogic::kStokTerendah)
            order = &m_byStok;
        else if (filter == ProdukListLogic::kTerlaris)
            order = &m_bySoldDesc;
        else if (filter == ProdukListLogic::kKurangLaku)
            order = &m_bySoldAsc;
        else if (filter == ProdukListLogic::kTermahal)
            order = &m_byHargaDesc;
        else if (filter == ProdukListLogic::kTermurah)
            order = &m_byHargaAsc;
        const bool habis = filter == ProdukListLogic::kHabis;
        for (const int i : *order) {
            if (!query.empty() && m_nama[i].find(query) == std::string::npos &&
                m_kode[i].find(query) == std::string::npos &&
                m_barcode[i].find(query) == std::string::npos &&
                m_merk[i].find(query) == std::string::npos)
                continue;
            if (habis && m_stok[i] != 0)
                continue;
            rows.push_back(i);
        }
    }

private:
    std::vector<std::string> m_nama, m_kode, m_barcode, m_merk;
    std::vector<qint64> m_stok, m_harga, m_sold;
    std::vector<int> m_byStok, m_byHargaAsc, m_byHargaDesc, m_bySoldAsc, m_bySoldDesc, m_inOrder;
};

// ProdukController::fetchProduk of the whole catalogue: the query, the row maps and the records.
void BM_FetchProduk(benchmark::State& state) {
    std::unique_ptr<CatalogShop> shop;
    try {
        shop = std::make_unique<CatalogShop>();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state) {
        shop->controller().fetchProduk();
        if (shop->controller().produkList().size() != 100000) {
            state.SkipWithError("the product list does not hold 100,000 products");
            break;
        }
    }
    state.counters["products"] = double(shop->controller().produkList().size());
}
BENCHMARK(BM_FetchProduk)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One recomputation of the shown list. Each iteration also runs the bare loop for the same
// search and filter, untimed, checks that it gives the same rows, and times it on its own
// clock: the counters report both medians and their ratio (list logic / bare loop).
void BM_ShownList(benchmark::State& state, const QString& typed, const QString& filter) {
    const LoadedCatalog* catalog = nullptr;
    try {
        catalog = &loadedCatalog();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    static const BareLoop bare(*catalog);

    ProdukListState listState;
    listState.setSearch(typed);
    listState.setActiveFilter(filter);
    const std::string query = listState.searchQuery.toStdString();

    ShownProdukList shown;
    std::vector<int> bareRows;
    std::vector<double> logicMs;
    std::vector<double> bareMs;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        catalog->logic.shownList(listState, shown);
        logicMs.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(shown.rows.data());

        state.PauseTiming();
        const Clock::time_point bareStart = Clock::now();
        bare.shownRows(query, filter, bareRows);
        bareMs.push_back(millisecondsSince(bareStart));
        benchmark::DoNotOptimize(bareRows.data());
        if (bareRows != shown.rows) {
            state.SkipWithError("the list logic and the bare loop disagree");
            break;
        }
        state.ResumeTiming();
    }
    const double logic = median(logicMs);
    const double baseline = median(bareMs);
    state.counters["shown"] = double(shown.count());
    state.counters["logic_ms"] = logic;
    state.counters["bare_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? logic / baseline : 0;
}

void registerShownListBenchmarks() {
    struct Case {
        const char* name;
        QString typed;
        QString filter;
    };
    // Filter keys as literals: registration runs during static initialisation, when the key
    // constants of the core library may not be set up yet.
    const std::vector<Case> cases = {
        {"search_1_letter", QStringLiteral("a"), QString()},
        {"search_5_letters", QStringLiteral("Sabun"), QString()},
        {"filter_none", QString(), QString()},
        {"filter_stok_terendah", QString(), QStringLiteral("stok_terendah")},
        {"filter_habis", QString(), QStringLiteral("habis")},
        {"filter_terlaris", QString(), QStringLiteral("terlaris")},
        {"filter_kurang_laku", QString(), QStringLiteral("kurang_laku")},
        {"filter_termahal", QString(), QStringLiteral("termahal")},
        {"filter_termurah", QString(), QStringLiteral("termurah")},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string("BM_ShownList/") + c.name).c_str(),
                                     [typed = c.typed, filter = c.filter](benchmark::State& state) {
                                         BM_ShownList(state, typed, filter);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

const bool registered = (registerShownListBenchmarks(), true);

} // namespace
