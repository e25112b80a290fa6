// The dashboard's figures against the shop's definitions computed the slow way, its reloads
// (delayed, silent, counts only), failures and overlapping loads, and the chart's axis rules.

#include "core/controllers/dashboard_controller.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/member_controller.h"
#include "core/controllers/pengeluaran_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/supplier_controller.h"
#include "shop_rows.h"
#include "task_outcome.h"
#include "test_transaksi_support.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <chrono>
#include <random>

using namespace std::chrono_literals;
using namespace transaksi_test;
using Kind = Notifier::Kind;

namespace {

// --- The definitions, one query per figure and per day ------------------------------------------

const char* const kCounted =
    " AND p.id_penjualan NOT IN (SELECT DISTINCT id_penjualan FROM penjualan_return)";

// Runs a statement whose single result column is aliased v, binding key as its only parameter, and
// returns that column as a 64-bit integer.
qint64 single(const QSqlDatabase& db, const QString& statement, const QString& key) {
    return sql::selectOne(db, statement, {key})->value(QStringLiteral("v")).toLongLong();
}

// `period` is "date(%1created_at)" or "strftime('%Y-%m', %1created_at)" with the table's alias.
QString filter(const QString& period, const QString& alias) {
    // Substitutes the alias into the period expression and appends the bound comparison. With "p."
    // the day form becomes date(p.created_at) = ?. The month form's %Y and %m are left alone,
    // because arg only replaces numbered markers.
    return QString(period).arg(alias) + QStringLiteral(" = ?");
}

// Sums diterima, which generateTrade stores as total minus discount, over the sales of the period.
// Any sale with a return row is left out whole by kCounted, and COALESCE turns a period with no
// sales into 0.
qint64 revenue(const QSqlDatabase& db, const QString& period, const QString& key) {
    return single(
        db,
        QStringLiteral("SELECT COALESCE(SUM(p.diterima), 0) AS v FROM penjualan p WHERE ") +
            filter(period, "p.") + kCounted,
        key);
}

// Counts the sales of the period, leaving out returned sales in the same way as revenue.
qint64 salesCount(const QSqlDatabase& db, const QString& period, const QString& key) {
    return single(db,
                  QStringLiteral("SELECT COUNT(*) AS v FROM penjualan p WHERE ") +
                      filter(period, "p.") + kCounted,
                  key);
}

// Each detail line costs the product's stored harga_beli times its quantity. Where the product row
// is gone or never existed, the LEFT JOIN yields NULL and 70% of the line's sale price, truncated
// to an integer, is used instead: a unit sold at 15000 costs 10500.
qint64 costOfGoods(const QSqlDatabase& db, const QString& period, const QString& key) {
    return single(db,
                  QStringLiteral("SELECT COALESCE(SUM(COALESCE(pr.harga_beli, "
                                 "CAST(pd.harga_jual * 0.7 AS INTEGER)) * pd.jumlah), 0) AS v "
                                 "FROM penjualan_detail pd "
                                 "JOIN penjualan p ON pd.id_penjualan = p.id_penjualan "
                                 "LEFT JOIN produk pr ON pd.id_produk = pr.id_produk WHERE ") +
                      filter(period, "p.") + kCounted,
                  key);
}

// Expenses take no alias and no return exclusion, so the filter reads date(created_at) = ?, or the
// month form, directly on pengeluaran.
qint64 expenses(const QSqlDatabase& db, const QString& period, const QString& key) {
    return single(db,
                  QStringLiteral("SELECT COALESCE(SUM(nominal), 0) AS v FROM pengeluaran WHERE ") +
                      filter(period, ""),
                  key);
}

// Builds the expected figures one query at a time, keyed by today's date and by its month. It then
// adds one chart entry for each day from the 1st to today inclusive, so the chart has today.day()
// entries. Each day's profit is that day's revenue minus its cost of goods minus its expenses,
// each from its own query. The month figures come from the strftime filter and are not sums of the
// days.
DashboardFigures definedFigures(const QSqlDatabase& db, const QDate& today) {
    const QString day = QStringLiteral("date(%1created_at)");
    const QString month = QStringLiteral("strftime('%Y-%m', %1created_at)");
    const QString todayKey = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString monthKey = today.toString(QStringLiteral("yyyy-MM"));
    DashboardFigures f;
    f.penjualanHariIni = revenue(db, day, todayKey);
    f.transaksiHariIni = salesCount(db, day, todayKey);
    f.penjualanBulanIni = revenue(db, month, monthKey);
    f.hppBulanIni = costOfGoods(db, month, monthKey);
    f.pengeluaranBulanIni = expenses(db, month, monthKey);
    f.pengeluaranHariIni = expenses(db, day, todayKey);
    for (int d = 1; d <= today.day(); ++d) {
        const QString key =
            QDate(today.year(), today.month(), d).toString(QStringLiteral("yyyy-MM-dd"));
        const qint64 penjualan = revenue(db, day, key);
        const qint64 pengeluaran = expenses(db, day, key);
        f.chartDays.append(d);
        f.chartPenjualan.append(double(penjualan));
        f.chartPengeluaran.append(double(pengeluaran));
        f.chartLaba.append(double(penjualan - costOfGoods(db, day, key) - pengeluaran));
    }
    return f;
}

// --- Generated trade ----------------------------------------------------------------------------

// The forms a created_at text takes: the program's own, the sync's and older tools' (a space, a
// date alone, UTC, zone offsets that move the calendar day of date()).
QString stamp(const QDateTime& at, int form) {
    switch (form) {
    case 0:
        return Clock::toIso(at);
    case 1:
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 2:
        // A date alone has no time part, so date() reads it as that day whatever hour was drawn.
        return at.toString(QStringLiteral("yyyy-MM-dd"));
    case 3:
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("Z");
    case 4:
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("+07:00");
    default:
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-05:00");
    }
}

// Sales, returns, expenses and purchases from two days before the month of `today` to two days
// after it, at every hour, with products sold that were deleted since or never stored.
void generateTrade(const QSqlDatabase& db, const QDate& today, unsigned seed) {
    // Seeded from the data row, so each row generates the same trade on every run.
    std::mt19937 random(seed);
    // Draws from low to high inclusive: pick(1, 4) gives 1, 2, 3 or 4.
    const auto pick = [&random](int low, int high) {
        return low + int(random() % unsigned(high - low + 1));
    };
    const QDate from = QDate(today.year(), today.month(), 1).addDays(-2);
    // span counts the days from `from` to the first of the next month, plus one. For a 31-day
    // month it is 2 + 31 + 1 = 34. Because pick(0, span) can return span itself, the last day
    // drawn is the second day of the next month.
    const int span = int(from.daysTo(QDate(today.year(), today.month(), 1).addMonths(1))) + 1;
    // Any time of day down to the millisecond, so stamps land near midnight as often as near
    // midday and the offset forms can cross into the neighbouring day.
    const auto someMoment = [&] {
        return QDateTime(from.addDays(pick(0, span)),
                         QTime(pick(0, 23), pick(0, 59), pick(0, 59), pick(0, 999)));
    };

    // Every generated row goes into this one transaction, which is committed at the end.
    sql::Transaction transaction(db);
    constexpr int kStored = 40;
    QHash<int, qint64> hargaJual;
    for (int id = 1; id <= kStored; ++id) {
        const qint64 beli = pick(500, 60000);
        // The sale price is the purchase price plus 30%, integer-divided, plus up to 999. A
        // purchase price of 10000 sells at 13000 to 13999.
        hargaJual[id] = beli * 13 / 10 + pick(0, 999);
        sql::insert(db, "produk",
                    {{"id_produk", id},
                     {"id_kategori", 1},
                     {"nama_produk", QStringLiteral("Produk %1").arg(id)},
                     {"harga_beli", beli},
                     {"harga_jual", hargaJual[id]},
                     {"stok", 100}});
    }
    for (int sale = 1; sale <= 180; ++sale) {
        qint64 total = 0;
        const int lines = pick(1, 4);
        QList<QVariantMap> details;
        for (int line = 0; line < lines; ++line) {
            // Ids 41 to 45 never get a product row, so their lines take a random price and, in the
            // cost definition, the 70% fallback.
            const int id = pick(1, kStored + 5);
            // The fallback argument is evaluated for every line, so a random draw is made even
            // when the stored price is used.
            const qint64 harga = hargaJual.value(id, pick(1000, 20000) + 999);
            const qint64 jumlah = pick(1, 5);
            total += harga * jumlah;
            details.append({{"id_penjualan", sale},
                            {"id_produk", id},
                            {"harga_jual", harga},
                            {"jumlah", jumlah},
                            {"subtotal", harga * jumlah}});
        }
        // The discount is 0 to 15% of the total, integer-divided. bayar is stored as the full
        // total and diterima as total minus discount.
        const qint64 diskon = total * pick(0, 15) / 100;
        const QVariant createdAt =
            sale == 1 ? QVariant() : QVariant(stamp(someMoment(), pick(0, 5)));
        sql::insert(db, "penjualan",
                    {{"id_penjualan", sale},
                     {"total_item", lines},
                     {"total_harga", total},
                     {"diskon", diskon},
                     {"bayar", total},
                     {"diterima", total - diskon},
                     {"created_at", createdAt}});
        for (const QVariantMap& detail : details)
            sql::insert(db, "penjualan_detail", detail);
        // One sale in seven comes back, some of them twice.
        for (int r = pick(0, 6) == 0 ? pick(1, 2) : 0; r > 0; --r) {
            const qint64 idReturn =
                sql::insert(db, "penjualan_return",
                            {{"id_penjualan", sale}, {"total_item", 1}, {"total_refund", 1000}});
            // Every sale has at least one line, so details.first() exists. The return detail
            // repeats that line's product and price.
            sql::insert(db, "penjualan_return_detail",
                        {{"id_return", idReturn},
                         {"id_produk", details.first().value("id_produk")},
                         {"jumlah", 1},
                         {"harga_jual", details.first().value("harga_jual")},
                         {"subtotal", details.first().value("harga_jual")}});
        }
    }
    // Removes the stored products whose id is a multiple of 9 (9, 18, 27 and 36) after their sales
    // were written. Those lines lose their harga_beli and fall back to 70% of the sale price.
    sql::exec(db, QStringLiteral("DELETE FROM produk WHERE id_produk % 9 = 0"));
    for (int i = 0; i < 60; ++i) {
        sql::insert(db, "pengeluaran",
                    {{"deskripsi", QStringLiteral("Biaya %1").arg(i)},
                     {"nominal", pick(1000, 900000)},
                     {"created_at", stamp(someMoment(), pick(0, 5))}});
    }
    // No definition above reads pembelian, so these purchases must leave every figure unchanged.
    for (int i = 0; i < 12; ++i) {
        sql::insert(db, "pembelian",
                    {{"id_supplier", 1},
                     {"total_harga", pick(10000, 2000000)},
                     {"created_at", stamp(someMoment(), pick(0, 5))}});
    }
    transaction.commit();
}

// --- Helpers -----------------------------------------------------------------------------------

void storeSale(TestEnv& env, qint64 id, qint64 diterima, const QString& createdAt,
               qint64 idProduk = 1, qint64 jumlah = 1) {
    shop_rows::storeSale(env.db(), id, diterima, createdAt, idProduk, jumlah);
}

void storeExpense(TestEnv& env, qint64 nominal, const QString& createdAt) {
    shop_rows::storeExpense(env.db(), nominal, createdAt);
}

// Registers the dashboard (which starts its first load) and waits for that load.
DashboardController& openDashboard(TestEnv& env) {
    auto& dashboard = env.registry().put(std::make_unique<DashboardController>(env.registry()));
    // QTRY_VERIFY returns from the enclosing function on failure, which cannot compile in a
    // function returning a reference. It therefore runs inside a lambda that returns void.
    [&] { QTRY_VERIFY(!dashboard.isLoading()); }();
    return dashboard;
}

} // namespace

class TestDashboardController final : public QObject {
    Q_OBJECT
private slots:
    // init and cleanup run around every test function and every data row, so each one starts from
    // a fresh TestEnv and its own database.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void figuresFollowTheDefinitions_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<unsigned>("seed");
        // The rows put today in the middle of a month, on the 1st, on a month's last day, on a
        // leap day and at a year's end. In each case the two days generated on either side of the
        // month, and the offset stamps, test the edges of the month filter.
        QTest::newRow("middle of March") << QDate(2025, 3, 17) << 1u;
        QTest::newRow("first day of the month") << QDate(2025, 4, 1) << 2u;
        QTest::newRow("last day of January") << QDate(2025, 1, 31) << 3u;
        QTest::newRow("leap day") << QDate(2024, 2, 29) << 4u;
        QTest::newRow("turn of the year") << QDate(2024, 12, 31) << 5u;
    }
    void figuresFollowTheDefinitions() {
        QFETCH(QDate, today);
        QFETCH(unsigned, seed);
        // The controller takes today from this clock, so it must agree with the date passed to the
        // definitions.
        m_env->clock().set(QDateTime(today, QTime(21, 15)));
        generateTrade(m_env->db(), today, seed);
        const DashboardFigures expected = definedFigures(m_env->db(), today);
        // The generated month has something on most days: the comparison is not of zeros.
        QVERIFY(expected.penjualanBulanIni > 0 && expected.pengeluaranBulanIni > 0);

        const DashboardController& dashboard = openDashboard(*m_env);
        const DashboardFigures& shown = dashboard.figures();
        QCOMPARE(shown.penjualanHariIni, expected.penjualanHariIni);
        QCOMPARE(shown.transaksiHariIni, expected.transaksiHariIni);
        QCOMPARE(shown.penjualanBulanIni, expected.penjualanBulanIni);
        QCOMPARE(shown.hppBulanIni, expected.hppBulanIni);
        QCOMPARE(shown.pengeluaranBulanIni, expected.pengeluaranBulanIni);
        QCOMPARE(shown.pengeluaranHariIni, expected.pengeluaranHariIni);
        QCOMPARE(dashboard.labaBulanIni(),
                 expected.penjualanBulanIni - expected.hppBulanIni - expected.pengeluaranBulanIni);
        // One chart entry per day so far, so on the 1st there is a single entry.
        QCOMPARE(shown.chartDays.size(), today.day());
        QCOMPARE(shown.chartDays, expected.chartDays);
        QCOMPARE(shown.chartPenjualan, expected.chartPenjualan);
        QCOMPARE(shown.chartLaba, expected.chartLaba);
        QCOMPARE(shown.chartPengeluaran, expected.chartPengeluaran);
        // The same figures straight from the day rows, without the controller.
        QCOMPARE(DashboardFigures::read(m_env->db(), today), expected);
    }

    // The kategori count must be 3 even though every generated product points at kategori 1. The
    // produk count is compared with the table as it stands after generateTrade's deletions. The
    // supplier count is expected to be 0 although the purchases name supplier 1.
    void countsAreTheRowsOfTheMasterTables() {
        m_env->clock().set(QDateTime(QDate(2025, 3, 17), QTime(9, 0)));
        for (int i = 1; i <= 3; ++i)
            sql::insert(m_env->db(), "kategori", {{"nama_kategori", QStringLiteral("K%1").arg(i)}});
        generateTrade(m_env->db(), QDate(2025, 3, 17), 9);
        sql::insert(m_env->db(), "member", {{"nama", "Ani"}});
        sql::insert(m_env->db(), "member", {{"nama", "Budi"}});
        const DashboardController& dashboard = openDashboard(*m_env);
        QCOMPARE(dashboard.jumlahKategori(), 3);
        QCOMPARE(dashboard.jumlahProduk(), count(*m_env, "produk"));
        QCOMPARE(dashboard.jumlahMember(), 2);
        QCOMPARE(dashboard.jumlahSupplier(), 0);
    }

    void returnedItemLeavesTheWholeSaleOut() {
        m_env->clock().set(QDateTime(QDate(2025, 3, 17), QTime(16, 0)));
        storeProduk(*m_env, produk(1, "Gula", 15000, 50));
        storeSale(*m_env, 1, 30000, "2025-03-17T09:00:00.000000", 1, 2);
        storeSale(*m_env, 2, 45000, "2025-03-17T10:00:00.000000", 1, 3);
        // One of the three units of the second sale comes back.
        const qint64 idReturn =
            sql::insert(m_env->db(), "penjualan_return",
                        {{"id_penjualan", 2}, {"total_item", 1}, {"total_refund", 15000}});
        sql::insert(m_env->db(), "penjualan_return_detail",
                    {{"id_return", idReturn},
                     {"id_produk", 1},
                     {"jumlah", 1},
                     {"harga_jual", 15000},
                     {"subtotal", 15000}});

        const DashboardController& dashboard = openDashboard(*m_env);
        // The one returned unit takes the whole second sale out. Only the first sale's 30000 and a
        // single transaction remain, and its cost is two units at 7500.
        QCOMPARE(dashboard.penjualanHariIni(), 30000);
        QCOMPARE(dashboard.transaksiHariIni(), 1);
        QCOMPARE(dashboard.penjualanBulanIni(), 30000);
        QCOMPARE(dashboard.hppBulanIni(), 2 * 7500);
        // The last chart entry is today's day, so it shows the same 30000.
        QCOMPARE(dashboard.chartPenjualan().last(), 30000.0);
    }

    void burstOfChangesGivesOneSilentLoad_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("cart filled, then sold") << "cart";
        QTest::newRow("expenses added") << "expenses";
    }
    void burstOfChangesGivesOneSilentLoad() {
        QFETCH(QString, source);
        // Either the till sells three units at 15000, giving 45000 in revenue, or the expense
        // controller adds 1000, 2000 and 3000, giving 6000. With a 400 ms delay the whole burst
        // lands in one wait, so exactly one load follows.
        Till till(Till::Service::None);
        TestEnv& env = till.env;
        env.clock().set(QDateTime(QDate(2025, 3, 17), QTime(11, 0)));
        auto& pengeluaran =
            env.registry().put(std::make_unique<PengeluaranController>(env.registry()));
        const Produk gula = storeProduk(env, produk(1, "Gula", 15000, 50));
        DashboardController& dashboard = openDashboard(env);
        // Set after the first load, so only the changes below use the longer delay.
        dashboard.setReloadDelay(400ms);
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        QSignalSpy loading(&dashboard, &DashboardController::isLoadingChanged);

        qint64 expectedRevenue = 0;
        qint64 expectedExpenses = 0;
        if (source == "cart") {
            for (int i = 0; i < 3; ++i)
                till.controller->addToCart(gula);
            till.controller->setUangBayar(50000);
            auto sale = track(till.controller->prosesTransaksi());
            QTRY_VERIFY(sale->done);
            QVERIFY(till.controller->cart().isEmpty());
            expectedRevenue = 45000;
        } else {
            for (qint64 nominal : {1000, 2000, 3000}) {
                Pengeluaran item;
                item.deskripsi = QStringLiteral("Parkir");
                item.nominal = nominal;
                pengeluaran.add(item);
            }
            expectedExpenses = 6000;
        }
        QTRY_COMPARE(loads.size(), 1);
        QCOMPARE(loads.first().first().toBool(), true);
        QCOMPARE(dashboard.penjualanHariIni(), expectedRevenue);
        QCOMPARE(dashboard.pengeluaranHariIni(), expectedExpenses);
        // No further load follows, and none showed the spinner.
        QTest::qWait(800);
        QCOMPARE(loads.size(), 1);
        QVERIFY(loading.isEmpty());
    }

    // The second scheduleReload comes 180 ms into a 300 ms delay. If the timer kept its first
    // start, the load would arrive about 120 ms after the second call, below the 200 ms checked.
    // 200 ms is two thirds of the delay, which leaves room for a timer that fires early.
    void reloadDelayRestartsOnEveryChange() {
        DashboardController& dashboard = openDashboard(*m_env);
        constexpr auto kDelay = 300ms;
        dashboard.setReloadDelay(kDelay);
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        dashboard.scheduleReload();
        QTest::qWait(180);
        QElapsedTimer sinceLastChange;
        sinceLastChange.start();
        dashboard.scheduleReload();
        QTRY_COMPARE(loads.size(), 1);
        // Timers may fire a little early, never by a third of their interval.
        QVERIFY2(sinceLastChange.elapsed() >= 200,
                 qPrintable(QString::number(sinceLastChange.elapsed())));
    }

    void watchedListChangeReloadsTheCounts_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("kategori") << "kategori";
        QTest::newRow("produk") << "produk";
        QTest::newRow("member") << "member";
        QTest::newRow("supplier") << "supplier";
    }
    void watchedListChangeReloadsTheCounts() {
        QFETCH(QString, table);
        ServiceRegistry& registry = m_env->registry();
        auto& kategori = registry.put(std::make_unique<KategoriController>(registry));
        auto& produk = registry.put(std::make_unique<ProdukController>(registry));
        auto& member = registry.put(std::make_unique<MemberController>(registry));
        auto& supplier = registry.put(std::make_unique<SupplierController>(registry));
        DashboardController& dashboard = openDashboard(*m_env);
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        const MasterCounts before = dashboard.counts();

        if (table == "kategori") {
            kategori.addKategori(QStringLiteral("Minuman"));
        } else if (table == "produk") {
            produk.addProduk(transaksi_test::produk(7, "Kopi", 3000, 10));
        } else if (table == "member") {
            Member m;
            m.nama = QStringLiteral("Ani");
            member.addMember(m);
        } else {
            Supplier s;
            s.nama = QStringLiteral("PT Sumber");
            supplier.addSupplier(s);
        }
        // Copies the counts and adds one to the field of the changed table. The conditional yields
        // a reference to that field, so += changes the copy in place.
        MasterCounts after = before;
        (table == "kategori" ? after.jumlahKategori
         : table == "produk" ? after.jumlahProduk
         : table == "member" ? after.jumlahMember
                             : after.jumlahSupplier) += 1;
        // The counts change with no loadFinished and nothing left scheduled, so a list change
        // leads to a counts-only read rather than a full load.
        QTRY_COMPARE(dashboard.counts(), after);
        // Only the counts were read again.
        QVERIFY(loads.isEmpty());
        QVERIFY(!dashboard.isReloadPending());
    }

    // A controller put into the registry after the dashboard opened is not connected: waiting 200
    // ms brings no countsChanged and the count stays 0.
    void controllerRegisteredLaterIsNotWatched() {
        DashboardController& dashboard = openDashboard(*m_env);
        auto& kategori =
            m_env->registry().put(std::make_unique<KategoriController>(m_env->registry()));
        QSignalSpy counts(&dashboard, &DashboardController::countsChanged);
        kategori.addKategori(QStringLiteral("Minuman"));
        QTest::qWait(200);
        QVERIFY(counts.isEmpty());
        QCOMPARE(dashboard.jumlahKategori(), 0);
    }

    void resumeWatchesControllersRegisteredSince() {
        DashboardController& dashboard = openDashboard(*m_env);
        auto& kategori =
            m_env->registry().put(std::make_unique<KategoriController>(m_env->registry()));
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        // Each resume starts a load, so two calls give two loads. Resuming also watches the
        // kategori controller registered since the dashboard opened, so the new row is counted
        // afterwards.
        dashboard.resume();
        dashboard.resume();
        QTRY_COMPARE(loads.size(), 2);
        QCOMPARE(loads.first().first().toBool(), true);

        kategori.addKategori(QStringLiteral("Minuman"));
        QTRY_COMPARE(dashboard.jumlahKategori(), 1);
    }

    void failedLoadShowsTheReasonAndClearsLoading_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("refresh button") << false;
        QTest::newRow("silent refresh") << true;
    }
    void failedLoadShowsTheReasonAndClearsLoading() {
        QFETCH(bool, silent);
        m_env->clock().set(QDateTime(QDate(2025, 3, 17), QTime(16, 0)));
        storeExpense(*m_env, 25000, "2025-03-17T08:00:00.000000");
        DashboardController& dashboard = openDashboard(*m_env);
        QVERIFY(m_env->notifier().isEmpty());
        // Dropping supplier makes the load's read fail, and the notifier shows SQLite's own
        // message after the fixed prefix.
        sql::exec(m_env->db(), "DROP TABLE supplier");
        // This expense is stored after the failure set in. A successful load would show 30000, but
        // the check below expects the earlier 25000.
        storeExpense(*m_env, 5000, "2025-03-17T09:00:00.000000");

        // The read may fail before load() returns, so the spinner is followed by its signals.
        QSignalSpy loading(&dashboard, &DashboardController::isLoadingChanged);
        auto outcome = track(dashboard.load(silent));
        QTRY_VERIFY(outcome->done);
        // The returned outcome finishes without an error: the failure is reported through the
        // notifier, not through the task.
        QVERIFY(!outcome->error);
        QVERIFY(!dashboard.isLoading());
        // A load from the refresh button turns the spinner on and off, two changes. A silent load
        // never touches it.
        QCOMPARE(loading.size(), silent ? 0 : 2);
        QCOMPARE(m_env->notifier().entries().size(), 1);
        QCOMPARE(m_env->notifier().last().kind, Kind::Error);
        QCOMPARE(m_env->notifier().lastMessage(),
                 QString("Gagal memuat dashboard: no such table: supplier"));
        // The figures of the last good load stay.
        QCOMPARE(dashboard.pengeluaranHariIni(), 25000);
    }

    // Silent failures are reported once until a load succeeds, while a non-silent load reports
    // every time. Three silent failures give one entry and the button load adds a second. A
    // successful silent load then adds none but lets the next silent failure count again, giving
    // the third.
    void persistentFailureIsShownOnceByTheRefresh() {
        DashboardController& dashboard = openDashboard(*m_env);
        sql::exec(m_env->db(), "ALTER TABLE supplier RENAME TO supplier_lama");
        const auto loadOnce = [&](bool silent) {
            auto outcome = track(dashboard.load(silent));
            QTRY_VERIFY(outcome->done);
        };
        loadOnce(true);
        loadOnce(true);
        loadOnce(true);
        QCOMPARE(m_env->notifier().entries().size(), 1);
        // The refresh button always answers.
        loadOnce(false);
        QCOMPARE(m_env->notifier().entries().size(), 2);

        // Once the page has loaded again, the next failure is news.
        sql::exec(m_env->db(), "ALTER TABLE supplier_lama RENAME TO supplier");
        loadOnce(true);
        QCOMPARE(m_env->notifier().entries().size(), 2);
        sql::exec(m_env->db(), "ALTER TABLE supplier RENAME TO supplier_lama");
        loadOnce(true);
        QCOMPARE(m_env->notifier().entries().size(), 3);
        QCOMPARE(m_env->notifier().lastMessage(),
                 QString("Gagal memuat dashboard: no such table: supplier"));
    }

    void lastStartedLoadWins() {
        m_env->clock().set(QDateTime(QDate(2025, 3, 17), QTime(16, 0)));
        DashboardController& dashboard = openDashboard(*m_env);
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        QSignalSpy figures(&dashboard, &DashboardController::figuresChanged);

        // One pool thread, held before each load, so the loads finish one at a time in the
        // order they were started.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore beforeFirst;
        QSemaphore beforeSecond;
        // The guard releases both blockers and waits for the pool even when a check fails, then
        // restores the thread count, so the shared global pool is not left blocked or shrunk for
        // later tests.
        const auto restore = qScopeGuard([&] {
            beforeFirst.release();
            beforeSecond.release();
            pool->waitForDone();
            pool->setMaxThreadCount(threads);
        });
        // The queue becomes blocker, first load, blocker, second load. With one thread, each load
        // starts only after the semaphore before it is released.
        pool->start([&beforeFirst] { beforeFirst.acquire(); });
        auto first = track(dashboard.load());
        pool->start([&beforeSecond] { beforeSecond.acquire(); });
        // The second load is the last one started, so its figures, including this 7000, are the
        // ones that must be shown.
        storeExpense(*m_env, 7000, "2025-03-17T15:00:00.000000");
        auto second = track(dashboard.load(/*silent=*/true));

        beforeFirst.release();
        QTRY_COMPARE(loads.size(), 1);
        // The earlier load's figures are dropped and its spinner stays for the later one.
        QVERIFY(figures.isEmpty());
        QVERIFY(dashboard.isLoading());
        beforeSecond.release();
        QTRY_COMPARE(loads.size(), 2);
        QVERIFY(!dashboard.isLoading());
        QCOMPARE(figures.size(), 1);
        QCOMPARE(dashboard.pengeluaranHariIni(), 7000);
    }

    void refreshRunsSilentlyUntilClosed() {
        DashboardController& dashboard = openDashboard(*m_env);
        QSignalSpy loads(&dashboard, &DashboardController::loadFinished);
        QSignalSpy loading(&dashboard, &DashboardController::isLoadingChanged);
        // With a 50 ms interval at least two refreshes arrive quickly. Each must report true, and
        // none may touch the spinner.
        dashboard.setRefreshInterval(50ms);
        QTRY_VERIFY(loads.size() >= 2);
        for (const QList<QVariant>& load : loads)
            QCOMPARE(load.first().toBool(), true);
        QVERIFY(loading.isEmpty());

        dashboard.scheduleReload();
        // onClose drops the reload scheduled just before it and stops the periodic refresh. The
        // first 200 ms wait lets a load already running finish, and the second shows that nothing
        // more arrives.
        dashboard.onClose();
        QVERIFY(!dashboard.isReloadPending());
        QTest::qWait(200);
        const qsizetype after = loads.size();
        QTest::qWait(200);
        QCOMPARE(loads.size(), after);
    }

    // The expected top is 1.25 times the largest value across the three series, or 1000 when no
    // value is positive. So 800000 gives 1000000, 2500 gives 3125 and 1 gives 1.25, while a lone
    // loss of -5000 still gives 1000.
    void axisMax_data() {
        QTest::addColumn<QList<double>>("penjualan");
        QTest::addColumn<QList<double>>("laba");
        QTest::addColumn<QList<double>>("pengeluaran");
        QTest::addColumn<double>("top");
        QTest::newRow("no days") << QList<double>{} << QList<double>{} << QList<double>{} << 1000.0;
        QTest::newRow("all zero") << QList<double>{0, 0} << QList<double>{0, 0}
                                  << QList<double>{0, 0} << 1000.0;
        QTest::newRow("only a loss")
            << QList<double>{0} << QList<double>{-5000} << QList<double>{0} << 1000.0;
        QTest::newRow("revenue largest") << QList<double>{4000, 800000} << QList<double>{1000, -3}
                                         << QList<double>{20, 0} << 1000000.0;
        QTest::newRow("expenses largest")
            << QList<double>{100} << QList<double>{-2400} << QList<double>{2500} << 3125.0;
        QTest::newRow("one rupiah")
            << QList<double>{1} << QList<double>{1} << QList<double>{0} << 1.25;
    }
    void axisMax() {
        QFETCH(QList<double>, penjualan);
        QFETCH(QList<double>, laba);
        QFETCH(QList<double>, pengeluaran);
        QFETCH(double, top);
        QCOMPARE(dashboard_chart::axisMax({penjualan, laba, pengeluaran}), top);
    }

    // The step keeps the labels to about six: days divided by 6 and rounded up, but at least 1. So
    // 7 gives 2, 13 gives 3, 28 gives 5, 31 gives 6 and 0 gives 1.
    void labelStep_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("step");
        QTest::newRow("first of the month") << 1 << 1;
        QTest::newRow("six days") << 6 << 1;
        QTest::newRow("seven days") << 7 << 2;
        QTest::newRow("twelve days") << 12 << 2;
        QTest::newRow("thirteen days") << 13 << 3;
        QTest::newRow("February") << 28 << 5;
        QTest::newRow("thirty days") << 30 << 5;
        QTest::newRow("long month") << 31 << 6;
        QTest::newRow("no days") << 0 << 1;
    }
    void labelStep() {
        QFETCH(int, days);
        QFETCH(int, step);
        QCOMPARE(dashboard_chart::labelStep(days), step);
    }

private:
    std::unique_ptr<TestEnv> m_env;
};

// Runs the tests under a core event loop with no GUI, which the timers, background loads and QTRY
// waits above rely on.
QTEST_GUILESS_MAIN(TestDashboardController)
#include "test_dashboard_controller.moc"
