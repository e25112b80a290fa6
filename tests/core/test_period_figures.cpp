/*
 * Checks that period_figures gives the same day rows and debt list as laba_rugi_reference, first
 * on one generated shop and then on small hand-built shops that each pin one rule. initTestCase
 * fills a single TestEnv, kept in m_generated, that the comparison tests and the coverage check
 * read without writing to it. Every other test builds its own TestEnv and ReportShop, so nothing
 * written there reaches the generated data. A seeded generator drives fillShop, so every run
 * builds the same shop and a failing comparison repeats.
 */
#include "core/laporan/period_figures.h"
#include "laba_rugi_reference.h"
#include "report_shop.h"
#include "test_env.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// QDate::fromString gives an invalid QDate for text that is not an ISO date, so a mistyped literal
// in a data row does not stop the test from running.
QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// The stored forms a created_at text takes: the program's own, the sync's and a backup's, a date
// without a time, and times with a zone offset, which date() moves to another day.
QString stamp(const QDateTime& when, int form) {
    // Form 0 writes three millisecond digits followed by three literal zeros, which gives six
    // fractional digits. Forms 3 and 4 add an offset to the local fields without converting the
    // time. Any form other than 0 to 3, negative ones included, takes the default branch.
    switch (form) {
    case 0:
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"));
    case 1:
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 2:
        return when.toString(QStringLiteral("yyyy-MM-dd"));
    case 3:
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+07:00");
    default:
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-05:00");
    }
}

// About six weeks of trade, from 2025-01-25 to 2025-03-05, and purchases and expenses to
// 2025-03-10, with everything the definitions single out: returns, products deleted after they
// were sold, prices like 1999, discounts, debts to deleted suppliers and debts from last year.
void fillShop(const QSqlDatabase& db) {
    ReportShop shop(db);
    // A fixed seed makes QRandomGenerator give the same sequence on every run, so the generated
    // shop and any mismatch it shows can be reproduced.
    QRandomGenerator random(20261215);
    const QDate first = day("2025-01-25");
    // bounded(days) returns 0 to days - 1, so anyTime(40) picks one of the first 40 days from
    // `first`, and anyTime(45) reaches five days further. The time is random down to the
    // millisecond.
    auto anyTime = [&](int days) {
        return QDateTime(first.addDays(random.bounded(days)),
                         QTime(random.bounded(24), random.bounded(60), random.bounded(60),
                               random.bounded(1000)));
    };

    QList<qint64> produk;
    QList<qint64> hargaJual;
    // Thirty products. Every fifth one (i = 0, 5, ..., 25) gets a sell price of 1999 + i * 1000
    // whatever its cost, so i = 5 sells for 6999. The rest sell at cost plus a quarter, rounded
    // down, plus 0 to 6: a cost of 1000 sells for 1250 to 1256.
    for (int i = 0; i < 30; ++i) {
        const qint64 beli = 500 + random.bounded(50000);
        const qint64 jual = i % 5 == 0 ? 1999 + i * 1000 : beli + beli / 4 + random.bounded(7);
        produk.append(shop.produk(QStringLiteral("Produk %1").arg(i), beli, jual));
        hargaJual.append(jual);
    }
    // bounded(4) gives 0 to 3, so `lines` is 1 to 4, and 3 and 4 both take the three-line branch.
    // a, b and c are drawn independently, so one sale can hold the same product on more than one
    // line.
    for (int sale = 0; sale < 300; ++sale) {
        const int lines = 1 + random.bounded(4);
        const int a = random.bounded(30), b = random.bounded(30), c = random.bounded(30);
        const qint64 qa = 1 + random.bounded(5), qb = 1 + random.bounded(3);
        // Each sale gets its own random stamp form, so every form of created_at text turns up
        // among the sales.
        const QString when = stamp(anyTime(40), random.bounded(5));
        qint64 id = 0;
        if (lines == 1)
            id = shop.penjualan(when, {{produk[a], hargaJual[a], qa}});
        else if (lines == 2)
            id =
                shop.penjualan(when, {{produk[a], hargaJual[a], qa}, {produk[b], hargaJual[b], qb}},
                               random.bounded(2) ? -1 : hargaJual[a] * qa);
        else
            id = shop.penjualan(when, {{produk[a], hargaJual[a], qa},
                                       {produk[b], hargaJual[b], qb},
                                       {produk[c], hargaJual[c], 1}});
        // About one sale in ten gets a return of its first line's product, which keeps that whole
        // sale out of the figures.
        if (random.bounded(10) == 0)
            shop.retur(id, produk[a]);
    }
    // i = 0, 7, 14, 21 and 28: five products are deleted after all the sales are written, so their
    // detail lines no longer have a produk row.
    for (int i = 0; i < 30; i += 7)
        shop.hapusProduk(produk[i]);

    QList<qint64> suppliers;
    for (int i = 0; i < 4; ++i)
        suppliers.append(shop.supplier(QStringLiteral("Supplier %1").arg(i)));
    // Forty purchases spread over 45 days. The sales cover only the first 40 days, so the last
    // days have purchases but no sales.
    for (int i = 0; i < 40; ++i) {
        // Seconds made distinct so the newest-first order of the debts is one order.
        QDateTime when = anyTime(45);
        // i runs from 0 to 39, so every one of these values is still a valid second.
        when.setTime(QTime(when.time().hour(), when.time().minute(), i));
        // bounded(3) is non-zero two times in three, so about a third of the purchases become
        // "hutang" debts.
        shop.pembelian(stamp(when, random.bounded(5)), suppliers[random.bounded(4)],
                       1000 * (1 + random.bounded(900)),
                       random.bounded(3) ? QStringLiteral("lunas") : QStringLiteral("hutang"),
                       random.bounded(1000));
    }
    // This debt is dated before every period the tests ask for, so the debt list holds one that no
    // day row ever shows.
    shop.pembelian(QStringLiteral("2024-06-01T08:00:00.000000"), suppliers[0], 750000,
                   QStringLiteral("hutang"));
    // Supplier 3 is deleted after its purchases are written, which leaves debts whose supplier is
    // gone.
    shop.hapusSupplier(suppliers[3]);
    // Thirty expenses over the same 45 days as the purchases.
    for (int i = 0; i < 30; ++i)
        shop.pengeluaran(stamp(anyTime(45), random.bounded(5)), 5000 * (1 + random.bounded(200)));

    // Ids far apart, as rows received from other tills can have them.
    for (const char* table : {"penjualan", "penjualan_detail", "penjualan_return"})
        sql::exec(db, QStringLiteral("UPDATE %1 SET id_penjualan = id_penjualan + 9000000 "
                                     "WHERE id_penjualan % 7 = 0")
                          .arg(QLatin1String(table)));
    // produk and penjualan_detail move the same product ids by the same amount, so lines of
    // products that still exist still find their produk row.
    for (const char* table : {"produk", "penjualan_detail"})
        sql::exec(db, QStringLiteral("UPDATE %1 SET id_produk = id_produk + 5000000 "
                                     "WHERE id_produk % 3 = 0")
                          .arg(QLatin1String(table)));
}

} // namespace

// Slots run in declaration order. The comparison tests depend on initTestCase having filled
// m_generated first.
class TestPeriodFigures final : public QObject {
    Q_OBJECT
private slots:
    // One generated shop for the comparisons, written in one transaction.
    void initTestCase() {
        // The generated environment stays alive across every test slot until cleanupTestCase
        // resets it.
        m_generated = std::make_unique<TestEnv>();
        const QSqlDatabase db = m_generated->db();
        sql::exec(db, "BEGIN");
        fillShop(db);
        sql::exec(db, "COMMIT");
    }
    void cleanupTestCase() { m_generated.reset(); }

    void dayRowsEqualTheDefinitions_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("everything") << day("2025-01-01") << day("2025-03-31");
        QTest::newRow("one month") << day("2025-02-01") << day("2025-02-28");
        QTest::newRow("first day, times moved back by a zone")
            << day("2025-01-25") << day("2025-01-25");
        QTest::newRow("the day before the first") << day("2025-01-24") << day("2025-01-24");
        QTest::newRow("last sales day") << day("2025-03-05") << day("2025-03-05");
        QTest::newRow("purchases and expenses only") << day("2025-03-06") << day("2025-03-10");
        QTest::newRow("a week across a month end") << day("2025-01-29") << day("2025-02-04");
        // A period whose start is after its end: both implementations must agree on it, row for
        // row and in the totals.
        QTest::newRow("start after end") << day("2025-02-10") << day("2025-02-01");
        QTest::newRow("no trade") << day("2023-01-01") << day("2023-12-31");
    }
    void dayRowsEqualTheDefinitions() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QSqlDatabase db = m_generated->db();

        const QList<DayRow> fast = period_figures::dayRows(db, from, to);
        const QList<DayRow> slow = laba_rugi_reference::dayRows(db, from, to);
        // Sizes are compared first so that the loop below can index both lists safely. Comparing
        // row by row as maps then names the first row and field that differ.
        QCOMPARE(fast.size(), slow.size());
        for (qsizetype i = 0; i < fast.size(); ++i)
            QCOMPARE(fast[i].toMap(), slow[i].toMap());
        // The totals are compared with an empty debt list, so only the day rows feed LabaRugiData
        // here.
        QCOMPARE(LabaRugiData::of(fast, {}), LabaRugiData::of(slow, {}));
    }

    // Guards against a comparison that passes because the generated shop lacks a case: each check
    // below requires at least one instance of something the rules treat specially.
    void theGeneratedShopHasWhatTheComparisonNeeds() {
        const QSqlDatabase db = m_generated->db();
        const QList<DayRow> all =
            laba_rugi_reference::dayRows(db, day("2025-01-01"), day("2025-03-31"));
        auto count = [&](auto predicate) {
            return std::count_if(all.begin(), all.end(), predicate);
        };
        // A day with purchases but no transactions.
        QVERIFY(count([](const DayRow& d) { return d.jmlTrx == 0 && d.pembelian > 0; }) > 0);
        QVERIFY(count([](const DayRow& d) { return d.pengeluaran > 0; }) > 0);
        // The LEFT JOIN keeps detail lines whose product row is gone, and these show up as a NULL
        // id_produk.
        QVERIFY(sql::selectOne(db, "SELECT COUNT(*) AS n FROM penjualan_detail pd "
                                   "LEFT JOIN produk pr USING (id_produk) "
                                   "WHERE pr.id_produk IS NULL")
                    ->value("n")
                    .toLongLong() > 0);
        QVERIFY(sql::selectOne(db, "SELECT COUNT(*) AS n FROM penjualan_return")
                    ->value("n")
                    .toLongLong() > 0);
        // Rows whose day by date() is not the day their text starts with.
        QVERIFY(sql::selectOne(db, "SELECT COUNT(*) AS n FROM penjualan "
                                   "WHERE date(created_at) <> substr(created_at, 1, 10)")
                    ->value("n")
                    .toLongLong() > 0);
    }

    void hutangListEqualsTheDefinition() {
        const QSqlDatabase db = m_generated->db();
        const QList<HutangRow> fast = period_figures::hutangList(db);
        // Requiring more than three debts keeps the comparison from passing on an almost empty
        // list.
        QVERIFY(fast.size() > 3);
        QCOMPARE(fast, laba_rugi_reference::hutangList(db));
    }

    void emptyPeriodGivesNoDaysAndZeroTotals() {
        // A fresh TestEnv with no rows written to it.
        TestEnv env;
        const QList<DayRow> rows =
            period_figures::dayRows(env.db(), day("2025-03-01"), day("2025-03-31"));
        QVERIFY(rows.isEmpty());
        const LabaRugiData totals = LabaRugiData::of(rows, period_figures::hutangList(env.db()));
        // A default-built LabaRugiData is what an empty period with no debts must give, and its
        // labaBersih must be 0.
        QCOMPARE(totals, LabaRugiData{});
        QCOMPARE(totals.labaBersih(), 0);
    }

    void aPurchaseOnlyDayHasARowWithoutProfit() {
        TestEnv env;
        ReportShop shop(env.db());
        shop.pembelian("2025-03-04T10:00:00.000000", shop.supplier("Toko Jaya"), 250000, "lunas");
        const QList<DayRow> rows =
            period_figures::dayRows(env.db(), day("2025-03-01"), day("2025-03-31"));
        QCOMPARE(rows.size(), 1);
        // The fields read: the day, transactions, sales total, cost, purchases and expenses. A
        // purchase shows up only in its own column, and the test expects it to leave labaBersih at
        // 0.
        QCOMPARE(rows[0], (DayRow{"2025-03-04", 0, 0, 0, 250000, 0}));
        QCOMPARE(rows[0].labaBersih(), 0);
    }

    void oneReturnedItemLeavesTheWholeSaleOut() {
        TestEnv env;
        ReportShop shop(env.db());
        const qint64 kopi = shop.produk("Kopi", 1000, 1500);
        const qint64 gula = shop.produk("Gula", 12000, 15000);
        shop.penjualan("2025-03-04T09:00:00.000000", {{kopi, 1500, 2}});
        const qint64 returned =
            shop.penjualan("2025-03-04T10:00:00.000000", {{kopi, 1500, 1}, {gula, 15000, 3}});
        shop.retur(returned, gula);
        const QList<DayRow> rows =
            period_figures::dayRows(env.db(), day("2025-03-04"), day("2025-03-04"));
        // Only the first sale is left: one transaction, 2 x 1500 = 3000 in sales and 2 x 1000 =
        // 2000 in cost. The returned sale's kopi line is left out as well.
        QCOMPARE(rows, (QList<DayRow>{{"2025-03-04", 1, 3000, 2000, 0, 0}}));
    }

    void aDeletedProductCostsSeventyPercentCutToWholeRupiah() {
        TestEnv env;
        ReportShop shop(env.db());
        const qint64 gone = shop.produk("Sabun", 1200, 1999);
        shop.penjualan("2025-03-04T09:00:00.000000", {{gone, 1999, 3}});
        shop.hapusProduk(gone);
        const QList<DayRow> rows =
            period_figures::dayRows(env.db(), day("2025-03-04"), day("2025-03-04"));
        QCOMPARE(rows.size(), 1);
        // With the product row gone, its cost is taken as 70% of the sell price on the line: 1999
        // * 0.7 = 1399.3, cut to 1399, and 3 of them make 4197.
        QCOMPARE(rows[0].hpp, 1399 * 3);
    }

    void aChangedPurchasePriceChangesPastCosts() {
        TestEnv env;
        ReportShop shop(env.db());
        const qint64 beras = shop.produk("Beras", 10000, 13000);
        shop.penjualan("2025-02-10T09:00:00.000000", {{beras, 13000, 2}});
        QCOMPARE(period_figures::dayRows(env.db(), day("2025-02-10"), day("2025-02-10"))[0].hpp,
                 20000);
        // The cost comes from the product's current purchase price rather than the one in force at
        // sale time: 2 x 10000 = 20000 before the change and 2 x 11500 = 23000 after it.
        shop.ubahHargaBeli(beras, 11500);
        QCOMPARE(period_figures::dayRows(env.db(), day("2025-02-10"), day("2025-02-10"))[0].hpp,
                 23000);
    }

    // Each text has the end day's date, with the time at the latest possible point, at midnight or
    // missing altogether.
    void theEndDayCountsWhateverTheTimeOfDay_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::newRow("last microsecond") << "2025-03-07T23:59:59.999999";
        QTest::newRow("blank separator") << "2025-03-07 23:59:59";
        QTest::newRow("midnight") << "2025-03-07T00:00:00.000000";
        QTest::newRow("date alone") << "2025-03-07";
    }
    void theEndDayCountsWhateverTheTimeOfDay() {
        QFETCH(QString, createdAt);
        TestEnv env;
        ReportShop shop(env.db());
        shop.penjualan(createdAt, {{shop.produk("Teh", 3000, 4000), 4000, 1}});
        shop.pengeluaran(createdAt, 2500);
        // The period's end as the page holds it: the picked day at 00:00.
        const QList<DayRow> rows =
            period_figures::dayRows(env.db(), day("2025-03-01"), day("2025-03-07"));
        // The row holds one sale of 4000 costing 3000 and the 2500 expense, whatever form the
        // stamp takes.
        QCOMPARE(rows, (QList<DayRow>{{"2025-03-07", 1, 4000, 3000, 0, 2500}}));
        // Ending a day earlier must drop both the sale and the expense, so the end day is matched
        // by its date and not just by being at or before a moment.
        QVERIFY(period_figures::dayRows(env.db(), day("2025-03-01"), day("2025-03-06")).isEmpty());
    }

    void debtsOfEveryDateNewestFirstWithTheirSupplier() {
        TestEnv env;
        ReportShop shop(env.db());
        const qint64 jaya = shop.supplier("Toko Jaya");
        const qint64 gone = shop.supplier("CV Lama");
        const qint64 old = shop.pembelian("2023-11-02T08:00:00.000000", jaya, 400000, "hutang", 0);
        // A paid purchase: it must not appear in the debt list.
        shop.pembelian("2025-03-01T08:00:00.000000", jaya, 90000, "lunas", 90000);
        const qint64 recent =
            shop.pembelian("2025-03-03T08:00:00.000000", gone, 125000, "hutang", 50000);
        shop.hapusSupplier(gone);

        const QList<HutangRow> debts = period_figures::hutangList(env.db());
        // Only the two "hutang" purchases are listed, from different years, with the newest first.
        QCOMPARE(debts.size(), 2);
        QCOMPARE(debts[0].idPembelian, recent);
        // The supplier was deleted, so its name comes back as nullopt rather than as an empty
        // text.
        QCOMPARE(debts[0].namaSupplier, std::nullopt);
        QCOMPARE(debts[0].bayar, 50000);
        QCOMPARE(debts[1].idPembelian, old);
        QCOMPARE(debts[1].namaSupplier, QString("Toko Jaya"));
        // 525000 is 400000 + 125000: the 50000 already paid on the recent debt is not taken off
        // the total.
        QCOMPARE(LabaRugiData::of({}, debts).totalHutang, 525000);
    }

private:
    // Built in initTestCase and reset in cleanupTestCase. Only the comparison tests and the
    // coverage check read it.
    std::unique_ptr<TestEnv> m_generated;
};

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, which is enough because no test here
// needs widgets.
QTEST_GUILESS_MAIN(TestPeriodFigures)
#include "test_period_figures.moc"
