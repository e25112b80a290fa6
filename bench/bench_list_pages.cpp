// Opening the list pages (members, suppliers, categories, purchases, expenses, sales history)
// on a large shop, on the offscreen
// platform: from the page's construction, which loads its rows, to its first painted picture.
//
// The shop is a copy of TARVO_SHOP_DB, or of the file given with --shop FILE, or else the
// generated shop scaled to 10,000 members, suppliers and categories.

#include "bench_data.h"
#include "core/database/db_helper.h"
#include "core/platform/clock.h"
#include "core/platform/notifier.h"
#include "core/registry/service_registry.h"
#include "gui/theme/theme.h"
#include "gui/views/kategori/kategori_view.h"
#include "gui/views/member/member_view.h"
#include "gui/views/pembelian/pembelian_view.h"
#include "gui/views/pengeluaran/pengeluaran_view.h"
#include "gui/views/penjualan/penjualan_view.h"
#include "gui/views/supplier/supplier_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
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
        auto& clock = m_registry->put<Clock>(std::make_unique<SystemClock>());
        m_registry->put(std::make_unique<DatabaseHelper>(copy, &clock)).database();
    }

    QTemporaryDir m_dir;
    QString m_source;
    std::unique_ptr<ServiceRegistry> m_registry;
};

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
            page->resize(1280, 760);
            page->show();
            QCoreApplication::processEvents();
            const QPixmap picture = page->grab();
            benchmark::DoNotOptimize(picture.cacheKey());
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

} // namespace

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
    QApplication app(argc, argv);
    Theme::apply(app);
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
