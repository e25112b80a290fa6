// Walks the whole program against tarvo-cloud --demo with the demo catalogue in the local
// database and saves a picture of every page and of the dialogs that matter, for people to look
// at: once as the owner, once as the cashier. scripts/screenshots.sh runs it; the pictures go to
// $TARVO_TEST_OUTPUT.
#include "app_session.h"
#include "cloud_server_process.h"
#include "core/controllers/navigation_controller.h"
#include "demo_shop.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_chat_view.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/widgets/searchable_choice.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QByteArray kDemoPassword = "demo-rahasia-tur";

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
    // Starts the program on a fresh copy of the demo shop; the login screen is showing.
    void start(const QString& email);
    void logIn(const QString& email);
    MainLayout* layout() const { return m_app->window()->findChild<MainLayout*>(); }
    QObject* findRoot() const override { return m_app ? m_app->window() : nullptr; }
    void click(const QString& name);
    bool grabWindow(const QString& fileName) { return grabTo(m_app->window(), fileName); }
    // The open dialog over the window, as one picture.
    bool grabDialog(const QString& objectName, const QString& fileName);
    void showPage(int index);

    std::unique_ptr<CloudServerProcess> m_cloud;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PosApp> m_app;
};

void ScreenshotTour::initTestCase() {
    Theme::apply(*qApp);
    qputenv("TARVO_DEMO_PASSWORD", kDemoPassword);
    m_cloud = std::make_unique<CloudServerProcess>();
    QVERIFY2(m_cloud->start({QStringLiteral("--demo")}), qPrintable(m_cloud->errorString()));
}

void ScreenshotTour::cleanup() {
    m_app.reset();
    m_env.reset();
}

void ScreenshotTour::cleanupTestCase() {
    if (m_cloud)
        m_cloud->stop();
}

void ScreenshotTour::start(const QString& email) {
    m_env = std::make_unique<TestEnv>();
    QCOMPARE(loadDemoProducts(*m_env), 30);
    m_app = startPosApp(*m_env, m_cloud->origin(), email);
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

void ScreenshotTour::showPage(int index) {
    m_env->registry().get<NavigationController>().changeIndex(index);
    QTRY_VERIFY(layout()->currentPage() && layout()->currentIndex() == index);
}

void ScreenshotTour::owner() {
    start(QStringLiteral("demo@tarvo.local"));
    QVERIFY(grabWindow(QStringLiteral("login.png")));
    logIn(QStringLiteral("demo@tarvo.local"));

    for (int index = 0; index < NavigationController::kPageCount; ++index) {
        showPage(index);
        QVERIFY(grabWindow(QStringLiteral("owner_%1_%2.png")
                               .arg(index, 2, 10, QLatin1Char('0'))
                               .arg(layout()->currentPage()->objectName())));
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
}

void ScreenshotTour::cashier() {
    start(QStringLiteral("kasir@tarvo.local"));
    logIn(QStringLiteral("kasir@tarvo.local"));
    QTRY_VERIFY(find<QWidget>(QStringLiteral("transaksiView")));
    QVERIFY(grabWindow(QStringLiteral("cashier_till_empty.png")));

    auto* search = find<QLineEdit>(QStringLiteral("searchField"));
    QTest::keyClicks(search, QStringLiteral("kopi"));
    QVERIFY(grabWindow(QStringLiteral("cashier_till_suggestions.png")));
    search->clear();
    for (const QString& code : {QStringLiteral("8991234000039"), QStringLiteral("8991234000015"),
                                QStringLiteral("8991234000015")}) {
        QTest::keyClicks(search, code);
        QTest::keyClick(search, Qt::Key_Return);
    }
    click(QStringLiteral("quick_50rb"));
    for (const QSize size : {QSize(1280, 800), QSize(1280, 720), QSize(800, 600)}) {
        m_app->window()->resize(size);
        QVERIFY(grabWindow(
            QStringLiteral("cashier_till_%1x%2.png").arg(size.width()).arg(size.height())));
    }
    m_app->window()->resize(1280, 800);

    click(QStringLiteral("bayarButton"));
    QVERIFY(grabDialog(QStringLiteral("successDialog"), QStringLiteral("cashier_success.png")));
    QApplication::activeModalWidget()->close();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(ScreenshotTour)
#include "screenshot_tour.moc"
