/*
 * Tests the PosApp shell: the main window, the splash as first screen, the damaged-database
 * report, theme colours and font, the Navigator stack and snackbar toasts, and saves screenshots.
 * init builds a fresh TestEnv with a SettingController, starts a PosApp and replaces the splash
 * with the settings page, so most tests begin on that page in a shown window. Tests that need a
 * different start build their own PosApp or TestEnv. cleanup destroys the app before the
 * environment whose registry it was built on. Pictures are written under outputDir().
 */
#include "core/controllers/navigation_controller.h"
#include "core/controllers/setting_controller.h"
#include "damaged_database.h"
#include "gui/app/navigator.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/page_table.h"
#include "gui/views/setting/setting_view.h"
#include "gui/views/splash/splash_screen.h"
#include "gui/widgets/app_bar.h"
#include "gui/widgets/app_bar_page.h"
#include "gui/widgets/snackbar_helper.h"
#include "gui/widgets/toast_widget.h"
#include "test_env.h"
#include "test_output.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class TestPosApp final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowHasTitleAndMinimumSize();
    void firstScreenIsTheSplashScreen();
    void damagedDatabaseIsReportedAfterTheWindowShows_data();
    void damagedDatabaseIsReportedAfterTheWindowShows();
    void settingsPageStandsUnderAnAppBar();
    void themeColoursAndInterFont();
    void navigatorPushesReplacesAndPops();
    void toastsFloatOverTheMainWindow();
    void registeredSnackbarShowsSavesOverTheWindow();
    void screenshots();
    void controlsSample();

private:
    // The window, theme and toast checks look at the settings page in place of the splash.
    void showSettingsPage(PosApp& app);

    // Owns the registry and database the app is built on; reset after m_app in cleanup.
    std::unique_ptr<TestEnv> m_env;
    // Built on m_env's registry, so it must be destroyed first, as cleanup does and as the
    // declaration order does on destruction.
    std::unique_ptr<PosApp> m_app;
};

void TestPosApp::initTestCase() {
    // Applied once for the whole run; the font and colour checks depend on it.
    Theme::apply(*qApp);
}

void TestPosApp::init() {
    m_env = std::make_unique<TestEnv>();
    // put() takes the controller as a unique_ptr, so the registry owns it from here.
    m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    m_app = std::make_unique<PosApp>(m_env->registry());
    // start() shows the splash; showSettingsPage then replaces it, so the stack depth stays 1.
    m_app->start();
    showSettingsPage(*m_app);
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestPosApp::showSettingsPage(PosApp& app) {
    // The factory returns a raw, parentless widget; wrapping it in unique_ptr hands ownership to
    // the navigator.
    const PageTable::Factory settings = PageTable::pageFactory(NavigationController::Pengaturan);
    app.navigator()->replace(std::unique_ptr<QWidget>(settings(m_env->registry(), nullptr)));
}

void TestPosApp::cleanup() {
    m_app.reset();
    m_env.reset();
}

// Resizing below the 800x600 minimum must be refused; QTRY_VERIFY allows for the window system
// applying the clamp late.
void TestPosApp::mainWindowHasTitleAndMinimumSize() {
    QMainWindow* window = m_app->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarvo POS"));
    QCOMPARE(window->minimumSize(), QSize(800, 600));
    QVERIFY(window->isVisible());
    QVERIFY(window->width() >= 800 && window->height() >= 600);
    window->resize(500, 400);
    QTRY_VERIFY(window->width() >= 800 && window->height() >= 600);
}

// A second PosApp on the same registry, started fresh: start() alone leaves the splash as the only
// screen.
void TestPosApp::firstScreenIsTheSplashScreen() {
    PosApp app(m_env->registry());
    app.start();
    QCOMPARE(app.navigator()->depth(), 1);
    QVERIFY(qobject_cast<SplashScreen*>(app.navigator()->top()));
}

// One row with an intact shop database and one with a damaged page.
void TestPosApp::damagedDatabaseIsReportedAfterTheWindowShows_data() {
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file") << false;
    QTest::newRow("damaged page") << true;
}

// A separate TestEnv so the damage is written before any app opens the file.
void TestPosApp::damagedDatabaseIsReportedAfterTheWindowShows() {
    QFETCH(bool, damaged);
    TestEnv env;
    if (damaged)
        QVERIFY(writeDamagedShop(env.databaseHelper().filePath()));
    // The schema is sound either way, so the file opens.
    QVERIFY(env.db().isOpen());
    PosApp app(env.registry());
    // The spy is attached before start() so a signal sent during start is not missed.
    QSignalSpy checked(&app, &PosApp::databaseChecked);
    app.start();
    QVERIFY(app.window()->isVisible());
    // The check may take long; the 20 second timeout waits for exactly one databaseChecked, whose
    // string argument is empty when nothing is wrong.
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 1, 20000);
    const QString problem = checked.first().first().toString();
    QCOMPARE(problem.isEmpty(), !damaged);
    // The report is a message box found by object name under the window, and it exists only for
    // the damaged file.
    auto* box = app.window()->findChild<QMessageBox*>(QStringLiteral("databaseRusakDialog"));
    QCOMPARE(box != nullptr, damaged);
    if (damaged) {
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Database Rusak"));
        QVERIFY(box->grab().save(outputDir() + QStringLiteral("/database_rusak.png")));
        QVERIFY(box->text().contains(problem));
        QVERIFY(box->text().contains(QDir::toNativeSeparators(env.databaseHelper().filePath())));
        QVERIFY(box->text().contains(QStringLiteral("Program ditutup")));
        QSignalSpy refused(&app, &PosApp::databaseRefused);
        // Accepting the box must send databaseRefused at once: the count is checked without
        // waiting.
        box->accept();
        QCOMPARE(refused.count(), 1);
    }
}

// init's settings page is wrapped in an AppBarPage titled Pengaturan, with a SettingView as its
// body.
void TestPosApp::settingsPageStandsUnderAnAppBar() {
    Navigator* navigator = m_app->navigator();
    QCOMPARE(navigator->depth(), 1);
    auto* page = qobject_cast<AppBarPage*>(navigator->top());
    QVERIFY(page);
    QCOMPARE(page->appBar()->title(), QStringLiteral("Pengaturan"));
    QVERIFY(qobject_cast<SettingView*>(page->body()));
    QVERIFY(page->findChild<QLineEdit*>(QStringLiteral("namaPerusahaanField"))->isVisible());
}

// QFontInfo reports the family actually resolved, so these checks fail if Inter was requested but
// not available.
void TestPosApp::themeColoursAndInterFont() {
    auto* page = qobject_cast<AppBarPage*>(m_app->navigator()->top());
    QVERIFY(page);
    auto* title = page->appBar()->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    QCOMPARE(QFontInfo(title->font()).family(), QStringLiteral("Inter"));
    auto* heading = page->findChild<QLabel*>(QStringLiteral("pengaturanTokoHeading"));
    QCOMPARE(QFontInfo(heading->font()).family(), QStringLiteral("Inter"));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Inter"));

    // The pixel checks sample this one rendering of the whole window.
    const QImage shot = m_app->window()->grab().toImage();
    // App bar in the seed colour, left of its title.
    QCOMPARE(shot.pixelColor(4, 4).rgb(), QColor(0x52, 0x8B, 0xB8).rgb());
    // The screen background beside the centred column.
    QCOMPARE(shot.pixelColor(6, AppBar::kHeight + 6).rgb(), QColor(0xF4, 0xF6, 0xF9).rgb());
    // The primary button is filled with the seed colour.
    auto* button = page->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton"));
    // Ten pixels in from the button's left edge at mid height, mapped to window coordinates to
    // index the screenshot.
    const QPoint inButton = button->mapTo(m_app->window(), QPoint(10, button->height() / 2));
    QCOMPARE(shot.pixelColor(inButton).rgb(), QColor(0x52, 0x8B, 0xB8).rgb());
    // The card is white.
    auto* card = page->findChild<QWidget*>(QStringLiteral("pengaturanTokoCard"));
    // Six pixels in from the card's right edge and 30 down, mapped into the window's coordinates.
    const QPoint inCard = card->mapTo(m_app->window(), QPoint(card->width() - 6, 30));
    QCOMPARE(shot.pixelColor(inCard).rgb(), QColor(Qt::white).rgb());
    // The title sits at the left of the bar, in white.
    QVERIFY(title->mapTo(page, QPoint(0, 0)).x() <= 24);
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::white));
}

// Checks the Navigator contract: push adds a screen, replace swaps the top and reports the old one
// through screenRemoved, and pop refuses to remove the last screen.
void TestPosApp::navigatorPushesReplacesAndPops() {
    Navigator* navigator = m_app->navigator();
    QWidget* first = navigator->top();
    QList<QWidget*> removed;
    connect(navigator, &Navigator::screenRemoved, this, [&](QWidget* w) { removed << w; });

    auto* second = navigator->push(std::make_unique<QLabel>(QStringLiteral("Dua")));
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentWidget(), second);

    // Guards the replaced label so its deletion can be observed; QTRY_VERIFY allows it to be
    // deleted later rather than at once.
    QPointer<QLabel> secondGuard = second;
    auto* third = navigator->replace(std::make_unique<QLabel>(QStringLiteral("Tiga")));
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentWidget(), third);
    QCOMPARE(removed, QList<QWidget*>{second});
    QTRY_VERIFY(secondGuard.isNull());

    QVERIFY(navigator->pop());
    QCOMPARE(navigator->currentWidget(), first);
    // Depth is 1 here, so pop() returns false and the first screen stays.
    QVERIFY(!navigator->pop());
    QCOMPARE(navigator->depth(), 1);
}

// With a slide duration of 0 the toast is at its resting geometry as soon as show() returns, so no
// waiting is needed.
void TestPosApp::toastsFloatOverTheMainWindow() {
    AppSnackbar snackbar;
    snackbar.setSlideDuration(0);
    // PosApp hands its window to the snackbar that is registered; here one is attached directly.
    snackbar.setHost(m_app->window());
    snackbar.show(Notifier::Kind::Sukses, QStringLiteral("Pengaturan berhasil disimpan"));
    ToastWidget* toast = snackbar.currentToast();
    QVERIFY(toast);
    QCOMPARE(toast->parentWidget(), m_app->window());
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->geometry(), toast->restingGeometry());
}

// The AppSnackbar is registered as the Notifier before PosApp is built; the static_cast holds
// because that is the object just put. The app must already have made its window the snackbar's
// host before start().
void TestPosApp::registeredSnackbarShowsSavesOverTheWindow() {
    auto& snackbar =
        static_cast<AppSnackbar&>(m_env->registry().put<Notifier>(std::make_unique<AppSnackbar>()));
    snackbar.setSlideDuration(0);
    PosApp app(m_env->registry());
    QCOMPARE(snackbar.host(), app.window());
    app.start();
    showSettingsPage(app);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));

    auto* button = app.window()->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton"));
    // Saving the settings must raise the success toast through the registered notifier, over this
    // app's window.
    QTest::mouseClick(button, Qt::LeftButton);
    ToastWidget* toast = snackbar.currentToast();
    QVERIFY(toast);
    QCOMPARE(toast->window(), app.window());
    QCOMPARE(toast->kind(), Notifier::Kind::Sukses);
    QCOMPARE(toast->message(), QStringLiteral("Pengaturan berhasil disimpan"));
}

// Writes pictures of the settings page, its refused save and the toast kinds. The window is
// resized and events processed so the layout has settled before the first grab.
void TestPosApp::screenshots() {
    PICTURES_ONLY();
    QMainWindow* window = m_app->window();
    window->resize(1000, 700);
    QTRY_COMPARE(window->size(), QSize(1000, 700));
    QCoreApplication::processEvents();

    auto* nama = window->findChild<QLineEdit*>(QStringLiteral("namaPerusahaanField"));
    nama->setText(QStringLiteral("Toko Sembako Makmur"));
    window->findChild<QLineEdit*>(QStringLiteral("teleponField"))
        ->setText(QStringLiteral("0812-3456-7890"));

    const QString dir = outputDir();
    const QString page = QDir(dir).filePath(QStringLiteral("setting_view.png"));
    QVERIFY(window->grab().save(page));
    QVERIFY(QFileInfo(page).size() > 0);

    // The refused save: the message under the field and its outline in the error colour.
    nama->setText(QStringLiteral("   "));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton")),
                      Qt::LeftButton);
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("namaPerusahaanError"))->isVisible());
    QVERIFY(window->grab().save(QDir(dir).filePath(QStringLiteral("setting_view_error.png"))));
    // Saving a valid name again must hide the error label.
    nama->setText(QStringLiteral("Toko Sembako Makmur"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton")),
                      Qt::LeftButton);
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("namaPerusahaanError"))->isVisible());

    AppSnackbar snackbar;
    snackbar.setSlideDuration(0);
    snackbar.setHost(window);
    snackbar.show(Notifier::Kind::Sukses, QStringLiteral("Pengaturan berhasil disimpan"));
    QVERIFY(snackbar.currentToast());
    const QString withToast = QDir(dir).filePath(QStringLiteral("setting_view_toast.png"));
    QVERIFY(window->grab().save(withToast));

    snackbar.show(Notifier::Kind::Peringatan,
                  QStringLiteral("Nama produk sudah ada. Gunakan nama lain agar data tidak "
                                 "tertukar saat transaksi dan sinkronisasi berjalan."));
    const QString warning = QDir(dir).filePath(QStringLiteral("setting_view_toast_warning.png"));
    QVERIFY(window->grab().save(warning));

    // The four kinds side by side, enlarged, to check the glyphs.
    QImage sheet(4 * 260, 72, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (const auto kind : {Notifier::Kind::Sukses, Notifier::Kind::Error, Notifier::Kind::Info,
                            Notifier::Kind::Peringatan}) {
        snackbar.show(kind, QStringLiteral("Contoh pesan"));
        ToastWidget* toast = snackbar.currentToast();
        toast->setFixedWidth(250);
        toast->resize(250, 56);
        painter.drawPixmap(x, 8, toast->grab());
        x += 260;
    }
    painter.end();
    QVERIFY(sheet.save(QDir(dir).filePath(QStringLiteral("toast_kinds.png"))));
}

// Builds a standalone sample of themed controls and checks the fills of the primary button, the
// danger button and the combo box.
void TestPosApp::controlsSample() {
    QWidget sample;
    sample.setObjectName(QStringLiteral("controlsSample"));
    // Needed for a plain QWidget to paint its style sheet background.
    sample.setAttribute(Qt::WA_StyledBackground, true);
    sample.setStyleSheet(QStringLiteral("#controlsSample { background: #F4F6F9; }"));
    auto* layout = new QVBoxLayout(&sample);
    auto* combo = new QComboBox(&sample);
    combo->addItems({QStringLiteral("Semua kategori"), QStringLiteral("Minuman")});
    layout->addWidget(combo);
    auto* spin = new QSpinBox(&sample);
    spin->setValue(12);
    layout->addWidget(spin);
    auto* date = new QDateEdit(QDate(2024, 3, 5), &sample);
    layout->addWidget(date);
    auto* disabled = new QLineEdit(QStringLiteral("Tidak aktif"), &sample);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto* buttons = new QHBoxLayout();
    auto* plain = new QPushButton(QStringLiteral("Batal"), &sample);
    auto* primary = new QPushButton(QStringLiteral("Simpan"), &sample);
    Theme::setPrimary(primary);
    auto* danger = new QPushButton(QStringLiteral("Hapus"), &sample);
    Theme::setDanger(danger);
    auto* off = new QPushButton(QStringLiteral("Nonaktif"), &sample);
    // Styled as primary and then disabled, so the picture shows the disabled look of a primary
    // button.
    Theme::setPrimary(off);
    off->setEnabled(false);
    for (QPushButton* b : {plain, primary, danger, off})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    sample.resize(420, 320);
    sample.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sample));

    const QImage shot = sample.grab().toImage();
    // A point eight pixels in from a widget's left edge at mid height, mapped into the sample's
    // coordinates.
    const auto inside = [&](QWidget* w) { return w->mapTo(&sample, QPoint(8, w->height() / 2)); };
    QCOMPARE(shot.pixelColor(inside(primary)).rgb(), Theme::seed().rgb());
    QCOMPARE(shot.pixelColor(inside(danger)).rgb(), Theme::error().rgb());
    QCOMPARE(shot.pixelColor(inside(combo)).rgb(), QColor(Qt::white).rgb());
    QVERIFY(shot.save(QDir(outputDir()).filePath(QStringLiteral("theme_controls.png"))));
}

QTEST_MAIN(TestPosApp)
#include "test_pos_app.moc"
