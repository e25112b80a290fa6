// The till on the large shop (100,000 products): a barcode scan turned into a cart line, the
// suggestion list per keystroke, and completing a sale of 5 and of 50 lines including its
// commit, next to the same writes made with the bare sqlite3 API in one transaction.

#include "bench_data.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/kasir/produk_lookup.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The till as the cashier screen sets it up: database, clock and the product list, with no
// pricing service (the sale then uses the local figures after one failed attempt, which costs
// no network time).
struct Till {
    explicit Till(const QString& file, bool withProducts) {
        registry.put<Clock>(std::make_unique<SystemClock>());
        registry.put(std::make_unique<DatabaseHelper>(file));
        if (withProducts)
            produk = &registry.put(std::make_unique<ProdukController>(registry));
        till = &registry.put(std::make_unique<TransaksiController>(registry));
    }
    ServiceRegistry registry;
    ProdukController* produk = nullptr;
    TransaksiController* till = nullptr;
};

// Runs `body` on a till over a fresh copy of the shop; a failure skips the benchmark with its
// reason.
template <class Body> void onTill(benchmark::State& state, bool withProducts, Body body) {
    try {
        ShopCopy shop{ShopPlan()};
        Till till(shop.path(), withProducts);
        body(till);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

std::vector<Produk> sellableProducts(const QSqlDatabase& db, int count) {
    std::vector<Produk> list;
    for (const sql::Row& row :
         sql::select(db,
                     QStringLiteral("SELECT * FROM produk WHERE stok > 0 "
                                    "ORDER BY (id_produk * 7919) % 100003 LIMIT ?"),
                     {count}))
        list.push_back(Produk::fromMap(row));
    return list;
}

// Enter in the search field with an exact barcode: the lookup over the 100,000 products and
// the new cart line. Every 50 lines the cart is emptied (not timed).
void BM_ScanToCartLine(benchmark::State& state) {
    onTill(state, true, [&](Till& till) {
        std::vector<QString> barcodes;
        for (const Produk& p :
             sellableProducts(till.registry.get<DatabaseHelper>().database(), 1000))
            barcodes.push_back(*p.barcode);
        // The index is built when the product list loads; the first scan finds it ready.
        if (!till.till->cariProduk(barcodes.front()))
            throw std::runtime_error("a barcode of the shop was not found");
        std::size_t next = 0;
        for (auto _ : state) {
            if (!till.till->submitPencarian(barcodes[next]))
                throw std::runtime_error("scan not added");
            next = (next + 1) % barcodes.size();
            if (till.till->cart().size() == 50) {
                state.PauseTiming();
                till.till->kosongkanKeranjang();
                state.ResumeTiming();
            }
        }
        state.counters["products"] = double(till.produk->produkList().size());
    });
}
BENCHMARK(BM_ScanToCartLine)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One keystroke in the search field: the suggestion list (at most 8 products whose name,
// barcode or code contains the text) for the text typed so far. A common text stops after 8
// matches; a text that matches nothing walks all 100,000 products, the worst case.
void BM_SaranPerKeystroke(benchmark::State& state, const char* typed) {
    onTill(state, true, [&](Till& till) {
        const QString query = QString::fromUtf8(typed);
        // The first call prepares the lower-case texts of the loaded list, as the first
        // keystroke after a reload does; it is measured by BM_NameSearchAfterReload.
        till.till->saranProduk(query);
        qsizetype shown = 0;
        for (auto _ : state) {
            shown = till.till->saranProduk(query).size();
            benchmark::DoNotOptimize(shown);
        }
        state.counters["shown"] = double(shown);
    });
}
BENCHMARK_CAPTURE(BM_SaranPerKeystroke, s, "s")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SaranPerKeystroke, sabun, "sabun")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SaranPerKeystroke, barcode_prefix, "89912")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_SaranPerKeystroke, no_match, "tidak ada produk seperti ini")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The suggestions for one keystroke's text straight from the lookup, the texts read in order
// (indexed:0) and through the index of their three-byte runs (indexed:1), which the till makes
// on the thread pool after each reload. Counter `shown`: products found (at most 8).
void BM_LookupSuggestions(benchmark::State& state, const char* typed) {
    onTill(state, true, [&](Till& till) {
        ProdukLookup lookup;
        lookup.rebuild(till.produk->produkList());
        if (state.range(0) != 0)
            lookup.buildIndex();
        else
            lookup.prepareSearch();
        const QString query = QString::fromUtf8(typed);
        qsizetype shown = 0;
        for (auto _ : state) {
            shown = lookup.suggestions(query, 8).size();
            benchmark::DoNotOptimize(shown);
        }
        state.counters["shown"] = double(shown);
    });
}
void lookupCases(benchmark::internal::Benchmark* cases) {
    cases->ArgName("indexed")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}
BENCHMARK_CAPTURE(BM_LookupSuggestions, sabun, "sabun")->Apply(lookupCases);
BENCHMARK_CAPTURE(BM_LookupSuggestions, barcode_prefix, "89912")->Apply(lookupCases);
BENCHMARK_CAPTURE(BM_LookupSuggestions, no_match, "tidak ada produk seperti ini")
    ->Apply(lookupCases);

// Making the index of the lower-case texts (the till does it on the thread pool after each
// reload). Counters text_mb and index_mb: the memory of the texts and of the index.
void BM_SearchIndexBuild(benchmark::State& state) {
    onTill(state, true, [&](Till& till) {
        ProdukLookup lookup;
        lookup.rebuild(till.produk->produkList());
        lookup.prepareSearch();
        for (auto _ : state) {
            const ProdukLookup::SearchIndex built = lookup.indexWork()();
            benchmark::DoNotOptimize(built.grams.get());
        }
        lookup.buildIndex();
        state.counters["text_mb"] = double(lookup.textMemoryBytes()) / 1e6;
        state.counters["index_mb"] = double(lookup.indexMemoryBytes()) / 1e6;
    });
}
BENCHMARK(BM_SearchIndexBuild)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Rebuilding the lookup when the product list is reloaded (after every sale and sync).
void BM_LookupRebuild(benchmark::State& state) {
    onTill(state, true, [&](Till& till) {
        ProdukLookup lookup;
        for (auto _ : state)
            lookup.rebuild(till.produk->produkList());
    });
}
BENCHMARK(BM_LookupRebuild)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The first search by name after a reload, which prepares the lower-case texts, and then a
// search that matches nothing (the whole list is walked).
void BM_NameSearchAfterReload(benchmark::State& state) {
    onTill(state, true, [&](Till& till) {
        ProdukLookup lookup;
        const QString absent = QStringLiteral("tidak ada produk seperti ini");
        for (auto _ : state) {
            state.PauseTiming();
            lookup.rebuild(till.produk->produkList());
            state.ResumeTiming();
            if (lookup.find(absent))
                throw std::runtime_error("found a product that does not exist");
        }
        auto start = std::chrono::steady_clock::now();
        lookup.find(absent);
        state.counters["later_search_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    });
}
BENCHMARK(BM_NameSearchAfterReload)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Reloading the product list after a sale (ProdukController.fetchProduk), including the
// till's new index of the codes.
void BM_FetchProdukAfterSale(benchmark::State& state) {
    onTill(state, true, [&](Till& till) {
        // Once the till has looked a code up it re-indexes every reloaded list.
        if (!till.till->cariProduk(QStringLiteral("P000001")))
            throw std::runtime_error("P000001 not found");
        for (auto _ : state)
            till.produk->fetchProduk();
    });
}
BENCHMARK(BM_FetchProdukAfterSale)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// prosesTransaksi of a cart with range(0) lines, up to the durable commit and the reset.
void BM_ProsesTransaksi(benchmark::State& state) {
    const int lines = int(state.range(0));
    onTill(state, false, [&](Till& till) {
        const QSqlDatabase db = till.registry.get<DatabaseHelper>().database();
        const std::vector<Produk> products = sellableProducts(db, lines);
        const qint64 before =
            sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan"))
                ->value(QStringLiteral("n"))
                .toLongLong();
        qint64 sales = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (const Produk& p : products)
                till.till->addToCart(p);
            till.till->setUangBayar(TransaksiController::kMaxUangBayar);
            state.ResumeTiming();

            bool done = false;
            [](TransaksiController& c, bool& finished) -> QCoro::Task<void> {
                co_await c.prosesTransaksi();
                finished = true;
            }(*till.till, done);

            if (!done || !till.till->cart().isEmpty())
                throw std::runtime_error("the sale did not complete");
            ++sales;
        }
        const qint64 after =
            sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan"))
                ->value(QStringLiteral("n"))
                .toLongLong();
        if (after - before != sales)
            throw std::runtime_error("not every sale was stored");
    });
}
BENCHMARK(BM_ProsesTransaksi)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

class Statement final {
public:
    Statement(sqlite3* db, const char* text) : m_db(db) {
        if (sqlite3_prepare_v2(db, text, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_statement; }
    void step() {
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(m_statement);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

void exec(sqlite3* db, const char* text) {
    if (sqlite3_exec(db, text, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows and stock updates as a sale of range(0) lines, with the bare sqlite3 API on
// the program's own connection (WAL, synchronous=FULL): the floor for that work.
void BM_BareSqliteSale(benchmark::State& state) {
    const int lines = int(state.range(0));
    onTill(state, false, [&](Till& till) {
        const QSqlDatabase db = till.registry.get<DatabaseHelper>().database();
        const std::vector<Produk> products = sellableProducts(db, lines);
        auto* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        const std::string createdAt = SystemClock().nowIso().toStdString();
        for (auto _ : state) {
            exec(handle, "BEGIN");
            Statement sale(handle,
                           "INSERT INTO penjualan (id_member, total_item, total_harga, "
                           "diskon, promo_kode, promo_tipe, promo_nilai, promo_nominal, "
                           "ppn_nominal, bayar, diterima, kembalian, created_at, is_synced) "
                           "VALUES (NULL, ?, ?, 0, NULL, NULL, 0.0, 0, 0, ?, ?, ?, ?, 0)");
            sqlite3_bind_int64(sale.get(), 1, lines);
            sqlite3_bind_int64(sale.get(), 2, 100000);
            sqlite3_bind_int64(sale.get(), 3, 999999999);
            sqlite3_bind_int64(sale.get(), 4, 100000);
            sqlite3_bind_int64(sale.get(), 5, 999899999);
            sqlite3_bind_text(sale.get(), 6, createdAt.c_str(), -1, SQLITE_STATIC);
            sale.step();
            const sqlite3_int64 id = sqlite3_last_insert_rowid(handle);
            Statement detail(handle,
                             "INSERT INTO penjualan_detail (id_penjualan, id_produk, "
                             "nama_produk, harga_jual, diskon, jumlah, subtotal, is_synced) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
            Statement stok(handle, "UPDATE produk SET stok = stok - ? WHERE id_produk = ?");
            for (const Produk& p : products) {
                const QByteArray nama = p.nama_produk.toUtf8();
                sqlite3_bind_int64(detail.get(), 1, id);
                sqlite3_bind_int64(detail.get(), 2, *p.id_produk);
                sqlite3_bind_text(detail.get(), 3, nama.constData(), int(nama.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int64(detail.get(), 4, p.harga_jual);
                sqlite3_bind_int64(detail.get(), 5, p.diskon);
                sqlite3_bind_int64(detail.get(), 6, 1);
                sqlite3_bind_int64(detail.get(), 7, p.harga_jual - p.diskon);
                detail.step();
                sqlite3_bind_int64(stok.get(), 1, 1);
                sqlite3_bind_int64(stok.get(), 2, *p.id_produk);
                stok.step();
            }
            exec(handle, "COMMIT");
        }
    });
}
BENCHMARK(BM_BareSqliteSale)
    ->Arg(5)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
