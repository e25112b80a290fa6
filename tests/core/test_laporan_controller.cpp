/*
 * Tests LaporanController's asynchronous report loading against a database filled through
 * ReportShop, with the env clock fixed so the default period is known. Each load, date change and
 * lunaskan call is passed to track(), and its outcome is polled until done while reads run on the
 * global thread pool. HeldReads blocks those reads through the controller's before-read hook, so
 * tests can finish loads in a chosen order. They then check that only the most recently started
 * load sets the figures and the loading flag. Failures are expected as Error notifier entries, not
 * as an error on the outcome.
 */
#include "core/controllers/laporan_controller.h"
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "report_shop.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

using Kind = Notifier::Kind;

namespace {

// The clock is set before the controller is built because the controller takes its default period
// from the clock.
struct Report {
    TestEnv env;
    std::unique_ptr<LaporanController> controller;
    Report() {
        env.clock().set(QDateTime(QDate(2025, 3, 18), QTime(16, 45, 10)));
        controller = std::make_unique<LaporanController>(env.registry());
    }
    // Waits up to 10 s for the tracked load and fails the test if it ended with an error.
    void load() {
        auto outcome = track(controller->loadData());
        QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 10000));
        QVERIFY(!outcome->error);
    }
};

// Holds each read back until the test lets it go: the month to date (the period a page opens
// with) by `older`, any other period by `newer`.
struct HeldReads {
    QSemaphore older;
    QSemaphore newer;
    // Both semaphores start at zero, so every read blocks in the hook until the test releases the
    // matching one. The default period here starts in March and the other period used starts in
    // January, which is why the month of from decides.
    explicit HeldReads(LaporanController& controller) {
        controller.setBeforeReadHook([this](const QDate& from, const QDate&) {
            (from.month() == 3 ? older : newer).acquire();
        });
    }
};

} // namespace

class TestLaporanController final : public QObject {
    Q_OBJECT
private slots:
    // Two reads held back at once need two reading threads, whatever the machine.
    void initTestCase() { QThreadPool::globalInstance()->setMaxThreadCount(4); }

    void periodStartsAtTheMonthAndEndsNow() {
        Report r;
        // Start is midnight on the first of the clock's month and end is the clock time itself;
        // before any load labaRugi is empty.
        QCOMPARE(r.controller->startDate(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        QCOMPARE(r.controller->endDate(), QDateTime(QDate(2025, 3, 18), QTime(16, 45, 10)));
        QVERIFY(!r.controller->isLoading());
        QVERIFY(!r.controller->labaRugi());
    }

    void theStoreIsNamedFromItsSettingsWhenTheyAreLoaded() {
        TestEnv env;
        // Without a SettingController in the registry, storeIdentity falls back to its built-in
        // name and an empty address.
        QCOMPARE(storeIdentity(env.registry()).name, QString("Tarvo POS"));
        QCOMPARE(storeIdentity(env.registry()).address, QString());
        sql::exec(env.db(), "UPDATE setting SET nama_perusahaan = 'Toko Maju', "
                            "alamat = 'Jl. Melati 3'");
        env.registry().put(std::make_unique<SettingController>(env.registry()));
        // Registering the controller loads settings without blocking, so the new name is awaited
        // with QTRY.
        QTRY_COMPARE(storeIdentity(env.registry()).name, QString("Toko Maju"));
        QCOMPARE(storeIdentity(env.registry()).address, QString("Jl. Melati 3"));
    }

    void loadSetsTheFiguresTogetherAndClearsTheFlag() {
        Report r;
        ReportShop shop(r.env.db());
        const qint64 teh = shop.produk("Teh", 3000, 4000);
        // A sale of two at 4000 with a cost of 3000 each gives penjualan 8000 and hpp 6000 in the
        // period; the sale dated in the previous month lies outside it.
        shop.penjualan("2025-03-18T16:00:00.000000", {{teh, 4000, 2}});
        shop.penjualan("2025-02-28T12:00:00.000000", {{teh, 4000, 9}});
        // This debt is dated long before the period yet is still listed and counted, so hutangList
        // is not bound to the chosen dates.
        shop.pembelian("2024-01-05T08:00:00.000000", shop.supplier("Toko Jaya"), 80000, "hutang");
        QSignalSpy loading(r.controller.get(), &LaporanController::isLoadingChanged);
        QSignalSpy figures(r.controller.get(), &LaporanController::figuresChanged);

        // The read may end before loadData() returns; the flag's signals show it went up and down.
        auto outcome = track(r.controller->loadData());
        QTRY_VERIFY(outcome->done);

        // Two flag changes, on and off, and one figuresChanged show that rows, list and totals are
        // published together.
        QCOMPARE(loading.size(), 2);
        QCOMPARE(figures.size(), 1);
        QVERIFY(!r.controller->isLoading());
        QCOMPARE(r.controller->dailyRows(), (QList<DayRow>{{"2025-03-18", 1, 8000, 6000, 0, 0}}));
        QCOMPARE(r.controller->hutangList().size(), 1);
        QCOMPARE(r.controller->labaRugi()->totalHutang, 80000);
        // 8000 - 6000 with no pengeluaran gives 2000; the 80000 debt is not subtracted.
        QCOMPARE(r.controller->labaRugi()->labaBersih(), 2000);
    }

    void pickedDatesAreWholeDaysAndReload() {
        Report r;
        ReportShop shop(r.env.db());
        // Stored with a space separator and late in the day, this pengeluaran tests both the stamp
        // form and the end of a whole day.
        shop.pengeluaran("2025-02-10 23:30:00", 7000);
        QSignalSpy start(r.controller.get(), &LaporanController::startDateChanged);
        auto first = track(r.controller->setStartDate(QDate(2025, 2, 10)));
        QTRY_VERIFY(first->done);
        QCOMPARE(start.size(), 1);
        QCOMPARE(r.controller->startDate(), QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
        QCOMPARE(r.controller->labaRugi()->totalPengeluaran, 7000);

        auto second = track(r.controller->setEndDate(QDate(2025, 2, 10)));
        QTRY_VERIFY(second->done);
        // A picked end date is held as midnight, yet the 23:30 expense still counts, so the end
        // day is read whole.
        QCOMPARE(r.controller->endDate(), QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
        QCOMPARE(r.controller->labaRugi()->totalPengeluaran, 7000);

        // A start after the end gives no rows and totals equal to a default LabaRugiData.
        auto reversed = track(r.controller->setStartDate(QDate(2025, 2, 11)));
        QTRY_VERIFY(reversed->done);
        QVERIFY(r.controller->dailyRows().isEmpty());
        QCOMPARE(*r.controller->labaRugi(), LabaRugiData{});
    }

    void lunaskanChangesOnlyTheStatusAndReloads() {
        Report r;
        ReportShop shop(r.env.db());
        const qint64 supplier = shop.supplier("Toko Jaya");
        const qint64 paid =
            shop.pembelian("2025-03-02T08:00:00.000000", supplier, 125000, "hutang", 40000);
        shop.pembelian("2025-03-03T08:00:00.000000", supplier, 60000, "hutang", 0);
        // Marks every purchase as synced and puts a marker in updated_at, so the test can see
        // which columns lunaskan writes.
        sql::exec(r.env.db(), "UPDATE pembelian SET updated_at = 'kemarin', is_synced = 1");
        auto& pembelian =
            r.env.registry().put(std::make_unique<PembelianController>(r.env.registry()));
        // Registering a PembelianController lets the test see that lunaskan also refreshes the
        // purchase list once.
        QSignalSpy purchases(&pembelian, &PembelianController::pembelianListChanged);
        r.load();
        QCOMPARE(r.controller->hutangList().size(), 2);

        auto outcome = track(r.controller->lunaskan(paid));
        QTRY_VERIFY(outcome->done);

        const auto row =
            sql::selectOne(r.env.db(), "SELECT * FROM pembelian WHERE id_pembelian = ?", {paid});
        QCOMPARE(row->value("status_bayar").toString(), QString("lunas"));
        // Only status_bayar changes: the partial payment of 40000 stays, and updated_at keeps the
        // marker.
        QCOMPARE(row->value("bayar").toLongLong(), 40000);
        QCOMPARE(row->value("updated_at").toString(), QString("kemarin"));
        // Pushed again so the cloud account learns the debt is paid.
        QCOMPARE(row->value("is_synced").toLongLong(), 0);
        QCOMPARE(
            sql::selectOne(r.env.db(), "SELECT COUNT(*) AS n FROM pembelian WHERE is_synced = 0")
                ->value("n")
                .toLongLong(),
            1);
        // After the reload only the unpaid 60000 purchase remains as a debt.
        QCOMPARE(r.controller->hutangList().size(), 1);
        QCOMPARE(r.controller->labaRugi()->totalHutang, 60000);
        QCOMPARE(purchases.size(), 1);
    }

    void aFailedLoadSaysWhyAndKeepsTheFigures() {
        Report r;
        ReportShop shop(r.env.db());
        shop.pengeluaran("2025-03-05T08:00:00.000000", 15000);
        r.load();
        // The drop comes after a good load, so the second load fails on a table that the error
        // names.
        sql::exec(r.env.db(), "DROP TABLE pengeluaran");

        auto outcome = track(r.controller->loadData());
        QTRY_VERIFY(outcome->done);
        // The outcome reports no error: the failure reaches the user only through the notifier,
        // while the earlier 15000 stays.
        QVERIFY(!outcome->error);
        QVERIFY(!r.controller->isLoading());
        QCOMPARE(r.controller->labaRugi()->totalPengeluaran, 15000);
        QCOMPARE(r.env.notifier().last().kind, Kind::Error);
        QVERIFY2(r.env.notifier().last().message.startsWith("Gagal memuat laporan: "),
                 qPrintable(r.env.notifier().last().message));
        QVERIFY2(r.env.notifier().last().message.contains("pengeluaran"),
                 qPrintable(r.env.notifier().last().message));
    }

    void aFailedLunaskanSaysWhy() {
        Report r;
        ReportShop shop(r.env.db());
        const qint64 id =
            shop.pembelian("2025-03-02T08:00:00.000000", shop.supplier("A"), 5000, "hutang");
        // The trigger aborts every update of pembelian with its own text, which must appear right
        // after the message prefix.
        sql::exec(r.env.db(), "CREATE TRIGGER t BEFORE UPDATE ON pembelian "
                              "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END");
        auto outcome = track(r.controller->lunaskan(id));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(r.env.notifier().last().kind, Kind::Error);
        QVERIFY2(r.env.notifier().last().message.startsWith("Gagal menandai lunas: disk penuh"),
                 qPrintable(r.env.notifier().last().message));
        // No load ran before, and the failed lunaskan must not load either, so labaRugi stays
        // empty.
        QVERIFY(!r.controller->labaRugi());
    }

    // A load of an older period that finishes after the load of the period chosen next must
    // not replace its figures, nor end the loading state while the newer one still reads.
    void theLoadStartedLastWins() {
        Report r;
        ReportShop shop(r.env.db());
        shop.pengeluaran("2025-01-15T08:00:00.000000", 1000);
        shop.pengeluaran("2025-03-15T08:00:00.000000", 3000);
        HeldReads held(*r.controller);

        // This load reads the month period and blocks on older; the next call starts a second load
        // from January that blocks on newer.
        auto older = track(r.controller->loadData());
        auto newer = track(r.controller->setStartDate(QDate(2025, 1, 1)));
        held.newer.release();
        QTRY_VERIFY(newer->done);
        // The period from January holds both expenses, 1000 + 3000 = 4000, and loading is already
        // off even though the older read is still held.
        QCOMPARE(r.controller->labaRugi()->totalPengeluaran, 4000);
        QVERIFY(!r.controller->isLoading());

        QSignalSpy figures(r.controller.get(), &LaporanController::figuresChanged);
        held.older.release();
        QTRY_VERIFY(older->done);
        // The older result arrives last and is dropped: no signal is sent and the total stays
        // 4000.
        QCOMPARE(figures.size(), 0);
        QCOMPARE(r.controller->labaRugi()->totalPengeluaran, 4000);
        QVERIFY(!r.controller->isLoading());
    }

    void theNewerLoadKeepsTheFlagWhileTheOlderEnds() {
        Report r;
        HeldReads held(*r.controller);
        auto older = track(r.controller->loadData());
        auto newer = track(r.controller->setStartDate(QDate(2025, 1, 1)));
        // Letting the older load finish first must neither clear the flag nor set figures while
        // the newer one is still held.
        held.older.release();
        QTRY_VERIFY(older->done);
        QVERIFY(r.controller->isLoading());
        QVERIFY(!r.controller->labaRugi());
        held.newer.release();
        QTRY_VERIFY(newer->done);
        QVERIFY(!r.controller->isLoading());
        QVERIFY(r.controller->labaRugi());
    }
};

// main() without a GUI, plus the moc include for the class in this file.
QTEST_GUILESS_MAIN(TestLaporanController)
#include "test_laporan_controller.moc"
