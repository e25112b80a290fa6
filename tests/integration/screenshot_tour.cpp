// Walks the whole program against tarvo-cloud --demo with the demo catalogue and a month of
// trade in the local database and saves a picture of every page and of the dialogs that matter,
// for people to look at: once as the owner, once as the cashier. The pictures the README shows
// go to the readme/ folder beside the others. scripts/screenshots.sh runs it; the pictures go to
// $TARVO_TEST_OUTPUT.
#include "app_session.h"
#include "cloud_server_process.h"
#include "core/controllers/navigation_controller.h"
#include "demo_shop.h"
#include "fault_proxy.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_chat_view.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/widgets/searchable_choice.h"
#include "pdf_probe.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

using namespace std::chrono_literals;

namespace {

const QByteArray kDemoPassword = "demo-rahasia-tur";

// The shop's "now" in every picture: this afternoon, so today's figures are a day's trade.
QDateTime shopNow() {
    return QDateTime(QDate::currentDate(), QTime(16, 30));
}

// Runs only when the tour starts them, so each state of the sync can be pictured in turn.
AutoSyncService::Delays tourDelays() {
    AutoSyncService::Delays delays;
    delays.periodic = 1h;
    delays.afterStart = 1h;
    delays.afterReconnect = 1h;
    delays.afterTransaction = 100ms;
    delays.retryFirst = 1h;
    delays.retryLongest = 1h;
    return delays;
}

QString readmePicture(const QString& name) {
    QDir(outputDir()).mkpath(QStringLiteral("readme"));
    return QStringLiteral("readme/") + name;
}

} // namespace

class ScreenshotTour final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void owner();
    void cashier();

private:
    // Starts the program on a fresh copy of the demo shop (with a month of trade when asked);
    // the login screen is showing.
    void start(const QString& email, bool withTrade);
    void logIn(const QString& email);
    MainLayout* layout() const { return m_app->window()->findChild<MainLayout*>(); }
    QObject* findRoot() const override { return m_app ? m_app->window() : nullptr; }
    void click(const QString& name);
    bool grabWindow(const QString& fileName) { return grabTo(m_app->window(), fileName); }
    // The open dialog over the window, as one picture.
    bool grabDialog(const QString& objectName, const QString& fileName);
    void showPage(int index);
    AutoSyncService& autoSync() { return m_env->registry().get<AutoSyncService>(); }
    // Starts a silent run of the automatic sync and waits for its end.
    void syncAndWait();
    // The sync's four looks in the top bar, one under the other, with what each means.
    void pictureSyncStates();
    // A question to the assistant and its answer.
    void ask(AiChatView* chat, const QString& question);

    std::unique_ptr<CloudServerProcess> m_cloud;
    // Between the program and the service, so a run can be made to fail or to take its time.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PosApp> m_app;
};

void ScreenshotTour::initTestCase() {
    Theme::apply(*qApp);
    qputenv("TARVO_DEMO_PASSWORD", kDemoPassword);
    m_cloud = std::make_unique<CloudServerProcess>();
    QVERIFY2(m_cloud->start({QStringLiteral("--demo")}), qPrintable(m_cloud->errorString()));
    m_proxy = std::make_unique<FaultProxy>(m_cloud->origin());
    QVERIFY(m_proxy->start());
}

void ScreenshotTour::cleanup() {
    if (m_proxy)
        m_proxy->setFault(FaultProxy::Fault::None);
    m_app.reset();
    m_env.reset();
}

void ScreenshotTour::cleanupTestCase() {
    if (m_cloud)
        m_cloud->stop();
}

void ScreenshotTour::start(const QString& email, bool withTrade) {
    m_env = std::make_unique<TestEnv>();
    m_env->clock().set(shopNow());
    QCOMPARE(loadDemoProducts(*m_env), 30);
    if (withTrade)
        QVERIFY(loadDemoTrade(*m_env, shopNow()) > 300);
    m_app = startPosApp(*m_env, m_proxy->origin(), email, tourDelays());
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY_WITH_TIMEOUT(find<QLineEdit>(QStringLiteral("emailField")), 10000);
}

void ScreenshotTour::logIn(const QString& email) {
    QVERIFY(loginThroughTheScreen(*m_app, email, QString::fromLatin1(kDemoPassword)));
}

void ScreenshotTour::click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

bool ScreenshotTour::grabDialog(const QString& objectName, const QString& fileName) {
    QDialog* dialog = waitForDialog(objectName);
    return dialog && grabTo(dialog, fileName);
}

void ScreenshotTour::syncAndWait() {
    AutoSyncService& sync = autoSync();
    QSignalSpy finished(&sync, &AutoSyncService::syncFinished);
    sync.triggerAfterTransaction();
    QVERIFY(finished.wait(30000));
}

void ScreenshotTour::pictureSyncStates() {
    MainMenuBar* bar = layout()->menuBar();
    AutoSyncService& sync = autoSync();
    const int rowHeight = bar->height();
    // From the sync symbol to the account menu.
    const QRect part(bar->width() - 320, 0, 320, rowHeight);
    const int captionWidth = 330;
    QImage strip(captionWidth + part.width(), rowHeight * 4, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setFont(Theme::font(14, QFont::Medium));
    int row = 0;
    const auto take = [&](const QString& caption) {
        QCoreApplication::processEvents();
        const QRect captionRect(0, rowHeight * row, captionWidth, rowHeight);
        painter.drawText(captionRect.adjusted(16, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         caption);
        painter.drawPixmap(captionWidth, rowHeight * row, bar->grab(part));
        ++row;
    };

    // The month's trade is in the local database only.
    sync.refreshPendingCount();
    QVERIFY(sync.pendingCount() > 300);
    take(QStringLiteral("Transaksi menunggu dikirim"));

    // The line to the service is cut: the run fails.
    m_proxy->setFault(FaultProxy::Fault::Drop);
    syncAndWait();
    QVERIFY(!sync.lastError().isEmpty());
    take(QStringLiteral("Sinkronisasi gagal"));

    // The service takes its time over the sales: the run is under way.
    m_proxy->setFault(FaultProxy::Fault::LateReply, "/sync/push");
    m_proxy->setLateReplyDelay(1500ms);
    QSignalSpy finished(&sync, &AutoSyncService::syncFinished);
    sync.triggerAfterTransaction();
    QTRY_VERIFY(sync.isSyncing());
    QTest::qWait(300);
    take(QStringLiteral("Sinkronisasi berjalan"));
    QVERIFY(finished.wait(30000));

    m_proxy->setFault(FaultProxy::Fault::None);
    syncAndWait();
    QVERIFY2(sync.lastError().isEmpty(), qPrintable(sync.lastError()));
    QTRY_COMPARE(sync.pendingCount(), 0);
    take(QStringLiteral("Semua data tersinkron"));
    painter.end();
    QVERIFY(strip.save(outputDir() + QLatin1Char('/') + readmePicture("sync_states.png")));
}

void ScreenshotTour::ask(AiChatView* chat, const QString& question) {
    const int bubbles = chat->findChildren<QWidget*>(QStringLiteral("assistantBubble")).size();
    auto* input = chat->findChild<QPlainTextEdit*>(QStringLiteral("chatInput"));
    QVERIFY(input);
    QTest::keyClicks(input, question);
    QTest::mouseClick(chat->findChild<QAbstractButton*>(QStringLiteral("sendButton")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        chat->findChildren<QWidget*>(QStringLiteral("assistantBubble")).size() > bubbles, 20000);
}

void ScreenshotTour::showPage(int index) {
    m_env->registry().get<NavigationController>().changeIndex(index);
    QTRY_VERIFY(layout()->currentPage() && layout()->currentIndex() == index);
}

void ScreenshotTour::owner() {
    start(QStringLiteral("demo@tarvo.local"), true);
    QVERIFY(grabWindow(QStringLiteral("login.png")));
    logIn(QStringLiteral("demo@tarvo.local"));

    // The month's trade goes to the cloud account on the way, so the assistant knows it.
    showPage(NavigationController::Dashboard);
    pictureSyncStates();

    for (int index = 0; index < NavigationController::kPageCount; ++index) {
        showPage(index);
        QVERIFY(grabWindow(QStringLiteral("owner_%1_%2.png")
                               .arg(index, 2, 10, QLatin1Char('0'))
                               .arg(layout()->currentPage()->objectName())));
    }
    const std::pair<int, const char*> readmePages[] = {
        {NavigationController::Dashboard, "dashboard.png"},
        {NavigationController::Produk, "products.png"},
        {NavigationController::Penjualan, "history.png"},
        {NavigationController::Laporan, "report.png"},
    };
    for (const auto& [index, name] : readmePages) {
        showPage(index);
        // Lists and figures are read off the window's thread: let them arrive.
        QTest::qWait(1500);
        QVERIFY(grabWindow(readmePicture(QString::fromLatin1(name))));
    }

    showPage(NavigationController::Produk);
    // Pages left behind may not be gone yet: everything is looked up on the current one.
    QWidget* page = layout()->currentPage();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("produkSearchField"));
    QVERIFY(search);
    QTest::keyClicks(search, QStringLiteral("tidak-ada-xyz"));
    QTRY_VERIFY(page->findChild<QWidget*>(QStringLiteral("produkNoResult"))->isVisible());
    QVERIFY(grabWindow(QStringLiteral("owner_produk_no_result.png")));
    search->clear();

    QTest::mouseClick(page->findChild<QAbstractButton*>(QStringLiteral("tambahProdukButton")),
                      Qt::LeftButton);
    QDialog* form = waitForDialog(QStringLiteral("produkFormDialog"));
    QVERIFY(form);
    QVERIFY(grabTo(form, QStringLiteral("owner_produk_form.png")));
    auto* kategori = form->findChild<SearchableChoice*>();
    QVERIFY(kategori);
    QTest::mouseClick(kategori->lineEdit(), Qt::LeftButton);
    QVERIFY(grabTo(form, QStringLiteral("owner_produk_form_kategori_open.png")));
    form->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // The assistant, from the dashboard's floating button.
    showPage(NavigationController::Dashboard);
    AiFab* fab = layout()->assistantButton();
    QTRY_VERIFY(fab->isVisible());
    QTest::mouseClick(fab, Qt::LeftButton, {}, fab->restingRect().center());
    QTRY_VERIFY(find<AiChatView>(QStringLiteral("aiChatView")) &&
                find<AiChatView>(QStringLiteral("aiChatView"))->pos() == QPoint(0, 0));
    QVERIFY(grabWindow(QStringLiteral("owner_velbo_ai.png")));
    AiChatView* chat = find<AiChatView>(QStringLiteral("aiChatView"));
    ask(chat, QStringLiteral("Berapa omzet hari ini?"));
    ask(chat, QStringLiteral("Produk apa yang paling laris bulan ini?"));
    QTest::qWait(500);
    QVERIFY(grabWindow(readmePicture(QStringLiteral("assistant.png"))));
}

void ScreenshotTour::cashier() {
    start(QStringLiteral("kasir@tarvo.local"), false);
    logIn(QStringLiteral("kasir@tarvo.local"));
    QTRY_VERIFY(find<QWidget>(QStringLiteral("transaksiView")));
    // The shop's members and suppliers come with the first run.
    syncAndWait();
    QVERIFY(grabWindow(QStringLiteral("cashier_till_empty.png")));

    auto* search = find<QLineEdit>(QStringLiteral("searchField"));
    QTest::keyClicks(search, QStringLiteral("kopi"));
    QVERIFY(grabWindow(QStringLiteral("cashier_till_suggestions.png")));
    search->clear();
    // What a barcode reader types: the code and Enter.
    for (const QString& code : {QStringLiteral("8991234000039"), QStringLiteral("8991234000015"),
                                QStringLiteral("8991234000015"), QStringLiteral("8991234000183"),
                                QStringLiteral("8991234000145"), QStringLiteral("8991234000077")}) {
        QTest::keyClicks(search, code);
        QTest::keyClick(search, Qt::Key_Return);
    }
    click(QStringLiteral("quick_50rb"));
    // The service's pricing adds the shop's tax.
    QTRY_VERIFY_WITH_TIMEOUT(find<QWidget>(QStringLiteral("ppnLine"))->isVisible(), 10000);
    for (const QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(800, 600)}) {
        m_app->window()->resize(size);
        QVERIFY(grabWindow(
            QStringLiteral("cashier_till_%1x%2.png").arg(size.width()).arg(size.height())));
    }
    m_app->window()->resize(1280, 800);
    QVERIFY(grabWindow(readmePicture(QStringLiteral("till.png"))));

    click(QStringLiteral("bayarButton"));
    QDialog* success = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(success);
    QVERIFY(grabTo(success, QStringLiteral("cashier_success.png")));

    // The receipt as the printer gets it, at a printer's resolution.
    QTest::mouseClick(success->findChild<QPushButton*>(QStringLiteral("cetakNotaButton")),
                      Qt::LeftButton);
    QTRY_COMPARE(m_env->printSink().jobs().size(), 1);
    const QString pdf = QDir(outputDir()).filePath(QStringLiteral("cashier_receipt.pdf"));
    QVERIFY(pdf_probe::write(pdf, m_env->printSink().jobs().first().pdf));
    const QImage receipt =
        pdf_probe::render(pdf, QDir(outputDir()).filePath(QStringLiteral("cashier_receipt")), 180);
    QVERIFY(!receipt.isNull());
    QVERIFY(receipt.save(outputDir() + QLatin1Char('/') + readmePicture("receipt.png")));
    if (QApplication::activeModalWidget())
        QApplication::activeModalWidget()->close();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(ScreenshotTour)
#include "screenshot_tour.moc"
