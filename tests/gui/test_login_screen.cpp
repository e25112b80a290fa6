/*
 * Runs the login screen inside a QMainWindow whose central widget is a Navigator. Depending on the
 * test, it talks to a cloud server process seeded once with accounts, a StubHttpServer that counts
 * requests and returns set replies, or a closed origin where nothing listens. Each test gets a
 * fresh TestEnv in init. startAuth then registers CloudOrigin, ApiService and AuthController in
 * that env's registry, showLogin pushes the screen and waits for its stored credentials, and
 * fillAndSubmit types into the fields and clicks. Checks read widgets by object name through
 * FindsWidgets, along with the env's preferences, secure store, database and notifier, and the
 * navigator stack. Some tests also save screenshots to the output directory.
 */
#include "cloud_server_process.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "core/services/database_restore.h"
#include "core/utils/cloud_origin.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/auth/account_dialog.h"
#include "gui/views/auth/login_failed_notice.h"
#include "gui/views/auth/login_screen.h"
#include "gui/views/main_layout/account_menu.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/confirm_dialog.h"
#include "memory_platform.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "test_output.h"
#include "widget_test_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <stdexcept>

namespace {

// One password is shared by every seeded account, so submitting it succeeds and any other string,
// such as "bukan-ini", gets the wrong-password refusal.
const QString kPassword = QStringLiteral("rahasia-123");

// A browser that cannot be opened: refuses, or fails with an error.
class FailingUrlLauncher final : public UrlLauncher {
public:
    explicit FailingUrlLauncher(bool throws) : m_throws(throws) {}
    bool open(const QUrl&) override {
        // The counter goes up before the throw, so a throwing call is still counted.
        ++m_attempts;
        if (m_throws)
            throw std::runtime_error("no browser installed");
        return false;
    }
    int attempts() const { return m_attempts; }

private:
    bool m_throws;
    int m_attempts = 0;
};

} // namespace

// Also a FindsWidgets, whose find<T>() looks up widgets by object name starting from findRoot().
class TestLoginScreen final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before every test, init before each test function and each
    // data row, cleanup after each, and cleanupTestCase once at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Each *_data function adds rows of columns, and Qt Test runs the test of the same name once
    // per row, reading the columns with QFETCH.
    void formRefusesEmptyFieldsOnSubmit_data();
    void formRefusesEmptyFieldsOnSubmit();
    void enterMovesFromEmailToPasswordAndSubmits();
    void eyeButtonShowsAndHidesThePassword();
    void refusedLoginShowsLoginGagalAndForgetsTheRememberedLogin();
    void accountRefusalShowsItsDialog_data();
    void accountRefusalShowsItsDialog();
    void dialogClosesOnAClickBesideIt();
    void noServerShowsTheConnectionMessage();
    void successfulLoginRemembersAndOpensTheMainLayout();
    void successfulLoginWithoutRememberForgetsTheSavedLogin();
    void cashierLoginLandsOnTheTill();
    void anotherAccountAsksBeforeUnsyncedSalesAreDeleted();
    void logoutReturnsHereWithTheRememberedLogin();
    void buttonIsDisabledWithASpinnerWhileLoggingIn();
    void rememberedLoginFillsTheForm_data();
    void rememberedLoginFillsTheForm();
    void typingWithoutClickingLandsInTheFirstFieldToFill_data();
    void typingWithoutClickingLandsInTheFirstFieldToFill();
    void passwordInPreferencesMovesToTheSecureStore();
    void forgotPasswordOpensTheConfiguredOrCloudAddress_data();
    void forgotPasswordOpensTheConfiguredOrCloudAddress();
    void browserFailureShowsAnErrorToast_data();
    void browserFailureShowsAnErrorToast();
    void screenshots();

private:
    // Registers the server client towards `origin` and the session controller.
    AuthController& startAuth(const QUrl& origin);
    // Returns the screen only after it reports its remembered credentials loaded, so tests can
    // read field contents straight away.
    LoginScreen* showLogin();
    // Both fields are cleared first so that text filled in from a remembered login, or left from
    // an earlier attempt, is not added to.
    void fillAndSubmit(const QString& email, const QString& password);
    // Lookups start at the window, so they reach the screen, the main layout and any dialog
    // parented under the window.
    QObject* findRoot() const override { return m_window.get(); }

    // Started and seeded once for the whole test case, so every test shares the same accounts.
    CloudServerProcess m_cloud;
    // Recreated by init for every test, so preferences, secure store and database start empty each
    // time.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by the window through Qt parenting, so it goes away when cleanup resets the window.
    Navigator* m_navigator = nullptr;
    // Points at the launcher that init puts in the registry, so the forgot-password test can read
    // the addresses it was asked to open.
    RecordingUrlLauncher* m_launcher = nullptr;
};

void TestLoginScreen::initTestCase() {
    // The theme is applied before any widget is created, so every screen is built with it.
    Theme::apply(*qApp);
    // If the server process does not start, QVERIFY2 fails the test case with the process's own
    // error text.
    QVERIFY2(m_cloud.start(), qPrintable(m_cloud.errorString()));
    QVERIFY(m_cloud.addUser("admin@toko.id", "Admin Toko", 1, kPassword));
    QVERIFY(m_cloud.addUser("kasir@toko.id", "Kasir Sari", 2, kPassword));
    QVERIFY(m_cloud.addUser("salah@toko.id", "Salah", 1, kPassword));
    // These two accounts get a status other than the default, and that status leads to the
    // inactive and blocked dialogs.
    QVERIFY(m_cloud.addUser("nonaktif@toko.id", "Nonaktif", 1, kPassword, "Toko Test", "inactive"));
    QVERIFY(m_cloud.addUser("blokir@toko.id", "Blokir", 1, kPassword, "Toko Test", "blocked"));
    // A null store name gives an account with no store, which leads to the no-store dialog.
    QVERIFY(m_cloud.addUser("tanpatoko@toko.id", "Tanpa Toko", 1, kPassword, QString()));
}

void TestLoginScreen::cleanupTestCase() {
    m_cloud.stop();
}

void TestLoginScreen::init() {
    m_env = std::make_unique<TestEnv>();
    m_env->preferences().setValue(MainLayout::firstLaunchKey(), true);
    // put returns a reference to the base type. The static_cast back is valid because the object
    // was just created as a RecordingUrlLauncher, and the pointer is kept for later reads.
    m_launcher = &static_cast<RecordingUrlLauncher&>(
        m_env->registry().put<UrlLauncher>(std::make_unique<RecordingUrlLauncher>()));
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    // The downloads and documents folders point inside the env's own directory, so account-switch
    // backups are written under it.
    UserFolders folders;
    folders.platformDownloads = m_env->dir() + QStringLiteral("/Downloads");
    folders.documents = m_env->dir();
    // The downloads folder is created before DatabaseRestore receives the path.
    QDir().mkpath(folders.platformDownloads);
    m_env->registry().put(std::make_unique<DatabaseRestore>(m_env->registry(), folders));
    m_window = std::make_unique<QMainWindow>();
    // setCentralWidget makes the window the owner of the navigator.
    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);
    // A fixed size, so screenshots match across runs and the dialog barrier can be compared with
    // the window size.
    m_window->resize(1280, 800);
}

void TestLoginScreen::cleanup() {
    // Dialogs left open belong to the window and go with it.
    m_window.reset();
    m_env.reset();
}

// The services are registered in this order so that CloudOrigin and ApiService are already in the
// registry when AuthController is built from it.
AuthController& TestLoginScreen::startAuth(const QUrl& origin) {
    m_env->registry().put(std::make_unique<CloudOrigin>(
        CloudOrigin::resolve(origin.toString(), QProcessEnvironment(), nullptr)));
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), origin));
    auto& auth = m_env->registry().put(std::make_unique<AuthController>(m_env->registry()));
    // QTRY_ macros do a plain return on failure, which needs a void function. The lambda gives
    // them one, and a failure is still recorded for the test.
    [&] { QTRY_VERIFY(!auth.isCheckingSession()); }();
    return auth;
}

LoginScreen* TestLoginScreen::showLogin() {
    // The navigator takes ownership of the pushed screen and returns a raw pointer to it.
    auto* login = m_navigator->push(std::make_unique<LoginScreen>(m_env->registry(), *m_navigator));
    m_window->show();
    // The screen loads its remembered email, password and flag separately, and callers compare
    // field text right after this returns.
    [&] { QTRY_VERIFY(login->credentialsLoaded()); }();
    return login;
}

void TestLoginScreen::fillAndSubmit(const QString& email, const QString& password) {
    auto* emailField = find<QLineEdit>(QStringLiteral("emailField"));
    auto* passwordField = find<QLineEdit>(QStringLiteral("passwordField"));
    emailField->clear();
    passwordField->clear();
    // keyClicks sends real key events, so the fields react exactly as they would to typing.
    QTest::keyClicks(emailField, email);
    QTest::keyClicks(passwordField, password);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("masukButton")), Qt::LeftButton);
}

// Whitespace alone counts as an empty e-mail, while the password is only checked for being empty:
// the "blank e-mail" row expects no password error for "x".
void TestLoginScreen::formRefusesEmptyFieldsOnSubmit_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("emailError");
    QTest::addColumn<bool>("passwordError");
    QTest::newRow("both empty") << ""
                                << "" << true << true;
    QTest::newRow("blank e-mail") << "   "
                                  << "x" << true << false;
    QTest::newRow("no password") << "a@b.id"
                                 << "" << false << true;
}

void TestLoginScreen::formRefusesEmptyFieldsOnSubmit() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, emailError);
    QFETCH(bool, passwordError);
    // A live stub server lets the final check prove that validation stopped the submit before any
    // request was made.
    StubHttpServer server;
    QVERIFY(server.start());
    startAuth(server.origin());
    showLogin();

    // Nothing is checked while typing.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("emailField")), email);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("passwordField")), password);
    QVERIFY(find<QLabel>(QStringLiteral("emailError"))->isHidden());
    QVERIFY(find<QLabel>(QStringLiteral("passwordError"))->isHidden());

    QTest::mouseClick(find<QPushButton>(QStringLiteral("masukButton")), Qt::LeftButton);
    auto* emailLabel = find<QLabel>(QStringLiteral("emailError"));
    auto* passwordLabel = find<QLabel>(QStringLiteral("passwordError"));
    QCOMPARE(!emailLabel->isHidden(), emailError);
    QCOMPARE(!passwordLabel->isHidden(), passwordError);
    if (emailError)
        QCOMPARE(emailLabel->text(), QStringLiteral("Email wajib diisi"));
    if (passwordError)
        QCOMPARE(passwordLabel->text(), QStringLiteral("Password wajib diisi"));
    // Lets any queued network work run, so a request that had been started would be counted before
    // the zero check.
    QCoreApplication::processEvents();
    QCOMPARE(server.count("/api/v1/login"), 0);
}

void TestLoginScreen::enterMovesFromEmailToPasswordAndSubmits() {
    StubHttpServer server;
    QVERIFY(server.start());
    // A 200 reply with an error status ends the login attempt quickly, leaving only the request
    // body to check.
    server.setReply("/api/v1/login", 200, R"({"status":"error","message":"salah"})");
    startAuth(server.origin());
    showLogin();
    // Focus checks need an active window, so the test waits for activation.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* email = find<QLineEdit>(QStringLiteral("emailField"));
    auto* password = find<QLineEdit>(QStringLiteral("passwordField"));
    // With nothing remembered, the e-mail field gets focus by itself.
    QTRY_VERIFY(email->hasFocus());
    QTest::keyClicks(email, QStringLiteral("  ani@toko.id  "));
    QTest::keyClick(email, Qt::Key_Return);
    QVERIFY(password->hasFocus());
    // A password of blanks passes and is sent as typed; the e-mail is sent trimmed.
    QTest::keyClicks(password, QStringLiteral("   "));
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(server.count("/api/v1/login"), 1);
    // The body is compared byte for byte, so both the trimming of the e-mail and the exact JSON
    // layout and key order are under test.
    QCOMPARE(server.last().body, QByteArray(R"({"email":"ani@toko.id","password":"   "})"));
}

void TestLoginScreen::eyeButtonShowsAndHidesThePassword() {
    // No server is needed, because the eye button never sends anything.
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    auto* password = find<QLineEdit>(QStringLiteral("passwordField"));
    auto* eye = find<QToolButton>(QStringLiteral("togglePasswordButton"));
    QVERIFY(eye);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The accessible name follows the state, so it tells what the next click will do.
    QCOMPARE(eye->accessibleName(), QStringLiteral("Tampilkan password"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(eye->accessibleName(), QStringLiteral("Sembunyikan password"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
}

void TestLoginScreen::refusedLoginShowsLoginGagalAndForgetsTheRememberedLogin() {
    // A remembered login is seeded in all three places it lives: e-mail and flag in preferences,
    // password in the secure store.
    m_env->preferences().setValue(QStringLiteral("saved_email"), QStringLiteral("salah@toko.id"));
    m_env->preferences().setValue(QStringLiteral("ingat_saya"), true);
    m_env->secureStore().values().insert(QStringLiteral("saved_password"), QStringLiteral("lama"));
    startAuth(m_cloud.origin());
    LoginScreen* login = showLogin();
    QVERIFY(find<QCheckBox>(QStringLiteral("ingatSayaCheckBox"))->isChecked());

    // The real server refuses a known account when the password is wrong.
    fillAndSubmit(QStringLiteral("salah@toko.id"), QStringLiteral("bukan-ini"));
    auto* notice = find<LoginFailedNotice>(QStringLiteral("loginGagalNotice"));
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(find<QLabel>(QStringLiteral("loginGagalTitle"))->text(),
             QStringLiteral("Login Gagal"));
    QCOMPARE(notice->message(), QStringLiteral("Email atau password salah"));
    // The screen stays on top of the navigator after the refusal.
    QCOMPARE(m_navigator->top(), login);
    // A wrong password clears the checkbox and both stored values, and it writes the flag as false
    // rather than removing it.
    QVERIFY(!find<QCheckBox>(QStringLiteral("ingatSayaCheckBox"))->isChecked());
    QVERIFY(!m_env->preferences().contains(QStringLiteral("saved_email")));
    QCOMPARE(m_env->preferences().value(QStringLiteral("ingat_saya")), QVariant(false));
    QVERIFY(!m_env->secureStore().values().contains(QStringLiteral("saved_password")));
    // The fields stay as typed.
    QCOMPARE(find<QLineEdit>(QStringLiteral("emailField"))->text(),
             QStringLiteral("salah@toko.id"));
}

// Each row is a seeded account that the server refuses for its status or for having no store,
// together with the dialog's object name and texts.
void TestLoginScreen::accountRefusalShowsItsDialog_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("dialogName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("inactive") << "nonaktif@toko.id"
                              << "akunDinonaktifkanDialog"
                              << "Akun Dinonaktifkan"
                              << "Akun Anda tidak aktif. Hubungi administrator.";
    QTest::newRow("blocked") << "blokir@toko.id"
                             << "akunDiblokirDialog"
                             << "Akun Diblokir"
                             << "Akun Anda diblokir. Hubungi administrator.";
    QTest::newRow("no store") << "tanpatoko@toko.id"
                              << "tokoTidakDitemukanDialog"
                              << "Toko Tidak Ditemukan"
                              << "Akun belum terhubung dengan toko.";
}

void TestLoginScreen::accountRefusalShowsItsDialog() {
    QFETCH(QString, email);
    QFETCH(QString, dialogName);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // The seeded remembered login belongs to a different account. This shows that, unlike a wrong
    // password, these refusals leave it alone.
    m_env->preferences().setValue(QStringLiteral("saved_email"), QStringLiteral("lama@toko.id"));
    m_env->preferences().setValue(QStringLiteral("ingat_saya"), true);
    m_env->secureStore().values().insert(QStringLiteral("saved_password"), QStringLiteral("lama"));
    AuthController& auth = startAuth(m_cloud.origin());
    LoginScreen* login = showLogin();

    fillAndSubmit(email, kPassword);
    // The dialog is modal, so the test waits until it is the active modal widget.
    QTRY_VERIFY(QApplication::activeModalWidget());
    auto* dialog = qobject_cast<AccountDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), dialogName);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), title);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("accountDialogMessage"))->text(), message);
    QVERIFY(!auth.isLoading());
    QVERIFY(!auth.isLoggedIn());
    // These refusals use the dialog only; the failure notice stays hidden.
    QVERIFY(find<LoginFailedNotice>(QStringLiteral("loginGagalNotice"))->isHidden());
    // The remembered login is left as it was.
    QCOMPARE(m_env->preferences().value(QStringLiteral("saved_email")).toString(),
             QStringLiteral("lama@toko.id"));
    QCOMPARE(m_env->secureStore().values().value(QStringLiteral("saved_password")),
             QStringLiteral("lama"));

    // A QPointer becomes null once the dialog is deleted, so waiting for isNull proves the dialog
    // was destroyed and not just hidden.
    QPointer<AccountDialog> guard = dialog;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("accountDialogOkButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_navigator->top(), login);
}

void TestLoginScreen::dialogClosesOnAClickBesideIt() {
    startAuth(m_cloud.origin());
    showLogin();
    fillAndSubmit(QStringLiteral("blokir@toko.id"), kPassword);
    QTRY_VERIFY(qobject_cast<AccountDialog*>(QApplication::activeModalWidget()));
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    // The barrier covers the window; its corner is outside the card.
    QCOMPARE(dialog->size(), m_window->size());
    // The point (8, 8) is in the barrier's own coordinates, near the top-left corner and away from
    // the card, so the click counts as outside the card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(8, 8));
    QTRY_VERIFY(dialog.isNull());
}

void TestLoginScreen::noServerShowsTheConnectionMessage() {
    // Connecting to the closed origin fails, and the failure is reported in the same notice as a
    // wrong password, with a connection message.
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    fillAndSubmit(QStringLiteral("ani@toko.id"), kPassword);
    auto* notice = find<LoginFailedNotice>(QStringLiteral("loginGagalNotice"));
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->message(),
             QStringLiteral("Tidak ada koneksi ke server. Periksa jaringan Anda."));
}

void TestLoginScreen::successfulLoginRemembersAndOpensTheMainLayout() {
    AuthController& auth = startAuth(m_cloud.origin());
    QPointer<LoginScreen> login = showLogin();
    // The checkbox starts unchecked on an empty form, so this click turns remembering on.
    QTest::mouseClick(find<QCheckBox>(QStringLiteral("ingatSayaCheckBox")), Qt::LeftButton);
    // The spaces around the e-mail are trimmed before it is saved, as the saved_email check shows.
    fillAndSubmit(QStringLiteral("  admin@toko.id "), kPassword);

    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    // A depth of 1 means the main layout replaced the login screen instead of being pushed above
    // it; the QPointer check then shows the screen was deleted.
    QCOMPARE(m_navigator->depth(), 1);
    QTRY_VERIFY(login.isNull());
    QVERIFY(auth.isLoggedIn());
    QCOMPARE(auth.namaUser(), QStringLiteral("Admin Toko"));
    QCOMPARE(m_env->preferences().value(QStringLiteral("saved_email")).toString(),
             QStringLiteral("admin@toko.id"));
    QCOMPARE(m_env->preferences().value(QStringLiteral("ingat_saya")), QVariant(true));
    QCOMPARE(m_env->secureStore().values().value(QStringLiteral("saved_password")), kPassword);
    // The password never reaches the plain preferences.
    for (const QVariant& value : m_env->preferences().values())
        QVERIFY(!value.toString().contains(kPassword));
}

void TestLoginScreen::successfulLoginWithoutRememberForgetsTheSavedLogin() {
    // Leftover saved values sit next to a false flag, so the form starts empty. A successful login
    // without remembering then removes the leftovers.
    m_env->preferences().setValue(QStringLiteral("saved_email"), QStringLiteral("lama@toko.id"));
    m_env->preferences().setValue(QStringLiteral("ingat_saya"), false);
    m_env->secureStore().values().insert(QStringLiteral("saved_password"), QStringLiteral("lama"));
    startAuth(m_cloud.origin());
    showLogin();
    QVERIFY(find<QLineEdit>(QStringLiteral("emailField"))->text().isEmpty());
    fillAndSubmit(QStringLiteral("admin@toko.id"), kPassword);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    QVERIFY(!m_env->preferences().contains(QStringLiteral("saved_email")));
    QVERIFY(!m_env->secureStore().values().contains(QStringLiteral("saved_password")));
    QCOMPARE(m_env->preferences().value(QStringLiteral("ingat_saya")), QVariant(false));
}

void TestLoginScreen::anotherAccountAsksBeforeUnsyncedSalesAreDeleted() {
    // A different last account plus one local sale row make logging in with another account ask
    // before the data is deleted.
    m_env->preferences().setValue(QStringLiteral("last_logged_email"),
                                  QStringLiteral("kasir@toko.id"));
    sql::exec(m_env->db(), QStringLiteral("INSERT INTO penjualan (total_item, total_harga, bayar, "
                                          "diterima) VALUES (1, 5000, 5000, 5000)"));
    startAuth(m_cloud.origin());
    showLogin();

    // Declined: nothing changes and the login screen stays.
    fillAndSubmit(QStringLiteral("admin@toko.id"), kPassword);
    // waitForDialog finds the dialog by object name. The message has to state the number of sales.
    auto* dialog = qobject_cast<ConfirmDialog*>(waitForDialog(QStringLiteral("gantiAkunDialog")));
    QVERIFY(dialog);
    QVERIFY2(dialog->message().contains(QStringLiteral("1 penjualan")),
             qPrintable(dialog->message()));
    // The question says where the data is saved before it goes.
    const QString backup = m_env->registry().get<DatabaseRestore>().accountSwitchBackupPath();
    QVERIFY2(
        dialog->message().contains(QStringLiteral("Data saat ini disalin dulu ke:\n") + backup),
        qPrintable(dialog->message()));
    // The dialog is captured before it is answered.
    QVERIFY(grabTo(dialog, QStringLiteral("login_ganti_akun.png")));
    // Cancelling reports through the notifier, keeps the login screen, shows no failure notice and
    // leaves the sale row in place.
    QTest::mouseClick(dialog->batalButton(), Qt::LeftButton);
    QTRY_COMPARE(m_env->notifier().lastMessage(),
                 QStringLiteral("Login dibatalkan, data lokal tidak diubah"));
    QVERIFY(qobject_cast<LoginScreen*>(m_navigator->top()));
    // The notice may never have been created, so a missing notice passes as well.
    QVERIFY(!find<LoginFailedNotice>(QStringLiteral("loginGagalNotice")) ||
            !find<LoginFailedNotice>(QStringLiteral("loginGagalNotice"))->isVisible());
    QCOMPARE(sql::select(m_env->db(), QStringLiteral("SELECT * FROM penjualan")).size(), 1);

    // Confirmed: the previous account's data goes and the main layout opens.
    fillAndSubmit(QStringLiteral("admin@toko.id"), kPassword);
    dialog = qobject_cast<ConfirmDialog*>(waitForDialog(QStringLiteral("gantiAkunDialog")));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    QVERIFY(sql::select(m_env->db(), QStringLiteral("SELECT * FROM penjualan")).isEmpty());
    // The message shows the path with native separators, so it is converted back before the file
    // check.
    QVERIFY(QFile::exists(QDir::fromNativeSeparators(backup)));
}

void TestLoginScreen::cashierLoginLandsOnTheTill() {
    // This account lands on the till page, and its menu has no more-menu button and no Dashboard
    // entry.
    startAuth(m_cloud.origin());
    showLogin();
    fillAndSubmit(QStringLiteral("kasir@toko.id"), kPassword);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    auto* layout = qobject_cast<MainLayout*>(m_navigator->top());
    QCOMPARE(layout->currentIndex(), int(NavigationController::Kasir));
    QVERIFY(!layout->menuBar()->lainnyaButton());
    QVERIFY(!layout->menuBar()->entryButton(QStringLiteral("Dashboard")));
    QCOMPARE(layout->menuBar()->accountMenu()->userName(), QStringLiteral("Kasir Sari"));
}

void TestLoginScreen::logoutReturnsHereWithTheRememberedLogin() {
    AuthController& auth = startAuth(m_cloud.origin());
    showLogin();
    // Remembering is on so that, after logout, the screen can be checked for refilled fields.
    QTest::mouseClick(find<QCheckBox>(QStringLiteral("ingatSayaCheckBox")), Qt::LeftButton);
    fillAndSubmit(QStringLiteral("admin@toko.id"), kPassword);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    auto* layout = qobject_cast<MainLayout*>(m_navigator->top());

    // Triggering the action directly skips opening the menu. Logout then asks for confirmation in
    // a modal dialog.
    layout->menuBar()->accountMenu()->keluarAction()->trigger();
    QTRY_VERIFY(QApplication::activeModalWidget());
    QTest::mouseClick(QApplication::activeModalWidget()->findChild<QPushButton*>(
                          QStringLiteral("konfirmasiKeluarButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<LoginScreen*>(m_navigator->top()));
    auto* login = qobject_cast<LoginScreen*>(m_navigator->top());
    QTRY_VERIFY(login->credentialsLoaded());
    QTRY_VERIFY(!auth.isLoggedIn());
    // Depth 1 again: the login screen replaced the layout.
    QCOMPARE(m_navigator->depth(), 1);
    QCOMPARE(find<QLineEdit>(QStringLiteral("emailField"))->text(),
             QStringLiteral("admin@toko.id"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("passwordField"))->text(), kPassword);
    QVERIFY(find<QCheckBox>(QStringLiteral("ingatSayaCheckBox"))->isChecked());
    // Logging out removes the session token from the secure store but keeps the remembered
    // password.
    QVERIFY(!m_env->secureStore().values().contains(QStringLiteral("auth_token")));
    // The remembered login waits for Enter in the password field.
    QTRY_COMPARE(QApplication::focusWidget(), find<QLineEdit>(QStringLiteral("passwordField")));

    // And in again, with a fresh page index.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("masukButton")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<MainLayout*>(m_navigator->top()));
    QCOMPARE(qobject_cast<MainLayout*>(m_navigator->top())->currentIndex(),
             int(NavigationController::Dashboard));
}

void TestLoginScreen::buttonIsDisabledWithASpinnerWhileLoggingIn() {
    StubHttpServer server;
    QVERIFY(server.start());
    // The login request is never answered, so the loading state lasts for as long as the test
    // needs.
    server.setBehaviour("/api/v1/login", StubHttpServer::Behaviour::NeverReply);
    AuthController& auth = startAuth(server.origin());
    showLogin();
    fillAndSubmit(QStringLiteral("ani@toko.id"), kPassword);
    auto* masuk = find<QPushButton>(QStringLiteral("masukButton"));
    QTRY_VERIFY(auth.isLoading());
    QVERIFY(!masuk->isEnabled());
    // The button's text is emptied while the spinner is shown in its place.
    QVERIFY(masuk->text().isEmpty());
    QVERIFY(find<BusySpinner>(QStringLiteral("masukSpinner"))->isVisible());
    // Enter in the password field cannot start a second login.
    QTest::keyClick(find<QLineEdit>(QStringLiteral("passwordField")), Qt::Key_Return);
    // Waits until the single login request has reached the stub server before the count is
    // checked.
    QTRY_COMPARE(server.count("/api/v1/login"), 1);
    QCOMPARE(server.count("/api/v1/login"), 1);
}

// The flag is given either as a bool or as the text "true", and both count as set. The form is
// filled only when the flag is set and an e-mail is saved, even though a password is always
// stored.
void TestLoginScreen::rememberedLoginFillsTheForm_data() {
    QTest::addColumn<QVariant>("ingatSaya");
    QTest::addColumn<QString>("savedEmail");
    QTest::addColumn<bool>("filled");
    QTest::newRow("remembered") << QVariant(true) << "ani@toko.id" << true;
    QTest::newRow("remembered, stored as text")
        << QVariant(QStringLiteral("true")) << "ani@toko.id" << true;
    QTest::newRow("no e-mail") << QVariant(true) << "" << false;
    QTest::newRow("not remembered") << QVariant(false) << "ani@toko.id" << false;
}

void TestLoginScreen::rememberedLoginFillsTheForm() {
    QFETCH(QVariant, ingatSaya);
    QFETCH(QString, savedEmail);
    QFETCH(bool, filled);
    m_env->preferences().setValue(QStringLiteral("ingat_saya"), ingatSaya);
    // For the "no e-mail" row the key is left absent, not set to an empty string.
    if (!savedEmail.isEmpty())
        m_env->preferences().setValue(QStringLiteral("saved_email"), savedEmail);
    m_env->secureStore().values().insert(QStringLiteral("saved_password"), kPassword);
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    QCOMPARE(find<QLineEdit>(QStringLiteral("emailField"))->text(),
             filled ? savedEmail : QString());
    QCOMPARE(find<QLineEdit>(QStringLiteral("passwordField"))->text(),
             filled ? kPassword : QString());
    QCOMPARE(find<QCheckBox>(QStringLiteral("ingatSayaCheckBox"))->isChecked(), filled);
}

// Focus goes to the first field still to fill: the e-mail field on an empty form, the password
// field when an e-mail is remembered.
void TestLoginScreen::typingWithoutClickingLandsInTheFirstFieldToFill_data() {
    QTest::addColumn<bool>("remembered");
    QTest::newRow("nothing remembered") << false;
    QTest::newRow("e-mail remembered") << true;
}

void TestLoginScreen::typingWithoutClickingLandsInTheFirstFieldToFill() {
    QFETCH(bool, remembered);
    if (remembered) {
        m_env->preferences().setValue(QStringLiteral("ingat_saya"), true);
        m_env->preferences().setValue(QStringLiteral("saved_email"), QStringLiteral("ani@toko.id"));
        m_env->secureStore().values().insert(QStringLiteral("saved_password"), kPassword);
    }
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* email = find<QLineEdit>(QStringLiteral("emailField"));
    auto* password = find<QLineEdit>(QStringLiteral("passwordField"));

    // Keys go wherever the focus is, as from a keyboard.
    QWidget* none = nullptr;
    if (remembered) {
        QTest::keyClicks(none, QStringLiteral("x"));
        // With a remembered login, the typed "x" is added to the end of the remembered password,
        // which shows focus was on the password field with the cursor at the end.
        QCOMPARE(password->text(), kPassword + QStringLiteral("x"));
        QCOMPARE(email->text(), QStringLiteral("ani@toko.id"));
    } else {
        QTest::keyClicks(none, QStringLiteral("ani@toko.id"));
        // Return in the e-mail field moves focus to the password field without submitting.
        QTest::keyClick(none, Qt::Key_Return);
        QTest::keyClicks(none, kPassword);
        QCOMPARE(email->text(), QStringLiteral("ani@toko.id"));
        QCOMPARE(password->text(), kPassword);
    }
    // The window is saved for each row so the two focus states can be viewed.
    QVERIFY(m_window->grab().save(
        QDir(outputDir())
            .filePath(remembered ? QStringLiteral("login_keyboard_remembered.png")
                                 : QStringLiteral("login_keyboard.png"))));
}

// A password left in plain preferences is shown in the field, moved into the secure store and
// removed from preferences once the screen loads.
void TestLoginScreen::passwordInPreferencesMovesToTheSecureStore() {
    m_env->preferences().setValue(QStringLiteral("ingat_saya"), true);
    m_env->preferences().setValue(QStringLiteral("saved_email"), QStringLiteral("ani@toko.id"));
    m_env->preferences().setValue(QStringLiteral("saved_password"), QStringLiteral("dari-lama"));
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    QCOMPARE(find<QLineEdit>(QStringLiteral("passwordField"))->text(), QStringLiteral("dari-lama"));
    QVERIFY(!m_env->preferences().contains(QStringLiteral("saved_password")));
    QCOMPARE(m_env->secureStore().values().value(QStringLiteral("saved_password")),
             QStringLiteral("dari-lama"));
}

// With no preference, the address is the cloud origin plus /forgot-password. A configured https
// address is used as given, while a non-web scheme or a blank value falls back to the cloud
// address. %1 stands for the stub server's port, which is known only after start.
void TestLoginScreen::forgotPasswordOpensTheConfiguredOrCloudAddress_data() {
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QString() << "http://127.0.0.1:%1/forgot-password";
    QTest::newRow("configured") << "https://toko.example.id/lupa"
                                << "https://toko.example.id/lupa";
    QTest::newRow("not a web address") << "file:///etc/passwd"
                                       << "http://127.0.0.1:%1/forgot-password";
    QTest::newRow("blank") << "   "
                           << "http://127.0.0.1:%1/forgot-password";
}

void TestLoginScreen::forgotPasswordOpensTheConfiguredOrCloudAddress() {
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    StubHttpServer server;
    QVERIFY(server.start());
    // The "none" row leaves the preference unset, which is not the same as the blank row's string
    // of spaces.
    if (!configured.isNull())
        m_env->preferences().setValue(QStringLiteral("forgot_password_url"), configured);
    startAuth(server.origin());
    showLogin();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("lupaPasswordLink")), Qt::LeftButton);
    // The recording launcher was asked to open exactly one address.
    QCOMPARE(m_launcher->opened().size(), 1);
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(server.origin().port());
    QCOMPARE(m_launcher->opened().first().toString(), expected);
}

void TestLoginScreen::browserFailureShowsAnErrorToast_data() {
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QString>("message");
    // Both rows expect two attempts. A refusal's message names the address, while a thrown error's
    // message carries the exception text.
    QTest::newRow("refused twice")
        << false << "Tidak bisa membuka browser: https://toko.example.id/lupa";
    QTest::newRow("error twice") << true << "Tidak bisa membuka browser: no browser installed";
}

void TestLoginScreen::browserFailureShowsAnErrorToast() {
    QFETCH(bool, throws);
    QFETCH(QString, message);
    // This replaces the recording launcher from init for this test, and it is registered before
    // the screen is built.
    auto& launcher = static_cast<FailingUrlLauncher&>(
        m_env->registry().put<UrlLauncher>(std::make_unique<FailingUrlLauncher>(throws)));
    m_env->preferences().setValue(QStringLiteral("forgot_password_url"),
                                  QStringLiteral("https://toko.example.id/lupa"));
    startAuth(StubHttpServer::closedOrigin());
    showLogin();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("lupaPasswordLink")), Qt::LeftButton);
    QCOMPARE(launcher.attempts(), 2);
    // Two failed attempts still produce a single error entry.
    QCOMPARE(m_env->notifier().entries().size(), 1);
    QVERIFY(m_env->notifier().contains(Notifier::Kind::Error, message));
}

void TestLoginScreen::screenshots() {
    PICTURES_ONLY();
    startAuth(m_cloud.origin());
    LoginScreen* login = showLogin();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The entrance animation has ended when the form no longer draws through its effect.
    QTRY_VERIFY(!find<QWidget>(QStringLiteral("loginFormColumn"))->graphicsEffect());
    const QString dir = outputDir();
    QImage shot = m_window->grab().toImage();
    // Left half dark blue, right half light grey.
    const QColor left = shot.pixelColor(20, 20);
    // The left sample must be blue-leaning and dark, and the right corner must match the light
    // grey exactly, which checks the two-tone background.
    QVERIFY2(left.blue() > left.red() && left.lightness() < 110, qPrintable(left.name()));
    QCOMPARE(shot.pixelColor(shot.width() - 10, 10).rgb(), QColor(0xEC, 0xEF, 0xF3).rgb());
    QVERIFY(shot.save(QDir(dir).filePath(QStringLiteral("login.png"))));

    // Submitting the empty form shows the field errors at once, so no wait is needed before the
    // capture.
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("masukButton")),
                      Qt::LeftButton);
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("login_errors.png"))));

    // A wrong password brings up the failure notice for the next capture.
    fillAndSubmit(QStringLiteral("salah@toko.id"), QStringLiteral("bukan-ini"));
    QTRY_VERIFY(find<LoginFailedNotice>(QStringLiteral("loginGagalNotice"))->isVisible());
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("login_gagal.png"))));

    // The no-store account opens the account dialog.
    fillAndSubmit(QStringLiteral("tanpatoko@toko.id"), kPassword);
    QTRY_VERIFY(qobject_cast<AccountDialog*>(QApplication::activeModalWidget()));
    QWidget* dialog = QApplication::activeModalWidget();
    // The dialog is a window of its own over the main one: put the two together.
    QImage composite = m_window->grab().toImage();
    QPainter painter(&composite);
    // The barrier matches the window size, so drawing it at the origin lines it up with the
    // window.
    painter.drawPixmap(0, 0, dialog->grab());
    painter.end();
    QVERIFY(composite.save(QDir(dir).filePath(QStringLiteral("login_account_dialog.png"))));
}

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
