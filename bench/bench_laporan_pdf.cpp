// The profit-and-loss PDF of a whole year on the full-size grocery of gen_shop: 365 day rows and
// every unpaid purchase, read once (untimed) the way the report page has them after its load.

#include "bench_data.h"
#include "core/database/db_helper.h"
#include "core/laporan/period_figures.h"
#include "core/platform/clock.h"
#include "core/registry/service_registry.h"
#include "print/laba_rugi_pdf.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// The report of the generated shop's year of trade, as LaporanView would hand it over.
LabaRugiPdfInput yearOfTheShop() {
    const ShopPlan plan = ShopPlan::forStyle(ShopStyle::Kelontong);
    ShopCopy shop(plan);
    ServiceRegistry registry;
    registry.put<Clock>(std::make_unique<SystemClock>());
    auto& helper = registry.put(std::make_unique<DatabaseHelper>(shop.path()));
    const QSqlDatabase db = helper.database();

    LabaRugiPdfInput input;
    input.startDate = plan.lastDay.addDays(1 - plan.days);
    input.endDate = plan.lastDay;
    input.printDate = plan.lastDay;
    input.dailyRows = period_figures::dayRows(db, input.startDate, input.endDate);
    input.hutangList = period_figures::hutangList(db);
    input.labaRugi = LabaRugiData::of(input.dailyRows, input.hutangList);
    input.storeName = QStringLiteral("Toko Sembako Makmur");
    input.storeAddress = QStringLiteral("Jl. Pasar Baru No. 12, Bandung");
    if (input.dailyRows.size() != plan.days)
        throw std::runtime_error("the generated shop does not trade every day");
    return input;
}

const LabaRugiPdfInput& yearInput() {
    static const LabaRugiPdfInput input = yearOfTheShop();
    return input;
}

void BM_LabaRugiPdfYear(benchmark::State& state) {
    try {
        const LabaRugiPdfInput& input = yearInput();
        qsizetype bytes = 0;
        for (auto _ : state) {
            const QByteArray pdf = buildLabaRugiPdf(input);
            bytes = pdf.size();
            benchmark::DoNotOptimize(pdf.constData());
        }
        // TARVO_BENCH_PDF=<file> keeps the document for people to look at.
        const QString keep = qEnvironmentVariable("TARVO_BENCH_PDF");
        QFile file(keep);
        if (!keep.isEmpty() &&
            !(file.open(QIODevice::WriteOnly) && file.write(buildLabaRugiPdf(input)) > 0))
            throw std::runtime_error("cannot write " + keep.toStdString());
        state.counters["day_rows"] = double(input.dailyRows.size());
        state.counters["debts"] = double(input.hutangList.size());
        state.counters["pdf_KiB"] = double(bytes) / 1024.0;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_LabaRugiPdfYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The same document built on a worker thread while this thread runs its event loop, as the
// report page does: the manual time is until the bytes are back on this thread. A timer ticks
// every 5 ms meanwhile; `ui_gap_ms` is the longest wait between two ticks (5 ms on an idle
// machine when nothing holds the thread up).
void BM_LabaRugiPdfYearInBackground(benchmark::State& state) {
    try {
        const LabaRugiPdfInput& input = yearInput();
        constexpr int kTickMs = 5;
        double worstGapMs = 0;
        for (auto _ : state) {
            QElapsedTimer total;
            total.start();
            QEventLoop loop;
            QFutureWatcher<QByteArray> watcher;
            QObject::connect(&watcher, &QFutureWatcher<QByteArray>::finished, &loop,
                             &QEventLoop::quit);
            QElapsedTimer sinceTick;
            sinceTick.start();
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                worstGapMs = std::max(worstGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
                sinceTick.restart();
            });
            ticks.start(kTickMs);
            watcher.setFuture(buildLabaRugiPdfInBackground(input));
            loop.exec();
            const QByteArray pdf = watcher.result();
            state.SetIterationTime(double(total.nsecsElapsed()) / 1e9);
            benchmark::DoNotOptimize(pdf.constData());
        }
        state.counters["ui_gap_ms"] = worstGapMs;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(BM_LabaRugiPdfYearInBackground)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);

} // namespace
