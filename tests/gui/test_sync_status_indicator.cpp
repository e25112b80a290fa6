/*
 * Tests the sync status indicator, its detail dialog and its place in the main layout's top bar,
 * driving a SyncGuiFixture whose stub server answers the sync requests. Each test gets a fresh
 * fixture and a 600x400 host widget from init. Cleanup first releases any held stub request so the
 * auto-sync service stops syncing, then drops the host, the service pointer and the fixture in
 * that order. enterState builds the sync history the tests assert on: an earlier manual run,
 * pending sales, and a last run that failed or is held. colourName and paints turn painted colours
 * and images into values a comparison can check.
 */
#include "core/controllers/setting_controller.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/views/main_layout/sync_progress_dialog.h"
#include "gui/views/main_layout/sync_status_dialog.h"
#include "gui/views/main_layout/sync_status_indicator.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/busy_spinner.h"
#include "sync_gui_fixture.h"
#include "widget_test_helpers.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// How a run before the test's moment ended.
enum class LastRun { None, Failed, Running };

// The colour family of a symbol, as a person would name it.
QString colourName(const QColor& color) {
    // An invalid colour maps to "none"; the "syncing" row expects exactly that from the indicator,
    // which draws no symbol colour while a run is going on.
    if (!color.isValid())
        return QStringLiteral("none");
    // Low saturation counts as white whatever the hue, and alpha then separates the two whites.
    // For example, saturation 20 with alpha 120 gives "dim white", the look expected when nothing
    // was ever synced.
    if (color.hsvSaturation() < 40)
        return color.alpha() < 200 ? QStringLiteral("dim white") : QStringLiteral("white");
    const int hue = color.hsvHue();
    // Red sits at both ends of the hue circle, so both ends are checked: hue 350 and hue 5 both
    // give "red".
    if (hue < 15 || hue > 340)
        return QStringLiteral("red");
    if (hue < 50)
        return QStringLiteral("orange");
    // Hues in the gaps between the named bands (for example 60 or 180) fall through to the hex
    // name, so a failing comparison prints the actual colour instead of a misleading family.
    if (hue > 90 && hue < 170)
        return QStringLiteral("green");
    if (hue > 190 && hue < 250)
        return QStringLiteral("blue");
    return color.name();
}

// True when `image` has a pixel of `color`, its alpha included.
bool paints(const QImage& image, const QColor& color) {
    // Scans every pixel and stops at the first match. Each channel may differ by at most 2, which
    // absorbs small rounding when the symbol is rendered. Alpha must match too, so a
    // half-transparent copy of the colour does not count.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) < 3 && qAbs(pixel.green() - color.green()) < 3 &&
                qAbs(pixel.blue() - color.blue()) < 3 && qAbs(pixel.alpha() - color.alpha()) < 3)
                return true;
        }
    }
    // Also the result for an empty image, since the loops never run.
    return false;
}

} // namespace

class TestSyncStatusIndicator final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void staysHiddenWithoutAutomaticSync();
    void looksFollowTheState_data();
    void looksFollowTheState();
    void detailDialogShowsTheStateWhenOpened_data();
    void detailDialogShowsTheStateWhenOpened();
    void syncSekarangClosesTheDialogAndRunsByHand();
    void tutupClosesWithoutARun();
    void sitsInTheTopBarAndATapOpensTheDialog();
    void pictures();

private:
    // A successful run first when `syncedBefore`, then `pending` new sales, then a last run that
    // failed or is still going on.
    void enterState(bool syncedBefore, int pending, LastRun lastRun);
    // The main layout in `window`, which is shown.
    MainLayout* showLayout(QMainWindow& window, const QSize& size);
    // Lets a held run end, so nothing is left waiting on the stub when the test ends.
    void finishHeldRun();

    // Recreated for every test, so stub requests, notifications and pending sales are not carried
    // over from an earlier test.
    std::unique_ptr<SyncGuiFixture> m_f;
    // Points into the fixture's auto-sync service. It stays null until useAutoSync is called, and
    // cleanup clears it before the fixture it points into is destroyed.
    AutoSyncService* m_autoSync = nullptr;
    // Parent of the indicators that tests build on the stack. Those indicators are destroyed at
    // the end of the test body, before cleanup deletes the host, so the host never deletes them a
    // second time.
    std::unique_ptr<QWidget> m_host;
};

void TestSyncStatusIndicator::initTestCase() {
    // Applied once for the whole run, so the colours and fonts the tests compare are the themed
    // ones.
    Theme::apply(*qApp);
}

void TestSyncStatusIndicator::init() {
    m_f = std::make_unique<SyncGuiFixture>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(600, 400);
}

void TestSyncStatusIndicator::cleanup() {
    // Must run while m_f and m_autoSync are still set, because finishHeldRun reads both.
    finishHeldRun();
    m_host.reset();
    m_autoSync = nullptr;
    m_f.reset();
}

void TestSyncStatusIndicator::enterState(bool syncedBefore, int pending, LastRun lastRun) {
    // Reuses the service when the test already switched auto sync on. pictures calls enterState
    // twice, and looksFollowTheState enables it before building the indicator.
    if (!m_autoSync)
        m_autoSync = &m_f->useAutoSync();
    // A manual run before any sales records a successful sync, which gives the "synced" rows their
    // green symbol and last-sync line.
    if (syncedBefore)
        m_f->runByHand();
    m_f->addSales(pending);
    // Both sync endpoints answer with the same error. The check confirms that the service kept the
    // message as lastError, which the failed tooltip and the dialog line quote.
    if (lastRun == LastRun::Failed) {
        m_f->reply("push", R"({"status":"error","message":"Token tidak valid"})");
        m_f->reply("pull-transaksi", R"({"status":"error","message":"Token tidak valid"})");
        m_f->runByHand();
        QCOMPARE(m_autoSync->lastError(), QStringLiteral("Token tidak valid"));
    } else if (lastRun == LastRun::Running) {
        // Holding pull keeps the run open. The wait for exactly one held request makes sure
        // isSyncing is checked while the run is really in progress.
        m_f->stub.setBehaviour(SyncFixture::path("pull"), StubHttpServer::Behaviour::Hold);
        track(m_autoSync->syncManual());
        QTRY_COMPARE(m_f->stub.pending(), 1);
        QVERIFY(m_autoSync->isSyncing());
    }
}

MainLayout* TestSyncStatusIndicator::showLayout(QMainWindow& window, const QSize& size) {
    // Written before MainLayout is constructed, as is the SettingController put into the registry
    // on the next line.
    m_f->env.preferences().setValue(MainLayout::firstLaunchKey(), true);
    m_f->env.registry().put(std::make_unique<SettingController>(m_f->env.registry()));
    auto* navigator = new Navigator(&window);
    window.setCentralWidget(navigator);
    window.resize(size);
    MainLayout* layout =
        navigator->push(std::make_unique<MainLayout>(m_f->env.registry(), *navigator));
    window.show();
    // Returns null when the window is never exposed, so the caller's QVERIFY(layout) fails instead
    // of grabbing an unexposed window. The layout itself is owned by the navigator it was pushed
    // onto.
    return QTest::qWaitForWindowExposed(&window) ? layout : nullptr;
}

void TestSyncStatusIndicator::finishHeldRun() {
    // Nothing to release when no request is held. This also covers cleanup after init failed
    // before the fixture existed.
    if (!m_f || m_f->stub.pending() == 0)
        return;
    // Pull is switched to a success reply before the held request 0 is answered, so no further
    // pull request is held. The wait then lets the run wind down fully before the fixture is torn
    // down.
    m_f->stub.setReply(SyncFixture::path("pull"), 200, R"({"status":"success","data":{}})");
    m_f->stub.answer(0, R"({"status":"success","data":{}})");
    QTRY_VERIFY(!m_autoSync->isSyncing());
}

// Auto sync is never enabled here, so the indicator stays hidden and a click on it opens no modal
// dialog.
void TestSyncStatusIndicator::staysHiddenWithoutAutomaticSync() {
    SyncStatusIndicator indicator(m_f->env.registry(), m_host.get());
    m_host->show();
    QVERIFY(indicator.isHidden());
    QTest::mouseClick(&indicator, Qt::LeftButton);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestSyncStatusIndicator::looksFollowTheState_data() {
    QTest::addColumn<bool>("syncedBefore");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("lastRun");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("badge"); // empty: no badge
    QTest::addColumn<QString>("tooltip");
    // The LastRun and SyncStatus columns are plain ints, so every row casts the enum values.
    const int none = int(LastRun::None);
    QTest::newRow("never synced") << false << 0 << none << int(SyncStatus::Synced) << "dim white"
                                  << ""
                                  << "Semua data sudah tersinkron";
    QTest::newRow("synced") << true << 0 << none << int(SyncStatus::Synced) << "green"
                            << ""
                            << "Semua data sudah tersinkron";
    QTest::newRow("3 waiting") << true << 3 << none << int(SyncStatus::Pending) << "orange"
                               << "3"
                               << "3 transaksi belum ter-sync";
    // Counts up to 99 are shown as they are, while 150 shows "99+" on the badge. The tooltip
    // always carries the full count.
    QTest::newRow("99 waiting") << false << 99 << none << int(SyncStatus::Pending) << "orange"
                                << "99"
                                << "99 transaksi belum ter-sync";
    QTest::newRow("150 waiting") << false << 150 << none << int(SyncStatus::Pending) << "orange"
                                 << "99+"
                                 << "150 transaksi belum ter-sync";
    QTest::newRow("failed") << false << 2 << int(LastRun::Failed) << int(SyncStatus::Failed)
                            << "red"
                            << "2"
                            << "Sync gagal: Token tidak valid";
    // With a failed run and nothing pending the symbol is red but there is no badge. The "failed"
    // row with 2 pending does show "2".
    QTest::newRow("failed, nothing waiting")
        << true << 0 << int(LastRun::Failed) << int(SyncStatus::Failed) << "red"
        << ""
        << "Sync gagal: Token tidak valid";
    // While syncing there is no symbol colour and no badge, even with 4 sales pending.
    QTest::newRow("syncing") << false << 4 << int(LastRun::Running) << int(SyncStatus::Syncing)
                             << "none"
                             << ""
                             << "Sedang sinkronisasi...";
}

void TestSyncStatusIndicator::looksFollowTheState() {
    QFETCH(bool, syncedBefore);
    QFETCH(int, pending);
    QFETCH(int, lastRun);
    QFETCH(int, status);
    QFETCH(QString, colour);
    QFETCH(QString, badge);
    QFETCH(QString, tooltip);
    // Auto sync is on before the indicator exists, so the indicator is shown from the start;
    // enterState then reuses this same service.
    m_autoSync = &m_f->useAutoSync();
    // Built before the state changes: it follows them.
    SyncStatusIndicator indicator(m_f->env.registry(), m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    enterState(syncedBefore, pending, LastRun(lastRun));

    QVERIFY(indicator.isVisible());
    QCOMPARE(int(indicator.status()), status);
    QCOMPARE(colourName(indicator.symbolColor()), colour);
    // Spinner and symbol exclude each other. While syncing the spinner shows and the icon is null;
    // otherwise the icon, rendered at kSymbolSize, must contain the reported symbol colour.
    const bool syncing = status == int(SyncStatus::Syncing);
    QCOMPARE(indicator.spinner()->isVisible(), syncing);
    QCOMPARE(indicator.icon().isNull(), syncing);
    if (!syncing) {
        const QImage symbol =
            indicator.icon()
                .pixmap(SyncStatusIndicator::kSymbolSize, SyncStatusIndicator::kSymbolSize)
                .toImage();
        QVERIFY(paints(symbol, indicator.symbolColor()));
    }
    QCOMPARE(indicator.badge()->isVisible(), !badge.isEmpty());
    if (!badge.isEmpty()) {
        QCOMPARE(indicator.badge()->text(), badge);
        // In the top right corner.
        QCOMPARE(indicator.badge()->geometry().right(), indicator.width() - 1);
        QVERIFY(indicator.badge()->geometry().top() < indicator.height() / 4);
    }
    QCOMPARE(indicator.toolTip(), tooltip);
    // The tooltip and the accessible name carry the same text.
    QCOMPARE(indicator.accessibleName(), tooltip);
}

void TestSyncStatusIndicator::detailDialogShowsTheStateWhenOpened_data() {
    QTest::addColumn<bool>("syncedBefore");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("lastRun");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("lastSync"); // empty: no line
    QTest::addColumn<bool>("note");
    QTest::addColumn<bool>("syncNow");
    const int none = int(LastRun::None);
    // The pinned clock says 5 March 2024, 14:03:12.
    const QString terakhir = QStringLiteral("Terakhir sync: 05 Mar 2024 14:03");
    // The dialog line is green even when nothing was ever synced, while the indicator shows dim
    // white for the same state. With no earlier run there is no last-sync line.
    QTest::newRow("never synced") << false << 0 << none << "Semua data sudah tersinkron"
                                  << "green"
                                  << "" << false << true;
    QTest::newRow("synced") << true << 0 << none << "Semua data sudah tersinkron"
                            << "green" << terakhir << false << true;
    QTest::newRow("synced, then 3 waiting") << true << 3 << none << "3 transaksi belum ter-sync"
                                            << "orange" << terakhir << true << true;
    QTest::newRow("failed") << false << 2 << int(LastRun::Failed) << "Sync gagal: Token tidak valid"
                            << "red"
                            << "" << true << true;
    // While syncing, the dialog line is blue and offers no "sync now" button. The last-sync line
    // still comes from the earlier successful run.
    QTest::newRow("syncing") << true << 4 << int(LastRun::Running) << "Sedang sinkronisasi..."
                             << "blue" << terakhir << true << false;
}

void TestSyncStatusIndicator::detailDialogShowsTheStateWhenOpened() {
    QFETCH(bool, syncedBefore);
    QFETCH(int, pending);
    QFETCH(int, lastRun);
    QFETCH(QString, line);
    QFETCH(QString, colour);
    QFETCH(QString, lastSync);
    QFETCH(bool, note);
    QFETCH(bool, syncNow);
    // Here the state is set before the indicator is built, so the indicator has to read the
    // current state when it is constructed.
    enterState(syncedBefore, pending, LastRun(lastRun));
    SyncStatusIndicator indicator(m_f->env.registry(), m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTest::mouseClick(&indicator, Qt::LeftButton);
    // The QPointer turns null once the dialog object is deleted, which the final check after
    // "Tutup" relies on.
    QPointer<QDialog> dialog = waitForDialog(QStringLiteral("syncStatusDialog"));
    QVERIFY(dialog);

    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Status Sinkronisasi"));
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("dialogIcon")));
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("syncStatusLine"));
    QCOMPARE(status->text(), line);
    QCOMPARE(colourName(status->palette().color(QPalette::WindowText)), colour);
    const QImage symbol =
        dialog->findChild<QLabel*>(QStringLiteral("syncStatusSymbol"))->pixmap().toImage();
    QVERIFY(paints(symbol, status->palette().color(QPalette::WindowText)));
    auto* last = dialog->findChild<QLabel*>(QStringLiteral("syncLastTime"));
    // A missing label reads as an empty string, which matches the rows with no last-sync line.
    QCOMPARE(last ? last->text() : QString(), lastSync);
    auto* pendingNote = dialog->findChild<QLabel*>(QStringLiteral("syncPendingNote"));
    QCOMPARE(bool(pendingNote), note);
    if (pendingNote)
        QCOMPARE(pendingNote->text(),
                 QStringLiteral("Data ini tersimpan di lokal dan akan otomatis dikirim ke server "
                                "saat ada koneksi."));
    // The "sync now" button exists only when the row says so, which is every row but "syncing".
    QCOMPARE(bool(dialog->findChild<QPushButton*>(QStringLiteral("syncNowButton"))), syncNow);
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("tutupSyncButton"))->text(),
             QStringLiteral("Tutup"));

    // Built from the moment it opened: a new sale does not change it.
    m_f->addSales(1);
    QCOMPARE(status->text(), line);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("tutupSyncButton")),
                      Qt::LeftButton);
    // Closing through "Tutup" must end with the dialog object deleted, not just hidden.
    QTRY_VERIFY(dialog.isNull());
}

void TestSyncStatusIndicator::syncSekarangClosesTheDialogAndRunsByHand() {
    enterState(false, 2, LastRun::None);
    SyncStatusIndicator indicator(m_f->env.registry(), m_host.get());
    m_host->show();
    // The spy is attached before the button click so it cannot miss the run's finished signal.
    QSignalSpy finished(m_autoSync, &AutoSyncService::syncFinished);
    // openDetails returns the dialog directly, so this test does not need to click the indicator.
    QPointer<SyncStatusDialog> dialog = indicator.openDetails();
    QVERIFY(dialog);
    QPushButton* button = dialog->syncNowButton();
    QCOMPARE(button->text(), QStringLiteral("Sync Sekarang"));
    QVERIFY(!button->icon().isNull());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QTRY_COMPARE(finished.size(), 1);
    // Exactly one push request is made, and afterwards both pending sales are counted as sent.
    QCOMPARE(m_f->stub.count(SyncFixture::path("push")), 1);
    QCOMPARE(m_autoSync->pendingCount(), 0);
    // A run by hand reports by its toast; the indicator turns green.
    QVERIFY(m_f->env.notifier().contains(
        Notifier::Kind::Sukses, QStringLiteral("Data berhasil disinkronkan dengan server")));
    QCOMPARE(colourName(indicator.symbolColor()), QStringLiteral("green"));
    QVERIFY(indicator.badge()->isHidden());
}

void TestSyncStatusIndicator::tutupClosesWithoutARun() {
    enterState(false, 1, LastRun::None);
    SyncStatusIndicator indicator(m_f->env.registry(), m_host.get());
    m_host->show();
    QPointer<SyncStatusDialog> dialog = indicator.openDetails();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("tutupSyncButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    // The short wait gives a run that was started by mistake time to send a request before the
    // test checks that none was sent.
    QTest::qWait(100);
    QVERIFY(m_f->stub.requests().isEmpty());
    QVERIFY(m_f->env.notifier().isEmpty());
    // The single sale is still waiting, because closing the dialog with "Tutup" does not start a
    // run.
    QCOMPARE(m_autoSync->pendingCount(), 1);
}

void TestSyncStatusIndicator::sitsInTheTopBarAndATapOpensTheDialog() {
    m_autoSync = &m_f->useAutoSync();
    QMainWindow window;
    MainLayout* layout = showLayout(window, QSize(1280, 800));
    QVERIFY(layout);
    MainMenuBar* bar = layout->menuBar();
    auto* indicator = bar->findChild<SyncStatusIndicator*>(QStringLiteral("syncStatusIndicator"));
    QVERIFY(indicator);
    QVERIFY(indicator->isVisible());
    // Between the menu and the help button.
    const auto* menu = bar->findChild<QScrollArea*>(QStringLiteral("menuScroll"));
    // The menu's right edge is inclusive, so the indicator may start on that same column but not
    // further left.
    QVERIFY(indicator->x() >= menu->geometry().right());
    QVERIFY(indicator->geometry().right() < bar->helpButton()->x());
    QCOMPARE(indicator->height(), SyncStatusIndicator::kSize);

    QTest::mouseClick(indicator, Qt::LeftButton);
    QPointer<QDialog> dialog = waitForDialog(QStringLiteral("syncStatusDialog"));
    QVERIFY(dialog);
    // Rejecting is enough here; the test only needs to see that a tap inside the real top bar
    // opens the dialog.
    dialog->reject();
    QTRY_VERIFY(dialog.isNull());
}

void TestSyncStatusIndicator::pictures() {
    PICTURES_ONLY();
    m_autoSync = &m_f->useAutoSync();
    QMainWindow window;
    MainLayout* layout = showLayout(window, QSize(1100, 640));
    QVERIFY(layout);
    MainMenuBar* bar = layout->menuBar();
    auto* indicator = bar->findChild<SyncStatusIndicator*>(QStringLiteral("syncStatusIndicator"));

    // Each look, left to right, one strip under the other; the right half of the bar is enough.
    const QRect part(bar->width() / 2, 0, bar->width() - bar->width() / 2, bar->height());
    // Five strips, one for each call to take below.
    QImage strips(part.width(), part.height() * 5, QImage::Format_ARGB32);
    QPainter painter(&strips);
    int row = 0;
    // Each call saves the whole bar to its own file, then copies the right half into the next
    // strip; row++ moves the strip down by one part height.
    const auto take = [&](const QString& fileName) {
        QVERIFY(grabTo(bar, fileName));
        painter.drawPixmap(0, part.height() * row++, bar->grab(part));
    };
    take(QStringLiteral("sync_indicator_never_synced.png"));
    m_f->addSales(7);
    take(QStringLiteral("sync_indicator_pending.png"));
    // Added to the earlier 7 this makes 150 pending, which is past 99 and gives the "99+" badge.
    m_f->addSales(143);
    take(QStringLiteral("sync_indicator_pending_99plus.png"));
    enterState(false, 0, LastRun::Failed);
    take(QStringLiteral("sync_indicator_failed.png"));
    // Success replies are restored so the held run, once released, succeeds; the indicator is then
    // green, as checked after the strips are saved.
    m_f->reply("push", R"({"status":"success"})");
    m_f->reply("pull-transaksi", R"({"status":"success","data":{}})");
    enterState(false, 0, LastRun::Running);
    take(QStringLiteral("sync_indicator_syncing.png"));
    finishHeldRun();
    // The painter must stop drawing into strips before the image is saved.
    painter.end();
    QVERIFY(strips.save(outputDir() + QStringLiteral("/sync_indicator_looks.png")));
    QCOMPARE(colourName(indicator->symbolColor()), QStringLiteral("green"));
    QVERIFY(grabTo(bar, QStringLiteral("sync_indicator_synced.png")));

    // Three pending sales make the dialog show the pending line and its note.
    m_f->addSales(3);
    QPointer<SyncStatusDialog> dialog = indicator->openDetails();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The dialog is its own window and is not part of window.grab(), so its own grab is drawn over
    // the window's top-left corner.
    QImage composite = window.grab().toImage();
    painter.begin(&composite);
    painter.drawPixmap(0, 0, dialog->grab());
    painter.end();
    QVERIFY(composite.save(outputDir() + QStringLiteral("/sync_status_dialog.png")));
    dialog->reject();
    QTRY_VERIFY(dialog.isNull());

    // The welcome dialog's full sync: its progress, then the reload question.
    QPointer<SyncProgressDialog> progress = new SyncProgressDialog(layout, *m_f->sync);
    progress->present();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    QVERIFY(grabTo(progress, QStringLiteral("sync_progress_dialog.png")));
    progress->accept();
    // Calling _reloadApp directly brings up the reload question with this message, without running
    // a full sync.
    m_f->sync->_reloadApp(QStringLiteral("Sinkronisasi berhasil. Halaman akan dimuat ulang."));
    QDialog* reload = waitForDialog(QStringLiteral("reloadDialog"));
    QVERIFY(reload);
    QVERIFY(grabTo(reload, QStringLiteral("sync_reload_dialog.png")));
    reload->reject();
}

QTEST_MAIN(TestSyncStatusIndicator)
#include "test_sync_status_indicator.moc"
