// The back office on both full-size generated shops (a year of trade, about 110,000 sales): opening
// the sales history (its first window with the lines), a search over every sale, recording a return
// and saving a 12-line purchase, each committed; and the memory the history holds once open.

#include "bench_data.h"
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/penjualan_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <memory>
#include <stdexcept>

namespace {

struct BackOffice {
    explicit BackOffice(const QString& file) {
        registry.put<Clock>(std::make_unique<SystemClock>());
        registry.put(std::make_unique<DatabaseHelper>(file));
    }
    QSqlDatabase db() const { return registry.get<DatabaseHelper>().database(); }
    ServiceRegistry registry;
};

// Argument 0: the grocery of gen_shop; 1: the hardware shop of its "bangunan" style.
template <class Body> void onShop(benchmark::State& state, Body body) {
    try {
        ShopCopy shop(
            ShopPlan::forStyle(state.range(0) ? ShopStyle::Bangunan : ShopStyle::Kelontong));
        BackOffice office(shop.path());
        body(office);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// Resident memory of this process in KiB (Linux), 0 where unknown.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Opening the history: registering the controller loads the sales window with its lines, the
// returns and the archive.
void BM_HistoryOpen(benchmark::State& state) {
    onShop(state, [&](BackOffice& office) {
        const long before = residentKiB();
        qsizetype shown = 0;
        for (auto _ : state) {
            auto& history =
                office.registry.put(std::make_unique<PenjualanController>(office.registry));
            shown = history.penjualanList().size();
            state.PauseTiming();
            office.registry.remove<PenjualanController>();
            state.ResumeTiming();
        }
        auto& kept = office.registry.put(std::make_unique<PenjualanController>(office.registry));
        state.counters["sales_shown"] = double(shown);
        state.counters["rss_growth_MiB"] = double(residentKiB() - before) / 1024.0;
        benchmark::DoNotOptimize(kept.detailMap().size());
    });
}
BENCHMARK(BM_HistoryOpen)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A search over every sale of the year, by number and by member name.
void BM_HistorySearch(benchmark::State& state, const char* query) {
    onShop(state, [&](BackOffice& office) {
        auto& history = office.registry.put(std::make_unique<PenjualanController>(office.registry));
        qsizetype found = 0;
        for (auto _ : state) {
            history.setSearchQuery(QString::fromUtf8(query));
            found = history.penjualanList().size();
            state.PauseTiming();
            history.setSearchQuery(QString());
            state.ResumeTiming();
        }
        state.counters["found"] = double(found);
    });
}
BENCHMARK_CAPTURE(BM_HistorySearch, number, "trx-1234")
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_HistorySearch, rare_number, "99999")
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_HistorySearch, member_name, "ani")
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Recording a return of one line of a sale, committed; the history's reload that follows is
// left out (the controller is not registered), since it is the open measured above.
void BM_ProsesReturn(benchmark::State& state) {
    onShop(state, [&](BackOffice& office) {
        const sql::Rows lines = sql::select(
            office.db(),
            QStringLiteral("SELECT id_penjualan, id_produk, jumlah, harga_jual, subtotal "
                           "FROM penjualan_detail WHERE id_penjualan NOT IN "
                           "(SELECT id_penjualan FROM penjualan_return) "
                           "GROUP BY id_penjualan ORDER BY id_penjualan DESC LIMIT 2000"));
        PenjualanController history(office.registry);
        qsizetype next = 0;
        for (auto _ : state) {
            const sql::Row& line = lines.at(next++ % lines.size());
            const QVariantMap returned{{QStringLiteral("id_produk"), line.value("id_produk")},
                                       {QStringLiteral("jumlah"), line.value("jumlah")},
                                       {QStringLiteral("harga_jual"), line.value("harga_jual")},
                                       {QStringLiteral("subtotal"), line.value("subtotal")}};
            // The reload after the commit is part of what the user waits for.
            if (!history.prosesReturn(QStringLiteral("rusak"),
                                      line.value("id_penjualan").toLongLong(), {returned}))
                throw std::runtime_error("return refused");
        }
    });
}
BENCHMARK(BM_ProsesReturn)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Saving a purchase of 12 lines with its stock updates, committed.
void BM_SimpanPembelian12(benchmark::State& state) {
    onShop(state, [&](BackOffice& office) {
        std::vector<Produk> products;
        for (const sql::Row& row :
             sql::select(office.db(), QStringLiteral("SELECT * FROM produk ORDER BY "
                                                     "(id_produk * 7919) % 100003 LIMIT 1200")))
            products.push_back(Produk::fromMap(row));
        const auto supplier =
            sql::selectOne(office.db(), QStringLiteral("SELECT id_supplier FROM supplier LIMIT 1"));
        if (!supplier)
            throw std::runtime_error("the shop has no supplier");
        PembelianController purchases(office.registry);
        std::size_t next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < 12; ++i)
                purchases.addToCart(products[next++ % products.size()]);
            state.ResumeTiming();
            if (!purchases.simpan(supplier->value("id_supplier").toLongLong(),
                                  PembelianController::kLunas))
                throw std::runtime_error("purchase refused");
        }
    });
}
BENCHMARK(BM_SimpanPembelian12)
    ->ArgName("bangunan")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
