/*
 * Drives the main window layout through Qt Test, clicking its menu bar, dialogs, pages and
 * floating button as a user would. Each test gets a fresh TestEnv with a service registry,
 * preferences, secure store and database, plus a window whose central widget is a Navigator.
 * startSession stores a login of a given level and registers the API and auth services; it must
 * run before showLayout, which pushes a MainLayout onto the navigator and waits for the window to
 * be exposed. The assertions then read the current page index and widget, which controllers are
 * registered, and what the navigator stack holds.
 */
#include "core/controllers/ai_chat_controller.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/dashboard_controller.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/platform/download_folder.h"
#include "core/services/api_service.h"
#include "core/services/database_restore.h"
#include "core/services/sync_service.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/ai_chat/ai_chat_view.h"
#include "gui/views/ai_chat/ai_fab.h"
#include "gui/views/auth/login_screen.h"
#include "gui/views/dashboard/dashboard_view.h"
#include "gui/views/laporan/laporan_view.h"
#include "gui/views/main_layout/account_menu.h"
#include "gui/views/main_layout/lainnya_menu.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/views/main_layout/page_table.h"
#include "gui/views/main_layout/welcome_dialog.h"
#include "gui/views/produk/produk_view.h"
#include "gui/views/setting/setting_view.h"
#include "gui/views/supplier/supplier_view.h"
#include "gui/views/tutorial/tutorial_view.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/app_bar_page.h"
#include "manual_app_lifecycle.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "test_output.h"
#include "widget_test_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Builds the user JSON that the auth controller reads from the secure store under "auth_user". %1
// takes the name and %2 the level, so storedUser(2, "Kasir Sari") yields name "Kasir Sari" and
// level 2. In these tests level 1 gets the admin menu and level 2 the cashier menu.
QString storedUser(int level, const QString& name) {
    return QStringLiteral(R"({"email":"user@toko.id","name":"%1","level":%2,"member_pos_id":1})")
        .arg(name)
        .arg(level);
}

// A controller a page registers through its layout.
class PageController final : public QObject, public Service {
public:
    // Counts its onClose calls into an int owned by the test, so that int must outlive the
    // controller.
    explicit PageController(int* closed) : m_closed(closed) {}
    // The navigation test expects this exactly once, when the layout that registered the
    // controller is destroyed, and not on page changes.
    void onClose() override { ++*m_closed; }

private:
    int* m_closed;
};

} // namespace

// Qt Test runs these private slots in declaration order and calls init and cleanup around each
// one. A slot named with _data supplies the rows its partner runs once per row.
class TestMainLayout final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cashierLandsOnTheTillWithTheReducedMenu();
    void adminGetsTheFullMenuOnTheDashboard();
    void menuEntriesChangeThePage();
    void dashboardTilesSwitchPagesAndTheDashboardStays();
    void lainnyaChoosesAPageAndHighlights();
    void settingsButtonOpensTheSettingsPageInAmber();
    void velboAiOpensTheAssistantScreen();
    void floatingButtonOpensTheAssistantAndRestsInTheBackground();
    void helpOpensTheGuideAndBackReturns();
    void welcomeDialogShowsOnceAndClosesOnAClickBesideIt();
    void welcomeDialogTilesCloseIt_data();
    void welcomeDialogTilesCloseIt();
    void closingTheWelcomeDialogLeavesTheFocusInTheTillSearch_data();
    void closingTheWelcomeDialogLeavesTheFocusInTheTillSearch();
    void logoutAsksThenReturnsToTheLoginScreen();
    void loginEndedByTheServerKeepsThePage();
    void refreshedLevelRebuildsTheMenu();
    void navigationControllerLivesAsLongAsTheLayout();
    void catalogueControllersSurvivePageChanges_data();
    void catalogueControllersSurvivePageChanges();
    void pageFactoryReplacesThePlaceholder();
    void storeNameAndLogoFollowTheSettings();
    void reloadAsksThenRebuildsTheLayout_data();
    void reloadAsksThenRebuildsTheLayout();
    void welcomeSyncTileRunsTheFullSync_data();
    void welcomeSyncTileRunsTheFullSync();
    void screenshots();

private:
    // A stored login of this level, the server at `origin` (out of reach unless given), and the
    // session check done.
    AuthController& startSession(int level, const QString& name = QStringLiteral("Budi"),
                                 const QUrl& origin = StubHttpServer::closedOrigin());
    // The returned layout is owned by the navigator, so the pointer is valid only while the layout
    // is on the stack.
    MainLayout* showLayout();

    // Owns the registry, preferences, secure store, database, notifier and temporary folder, and
    // is recreated for each test.
    std::unique_ptr<TestEnv> m_env;
    // Owns the navigator through setCentralWidget, so resetting the window also deletes every page
    // on the stack.
    std::unique_ptr<QMainWindow> m_window;
    // Borrowed from m_window and reassigned in init; it dangles once cleanup has reset the window.
    Navigator* m_navigator = nullptr;
};

// The theme is applied once for the whole run, so style-driven properties such as the amber icon
// and the seed colour checked in screenshots match the application's.
void TestMainLayout::initTestCase() {
    Theme::apply(*qApp);
}

void TestMainLayout::init() {
    m_env = std::make_unique<TestEnv>();
    // Most tests are not about the welcome dialog.
    m_env->preferences().setValue(MainLayout::firstLaunchKey(), true);
    // SettingController is registered before any layout exists, because the menu bar reads the
    // store name and logo from it.
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    m_window = std::make_unique<QMainWindow>();
    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);
    // This size leaves room for the full admin menu; the screenshots later shrink the window to
    // 820x640 for the narrow cashier view.
    m_window->resize(1280, 800);
}

// The window goes first, so the layout and the controllers it registered are removed while the
// registry they live in still exists.
void TestMainLayout::cleanup() {
    m_window.reset();
    m_env.reset();
}

// Both the token and the user are placed in the secure store before AuthController is built, so
// its session check starts from a stored login.
AuthController& TestMainLayout::startSession(int level, const QString& name, const QUrl& origin) {
    m_env->secureStore().values().insert(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
    m_env->secureStore().values().insert(QStringLiteral("auth_user"), storedUser(level, name));
    // ApiService must be registered before AuthController, which uses it for the session check.
    // With the default closed origin that check cannot reach a server, and the stored login
    // remains.
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), origin));
    auto& auth = m_env->registry().put(std::make_unique<AuthController>(m_env->registry()));
    // QTRY_VERIFY returns from the enclosing function on failure, which would not compile in a
    // function that returns a reference. The immediately called lambda absorbs that return, so a
    // failed wait marks the test failed and startSession still returns auth.
    [&] { QTRY_VERIFY(!auth.isCheckingSession()); }();
    return auth;
}

// The layout is pushed before the window is shown, so the first paint already contains the layout.
MainLayout* TestMainLayout::showLayout() {
    auto* layout = m_navigator->push(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    m_window->show();
    // The lambda is there for the same reason as in startSession: QVERIFY's bare return must not
    // leave a function that returns a pointer.
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
    return layout;
}

// Level 2 lands on the till and gets only five entries. The entries missing for this level are
// checked to be absent, not just hidden, while the settings button exists but is hidden.
void TestMainLayout::cashierLandsOnTheTillWithTheReducedMenu() {
    startSession(2);
    MainLayout* layout = showLayout();
    MainMenuBar* bar = layout->menuBar();

    QCOMPARE(layout->currentIndex(), int(NavigationController::Kasir));
    QStringList labels;
    // FindDirectChildrenOnly restricts the list to the entry row's own buttons, taken in child
    // order, which is the order the comparison relies on.
    for (auto* button : bar->findChild<QWidget*>(QStringLiteral("menuEntries"))
                            ->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        labels << button->text();
    QCOMPARE(labels, (QStringList{"Kasir", "Produk", "Penjualan", "Kategori", "Velbo AI"}));
    QVERIFY(!bar->entryButton(QStringLiteral("Dashboard")));
    QVERIFY(!bar->entryButton(QStringLiteral("Laporan")));
    QVERIFY(!bar->lainnyaButton());
    // Checked through both the accessor and an object-name search, so no Lainnya button exists
    // anywhere in the bar for this level.
    QVERIFY(!bar->findChild<QToolButton*>(QStringLiteral("lainnyaButton")));
    QVERIFY(bar->settingsButton()->isHidden());
    // The highlighted entry is marked by the dynamic property "current" rather than by checked
    // state.
    QCOMPARE(bar->entryButton(QStringLiteral("Kasir"))->property("current"), QVariant(true));
    QVERIFY(layout->assistantButton()->isHidden());

    QCOMPARE(layout->currentPage()->objectName(), QStringLiteral("transaksiView"));
    QCOMPARE(bar->accountMenu()->userName(), QStringLiteral("Budi"));
}

// Level 1 starts on the dashboard with seven entries, including the Lainnya group, and sees the
// settings and help buttons along with the floating assistant button.
void TestMainLayout::adminGetsTheFullMenuOnTheDashboard() {
    startSession(1, QStringLiteral("Admin Toko"));
    MainLayout* layout = showLayout();
    MainMenuBar* bar = layout->menuBar();
    QCOMPARE(layout->currentIndex(), int(NavigationController::Dashboard));
    QStringList labels;
    for (auto* button : bar->findChild<QWidget*>(QStringLiteral("menuEntries"))
                            ->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        labels << button->text();
    QCOMPARE(labels, (QStringList{"Dashboard", "Kasir", "Kategori", "Produk", "Penjualan",
                                  "Laporan", "Lainnya"}));
    QVERIFY(bar->settingsButton()->isVisible());
    QCOMPARE(bar->settingsButton()->accessibleName(), QStringLiteral("Pengaturan"));
    QCOMPARE(bar->helpButton()->accessibleName(), QStringLiteral("Panduan Penggunaan"));
    QCOMPARE(bar->accountMenu()->toolTip(), QStringLiteral("Akun"));
    QVERIFY(layout->assistantButton()->isVisible());
    QVERIFY(qobject_cast<DashboardView*>(layout->currentPage()));

    // Leaving the dashboard for Produk hides the floating assistant button, which this test sees
    // only on the dashboard.
    QTest::mouseClick(bar->entryButton(QStringLiteral("Produk")), Qt::LeftButton);
    QCOMPARE(layout->currentIndex(), int(NavigationController::Produk));
    QVERIFY(qobject_cast<ProdukView*>(layout->currentPage()));
    QVERIFY(layout->assistantButton()->isHidden());
}

// A dashboard tile switches the page through the same navigation as the menu. The dashboard's
// controller outlives its view, so a rebuilt dashboard reuses the same instance.
void TestMainLayout::dashboardTilesSwitchPagesAndTheDashboardStays() {
    startSession(1);
    MainLayout* layout = showLayout();
    auto* dashboard = qobject_cast<DashboardView*>(layout->currentPage());
    QVERIFY(dashboard);
    DashboardController* controller = &dashboard->controller();
    // The first load has to finish before the tile is clicked, so the controller pointer recorded
    // here is the settled one.
    QTRY_VERIFY(!controller->isLoading());
    QTest::mouseClick(dashboard->findChild<QPushButton*>(QStringLiteral("tileSupplier")),
                      Qt::LeftButton);
    QCOMPARE(layout->currentIndex(), int(NavigationController::Supplier));
    QVERIFY(qobject_cast<SupplierView*>(layout->currentPage()));
    // The figures keep refreshing while other pages are shown, and the page comes back to them.
    QCOMPARE(m_env->registry().find<DashboardController>(), controller);
    // Returning to the dashboard builds a fresh DashboardView, whose controller is compared by
    // address with the one taken before.
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Dashboard")), Qt::LeftButton);
    dashboard = qobject_cast<DashboardView*>(layout->currentPage());
    QVERIFY(dashboard);
    QCOMPARE(&dashboard->controller(), controller);

    // Logging out releases it with the layout.
    QPointer<MainLayout> guard = layout;
    // Swapping the layout for an empty widget stands in for the navigation a logout makes.
    m_navigator->replace(std::make_unique<QWidget>());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!m_env->registry().isRegistered<DashboardController>());
}

void TestMainLayout::menuEntriesChangeThePage() {
    startSession(1);
    MainLayout* layout = showLayout();
    // A QPointer turns to null when the page is deleted, so the deferred discard can be observed
    // later.
    QPointer<QWidget> first = layout->currentPage();
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Laporan")), Qt::LeftButton);
    QCOMPARE(layout->currentIndex(), int(NavigationController::Laporan));
    QVERIFY(qobject_cast<LaporanView*>(layout->currentPage()));
    QCOMPARE(layout->menuBar()->entryButton(QStringLiteral("Laporan"))->property("current"),
             QVariant(true));
    QCOMPARE(layout->menuBar()->entryButton(QStringLiteral("Dashboard"))->property("current"),
             QVariant(false));
    // The page left behind is discarded.
    QTRY_VERIFY(first.isNull());
}

// The Lainnya popup lists the five pages kept out of the admin's top row. A choice closes it,
// moves the page, and marks the Lainnya button as current.
void TestMainLayout::lainnyaChoosesAPageAndHighlights() {
    startSession(1);
    MainLayout* layout = showLayout();
    MainMenuBar* bar = layout->menuBar();
    QTest::mouseClick(bar->lainnyaButton(), Qt::LeftButton);
    // The menu is fetched only after the click, and the test accepts a null pointer from the
    // accessor as a failure, not as a closed menu.
    LainnyaMenu* menu = bar->lainnyaMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList labels;
    for (QAction* action : menu->actions())
        labels << action->text();
    QCOMPARE(labels,
             (QStringList{"Member", "Supplier", "Pembelian Stok", "Pengeluaran", "Pengaturan"}));
    // No tick is shown on the first opening because the page on view, the dashboard, is not among
    // the five entries.
    QVERIFY(!menu->findChild<QLabel*>(QStringLiteral("lainnyaCheck")));

    QTest::mouseClick(menu->entryButton(NavigationController::Supplier), Qt::LeftButton);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(layout->currentIndex(), int(NavigationController::Supplier));
    // A page chosen from the popup highlights the Lainnya button, since that page has no button of
    // its own in the top row.
    QCOMPARE(bar->lainnyaButton()->property("current"), QVariant(true));
    QVERIFY(qobject_cast<SupplierView*>(layout->currentPage()));

    // Opened again: the page on view is ticked and bold.
    QTest::mouseClick(bar->lainnyaButton(), Qt::LeftButton);
    // The menu is looked up again after reopening; the tick and bold label are read from this
    // second opening.
    menu = bar->lainnyaMenu();
    QTRY_VERIFY(menu->isVisible());
    QPushButton* supplier = menu->entryButton(NavigationController::Supplier);
    QVERIFY(supplier->findChild<QLabel*>(QStringLiteral("lainnyaCheck")));
    QVERIFY(supplier->findChild<QLabel*>(QStringLiteral("lainnyaEntryLabel"))->font().bold());
    // Closing without a choice changes nothing.
    menu->close();
    QCOMPARE(layout->currentIndex(), int(NavigationController::Supplier));
}

// The settings button turns amber while Pengaturan is on view. Because Pengaturan also belongs to
// the Lainnya group, the Lainnya button is marked current as well.
void TestMainLayout::settingsButtonOpensTheSettingsPageInAmber() {
    startSession(1);
    MainLayout* layout = showLayout();
    MainMenuBar* bar = layout->menuBar();
    QCOMPARE(bar->settingsButton()->property("amber"), QVariant(false));
    QTest::mouseClick(bar->settingsButton(), Qt::LeftButton);
    QCOMPARE(layout->currentIndex(), int(NavigationController::Pengaturan));
    QCOMPARE(bar->settingsButton()->property("amber"), QVariant(true));
    QCOMPARE(bar->lainnyaButton()->property("current"), QVariant(true));
    // The settings page is the real one.
    QCOMPARE(layout->currentPage()->objectName(), QStringLiteral("pengaturanPage"));
    QVERIFY(layout->currentPage()->findChild<SettingView*>());
    // The icon is rendered at 24x24 and scanned for any fully opaque pixel of exactly that colour.
    // Both loop conditions test !amber, so the scan stops at the first match.
    const QImage icon = bar->settingsButton()->icon().pixmap(24, 24).toImage();
    bool amber = false;
    for (int x = 0; x < icon.width() && !amber; ++x) {
        for (int y = 0; y < icon.height() && !amber; ++y)
            amber = icon.pixelColor(x, y).alpha() == 255 &&
                    icon.pixelColor(x, y).rgb() == QColor(0xFF, 0xC1, 0x07).rgb();
    }
    QVERIFY(amber);
}

// For a cashier, Velbo AI pushes a separate screen onto the navigator instead of changing the page
// index, so the stack depth goes to 2 while the till stays current underneath.
void TestMainLayout::velboAiOpensTheAssistantScreen() {
    startSession(2);
    MainLayout* layout = showLayout();
    auto* velbo = layout->menuBar()->findChild<QToolButton*>(QStringLiteral("menuVelboAi"));
    QVERIFY(velbo);
    QTest::mouseClick(velbo, Qt::LeftButton);
    QCOMPARE(m_navigator->depth(), 2);
    auto* screen = qobject_cast<AiChatView*>(m_navigator->top());
    QVERIFY(screen);
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Velbo AI"));
    // The assistant's controller exists only while its screen does; the check after Back polls
    // until it has been removed.
    QVERIFY(m_env->registry().isRegistered<AiChatController>());
    // The till stays the current page underneath.
    QCOMPARE(layout->currentIndex(), int(NavigationController::Kasir));
    // The screen is clicked only after it has reached (0, 0), the position its entry movement ends
    // at.
    QTRY_COMPARE(screen->pos(), QPoint(0, 0));
    QTest::mouseClick(screen->appBar()->findChild<QToolButton*>(QStringLiteral("appBarBack")),
                      Qt::LeftButton);
    QCOMPARE(m_navigator->top(), layout);
    // The screen's controller goes with it.
    QTRY_VERIFY(!m_env->registry().isRegistered<AiChatController>());
}

// The floating button follows the application state: it animates while the app is active and on
// the dashboard, and is stilled when the app is inactive or another page is shown.
void TestMainLayout::floatingButtonOpensTheAssistantAndRestsInTheBackground() {
    // The manual lifecycle is registered as AppLifecycle before the session and layout, so the
    // layout finds it when built. The static_cast holds because the object put there is a
    // ManualAppLifecycle.
    auto* lifecycle = &m_env->registry().put<AppLifecycle>(std::make_unique<ManualAppLifecycle>());
    auto* manual = static_cast<ManualAppLifecycle*>(lifecycle);
    startSession(1);
    MainLayout* layout = showLayout();
    AiFab* fab = layout->assistantButton();
    QVERIFY(fab->isVisible());
    QVERIFY(fab->isExtended());
    // The button starts extended, so its resting rectangle has the extended height.
    QCOMPARE(fab->restingRect().height(), AiFab::kExtendedHeight);
    // At the bottom right of the page, 24 from both edges.
    const QRect resting = fab->restingRect().translated(fab->pos());
    QWidget* body = fab->parentWidget();
    // QRect::right() is inclusive, so width - 1 - right is the gap in pixels. For a body 1000
    // wide, a right edge at 975 gives 1000 - 1 - 975 = 24.
    QCOMPARE(body->width() - 1 - resting.right(), 24);
    QCOMPARE(body->height() - 1 - resting.bottom(), 24);
    QVERIFY(fab->isAnimating());

    // Going inactive stops the animation at once, and the pulse value must stay frozen through the
    // 100 ms wait.
    manual->setState(Qt::ApplicationInactive);
    QVERIFY(!fab->isAnimating());
    const qreal pulse = fab->pulse();
    QTest::qWait(100);
    QCOMPARE(fab->pulse(), pulse);
    manual->setState(Qt::ApplicationActive);
    QVERIFY(fab->isAnimating());
    // After resuming, the turn value moves away from 0, showing that the animation really runs
    // again.
    QTRY_VERIFY(fab->turn() != 0);

    // Another page hides the button and stills it.
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Produk")), Qt::LeftButton);
    // On Produk the button is hidden and stopped; returning to the dashboard restarts it.
    QVERIFY(fab->isHidden());
    QVERIFY(!fab->isAnimating());
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Dashboard")), Qt::LeftButton);
    QVERIFY(fab->isAnimating());

    // restingRect is in the button's own coordinates (above it is translated by pos() into the
    // body's), so its centre is a point on the drawn button.
    QTest::mouseClick(fab, Qt::LeftButton, {}, fab->restingRect().center());
    QVERIFY(qobject_cast<AiChatView*>(m_navigator->top()));
    QTRY_COMPARE(m_navigator->top()->pos(), QPoint(0, 0));
}

// Help pushes the guide as a separate screen. A cashier sees five sections, and Back pops the
// guide, leaving only the layout.
void TestMainLayout::helpOpensTheGuideAndBackReturns() {
    startSession(2);
    MainLayout* layout = showLayout();
    QTest::mouseClick(layout->menuBar()->helpButton(), Qt::LeftButton);
    auto* guide = qobject_cast<TutorialView*>(m_navigator->top());
    QVERIFY(guide);
    QCOMPARE(guide->visibleSections().size(), 5);
    QTRY_COMPARE(guide->pos(), QPoint(0, 0));
    QTest::mouseClick(guide->findChild<QToolButton*>(QStringLiteral("appBarBack")), Qt::LeftButton);
    QCOMPARE(m_navigator->top(), layout);
    QCOMPARE(m_navigator->depth(), 1);
}

void TestMainLayout::welcomeDialogShowsOnceAndClosesOnAClickBesideIt() {
    // Removing the key makes this run a first launch, so the welcome dialog is offered.
    m_env->preferences().remove(MainLayout::firstLaunchKey());
    startSession(1);
    // The layout is pushed by hand instead of through showLayout, so the spy is connected before
    // the window is shown and cannot miss the signal.
    auto* layout = m_navigator->push(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    QSignalSpy shown(layout, &MainLayout::welcomeDialogShown);
    m_window->show();
    QTRY_COMPARE(shown.count(), 1);
    QTRY_VERIFY(qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget()));
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Selamat Datang di Tarvo POS!"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("welcomeMessage"))->text(),
             QStringLiteral("Pilih cara memuat data awal:"));
    // Stored before the dialog appeared.
    QCOMPARE(m_env->preferences().value(MainLayout::firstLaunchKey()), QVariant(true));

    // The click lands at (6, 6) of the modal widget. The reload and sync tests click the same
    // point to show that their dialogs do not close this way.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(6, 6));
    QTRY_VERIFY(dialog.isNull());

    // The next start does not offer it again.
    m_navigator->replace(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    // replace itself is not used to get the new layout; it is read back from the navigator's top.
    auto* second = qobject_cast<MainLayout*>(m_navigator->top());
    QSignalSpy again(second, &MainLayout::welcomeDialogShown);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Repainting and processing events give the new layout the chance to offer the dialog before
    // the count is checked, so a count of 0 means it was not offered.
    second->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(again.count(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

// Each row names a welcome tile and how many initial sync and restore requests it should emit. The
// choice is stored as an int and cast back to WelcomeDialog::Choice when used.
void TestMainLayout::welcomeDialogTilesCloseIt_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("syncRequests");
    QTest::addColumn<int>("restoreRequests");
    QTest::newRow("sinkronisasi") << int(WelcomeDialog::Choice::Sinkronisasi) << 1 << 0;
    QTest::newRow("restore") << int(WelcomeDialog::Choice::Restore) << 0 << 1;
    QTest::newRow("lewati") << int(WelcomeDialog::Choice::Lewati) << 0 << 0;
}

// Any tile closes the dialog. Sinkronisasi and Restore each emit their own request on the layout,
// once, while Lewati emits neither.
void TestMainLayout::welcomeDialogTilesCloseIt() {
    QFETCH(int, choice);
    QFETCH(int, syncRequests);
    QFETCH(int, restoreRequests);
    m_env->preferences().remove(MainLayout::firstLaunchKey());
    startSession(1);
    auto* layout = m_navigator->push(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    QSignalSpy sync(layout, &MainLayout::initialSyncRequested);
    QSignalSpy restore(layout, &MainLayout::initialRestoreRequested);
    m_window->show();
    QTRY_VERIFY(qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget()));
    QPointer<WelcomeDialog> dialog =
        qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget());
    QPushButton* tile = dialog->tile(WelcomeDialog::Choice(choice));
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(sync.count(), syncRequests);
    QCOMPARE(restore.count(), restoreRequests);
}

// The rows close the dialog by the Lewati tile or by Escape.
void TestMainLayout::closingTheWelcomeDialogLeavesTheFocusInTheTillSearch_data() {
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("Lewati") << false;
    QTest::newRow("Escape") << true;
}

// Whichever way the welcome dialog closes, keyboard focus must end up in the till's search field.
void TestMainLayout::closingTheWelcomeDialogLeavesTheFocusInTheTillSearch() {
    QFETCH(bool, byKeyboard);
    m_env->preferences().remove(MainLayout::firstLaunchKey());
    startSession(2);
    MainLayout* layout = showLayout();
    // The window is activated so that focus can be given back to a widget in it once the modal
    // dialog closes.
    m_window->activateWindow();
    QTRY_VERIFY(qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget()));
    QPointer<WelcomeDialog> dialog =
        qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget());
    if (byKeyboard)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog->tile(WelcomeDialog::Choice::Lewati), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    // A barcode read next must land in the till's search field.
    auto* search = layout->findChild<QLineEdit*>(QStringLiteral("searchField"));
    QVERIFY(search);
    QTRY_VERIFY(search->hasFocus());
    // The keys are sent to whatever widget has focus, as a scanner's keystrokes would be. The
    // search text then proves focus is really there, not just reported.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("899"));
    QCOMPARE(search->text(), QStringLiteral("899"));
}

// Logging out goes through a confirm dialog. Batal changes nothing, while Keluar replaces the
// whole stack with the login screen, clears the session, and takes the layout's controllers with
// it.
void TestMainLayout::logoutAsksThenReturnsToTheLoginScreen() {
    AuthController& auth = startSession(1);
    QPointer<MainLayout> layout = showLayout();
    AccountMenu* account = layout->menuBar()->accountMenu();

    QTest::mouseClick(account, Qt::LeftButton);
    QTRY_VERIFY(account->menu()->isVisible());
    // The account menu holds exactly one action, Keluar.
    QCOMPARE(account->menu()->actions().size(), 1);
    QCOMPARE(account->keluarAction()->text(), QStringLiteral("Keluar"));
    // The popup is closed before the action is triggered directly, so the confirm dialog is the
    // only modal widget.
    account->menu()->close();

    // "Batal" keeps the user logged in.
    account->keluarAction()->trigger();
    QTRY_VERIFY(QApplication::activeModalWidget());
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    QCOMPARE(dialog->objectName(), QStringLiteral("keluarDialog"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Keluar?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("keluarMessage"))->text(),
             QStringLiteral("Yakin ingin keluar dari aplikasi?"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("batalKeluarButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(m_navigator->top(), layout.data());
    QVERIFY(auth.isLoggedIn());

    // "Keluar" leaves only the login screen.
    account->keluarAction()->trigger();
    QTRY_VERIFY(QApplication::activeModalWidget());
    dialog = QApplication::activeModalWidget();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("konfirmasiKeluarButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(qobject_cast<LoginScreen*>(m_navigator->top()));
    QCOMPARE(m_navigator->depth(), 1);
    // pop fails when only one screen is left, which shows the login screen is alone on the stack.
    QVERIFY(!m_navigator->pop());
    QTRY_VERIFY(layout.isNull());
    QTRY_VERIFY(!auth.isLoggedIn());
    // Once logged out, the user name falls back to "User".
    QCOMPARE(auth.namaUser(), QStringLiteral("User"));
    QVERIFY(!m_env->secureStore().values().contains(QStringLiteral("auth_token")));
    // The navigation controller was registered by the layout, so it is gone once the layout is
    // deleted.
    QVERIFY(!m_env->registry().isRegistered<NavigationController>());
}

// A logout started by forceLogout leaves the layout, its page, and the admin menu in place. Only
// the account menu's name falls back to "User".
void TestMainLayout::loginEndedByTheServerKeepsThePage() {
    AuthController& auth = startSession(1, QStringLiteral("Admin Toko"));
    MainLayout* layout = showLayout();
    QWidget* page = layout->currentPage();
    auth.forceLogout();
    QCOMPARE(m_navigator->top(), layout);
    QCOMPARE(layout->currentIndex(), int(NavigationController::Dashboard));
    QCOMPARE(layout->currentPage(), page);
    QVERIFY(layout->menuBar()->lainnyaButton());
    QCOMPARE(layout->menuBar()->accountMenu()->userName(), QStringLiteral("User"));
}

// A session refresh that reports a lower level rebuilds the menu while the layout stays: the admin
// row becomes the cashier row and the page moves to the till.
void TestMainLayout::refreshedLevelRebuildsTheMenu() {
    StubHttpServer server;
    QVERIFY(server.start());
    // The start-up check gets no answer and gives up; the stored level 1 stays.
    server.setBehaviour("/api/v1/me", StubHttpServer::Behaviour::NeverReply);
    // The manual lifecycle is registered before AuthController, so resume() below reaches the
    // controller through it.
    auto& lifecycle = static_cast<ManualAppLifecycle&>(
        m_env->registry().put<AppLifecycle>(std::make_unique<ManualAppLifecycle>()));
    m_env->secureStore().values().insert(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
    m_env->secureStore().values().insert(QStringLiteral("auth_user"),
                                         storedUser(1, QStringLiteral("Budi")));
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), server.origin()));
    auto controller = std::make_unique<AuthController>(m_env->registry());
    // The limits are set before the controller is registered, so its start-up check already runs
    // under them.
    controller->setCheckLimits(std::chrono::milliseconds(50), std::chrono::milliseconds(2000));
    auto& auth = m_env->registry().put(std::move(controller));
    QTRY_VERIFY(!auth.isCheckingSession());
    MainLayout* layout = showLayout();
    QVERIFY(layout->menuBar()->lainnyaButton());
    QCOMPARE(layout->currentIndex(), int(NavigationController::Dashboard));

    // Back in the foreground, the server says the user is now a cashier.
    server.setReply("/api/v1/me", 200,
                    R"({"status":"success","data":{"email":"user@toko.id","name":"Budi Kasir",)"
                    R"("level":2,"member_pos_id":1}})");
    // Resuming starts a new /api/v1/me check, which now answers with level 2 and the new name.
    lifecycle.resume();
    QTRY_COMPARE(layout->menuBar()->accountMenu()->userName(), QStringLiteral("Budi Kasir"));
    QVERIFY(layout->menuBar()->isCashierMenu());
    QVERIFY(!layout->menuBar()->lainnyaButton());
    QCOMPARE(layout->currentIndex(), int(NavigationController::Kasir));
}

// A navigation controller the layout creates lives and dies with it, along with the controllers
// registered through useController. One registered beforehand is reused and outlives the layout.
void TestMainLayout::navigationControllerLivesAsLongAsTheLayout() {
    startSession(1);
    int closed = 0;
    QVERIFY(!m_env->registry().isRegistered<NavigationController>());
    QPointer<MainLayout> layout = showLayout();
    QVERIFY(m_env->registry().isRegistered<NavigationController>());
    // useController ties the created controller to the layout, so it stays through page changes
    // and is closed and removed with the layout.
    layout->useController<PageController>(
        [&] { return std::make_unique<PageController>(&closed); });
    QVERIFY(m_env->registry().isRegistered<PageController>());

    // Page changes keep the controllers.
    m_env->registry().get<NavigationController>().changeIndex(NavigationController::Produk);
    m_env->registry().get<NavigationController>().changeIndex(NavigationController::Kategori);
    QCOMPARE(closed, 0);
    QVERIFY(m_env->registry().isRegistered<PageController>());

    m_navigator->replace(std::make_unique<QWidget>());
    QTRY_VERIFY(layout.isNull());
    QCOMPARE(closed, 1);
    QVERIFY(!m_env->registry().isRegistered<PageController>());
    QVERIFY(!m_env->registry().isRegistered<NavigationController>());

    // One that was registered before the layout is reused and stays.
    auto& own = m_env->registry().put(std::make_unique<NavigationController>());
    own.changeIndex(NavigationController::Laporan);
    // replace returns the new top widget, here a MainLayout, which is read straight into the
    // QPointer.
    layout = m_navigator->replace(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    QCOMPARE(layout->currentIndex(), int(NavigationController::Laporan));
    m_navigator->replace(std::make_unique<QWidget>());
    QTRY_VERIFY(layout.isNull());
    // The registry still holds the same instance, so the layout did not remove a controller it did
    // not create.
    QCOMPARE(m_env->registry().find<NavigationController>(), &own);
}

// Each row moves between the two catalogue pages in one direction.
void TestMainLayout::catalogueControllersSurvivePageChanges_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("kategori to produk")
        << int(NavigationController::Kategori) << int(NavigationController::Produk);
    QTest::newRow("produk to kategori")
        << int(NavigationController::Produk) << int(NavigationController::Kategori);
}

// The page being built borrows the controllers of the page it replaces, which is only deleted
// later; the controllers must belong to the layout, not to the page that registered them.
void TestMainLayout::catalogueControllersSurvivePageChanges() {
    QFETCH(int, from);
    QFETCH(int, to);
    // One kategori row is inserted before the session so the search below has exactly one match.
    QSqlQuery insert(m_env->db());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO kategori (nama_kategori) VALUES ('Minuman')")));
    startSession(1);
    QPointer<MainLayout> layout = showLayout();
    auto& navigation = m_env->registry().get<NavigationController>();
    navigation.changeIndex(from);
    // ProdukController may not be registered by the Kategori page, so it is taken as a QPointer
    // that can stay null, and it is compared only if present.
    QPointer<ProdukController> produk = m_env->registry().find<ProdukController>();
    QPointer<KategoriController> kategori = m_env->registry().find<KategoriController>();
    QVERIFY(kategori);
    navigation.changeIndex(to);
    // The page left behind is deleted now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(kategori);
    // The registry still holds the instance taken before the switch, so no fresh controller
    // replaced it.
    QCOMPARE(m_env->registry().find<KategoriController>(), kategori.data());
    if (produk)
        QCOMPARE(m_env->registry().find<ProdukController>(), produk.data());

    // The new page works with them.
    if (to == NavigationController::Produk) {
        auto* tambah =
            layout->currentPage()->findChild<QPushButton*>(QStringLiteral("tambahProdukButton"));
        QVERIFY(tambah);
        QTest::mouseClick(tambah, Qt::LeftButton);
        // waitForDialog finds the dialog by object name. Rejecting it closes the form without
        // saving, which shows the Produk page could open it through the borrowed controllers.
        QDialog* form = waitForDialog(QStringLiteral("produkFormDialog"));
        QVERIFY(form);
        form->reject();
    } else {
        auto* search =
            layout->currentPage()->findChild<QLineEdit*>(QStringLiteral("kategoriSearchField"));
        QVERIFY(search);
        QTest::keyClicks(search, QStringLiteral("Min"));
        // Typing "Min" filters the controller's list to the single row 'Minuman' inserted above.
        QCOMPARE(m_env->registry().get<KategoriController>().kategoriList().size(), 1);
    }

    // Logging out releases them with the layout.
    m_navigator->replace(std::make_unique<QWidget>());
    QTRY_VERIFY(layout.isNull());
    QVERIFY(!m_env->registry().isRegistered<KategoriController>());
    QVERIFY(!m_env->registry().isRegistered<ProdukController>());
}

// A page factory set on the layout replaces the page on view at once and is used again on later
// visits. An empty factory gives the placeholder page.
void TestMainLayout::pageFactoryReplacesThePlaceholder() {
    startSession(1);
    MainLayout* layout = showLayout();
    int built = 0;
    // The factory must parent its page to the given widget; the layout takes the returned pointer
    // as the page.
    layout->setPageFactory(NavigationController::Dashboard,
                           [&built](ServiceRegistry&, QWidget* parent) -> QWidget* {
                               ++built;
                               auto* page = new QLabel(QStringLiteral("Dashboard asli"), parent);
                               page->setObjectName(QStringLiteral("realDashboard"));
                               return page;
                           });
    // The page on view is rebuilt at once.
    QCOMPARE(built, 1);
    QCOMPARE(layout->currentPage()->objectName(), QStringLiteral("realDashboard"));
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Kasir")), Qt::LeftButton);
    // The till keeps its own factory; setting the dashboard's did not affect it.
    QCOMPARE(layout->currentPage()->objectName(), QStringLiteral("transaksiView"));
    // A page without a factory: its title over the empty-state line.
    layout->setPageFactory(NavigationController::Laporan, {});
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Laporan")), Qt::LeftButton);
    auto* placeholder = qobject_cast<AppBarPage*>(layout->currentPage());
    QVERIFY(placeholder);
    QCOMPARE(placeholder->objectName(), QStringLiteral("placeholderPage"));
    QCOMPARE(placeholder->appBar()->title(), QStringLiteral("Laporan"));
    QCOMPARE(placeholder->findChild<QLabel*>(QStringLiteral("emptyStateLabel"))->text(),
             QStringLiteral("Halaman ini belum tersedia."));
    QTest::mouseClick(layout->menuBar()->entryButton(QStringLiteral("Dashboard")), Qt::LeftButton);
    // The dashboard is built again on each visit, so the count reaches 2.
    QCOMPARE(built, 2);
    // The pages built so far have their factories; the others show the placeholder.
    const QList<int> realPages = {
        NavigationController::Dashboard,     NavigationController::Kategori,
        NavigationController::Produk,        NavigationController::Kasir,
        NavigationController::Member,        NavigationController::Supplier,
        NavigationController::Pengaturan,    NavigationController::Penjualan,
        NavigationController::PembelianStok, NavigationController::Pengeluaran,
        NavigationController::Laporan};
    // Laporan still has a factory in PageTable although it was cleared on this layout above, so
    // setPageFactory changes only the layout's own copy. Each of the kPageCount indices is checked
    // against the list.
    for (int index = 0; index < NavigationController::kPageCount; ++index)
        QCOMPARE(bool(PageTable::pageFactory(index)), realPages.contains(index));
}

void TestMainLayout::storeNameAndLogoFollowTheSettings() {
    startSession(1);
    MainLayout* layout = showLayout();
    MainMenuBar* bar = layout->menuBar();
    auto& settings = m_env->registry().get<SettingController>();
    // The bar's store name is compared only after the settings have loaded, so it is compared with
    // loaded values.
    QTRY_VERIFY(!settings.isLoading());
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("storeName"))->text(),
             settings.setting().nama_perusahaan);
    // With no logo path set, the bar shows the fallback logo.
    QVERIFY(bar->showsFallbackLogo());

    const QString logoPath = QDir(m_env->dir()).filePath(QStringLiteral("logo.png"));
    // The logo is a solid 64x64 fill, so its centre pixel keeps the colour whatever scaling the
    // bar applies.
    QImage logo(64, 64, QImage::Format_ARGB32);
    logo.fill(QColor(0xE6, 0x7E, 0x22));
    QVERIFY(logo.save(logoPath));
    Setting setting = settings.setting();
    setting.nama_perusahaan = QStringLiteral("Toko Sembako Makmur");
    setting.path_logo = logoPath;
    // save updates the bar synchronously; the checks that follow do not poll.
    QVERIFY(settings.save(setting));
    QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("storeName"))->text(),
             QStringLiteral("Toko Sembako Makmur"));
    QVERIFY(!bar->showsFallbackLogo());
    const QImage shown = bar->findChild<QLabel*>(QStringLiteral("storeLogo"))->pixmap().toImage();
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2).rgb(),
             QColor(0xE6, 0x7E, 0x22).rgb());

    // A file that is not an image gives the store icon.
    const QString notImage = QDir(m_env->dir()).filePath(QStringLiteral("logo.txt"));
    QFile file(notImage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bukan gambar");
    file.close();
    setting.path_logo = notImage;
    QVERIFY(settings.save(setting));
    // The file exists but does not decode as an image, so the bar falls back again.
    QVERIFY(bar->showsFallbackLogo());
}

// The rows send the reload request through the sync service or through the database restore.
void TestMainLayout::reloadAsksThenRebuildsTheLayout_data() {
    QTest::addColumn<bool>("byRestore");
    QTest::newRow("full sync") << false;
    QTest::newRow("restore") << true;
}

// A reload request shows one modal dialog that only its OK button closes. OK replaces the layout
// with a new one whose controllers are fresh, so rows written to the database meanwhile show up,
// and the new layout answers the next request too.
void TestMainLayout::reloadAsksThenRebuildsTheLayout() {
    QFETCH(bool, byRestore);
    startSession(1);
    // In the program's order: the restore first, then the sync service that passes its request on.
    UserFolders folders;
    folders.platformDownloads = m_env->dir();
    folders.documents = m_env->dir();
    auto& restore =
        m_env->registry().put(std::make_unique<DatabaseRestore>(m_env->registry(), folders));
    auto& sync = m_env->registry().put(std::make_unique<SyncService>(m_env->registry()));
    // The restore's signal is emitted directly, while the sync service's reload is called
    // directly; both reach the same dialog.
    const auto askForReload = [&](const QString& message) {
        if (byRestore)
            emit restore.reloadRequested(message);
        else
            sync._reloadApp(message);
    };
    QPointer<MainLayout> layout = showLayout();
    auto& navigation = m_env->registry().get<NavigationController>();
    navigation.changeIndex(NavigationController::Kategori);
    // QPointers let the test observe that the old layout's navigation and kategori controllers are
    // deleted with it.
    QPointer<NavigationController> oldNavigation = &navigation;
    QPointer<KategoriController> oldKategori = m_env->registry().find<KategoriController>();
    QVERIFY(oldKategori);

    askForReload(QStringLiteral("Sinkronisasi berhasil. Halaman akan dimuat ulang."));
    QPointer<QDialog> dialog = waitForDialog(QStringLiteral("reloadDialog"));
    QVERIFY(dialog);
    // One request, one dialog.
    QCoreApplication::processEvents();
    int reloadDialogs = 0;
    // Counts visible widgets named reloadDialog; each bool adds 0 or 1, and a count of 1 means no
    // duplicate dialog.
    for (QWidget* widget : QApplication::allWidgets())
        reloadDialogs +=
            widget->objectName() == QLatin1String("reloadDialog") && widget->isVisible();
    QCOMPARE(reloadDialogs, 1);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(),
             QStringLiteral("Berhasil"));
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("dialogIcon")));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("reloadMessage"))->text(),
             QStringLiteral("Sinkronisasi berhasil. Halaman akan dimuat ulang."));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("reloadOkButton"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    // OK is the only button in the dialog, so there is no way to decline the reload.
    QCOMPARE(dialog->findChildren<QPushButton*>().size(), 1);
    // Neither a click beside it nor Escape closes it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_navigator->top(), layout.data());

    // Written behind the pages' backs, as a pull does.
    QSqlQuery insert(m_env->db());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO kategori (nama_kategori) VALUES ('Baru')")));
    // The row inserted before OK is read only by the rebuilt layout's new KategoriController.
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    auto* rebuilt = qobject_cast<MainLayout*>(m_navigator->top());
    QVERIFY(rebuilt);
    QVERIFY(rebuilt != layout.data());
    QCOMPARE(m_navigator->depth(), 1);
    QTRY_VERIFY(layout.isNull());
    // The old layout's controllers went with it; the new one has its own.
    QVERIFY(oldNavigation.isNull());
    QVERIFY(oldKategori.isNull());
    // An admin's rebuilt layout starts on the dashboard again, not on the page that was open.
    QCOMPARE(rebuilt->currentIndex(), int(NavigationController::Dashboard));
    QTest::mouseClick(rebuilt->menuBar()->entryButton(QStringLiteral("Kategori")), Qt::LeftButton);
    // The list is checked with QTRY because the kategori page may fill it after the click returns.
    const auto hasBaru = [this] {
        for (const Kategori& kategori : m_env->registry().get<KategoriController>().kategoriList())
            if (kategori.nama_kategori == QStringLiteral("Baru"))
                return true;
        return false;
    };
    QTRY_VERIFY(hasBaru());

    // The new layout answers the next reload.
    askForReload(QStringLiteral("Sekali lagi"));
    dialog = waitForDialog(QStringLiteral("reloadDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("reloadOkButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    // Another layout is now on top, so the rebuilt one handled the second request.
    QVERIFY(m_navigator->top() != rebuilt);
}

// Each row gives the reply to the held pull, the toasts expected in order, and whether a reload
// dialog follows.
void TestMainLayout::welcomeSyncTileRunsTheFullSync_data() {
    QTest::addColumn<QByteArray>("pullReply");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("loaded") << QByteArray(R"({"status":"success","data":{}})")
                            << QStringList{"Memulai sinkronisasi data dengan server...",
                                           "Sinkronisasi berhasil diselesaikan"}
                            << true;
    QTest::newRow("refused") << QByteArray(R"({"status":"error","message":"Token tidak valid"})")
                             << QStringList{"Memulai sinkronisasi data dengan server...",
                                            "Token tidak valid"}
                             << false;
}

// The welcome dialog's sync tile runs the full sync behind a progress dialog that cannot be
// dismissed. The pull's reply decides the toasts and whether a reload is offered.
void TestMainLayout::welcomeSyncTileRunsTheFullSync() {
    QFETCH(QByteArray, pullReply);
    QFETCH(QStringList, toasts);
    QFETCH(bool, reloads);
    StubHttpServer server;
    QVERIFY(server.start());
    // /api/v1/me closes the connection, so the session check fails and the stored login stays.
    server.setBehaviour("/api/v1/me", StubHttpServer::Behaviour::Close);
    // The pull is held unanswered, which keeps the progress dialog up until the test answers it.
    server.setBehaviour("/api/v1/sync/pull", StubHttpServer::Behaviour::Hold);
    server.setReply("/api/v1/sync/setting", 200, R"({"status":"error"})");
    server.setReply("/api/v1/sync/pull-transaksi", 200, R"({"status":"success","data":{}})");
    m_env->preferences().remove(MainLayout::firstLaunchKey());
    startSession(1, QStringLiteral("Budi"), server.origin());
    // SyncService is registered before the layout is built and pushed.
    m_env->registry().put(std::make_unique<SyncService>(m_env->registry()));
    auto* layout = m_navigator->push(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    m_window->show();
    QTRY_VERIFY(qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget()));
    auto* welcome = qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget());
    QTest::mouseClick(welcome->tile(WelcomeDialog::Choice::Sinkronisasi), Qt::LeftButton);

    // The progress covers the window until the sync ends; it cannot be clicked away.
    QPointer<QDialog> progress = waitForDialog(QStringLiteral("syncProgressDialog"));
    QVERIFY(progress);
    // One pending request is the held pull, so the sync has reached the server.
    QTRY_COMPARE(server.pending(), 1);
    QCOMPARE(progress->findChild<QLabel*>(QStringLiteral("syncProgressText"))->text(),
             QStringLiteral("Memulai sinkronisasi data dengan server..."));
    QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::keyClick(progress, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(progress);

    // answer(0, ...) releases the first held request with this row's body.
    server.answer(0, pullReply);
    QTRY_VERIFY(progress.isNull());
    // On refusal, the server's message becomes the second toast in place of the success message.
    QTRY_COMPARE(m_env->notifier().entries().size(), toasts.size());
    QStringList shown;
    for (const auto& entry : m_env->notifier().entries())
        shown << entry.message;
    QCOMPARE(shown, toasts);
    if (reloads) {
        QDialog* reload = waitForDialog(QStringLiteral("reloadDialog"));
        QVERIFY(reload);
        QCOMPARE(reload->findChild<QLabel*>(QStringLiteral("reloadMessage"))->text(),
                 QStringLiteral("Sinkronisasi berhasil. Halaman akan dimuat ulang."));
    } else {
        // Without a reload, no modal widget appears even after 100 ms.
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());
    }
    QCOMPARE(m_navigator->top(), layout);
}

// Saves pictures of the admin layout with the welcome dialog, the Lainnya popup, the settings
// page, and the logout dialog, then of the cashier layout at full and narrow width.
void TestMainLayout::screenshots() {
    PICTURES_ONLY();
    const QString dir = outputDir();
    m_env->preferences().remove(MainLayout::firstLaunchKey());
    startSession(1, QStringLiteral("Admin Toko"));
    auto& settings = m_env->registry().get<SettingController>();
    QTRY_VERIFY(!settings.isLoading());
    Setting setting = settings.setting();
    setting.nama_perusahaan = QStringLiteral("Toko Sembako Makmur");
    QVERIFY(settings.save(setting));

    MainLayout* layout = showLayout();
    QTRY_VERIFY(qobject_cast<WelcomeDialog*>(QApplication::activeModalWidget()));
    QWidget* welcome = QApplication::activeModalWidget();
    // The modal dialog is grabbed on its own and painted over the window's grab at the top-left
    // corner to make one picture.
    QImage composite = m_window->grab().toImage();
    QPainter painter(&composite);
    painter.drawPixmap(0, 0, welcome->grab());
    painter.end();
    QVERIFY(composite.save(QDir(dir).filePath(QStringLiteral("main_layout_welcome.png"))));
    QPointer<QWidget> guard = welcome;
    QTest::mouseClick(welcome, Qt::LeftButton, {}, QPoint(6, 6));
    QTRY_VERIFY(guard.isNull());

    const QImage admin = m_window->grab().toImage();
    // The pixel at (3, 3) of the window carries the theme's seed colour.
    QCOMPARE(admin.pixelColor(3, 3).rgb(), Theme::seed().rgb());
    QVERIFY(admin.save(QDir(dir).filePath(QStringLiteral("main_layout_admin.png"))));

    MainMenuBar* bar = layout->menuBar();
    QTest::mouseClick(bar->lainnyaButton(), Qt::LeftButton);
    QTRY_VERIFY(bar->lainnyaMenu() && bar->lainnyaMenu()->isVisible());
    composite = m_window->grab().toImage();
    painter.begin(&composite);
    // Drawn where it opens, under its button: the offscreen screen is narrower than the window
    // and pushes the real popup to the left.
    painter.drawPixmap(
        bar->lainnyaButton()->mapTo(m_window.get(), QPoint(0, bar->lainnyaButton()->height() + 4)),
        bar->lainnyaMenu()->grab());
    painter.end();
    QVERIFY(composite.save(QDir(dir).filePath(QStringLiteral("main_layout_lainnya.png"))));
    // Clicking Pengaturan in the popup opens the settings page that the next picture shows.
    QTest::mouseClick(bar->lainnyaMenu()->entryButton(NavigationController::Pengaturan),
                      Qt::LeftButton);
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("main_layout_settings.png"))));

    bar->accountMenu()->keluarAction()->trigger();
    QTRY_VERIFY(QApplication::activeModalWidget());
    composite = m_window->grab().toImage();
    painter.begin(&composite);
    painter.drawPixmap(0, 0, QApplication::activeModalWidget()->grab());
    painter.end();
    QVERIFY(composite.save(QDir(dir).filePath(QStringLiteral("main_layout_keluar.png"))));
    guard = QApplication::activeModalWidget();
    QTest::mouseClick(guard->findChild<QPushButton*>(QStringLiteral("batalKeluarButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());

    // The same shop seen by its cashier, on a narrower window.
    m_navigator->replace(std::make_unique<QWidget>());
    m_env->secureStore().values().insert(QStringLiteral("auth_user"),
                                         storedUser(2, QStringLiteral("Kasir Sari")));
    // A new AuthController is built so it reads the stored level-2 user. The earlier token is
    // still stored, so a login remains.
    m_env->registry().remove<AuthController>();
    auto& cashier = m_env->registry().put(std::make_unique<AuthController>(m_env->registry()));
    QTRY_VERIFY(!cashier.isCheckingSession());
    // The new layout is built over the new login, so it shows the cashier menu.
    m_navigator->replace(std::make_unique<MainLayout>(m_env->registry(), *m_navigator));
    QCoreApplication::processEvents();
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("main_layout_cashier.png"))));
    m_window->resize(820, 640);
    // The resize is awaited before the grab, so the narrow picture has the new size.
    QTRY_COMPARE(m_window->size(), QSize(820, 640));
    QVERIFY(m_window->grab().save(
        QDir(dir).filePath(QStringLiteral("main_layout_cashier_narrow.png"))));
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainLayout)
#include "test_main_layout.moc"
