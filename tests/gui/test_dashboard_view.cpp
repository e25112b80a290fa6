/*
 * Widget tests for the dashboard view. Each test runs against a fresh TestEnv whose clock is
 * pinned to 14:00 on 17 March 2025. A test seeds the database through the store helpers and
 * sql::insert, then calls open(), which builds a DashboardView on the env's registry, shows it at
 * a chosen width and waits until its controller stops loading. Labels, grids, chart axes, the
 * readout and navigation are then looked up by object name. Figures are compared as formatted
 * rupiah text, so the seeded amounts and product prices fix every expected string.
 */
#include "core/controllers/dashboard_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/database/sql.h"
#include "core/laporan/laba_rugi.h"
#include "gui/theme/theme.h"
#include "gui/views/dashboard/dashboard_chart.h"
#include "gui/views/dashboard/dashboard_view.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/responsive_grid.h"
#include "shop_rows.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <memory>

using namespace std::chrono_literals;
using Kind = Notifier::Kind;

namespace {

const QDate kToday(2025, 3, 17); // a Monday

// Builds a timestamp in March 2025 at minute 15, zero-padding day and hour; at(3, 10) gives
// "2025-03-03T10:15:00.000000".
QString at(int day, int hour) {
    return QStringLiteral("2025-03-%1T%2:15:00.000000")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'));
}

// Reads the WindowText role, the colour the dashboard sets on a figure, so tests can tell red from
// green.
QColor textColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class TestDashboardView final : public QObject {
    Q_OBJECT
private slots:
    // Applies the theme once, before any view exists, so palette colours match Theme::statusRed()
    // and statusGreen().
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        // Every test gets its own environment, so rows seeded by one test never reach another.
        m_env = std::make_unique<TestEnv>();
        // Pins "today" and "this month" to kToday, so day and month totals do not depend on when
        // the tests run.
        m_env->clock().set(QDateTime(kToday, QTime(14, 0)));
    }
    void cleanup() {
        // The view is released first because it was built on the env's registry, which must
        // outlive it.
        m_view.reset();
        m_env.reset();
    }

    void showsTheFiguresAndTexts() {
        // Each product's purchase price is half its sale price, so product 1 costs 5.000 per unit
        // and product 2 costs 1.000.
        storeProduk(1, 10000);
        storeProduk(2, 2000);
        storeSale(1, 30000, at(17, 9), 1, 2);
        storeSale(2, 45000, at(17, 11), 2, 5);
        // This sale falls on the 3rd, so it counts for the month but not for today.
        storeSale(3, 20000, at(3, 10), 1, 1);
        storeExpense(5000, at(17, 8));
        // This expense on the 1st counts only toward the monthly figures.
        storeExpense(20000, at(1, 8));
        for (const char* nama : {"Minuman", "Sembako"})
            sql::insert(m_env->db(), "kategori", {{"nama_kategori", nama}});
        sql::insert(m_env->db(), "member", {{"nama", "Ani"}});
        for (int i = 0; i < 4; ++i)
            sql::insert(m_env->db(), "supplier", {{"nama", QStringLiteral("CV %1").arg(i)}});
        open(1280);

        QCOMPARE(label("dashboardDate")->text(), QString("Senin, 17 Mar 2025"));
        QCOMPARE(label("dashboardTitle")->text(), QString("Dashboard"));
        QCOMPARE(m_view->findChild<QToolButton*>("refreshButton")->accessibleName(),
                 QString("Muat Ulang"));
        QCOMPARE(label("penjualanHariIniLabel")->text(), QString("PENJUALAN HARI INI"));
        // Only the two sales on the 17th count toward today: 30.000 + 45.000.
        QCOMPARE(label("penjualanHariIniValue")->text(), QString("Rp 75.000"));
        QCOMPARE(label("transaksiHariIniValue")->text(), QString("2 transaksi"));
        // Month: 95.000 revenue, cost 2 x 5.000 + 5 x 1.000 + 1 x 5.000, expenses 25.000.
        QCOMPARE(stat("statPenjualanBulanIni"),
                 (QStringList{"Total Penjualan Bulan Ini", "Rp 95.000"}));
        // Revenue minus cost minus expenses: 95.000 − 20.000 − 25.000 = 50.000.
        QCOMPARE(stat("statPendapatanBersih"), (QStringList{"Pendapatan Bersih", "Rp 50.000"}));
        QCOMPARE(stat("statPengeluaranHariIni"), (QStringList{"Pengeluaran Hari Ini", "Rp 5.000"}));
        QCOMPARE(stat("statPengeluaranBulanIni"),
                 (QStringList{"Pengeluaran Bulan Ini", "Rp 25.000"}));

        QCOMPARE(label("dataMasterLabel")->text(), QString("DATA MASTER"));
        QCOMPARE(tile("Kategori"), (QStringList{"2", "Kategori"}));
        QCOMPARE(tile("Produk"), (QStringList{"2", "Produk"}));
        QCOMPARE(tile("Member"), (QStringList{"1", "Member"}));
        QCOMPARE(tile("Supplier"), (QStringList{"4", "Supplier"}));

        QCOMPARE(label("grafikTitle")->text(), QString("Grafik Bulan Ini"));
        // The period runs from the first of the month to today.
        QCOMPARE(label("grafikPeriod")->text(), QString("01 – 17 Mar 2025"));
        QStringList legend;
        for (const char* name : {"legendPenjualan", "legendPendapatan", "legendPengeluaran"})
            legend << m_view->findChild<QWidget*>(name)->findChild<QLabel*>("legendText")->text();
        QCOMPARE(legend, (QStringList{"Penjualan", "Pendapatan", "Pengeluaran"}));
        auto* chartBody = m_view->findChild<QStackedWidget*>("grafikBody");
        QCOMPARE(chartBody->currentWidget(), m_view->chart());
        QCOMPARE(chartBody->height(), 200);

        // 17 days: a label every 3 days. The largest value is today's revenue, 75.000.
        DashboardChart* chart = m_view->chart();
        QCOMPARE(chart->xLabels(), (QStringList{"1", "4", "7", "10", "13", "16"}));
        // The expected axis top is the largest value times 1.25: 75.000 × 1.25 = 93.750.
        QCOMPARE(chart->axisMax(), 93750.0);
        // Four equal steps of 23.437,5 are expected, shown rounded to the nearest thousand with
        // "rb": 23.437,5 gives 23rb and 70.312,5 gives 70rb.
        QCOMPARE(chart->yLabels(), (QStringList{"0", "23rb", "47rb", "70rb", "94rb"}));
    }

    void firstDayOfTheMonthLabelsDayOne() {
        // Moves the clock to the first of a month, so the period is a single day.
        m_env->clock().set(QDateTime(QDate(2025, 4, 1), QTime(10, 0)));
        open(1280);
        QCOMPARE(label("grafikPeriod")->text(), QString("01 – 1 Apr 2025"));
        QCOMPARE(m_view->chart()->xLabels(), QStringList{"1"});
        // Nothing happened yet: the axis still has a range.
        QCOMPARE(m_view->chart()->yLabels(), (QStringList{"0", "250", "500", "750", "1rb"}));
    }

    void pendapatanBersihIsRedBelowZero_data() {
        QTest::addColumn<qint64>("expense");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // The sale has no lines and so no cost, which makes net income 30.000 minus the expense. A
        // result of exactly zero is still expected in green, so only a negative figure turns red.
        QTest::newRow("loss") << qint64(35000) << "-Rp 5.000" << Theme::statusRed();
        QTest::newRow("nothing left") << qint64(30000) << "Rp 0" << Theme::statusGreen();
        QTest::newRow("profit") << qint64(1000) << "Rp 29.000" << Theme::statusGreen();
    }
    void pendapatanBersihIsRedBelowZero() {
        QFETCH(qint64, expense);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        storeSaleWithoutLines(30000, at(10, 9));
        storeExpense(expense, at(12, 9));
        open(1280);
        auto* value =
            m_view->findChild<QWidget*>("statPendapatanBersih")->findChild<QLabel*>("statValue");
        QCOMPARE(value->text(), text);
        QCOMPARE(textColor(value), color);
    }

    // A change of style anywhere above the card (the window's, a parent's) polishes the card's
    // labels again: the figure keeps the colour of the latest figures, not that of the first.
    void pendapatanBersihKeepsItsColourWhenRestyled() {
        storeSaleWithoutLines(30000, at(10, 9));
        open(1280);
        auto* value =
            m_view->findChild<QWidget*>("statPendapatanBersih")->findChild<QLabel*>("statValue");
        QCOMPARE(textColor(value), Theme::statusGreen());

        // The expense pushes net income from 30.000 down to -5.000. load() reruns the controller,
        // and QTRY waits until the label shows the new figure.
        storeExpense(35000, at(12, 9));
        m_view->controller().load();
        QTRY_COMPARE(value->text(), QString("-Rp 5.000"));
        QCOMPARE(textColor(value), Theme::statusRed());
        // Restyling the view itself makes Qt polish its children again, which is the case the
        // figure's colour must survive.
        m_view->setStyleSheet(QStringLiteral("#dashboardView { border: none; }"));
        // Lets the pending polish run before the colour is read.
        QCoreApplication::processEvents();
        QCOMPARE(textColor(value), Theme::statusRed());
    }

    void tilesOpenTheirPages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::newRow("Kategori") << "Kategori" << int(NavigationController::Kategori);
        QTest::newRow("Produk") << "Produk" << int(NavigationController::Produk);
        QTest::newRow("Member") << "Member" << int(NavigationController::Member);
        QTest::newRow("Supplier") << "Supplier" << int(NavigationController::Supplier);
    }
    void tilesOpenTheirPages() {
        QFETCH(QString, name);
        QFETCH(int, page);
        // The registry takes ownership of the controller and returns a reference to it. It is
        // registered before open() builds the view, and the test reads the current page through
        // this reference after the click.
        auto& navigation = m_env->registry().put(std::make_unique<NavigationController>());
        open(1280);
        auto* button = m_view->findChild<QPushButton*>("tile" + name);
        QCOMPARE(button->accessibleName(), name);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(navigation.currentIndex(), page);
    }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("statColumns");
        QTest::addColumn<int>("tileColumns");
        // Each row gives a width and the expected columns: at 1280 the stat cards take two columns
        // and the tiles four; at 600 the cards drop to one column; at 520 the tiles drop to two.
        QTest::newRow("desktop") << 1280 << 2 << 4;
        QTest::newRow("half a screen") << 600 << 1 << 4;
        QTest::newRow("narrow") << 520 << 1 << 2;
    }
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(int, statColumns);
        QFETCH(int, tileColumns);
        open(width);
        QCOMPARE(m_view->statGrid()->columns(), statColumns);
        QCOMPARE(m_view->tileGrid()->columns(), tileColumns);
        // The cards really stand that way: the next card's row and the widths.
        const auto* first = m_view->findChild<QWidget*>("statPenjualanBulanIni");
        const auto* second = m_view->findChild<QWidget*>("statPendapatanBersih");
        // Two stat cards share a row exactly when the grid has two columns.
        QCOMPARE(first->y() == second->y(), statColumns == 2);
        // A row of cards must fit inside the grid's width.
        QVERIFY(first->width() * statColumns <= m_view->statGrid()->width());
        const auto* kategori = m_view->findChild<QWidget*>("tileKategori");
        const auto* member = m_view->findChild<QWidget*>("tileMember");
        // Kategori and Member share a row only when all four tiles fit on one line.
        QCOMPARE(kategori->y() == member->y(), tileColumns == 4);
        // Nothing wider than the page.
        QVERIFY(m_view->findChild<QWidget*>("dashboardContent")->width() <= width);
    }

    void refreshButtonShowsTheSpinnerButTheTimedRefreshDoesNot() {
        open(1280);
        auto* body = m_view->findChild<QStackedWidget*>("dashboardBody");
        // Page 1 of the body is the scroll area and page 0 holds the spinner, as the following
        // checks rely on.
        QCOMPARE(body->currentWidget()->objectName(), QString("dashboardScroll"));
        QVERIFY(body->widget(0)->findChild<BusySpinner*>("dashboardSpinner"));
        QSignalSpy shown(body, &QStackedWidget::currentChanged);
        QTest::mouseClick(m_view->findChild<QToolButton*>("refreshButton"), Qt::LeftButton);
        // The spinner alone, then the page again.
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).first().toInt(), 0);
        QCOMPARE(shown.at(1).first().toInt(), 1);
        // F5 does the same.
        QTest::keyClick(m_view.get(), Qt::Key_F5);
        // F5 adds two more changes, for four in all, with the spinner shown first again.
        QTRY_COMPARE(shown.size(), 4);
        QCOMPARE(shown.at(2).first().toInt(), 0);

        // The timed refresh brings a new sale in without leaving the page.
        QLabel* value = label("penjualanHariIniValue");
        // A new spy, so the page switches from the manual refreshes above are not counted.
        QSignalSpy pages(body, &QStackedWidget::currentChanged);
        QSignalSpy loads(&m_view->controller(), &DashboardController::loadFinished);
        // Today's only sale in this test, at 13:00, which is before the pinned 14:00 clock.
        storeSale(1, 12500, at(17, 13));
        // Shortens the refresh interval to 50ms so the timed refresh fires quickly.
        m_view->controller().setRefreshInterval(50ms);
        // Waits for at least two finished loads so that a timed load has run after the new sale
        // was stored.
        QTRY_VERIFY(loads.size() >= 2);
        QCOMPARE(value->text(), QString("Rp 12.500"));
        // The same label object shows the new figure, so the timed refresh updates labels in place
        // rather than rebuilding them.
        QCOMPARE(label("penjualanHariIniValue"), value);
        // No page switch happened: a timed refresh never shows the spinner.
        QVERIFY(pages.isEmpty());
    }

    void failedFirstLoadShowsBelumAdaData() {
        // Without the pengeluaran table the first load fails. The test then expects an error
        // notification and the chart's empty page.
        sql::exec(m_env->db(), "DROP TABLE pengeluaran");
        open(1280);
        QCOMPARE(m_env->notifier().last().kind, Kind::Error);
        QVERIFY(m_env->notifier().lastMessage().startsWith("Gagal memuat dashboard: "));
        auto* chartBody = m_view->findChild<QStackedWidget*>("grafikBody");
        QCOMPARE(chartBody->currentWidget()->objectName(), QString("grafikKosong"));
        QCOMPARE(label("grafikKosong")->text(), QString("Belum ada data"));
        QVERIFY(label("grafikKosong")->isVisible());
    }

    void pointingAtADayShowsItsValuesInTheLinesColours() {
        storeProduk(1, 10000);
        // Two units of product 1 at a cost of 5.000 each, so this sale's cost is 10.000.
        storeSale(1, 30000, at(15, 9), 1, 2);
        storeExpense(4000, at(15, 8));
        storeExpense(2500, at(16, 8));
        open(1280);
        DashboardChart* chart = m_view->chart();
        QVERIFY(!chart->readout()->isVisible());
        // Hovering the point of the 15th shows its values: 30.000 − 10.000 − 4.000 gives 16.000 of
        // net income.
        QTest::mouseMove(chart->viewport(), chart->positionOfDay(15));
        QTRY_VERIFY(chart->readout()->isVisible());
        const QStringList expected = {"Penjualan\nRp 30.000", "Pendapatan\nRp 16.000",
                                      "Pengeluaran\nRp 4.000"};
        const char* names[] = {"readoutPenjualan", "readoutPendapatan", "readoutPengeluaran"};
        // names must follow the order of the Line enum, because each label's colour is compared
        // with lineColor(Line(i)).
        for (int i = 0; i < DashboardChart::kLines; ++i) {
            const auto* line = chart->readout()->findChild<QLabel*>(names[i]);
            QCOMPARE(line->text(), expected[i]);
            QCOMPARE(textColor(line), DashboardChart::lineColor(DashboardChart::Line(i)));
        }
        // The 16th has only a 2.500 expense, so net income for that day is negative.
        QTest::mouseMove(chart->viewport(), chart->positionOfDay(16));
        QTRY_COMPARE(chart->readout()->findChild<QLabel*>("readoutPendapatan")->text(),
                     QString("Pendapatan\n-Rp 2.500"));
    }

    void screenshots() {
        PICTURES_ONLY();
        // A month of trade: revenue rising through the weeks, a loss on the rent day.
        sql::insert(m_env->db(), "kategori", {{"nama_kategori", "Minuman"}});
        // Twelve products priced 4.500 to 10.000, matching the 1 + sale % 12 product ids used
        // below.
        for (int id = 1; id <= 12; ++id)
            storeProduk(id, 4000 + id * 500);
        qint64 sale = 0;
        for (int day = 1; day <= kToday.day(); ++day) {
            // Between 4 and 12 sales a day, plus 6 more on days 6 and 13. Day 1, for example, gets
            // 4 + 7 = 11 sales.
            const int sales = 4 + (day * 7) % 9 + (day % 7 == 6 ? 6 : 0);
            for (int i = 0; i < sales; ++i) {
                ++sale;
                // Amounts range from 25.000 to 113.500 in steps of 1.500. Hours run from 08 to 19,
                // and quantities from 1 to 3.
                storeSale(sale, 25000 + ((sale * 7919) % 60) * 1500, at(day, 8 + i % 12),
                          1 + sale % 12, 1 + sale % 3);
            }
            // The 2.500.000 expense on day 1 is the rent day. Other days cost between 60.000 and
            // 195.000, depending on day % 4.
            storeExpense(day == 1 ? 2500000 : 60000 + (day % 4) * 45000, at(day, 7));
        }
        sql::insert(m_env->db(), "member", {{"nama", "Ani"}});
        sql::insert(m_env->db(), "supplier", {{"nama", "CV Sumber Rejeki"}});

        open(1280);
        m_view->resize(1280, 1000);
        QVERIFY(grabTo(m_view.get(), "dashboard_1280.png"));
        DashboardChart* chart = m_view->chart();
        // Scrolls the chart into view so that the hover and the screenshot both see it on screen.
        m_view->findChild<QScrollArea*>("dashboardScroll")->ensureWidgetVisible(chart);
        QTest::mouseMove(chart->viewport(), chart->positionOfDay(9));
        QTRY_VERIFY(chart->readout()->isVisible());
        QVERIFY(grabTo(m_view.get(), "dashboard_1280_readout.png"));
        // Hides the readout before the narrow screenshot so that it does not appear there.
        chart->hideReadout();

        m_view->resize(520, 900);
        // Lets the grids relayout at the new width before the content is grabbed.
        QCoreApplication::processEvents();
        QVERIFY(grabTo(m_view->findChild<QWidget*>("dashboardContent"), "dashboard_520.png"));
    }

private:
    void open(int width) {
        m_view = std::make_unique<DashboardView>(m_env->registry());
        // The width is set before show(), so the first layout already uses it.
        m_view->resize(width, 900);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Checks only run after the first load has finished.
        QTRY_VERIFY(!m_view->controller().isLoading());
        // Flushes pending layout and paint events so that geometry and colours are settled.
        QCoreApplication::processEvents();
    }
    QLabel* label(const char* name) const { return m_view->findChild<QLabel*>(name); }
    // Returns a stat card's title and value, in that order.
    QStringList stat(const char* name) const {
        const auto* card = m_view->findChild<QWidget*>(name);
        return {card->findChild<QLabel*>("statTitle")->text(),
                card->findChild<QLabel*>("statValue")->text()};
    }
    // Returns a tile's count and name, in that order.
    QStringList tile(const QString& name) const {
        const auto* button = m_view->findChild<QPushButton*>("tile" + name);
        return {button->findChild<QLabel*>("tileCount")->text(),
                button->findChild<QLabel*>("tileName")->text()};
    }
    void storeProduk(qint64 id, qint64 hargaJual) {
        sql::insert(m_env->db(), "produk",
                    {{"id_produk", id},
                     {"id_kategori", 1},
                     {"nama_produk", QStringLiteral("Produk %1").arg(id)},
                     {"harga_beli", hargaJual / 2},
                     {"harga_jual", hargaJual},
                     {"stok", 100}});
    }
    void storeSale(qint64 id, qint64 diterima, const QString& createdAt, qint64 idProduk = 1,
                   qint64 jumlah = 1) {
        shop_rows::storeSale(m_env->db(), id, diterima, createdAt, idProduk, jumlah);
    }
    // A sale without lines: no cost, all of it is profit.
    void storeSaleWithoutLines(qint64 diterima, const QString& createdAt) {
        // Writes only the sale header with every amount equal; no detail lines are written, so
        // nothing links the sale to product prices.
        sql::insert(m_env->db(), "penjualan",
                    {{"total_item", 1},
                     {"total_harga", diterima},
                     {"bayar", diterima},
                     {"diterima", diterima},
                     {"created_at", createdAt}});
    }
    void storeExpense(qint64 nominal, const QString& createdAt) {
        shop_rows::storeExpense(m_env->db(), nominal, createdAt);
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<DashboardView> m_view;
};

QTEST_MAIN(TestDashboardView)
#include "test_dashboard_view.moc"
