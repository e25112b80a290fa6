/*
 * Qt Test suite for the splash screen, which is shown inside a Navigator hosted by a QMainWindow
 * and rebuilt for every test from a fresh TestEnv. Each test first calls startAuth, which
 * registers an ApiService aimed at a closed origin or a stub server plus an AuthController whose
 * session check is already running. It then calls showSplash with a SplashTiming that sets how
 * long the splash must stay up and how often it polls the controller. The tests check the waiting
 * rules, the move to the login screen or the main layout, the cut-off of a hanging check and the
 * dot and logo animation.
 */
#include "core/controllers/auth_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/services/api_service.h"
#include "gui/app/navigator.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/auth/login_screen.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/splash/splash_screen.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "test_output.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A saved user record that the tests put into the secure store next to a token, so the controller
// finds a stored session; the main-layout test expects the name field to come back through
// namaUser().
const QString kStoredUser =
    QStringLiteral(R"({"email":"ani@toko.id","name":"Ani","level":1,"member_pos_id":1})");

} // namespace

// Each private slot is run by QTest between init() and cleanup(), so every test starts with an
// empty registry and a new window.
class TestSplashScreen final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void staysUpForTheMinimumTimeAfterTheCheckEnded();
    void withoutSessionOpensTheLoginScreen();
    void storedSessionWithServerStoppedOpensTheMainLayout();
    void hangingCheckIsCutShortAfterTheLastPoll();
    void dotsMoveEveryTick();
    void programStartsOnTheSplashScreen();
    void screenshot();

private:
    // Registers the server client towards `origin` and the session controller, which starts
    // its check at once.
    AuthController& startAuth(const QUrl& origin, std::chrono::milliseconds limit = 2000ms);
    // Pushes a new splash screen onto the navigator and shows the window, returning the splash
    // that the navigator now holds.
    SplashScreen* showSplash(SplashTiming timing);

    // Owns the registry, preferences and secure store that every controller and screen in a test
    // reads from.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window through the Qt parent passed to its constructor, so it goes away when
    // cleanup() resets the window.
    Navigator* m_navigator = nullptr;
};

void TestSplashScreen::initTestCase() {
    Theme::apply(*qApp);
}

void TestSplashScreen::init() {
    m_env = std::make_unique<TestEnv>();
    // The first-launch preference is set before any screen is built, so a MainLayout reached later
    // reads this value.
    m_env->preferences().setValue(MainLayout::firstLaunchKey(), true);
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    m_window = std::make_unique<QMainWindow>();
    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);
    m_window->resize(1280, 800);
}

void TestSplashScreen::cleanup() {
    // The window and its screens are destroyed while the environment still exists, because they
    // were built against its registry.
    m_window.reset();
    m_env.reset();
}

AuthController& TestSplashScreen::startAuth(const QUrl& origin, std::chrono::milliseconds limit) {
    // The ApiService is put into the registry first, so it is already there when the
    // AuthController is constructed from that registry.
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), origin));
    auto auth = std::make_unique<AuthController>(m_env->registry());
    // Both check limits get the same value, 2000 ms by default; the hanging-check test raises them
    // to 60 s so the controller does not end the check itself.
    auth->setCheckLimits(limit, limit);
    return m_env->registry().put(std::move(auth));
}

SplashScreen* TestSplashScreen::showSplash(SplashTiming timing) {
    auto* splash =
        m_navigator->push(std::make_unique<SplashScreen>(m_env->registry(), *m_navigator, timing));
    // The window is shown only after the push, so the splash is already the top screen when it
    // first appears.
    m_window->show();
    return splash;
}

void TestSplashScreen::staysUpForTheMinimumTimeAfterTheCheckEnded() {
    AuthController& auth = startAuth(StubHttpServer::closedOrigin());
    SplashTiming timing;
    // With a one-hour minimum, the splash cannot move on during the test, so only its polling and
    // its dots can change.
    timing.minimumShow = 1h;
    timing.pollInterval = 5ms;
    SplashScreen* splash = showSplash(timing);

    // The check ends at once (nothing stored); the splash screen sees it and still waits.
    QTRY_VERIFY(!auth.isCheckingSession());
    // Once a poll has seen the finished check, the count must stay the same for the next 100 ms:
    // polling stops, but the splash stays on top and its dot timer keeps running.
    QTRY_VERIFY(splash->pollCount() >= 1);
    const int polls = splash->pollCount();
    QTest::qWait(100);
    QCOMPARE(splash->pollCount(), polls);
    QCOMPARE(m_navigator->top(), splash);
    QVERIFY(splash->isDotTimerActive());
}

void TestSplashScreen::withoutSessionOpensTheLoginScreen() {
    startAuth(StubHttpServer::closedOrigin());
    SplashTiming timing;
    timing.minimumShow = 50ms;
    timing.pollInterval = 5ms;
    // A QPointer is used so the test can watch the splash being deleted after the login screen
    // replaces it.
    QPointer<SplashScreen> splash = showSplash(timing);
    QSignalSpy navigating(splash.data(), &SplashScreen::navigating);

    QTRY_VERIFY(qobject_cast<LoginScreen*>(m_navigator->top()));
    QCOMPARE(navigating.count(), 1);
    // The navigating signal's first argument is false here, because there is no stored session.
    QCOMPARE(navigating.first().first().toBool(), false);
    // Replaced, not covered: nothing to go back to.
    QCOMPARE(m_navigator->depth(), 1);
    QVERIFY(!m_navigator->pop());
    QTRY_VERIFY(splash.isNull());
}

void TestSplashScreen::storedSessionWithServerStoppedOpensTheMainLayout() {
    // Token and user are stored before startAuth, so the check that starts on registration finds
    // them.
    m_env->secureStore().values().insert(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
    m_env->secureStore().values().insert(QStringLiteral("auth_user"), kStoredUser);
    AuthController& auth = startAuth(StubHttpServer::closedOrigin());
    SplashTiming timing;
    timing.minimumShow = 50ms;
    timing.pollInterval = 5ms;
    showSplash(timing);

    // The origin is closed, so the server cannot confirm the session, yet the stored login is
    // still enough to open the main layout.
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    QVERIFY(auth.isLoggedIn());
    QCOMPARE(auth.namaUser(), QStringLiteral("Ani"));
    QCOMPARE(m_navigator->depth(), 1);
}

void TestSplashScreen::hangingCheckIsCutShortAfterTheLastPoll() {
    StubHttpServer server;
    QVERIFY(server.start());
    // The stub never answers the session request, so the check stays in progress until the splash
    // gives up on it.
    server.setBehaviour("/api/v1/me", StubHttpServer::Behaviour::NeverReply);
    m_env->secureStore().values().insert(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
    m_env->secureStore().values().insert(QStringLiteral("auth_user"), kStoredUser);
    AuthController& auth = startAuth(server.origin(), 60s);
    SplashTiming timing;
    timing.minimumShow = 0ms;
    // With no minimum show time and a 2 ms interval, the splash gives up after 100 polls, about
    // 200 ms, which the test reads back from pollCount().
    timing.pollInterval = 2ms;
    SplashScreen* splash = showSplash(timing);
    QSignalSpy navigating(splash, &SplashScreen::navigating);
    int pollsAtNavigation = -1;
    // The count is taken inside the signal handler, because polling could go on after the signal
    // and change it.
    connect(splash, &SplashScreen::navigating, this,
            [&pollsAtNavigation, splash] { pollsAtNavigation = splash->pollCount(); });

    QTRY_COMPARE(navigating.count(), 1);
    QCOMPARE(pollsAtNavigation, 100);
    // The flag was cleared by the splash screen while the request still hangs; the stored
    // login counts.
    QVERIFY(!auth.isCheckingSession());
    // Exactly one request reached the server, so no second attempt was made while the first one
    // hung.
    QCOMPARE(server.count("/api/v1/me"), 1);
    // The first argument is true, meaning the stored session is used even though the server never
    // answered.
    QCOMPARE(navigating.first().first().toBool(), true);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
}

void TestSplashScreen::dotsMoveEveryTick() {
    startAuth(StubHttpServer::closedOrigin());
    SplashTiming timing;
    timing.minimumShow = 1h;
    // The default poll interval is kept; the dot index starts at 0 and steps through 1 and 2
    // before wrapping back to 0.
    SplashScreen* splash = showSplash(timing);
    QCOMPARE(splash->dotIndex(), 0);
    QTRY_COMPARE(splash->dotIndex(), 1);
    QTRY_COMPARE(splash->dotIndex(), 2);
    QTRY_COMPARE(splash->dotIndex(), 0);
}

void TestSplashScreen::programStartsOnTheSplashScreen() {
    startAuth(StubHttpServer::closedOrigin());
    PosApp app(m_env->registry());
    SplashTiming timing;
    timing.minimumShow = 50ms;
    timing.pollInterval = 5ms;
    // The timing is set before start(), so the splash that start() pushes uses the short 50 ms
    // minimum.
    app.setSplashTiming(timing);
    app.start();
    QVERIFY(qobject_cast<SplashScreen*>(app.navigator()->top()));
    QTRY_VERIFY(qobject_cast<LoginScreen*>(app.navigator()->top()));
    QCOMPARE(app.navigator()->depth(), 1);

    // The login screen it leads to takes the e-mail typed without a click.
    auto* login = qobject_cast<LoginScreen*>(app.navigator()->top());
    // Waiting for the stored credentials and for an active window makes sure keyboard focus has
    // settled before any typing.
    QTRY_VERIFY(login->credentialsLoaded());
    QVERIFY(QTest::qWaitForWindowActive(app.window()));
    QWidget* none = nullptr;
    // With a null widget, QTest sends the keys to the widget that has focus, so the text lands in
    // the e-mail field only if it holds focus on arrival.
    QTest::keyClicks(none, QStringLiteral("ani@toko.id"));
    QCOMPARE(login->findChild<QLineEdit*>(QStringLiteral("emailField"))->text(),
             QStringLiteral("ani@toko.id"));
}

void TestSplashScreen::screenshot() {
    startAuth(StubHttpServer::closedOrigin());
    SplashTiming timing;
    timing.minimumShow = 1h;
    SplashScreen* splash = showSplash(timing);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The grab waits until the entrance animation has finished, so the logo is in its final place.
    QTRY_COMPARE(splash->animationProgress(), 1.0);
    const QImage shot = m_window->grab().toImage();
    // Background at the corner, the logo's blue in the middle above the centre line.
    QCOMPARE(shot.pixelColor(5, 5).rgb(), Theme::background().rgb());
    // Left of the logo's white glyph.
    const QColor logo = shot.pixelColor(shot.width() / 2 - 50, shot.height() / 2 - 120);
    // The logo counts as blue when its blue channel beats red by more than 40; on failure the
    // message shows the sampled colour.
    QVERIFY2(logo.blue() > logo.red() + 40, qPrintable(logo.name()));
    QVERIFY(shot.save(QDir(outputDir()).filePath(QStringLiteral("splash.png"))));
}

QTEST_MAIN(TestSplashScreen)
#include "test_splash_screen.moc"
