/*
 * Qt Test suite for the sync card on the settings page, built on SyncGuiFixture, which supplies
 * the database, registry, pinned clock, recording notifier and a stub server whose endpoints can
 * answer at once or hold requests. init() sets instant success replies for push-all and pull; each
 * test then calls open() to show a SyncSection and ask() to click a tile and get its
 * ConfirmDialog. Tests that check work in progress tell the stub to hold an endpoint, inspect the
 * progress bar and toasts, and then release the held request with answer(0, ...). Colours are
 * checked by hue family through colourName and symbolColour, not as exact values. cleanup()
 * releases anything still held and waits for the automatic sync to go idle before it destroys the
 * section and then the fixture.
 */
#include "core/controllers/setting_controller.h"
#include "gui/theme/theme.h"
#include "gui/views/setting/setting_view.h"
#include "gui/views/setting/sync_section.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/data_tile.h"
#include "gui/widgets/sync_progress.h"
#include "sync_gui_fixture.h"
#include "widget_test_helpers.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

using Kind = Notifier::Kind;

namespace {

// The colour family of a text, as a person would name it.
QString colourName(const QColor& color) {
    // Grey is tested before any hue, so weak or achromatic colours never reach the hue checks.
    // Example: hue 200 with saturation 200 gives blue, and hue 170 gives teal. Hues in the gaps
    // (50 to 90, 250 to 260, 320 to 340) fall through to the hex name, so a failed compare prints
    // the real colour.
    const int hue = color.hsvHue();
    if (color.hsvSaturation() < 40)
        return QStringLiteral("grey");
    if (hue < 15 || hue > 340)
        return QStringLiteral("red");
    if (hue < 50)
        return QStringLiteral("orange");
    if (hue > 90 && hue < 165)
        return QStringLiteral("green");
    if (hue >= 165 && hue < 190)
        return QStringLiteral("teal");
    if (hue >= 190 && hue < 250)
        return QStringLiteral("blue");
    if (hue > 260 && hue < 320)
        return QStringLiteral("purple");
    return color.name();
}

// The colour of a one-colour symbol: its first solid pixel.
QColor symbolColour(const QImage& image) {
    // Pixels are scanned row by row from the top left, and the first fully opaque one is returned,
    // so anti-aliased edges are skipped.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() == 255)
                return image.pixelColor(x, y);
        }
    }
    // An image with no fully opaque pixel gives a default QColor.
    return {};
}

// One category named Server; after a successful pull the tests expect it to be the only row left,
// which replaces any local category.
QByteArray masterReply() {
    return R"({"status":"success","data":{"kategori":[{"id_kategori":7,"nama_kategori":"Server"}]}})";
}

} // namespace

class TestSyncSection final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fmtTimeSaysHowLongAgo_data();
    void fmtTimeSaysHowLongAgo();
    void cardShowsItsTitleNoteAndTiles();
    void statusBoxShowsTheAutomaticSync_data();
    void statusBoxShowsTheAutomaticSync();
    void statusBoxFollowsARun();
    void noStatusBoxWithoutAutomaticSync();
    void cancellingAConfirmationDoesNothing_data();
    void cancellingAConfirmationDoesNothing();
    void confirmedActionsShowProgressAndReport_data();
    void confirmedActionsShowProgressAndReport();
    void sendAllCountsItsBatches();
    void masterDataWithoutNetworkNamesTheClientError();
    void syncSekarangRuns_data();
    void syncSekarangRuns();
    void settingsPageHoldsTheCard();
    void pictures();

private:
    void useAutoSync();
    SyncSection* open();
    // Clicks the tile and returns the confirmation it opened.
    ConfirmDialog* ask(const QString& tile, const QString& dialog);

    // Declared before m_section, so it is destroyed last; cleanup() still resets the section
    // explicitly first.
    std::unique_ptr<SyncGuiFixture> m_f;
    // Points into the fixture's registry and is null when a test does not use automatic sync; it
    // is cleared whenever that service is removed, so cleanup() never touches a removed service.
    AutoSyncService* m_autoSync = nullptr;
    std::unique_ptr<SyncSection> m_section;
};

void TestSyncSection::initTestCase() {
    Theme::apply(*qApp);
}

void TestSyncSection::init() {
    m_f = std::make_unique<SyncGuiFixture>();
    m_f->reply("push-all", R"({"status":"success"})");
    m_f->reply("pull", masterReply());
}

void TestSyncSection::cleanup() {
    // Held requests are answered one at a time from the front with an empty success reply, so no
    // request is left open when the fixture goes away.
    while (m_f->stub.pending() > 0)
        m_f->stub.answer(0, R"({"status":"success","data":{}})");
    // Waits for any running automatic sync to finish, so it does not outlive the fixture it works
    // against.
    if (m_autoSync)
        QTRY_VERIFY(!m_autoSync->isSyncing());
    m_section.reset();
    m_autoSync = nullptr;
    m_f.reset();
}

void TestSyncSection::useAutoSync() {
    m_autoSync = &m_f->useAutoSync();
}

SyncSection* TestSyncSection::open() {
    m_section = std::make_unique<SyncSection>(m_f->env.registry());
    // The card is 600 px wide and exactly as tall as its size hint, the size the colour and
    // visibility checks expect.
    m_section->resize(600, m_section->sizeHint().height());
    m_section->show();
    // QVERIFY returns from the enclosing function on failure, so it is wrapped in a void lambda;
    // on failure the test is marked failed and open() still returns the section.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_section.get())); }();
    return m_section.get();
}

ConfirmDialog* TestSyncSection::ask(const QString& tile, const QString& dialog) {
    auto* button = m_section->findChild<DataTile*>(tile);
    // A missing tile gives null without clicking, and callers then fail on QVERIFY(question).
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    // Whatever waitForDialog returns for that object name is cast, so a different widget type also
    // gives null.
    return qobject_cast<ConfirmDialog*>(waitForDialog(dialog));
}

void TestSyncSection::fmtTimeSaysHowLongAgo_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const QDateTime now(QDate(2025, 7, 5), QTime(10, 0));
    // Ages are rounded down: 59 s is still "baru saja", 3599 s is 59 minutes, and 86399 s is 23
    // hours.
    QTest::newRow("30 s") << now.addSecs(-30) << now << "baru saja";
    QTest::newRow("59 s") << now.addSecs(-59) << now << "baru saja";
    QTest::newRow("1 min") << now.addSecs(-60) << now << "1 menit lalu";
    QTest::newRow("59 min 59 s") << now.addSecs(-3599) << now << "59 menit lalu";
    QTest::newRow("1 h") << now.addSecs(-3600) << now << "1 jam lalu";
    QTest::newRow("23 h 59 min") << now.addSecs(-86399) << now << "23 jam lalu";
    // From 24 hours on, the text is day/month with no leading zeros plus a 24-hour time with them,
    // such as 3/7 09:05.
    QTest::newRow("25 h") << QDateTime(QDate(2025, 7, 3), QTime(9, 5)) << now << "3/7 09:05";
    QTest::newRow("months") << QDateTime(QDate(2024, 12, 25), QTime(18, 40)) << now
                            << "25/12 18:40";
    // A moment after now is treated as just now, not as a negative age.
    QTest::newRow("later than now") << now.addSecs(120) << now << "baru saja";
}

void TestSyncSection::fmtTimeSaysHowLongAgo() {
    QFETCH(QDateTime, moment);
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QCOMPARE(SyncSection::fmtTime(moment, now), text);
}

void TestSyncSection::cardShowsItsTitleNoteAndTiles() {
    open();
    QCOMPARE(m_section->findChild<QLabel*>(QStringLiteral("sinkronisasiHeading"))->text(),
             QStringLiteral("Sinkronisasi Data"));
    QCOMPARE(m_section->findChild<QLabel*>(QStringLiteral("syncNote"))->text(),
             QStringLiteral("Transaksi baru otomatis dikirim ke server. Gunakan opsi di bawah "
                            "untuk kebutuhan khusus."));
    QStringList titles;
    QStringList descriptions;
    // findChildren returns the tiles in creation order, which is the order the titles are compared
    // in; each tile's accessible name must equal its title.
    for (auto* tile : m_section->findChildren<DataTile*>()) {
        titles << tile->title();
        descriptions << tile->description();
        QCOMPARE(tile->accessibleName(), tile->title());
    }
    QCOMPARE(titles,
             (QStringList{"Sync Sekarang", "Perbarui Master Data", "Kirim Semua Data ke Server"}));
    QCOMPARE(descriptions,
             (QStringList{"Push transaksi pending + pull data terbaru dari server",
                          "Ambil produk, kategori, member, supplier terbaru dari server",
                          "Untuk setup perangkat baru atau migrasi — kirim semua data lokal"}));
    // Each title and symbol in its action's colour.
    QStringList titleColours;
    QStringList symbolColours;
    for (auto* tile : m_section->findChildren<DataTile*>()) {
        titleColours << colourName(tile->findChild<QLabel*>(QStringLiteral("tileTitle"))
                                       ->palette()
                                       .color(QPalette::WindowText));
        symbolColours << colourName(symbolColour(
            tile->findChild<QLabel*>(QStringLiteral("tileSymbol"))->pixmap().toImage()));
    }
    // Sync Sekarang is blue, Perbarui Master Data teal and Kirim Semua Data purple, and each
    // symbol must match its title.
    QCOMPARE(titleColours, (QStringList{"blue", "teal", "purple"}));
    QCOMPARE(symbolColours, titleColours);
    // The progress area stays hidden until a confirmed action starts.
    QVERIFY(m_section->progress()->isHidden());
}

void TestSyncSection::statusBoxShowsTheAutomaticSync_data() {
    QTest::addColumn<bool>("syncedBefore");
    QTest::addColumn<int>("secondsSince"); // from the last successful run to the card's drawing
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("never synced") << false << 0 << 0 << false << "Auto sync aktif"
                                  << "green";
    QTest::newRow("30 s ago") << true << 30 << 0 << false << "Tersinkron • baru saja"
                              << "green";
    QTest::newRow("59 min ago") << true << 59 * 60 << 0 << false << "Tersinkron • 59 menit lalu"
                                << "green";
    // The pinned clock starts at 5 March 2024, 14:03:12.
    QTest::newRow("25 h ago") << true << 25 * 3600 << 0 << false << "Tersinkron • 5/3 14:03"
                              << "green";
    // Pending sales alone turn the box orange with their count.
    QTest::newRow("3 waiting") << true << 0 << 3 << false << "3 transaksi menunggu sync"
                               << "orange";
    // Even with three sales waiting, a failed last run shows in red with the server's message.
    QTest::newRow("failed beats waiting")
        << false << 0 << 3 << true << "Sync terakhir gagal: Token tidak valid"
        << "red";
}

void TestSyncSection::statusBoxShowsTheAutomaticSync() {
    QFETCH(bool, syncedBefore);
    QFETCH(int, secondsSince);
    QFETCH(int, pending);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    useAutoSync();
    if (syncedBefore)
        m_f->runByHand();
    m_f->addSales(pending);
    if (failed) {
        // Both the push and the transaction pull are made to fail, so the run by hand ends in an
        // error.
        m_f->reply("push", R"({"status":"error","message":"Token tidak valid"})");
        m_f->reply("pull-transaksi", R"({"status":"error","message":"Token tidak valid"})");
        m_f->runByHand();
    }
    // The clock moves forward before open(), so the card computes its age text from the advanced
    // time.
    m_f->env.clock().advance(qint64(secondsSince) * 1000);
    open();
    auto* label = m_section->findChild<QLabel*>(QStringLiteral("syncStatusText"));
    QCOMPARE(label->text(), text);
    QCOMPARE(m_section->statusText(), text);
    QCOMPARE(colourName(label->palette().color(QPalette::WindowText)), colour);
    // When nothing is running, the status symbol is shown and the spinner is hidden.
    QVERIFY(m_section->findChild<QLabel*>(QStringLiteral("syncStatusSymbol"))->isVisible());
    QVERIFY(m_section->findChild<BusySpinner*>(QStringLiteral("syncStatusSpinner"))->isHidden());
}

void TestSyncSection::statusBoxFollowsARun() {
    useAutoSync();
    open();
    auto* label = m_section->findChild<QLabel*>(QStringLiteral("syncStatusText"));
    auto* spinner = m_section->findChild<BusySpinner*>(QStringLiteral("syncStatusSpinner"));
    QCOMPARE(label->text(), QStringLiteral("Auto sync aktif"));
    m_f->addSales(2);
    // The label updates as soon as sales are added, without reopening the card.
    QCOMPARE(label->text(), QStringLiteral("2 transaksi menunggu sync"));

    // The push is held, so the run stays in progress while the running state is checked.
    const auto run = m_f->startHeld("push", m_autoSync->syncManual());
    QCOMPARE(label->text(), QStringLiteral("Sedang sinkronisasi..."));
    QCOMPARE(colourName(label->palette().color(QPalette::WindowText)), QStringLiteral("blue"));
    QVERIFY(spinner->isVisible());
    QVERIFY(m_section->findChild<QLabel*>(QStringLiteral("syncStatusSymbol"))->isHidden());

    m_f->stub.answer(0, R"({"status":"success"})");
    QTRY_VERIFY(run->done);
    // The clock did not move, so the finished run reads "baru saja".
    QCOMPARE(label->text(), QStringLiteral("Tersinkron • baru saja"));
    QVERIFY(spinner->isHidden());
}

void TestSyncSection::noStatusBoxWithoutAutomaticSync() {
    open();
    // Without automatic sync there is no status box and statusText() is empty, but all three tiles
    // remain.
    QVERIFY(!m_section->findChild<QWidget*>(QStringLiteral("syncStatusBox")));
    QVERIFY(m_section->statusText().isEmpty());
    QCOMPARE(m_section->findChildren<DataTile*>().size(), 3);
}

void TestSyncSection::cancellingAConfirmationDoesNothing_data() {
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("confirm");
    // The title symbol and the confirm button each have their own colour family: blue and teal for
    // master data, orange and purple for send all.
    QTest::addColumn<QString>("symbol"); // colour family of the title's symbol
    QTest::addColumn<QString>("confirmColour");
    QTest::addColumn<bool>("byEscape");
    const QString perbarui =
        QStringLiteral("Ambil data produk, kategori, member, dan supplier terbaru dari server? "
                       "Data lokal akan diperbarui.");
    const QString kirim = QStringLiteral(
        "Ini akan mengirim SEMUA data lokal (produk, kategori, member, supplier, dan seluruh "
        "transaksi) ke server. Gunakan ini saat setup perangkat baru atau migrasi data. "
        "Lanjutkan?");
    QTest::newRow("master data, Batal") << "perbaruiMasterDataTile"
                                        << "perbaruiMasterDataDialog"
                                        << "Perbarui Master Data" << perbarui << "Ya, Perbarui"
                                        << "blue"
                                        << "teal" << false;
    QTest::newRow("master data, Escape") << "perbaruiMasterDataTile"
                                         << "perbaruiMasterDataDialog"
                                         << "Perbarui Master Data" << perbarui << "Ya, Perbarui"
                                         << "blue"
                                         << "teal" << true;
    QTest::newRow("send all, Batal") << "kirimSemuaDataTile"
                                     << "kirimSemuaDataDialog"
                                     << "Kirim Semua Data" << kirim << "Ya, Kirim Semua"
                                     << "orange"
                                     << "purple" << false;
}

void TestSyncSection::cancellingAConfirmationDoesNothing() {
    QFETCH(QString, tile);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, confirm);
    QFETCH(QString, symbol);
    QFETCH(QString, confirmColour);
    QFETCH(bool, byEscape);
    // A local category exists, so there is local data that a mistaken pull or push would act on.
    sql::exec(m_f->db, "INSERT INTO kategori (nama_kategori) VALUES ('Lokal')");
    open();
    QPointer<ConfirmDialog> question = ask(tile, dialog);
    QVERIFY(question);
    QCOMPARE(question->title(), title);
    QCOMPARE(question->message(), message);
    QCOMPARE(question->confirmButton()->text(), confirm);
    QCOMPARE(question->batalButton()->text(), QStringLiteral("Batal"));
    auto* icon = question->findChild<QLabel*>(QStringLiteral("confirmIcon"));
    QVERIFY(icon->isVisible());
    QCOMPARE(colourName(symbolColour(icon->pixmap().toImage())), symbol);
    const QImage button = question->confirmButton()->grab().toImage();
    // The pixel 4 px in from the button's left edge, at half its height, samples the button's fill
    // colour.
    QCOMPARE(colourName(button.pixelColor(4, button.height() / 2)), confirmColour);
    if (byEscape)
        QTest::keyClick(question, Qt::Key_Escape);
    else
        QTest::mouseClick(question->batalButton(), Qt::LeftButton);
    QTRY_VERIFY(question.isNull());
    // A short wait lets any request or toast that cancelling might have started show up before the
    // checks.
    QTest::qWait(100);
    QVERIFY(m_f->stub.requests().isEmpty());
    QVERIFY(m_f->env.notifier().isEmpty());
    QVERIFY(m_section->progress()->isHidden());
}

void TestSyncSection::confirmedActionsShowProgressAndReport_data() {
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QByteArray>("endpoint");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("started");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("outcomeText");
    // A successful pull leaves only Server; a refused pull or any push-all leaves the local Lokal
    // row unchanged.
    QTest::addColumn<QString>("kategori"); // the category afterwards
    const QString pulling = QStringLiteral("Mengambil master data dari server...");
    const QString sending = QStringLiteral("Mengirim semua data ke server...");
    QTest::newRow("master data") << "perbaruiMasterDataTile"
                                 << "perbaruiMasterDataDialog" << QByteArray("pull")
                                 << masterReply() << pulling << int(Kind::Sukses)
                                 << "Master data berhasil diperbarui"
                                 << "Server";
    // An error with no message falls back to the text "Pull data gagal" after the "Gagal: "
    // prefix.
    QTest::newRow("master data refused")
        << "perbaruiMasterDataTile"
        << "perbaruiMasterDataDialog" << QByteArray("pull") << QByteArray(R"({"status":"error"})")
        << pulling << int(Kind::Error) << "Gagal: Pull data gagal"
        << "Lokal";
    QTest::newRow("master data, server's message")
        << "perbaruiMasterDataTile"
        << "perbaruiMasterDataDialog" << QByteArray("pull")
        << QByteArray(R"({"status":"error","message":"Toko tidak ditemukan"})") << pulling
        << int(Kind::Error) << "Gagal: Toko tidak ditemukan"
        << "Lokal";
    QTest::newRow("send all") << "kirimSemuaDataTile"
                              << "kirimSemuaDataDialog" << QByteArray("push-all")
                              << QByteArray(R"({"status":"success"})") << sending
                              << int(Kind::Sukses) << "Semua data berhasil dikirim ke server"
                              << "Lokal";
    QTest::newRow("send all refused")
        << "kirimSemuaDataTile"
        << "kirimSemuaDataDialog" << QByteArray("push-all")
        << QByteArray(R"({"status":"error","message":"Kuota penyimpanan habis"})") << sending
        << int(Kind::Error) << "Gagal: Kuota penyimpanan habis"
        << "Lokal";
}

void TestSyncSection::confirmedActionsShowProgressAndReport() {
    QFETCH(QString, tile);
    QFETCH(QString, dialog);
    QFETCH(QByteArray, endpoint);
    QFETCH(QByteArray, reply);
    QFETCH(QString, started);
    QFETCH(int, outcome);
    QFETCH(QString, outcomeText);
    QFETCH(QString, kategori);
    sql::exec(m_f->db, "INSERT INTO kategori (nama_kategori) VALUES ('Lokal')");
    open();
    // The endpoint is held after the card opens but before confirming, so the first request stays
    // open for the in-progress checks.
    m_f->stub.setBehaviour(SyncFixture::path(endpoint.constData()),
                           StubHttpServer::Behaviour::Hold);
    QPointer<ConfirmDialog> question = ask(tile, dialog);
    QVERIFY(question);
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(question.isNull());

    // While the server has not answered: the toast, and the progress under the tiles.
    QTRY_COMPARE(m_f->stub.pending(), 1);
    QCOMPARE(m_f->env.notifier().entries().size(), 1);
    // Exactly one toast so far: an info toast with the same start text that the progress area
    // shows.
    QCOMPARE(int(m_f->env.notifier().last().kind), int(Kind::Info));
    QCOMPARE(m_f->env.notifier().lastMessage(), started);
    SyncProgress* progress = m_section->progress();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->text(), started);
    // A maximum of 0 makes QProgressBar show a busy bar with no count, as it does before the first
    // batch.
    QCOMPARE(progress->bar()->maximum(), 0); // running without a count yet

    m_f->stub.answer(0, reply);
    // The outcome is a second toast, after the start toast.
    QTRY_COMPARE(m_f->env.notifier().entries().size(), 2);
    QCOMPARE(int(m_f->env.notifier().last().kind), outcome);
    QCOMPARE(m_f->env.notifier().lastMessage(), outcomeText);
    QTRY_VERIFY(progress->isHidden());
    // The table ends with exactly one row in every case, so a pull replaces the local category
    // rather than adding to it.
    QCOMPARE(m_f->count("SELECT COUNT(*) FROM kategori"), 1);
    QCOMPARE(sql::selectOne(m_f->db, "SELECT nama_kategori FROM kategori")->first().toString(),
             kategori);
}

void TestSyncSection::sendAllCountsItsBatches() {
    // One more category than fits one request: two batches.
    for (int i = 0; i <= SyncService::kBatchSize; ++i)
        sql::exec(m_f->db, "INSERT INTO kategori (nama_kategori) VALUES (?)",
                  {QStringLiteral("Kategori %1").arg(i)});
    open();
    m_f->stub.setBehaviour(SyncFixture::path("push-all"), StubHttpServer::Behaviour::Hold);
    QPointer<ConfirmDialog> question = ask("kirimSemuaDataTile", "kirimSemuaDataDialog");
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(m_f->stub.pending(), 1);
    m_f->stub.answer(0, R"({"status":"success"})");
    // After the first batch is answered, the second request is held, so the progress reads 1 of 2.
    QTRY_COMPARE(m_f->stub.pending(), 1);
    SyncProgress* progress = m_section->progress();
    QCOMPARE(progress->text(), QStringLiteral("Mengirim semua data... (1/2)"));
    QCOMPARE(progress->bar()->maximum(), 2);
    QCOMPARE(progress->bar()->value(), 1);
    // The bar's accessible name mirrors the visible progress text.
    QCOMPARE(progress->bar()->accessibleName(), progress->text());
    m_f->stub.answer(0, R"({"status":"success"})");
    QTRY_VERIFY(m_f->env.notifier().contains(
        Kind::Sukses, QStringLiteral("Semua data berhasil dikirim ke server")));
    QVERIFY(progress->isHidden());
}

void TestSyncSection::masterDataWithoutNetworkNamesTheClientError() {
    // The SyncService is removed before the ApiService and put back after the new one, so it is
    // built against the client that points at the closed origin.
    m_f->env.registry().remove<SyncService>();
    m_f->env.registry().remove<ApiService>();
    m_f->env.registry().put(
        std::make_unique<ApiService>(m_f->env.registry(), StubHttpServer::closedOrigin()));
    m_f->env.registry().put(std::make_unique<SyncService>(m_f->env.registry()));
    open();
    QPointer<ConfirmDialog> question = ask("perbaruiMasterDataTile", "perbaruiMasterDataDialog");
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    // Two toasts: the start toast and then the error.
    QTRY_COMPARE(m_f->env.notifier().entries().size(), 2);
    const RecordingNotifier::Entry failure = m_f->env.notifier().last();
    QCOMPARE(int(failure.kind), int(Kind::Error));
    QVERIFY2(failure.message.startsWith(QStringLiteral("Gagal: Gagal pull data: ")),
             qPrintable(failure.message));
    // Some client error text must follow the prefix, not just the prefix on its own.
    QVERIFY(failure.message.size() > QStringLiteral("Gagal: Gagal pull data: ").size());
    QTRY_VERIFY(m_section->progress()->isHidden());
}

void TestSyncSection::syncSekarangRuns_data() {
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<int>("reloads");
    // With automatic sync the button runs it and shows two toasts without asking for a reload;
    // without it, a full sync shows three toasts and asks for one reload.
    QTest::newRow("through the automatic sync")
        << true
        << QStringList{"Memulai sinkronisasi...", "Data berhasil disinkronkan dengan server"} << 0;
    QTest::newRow("full sync without one")
        << false
        << QStringList{"Memulai sinkronisasi...", "Memulai sinkronisasi data dengan server...",
                       "Sinkronisasi berhasil diselesaikan"}
        << 1;
}

void TestSyncSection::syncSekarangRuns() {
    QFETCH(bool, automatic);
    QFETCH(QStringList, toasts);
    QFETCH(int, reloads);
    if (automatic)
        useAutoSync();
    // One unsynced sale, so the run must push once and leave no rows with is_synced = 0.
    m_f->addSale(1, 0);
    open();
    QSignalSpy reload(m_f->sync, &SyncService::reloadRequested);
    QTest::mouseClick(m_section->findChild<DataTile*>(QStringLiteral("syncSekarangTile")),
                      Qt::LeftButton);
    QTRY_COMPARE(m_f->env.notifier().entries().size(), toasts.size());
    QStringList shown;
    for (const auto& entry : m_f->env.notifier().entries())
        shown << entry.message;
    QCOMPARE(shown, toasts);
    QCOMPARE(int(m_f->env.notifier().entries().first().kind), int(Kind::Info));
    QCOMPARE(int(m_f->env.notifier().last().kind), int(Kind::Sukses));
    QCOMPARE(m_f->stub.count(SyncFixture::path("push")), 1);
    QCOMPARE(m_f->count("SELECT COUNT(*) FROM penjualan WHERE is_synced = 0"), 0);
    QCOMPARE(reload.size(), reloads);
}

void TestSyncSection::settingsPageHoldsTheCard() {
    useAutoSync();
    m_f->env.registry().put(std::make_unique<SettingController>(m_f->env.registry()));
    SettingView view(m_f->env.registry());
    // With the sync services present, the settings view puts exactly one SyncSection into its
    // slot.
    auto* slot = view.syncSectionSlot();
    QCOMPARE(slot->count(), 1);
    QVERIFY(qobject_cast<SyncSection*>(slot->itemAt(0)->widget()));

    // Without the sync service there is nothing to show.
    m_f->env.registry().remove<AutoSyncService>();
    // Cleared straight after removal, so cleanup() does not wait on a service that no longer
    // exists.
    m_autoSync = nullptr;
    m_f->env.registry().remove<SyncService>();
    SettingView without(m_f->env.registry());
    // With neither sync service present, the view leaves the slot empty.
    QCOMPARE(without.syncSectionSlot()->count(), 0);
}

void TestSyncSection::pictures() {
    PICTURES_ONLY();
    useAutoSync();
    m_f->env.registry().put(std::make_unique<SettingController>(m_f->env.registry()));
    // One run, then 12 minutes later three new sales, so the first pictures show the pending state
    // with an age.
    m_f->runByHand();
    m_f->env.clock().advance(12 * 60 * 1000);
    m_f->addSales(3);
    SettingView view(m_f->env.registry());
    view.resize(760, 1100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* section = view.findChild<SyncSection*>();
    QVERIFY(grabTo(section, QStringLiteral("sync_section_pending.png")));
    QVERIFY(grabTo(&view, QStringLiteral("sync_section_on_settings_page.png")));

    // Synced a while ago, then a long push with its progress.
    m_f->env.registry().remove<AutoSyncService>();
    m_autoSync = nullptr;
    useAutoSync();
    m_f->runByHand();
    m_f->env.clock().advance(47 * 60 * 1000);
    m_section = std::make_unique<SyncSection>(m_f->env.registry());
    // 60 px are added above the size hint to leave room for the progress area.
    m_section->resize(600, m_section->sizeHint().height() + 60);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section.get()));
    m_f->stub.setBehaviour(SyncFixture::path("push-all"), StubHttpServer::Behaviour::Hold);
    // One row more than a batch makes push-all take two requests, so the picture can catch the bar
    // midway.
    for (int i = 0; i <= SyncService::kBatchSize; ++i)
        sql::exec(m_f->db, "INSERT INTO kategori (nama_kategori) VALUES (?)",
                  {QStringLiteral("Kategori %1").arg(i)});
    QPointer<ConfirmDialog> question = ask("kirimSemuaDataTile", "kirimSemuaDataDialog");
    QVERIFY(grabTo(question, QStringLiteral("sync_section_kirim_semua_dialog.png")));
    QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(m_f->stub.pending(), 1);
    m_f->stub.answer(0, R"({"status":"success"})");
    // The second batch is now held; the card is fitted to its new size hint before the picture is
    // taken.
    QTRY_COMPARE(m_f->stub.pending(), 1);
    m_section->resize(600, m_section->sizeHint().height());
    QVERIFY(grabTo(m_section.get(), QStringLiteral("sync_section_sending.png")));
    m_f->stub.answer(0, R"({"status":"success"})");
    QTRY_VERIFY(m_section->progress()->isHidden());

    question = ask("perbaruiMasterDataTile", "perbaruiMasterDataDialog");
    QVERIFY(grabTo(question, QStringLiteral("sync_section_perbarui_dialog.png")));
    // The dialog is closed by rejecting it after the picture, so no pull is started.
    question->reject();
}

QTEST_MAIN(TestSyncSection)
#include "test_sync_section.moc"
