/*
 * Qt Test suite for the in-app usage guide: the fixed text and counts of its topics and steps,
 * which topics each user level sees, how choosing a topic fills the step cards, and how the view
 * swaps its side menu column for a top bar and drawer when the window narrows. Content tests read
 * TutorialContent directly, while view tests call showGuide, which stores a signed-in user,
 * registers services, waits for the session check and pushes the guide above a placeholder label.
 * init gives every test function a fresh environment and window, and cleanup tears both down.
 */
#include "core/controllers/auth_controller.h"
#include "core/services/api_service.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/tutorial/tutorial_content.h"
#include "gui/views/tutorial/tutorial_view.h"
#include "gui/widgets/app_bar.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "test_output.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The thirteen topic titles in content order, used both as the expected full list and as the list
// shown to levels that see every topic.
const QStringList kAllTitles{"Dashboard",      "Kasir (Transaksi)", "Produk",       "Kategori",
                             "Penjualan",      "Laporan Laba Rugi", "Member",       "Supplier",
                             "Pembelian Stok", "Pengeluaran",       "Sinkronisasi", "Velbo AI",
                             "Pengaturan"};

// Collects titles in order so a whole list is checked with one QCOMPARE; an empty list of sections
// gives an empty list.
QStringList titlesOf(const QList<TutorialSection>& sections) {
    QStringList titles;
    for (const TutorialSection& section : sections)
        titles << section.title;
    return titles;
}

} // namespace

class TestTutorialView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void guideHoldsThirteenTopicsOfFiftyNineSteps();
    void stepTextsAreExact_data();
    void stepTextsAreExact();
    void topicsByLevel_data();
    void topicsByLevel();
    void choosingATopicShowsItsSteps();
    void lineBreaksOfAStepAreKept();
    void narrowWidthUsesTheTopBarAndDrawer();
    void backButtonClosesTheDrawerFirst();
    void screenshots();
    void cashierScreenshot();

private:
    // Shows the guide for a user of the given level; width 1280 gives the wide layout.
    TutorialView* showGuide(int level, int width = 1280);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QMainWindow> m_window;
    // Parented to m_window, so the window deletes it; the pointer is only valid between init and
    // cleanup.
    Navigator* m_navigator = nullptr;
};

void TestTutorialView::initTestCase() {
    // Applied once for the whole run so sizes and screenshots use the app's theme.
    Theme::apply(*qApp);
}

void TestTutorialView::init() {
    m_env = std::make_unique<TestEnv>();
    m_window = std::make_unique<QMainWindow>();
    m_navigator = new Navigator(m_window.get());
    m_window->setCentralWidget(m_navigator);
}

void TestTutorialView::cleanup() {
    // The window goes first so the guide, built with a reference to the environment's registry, is
    // destroyed while that registry still exists.
    m_window.reset();
    m_env.reset();
}

TutorialView* TestTutorialView::showGuide(int level, int width) {
    m_env->secureStore().values().insert(QStringLiteral("auth_token"), QStringLiteral("tok"));
    // The level is substituted into the stored user JSON through %1, which is what decides the
    // visible topics.
    m_env->secureStore().values().insert(
        QStringLiteral("auth_user"),
        QStringLiteral(R"({"email":"a@toko.id","name":"A","level":%1})").arg(level));
    // ApiService is registered before the AuthController, which is built from the same registry.
    m_env->registry().put(
        std::make_unique<ApiService>(m_env->registry(), StubHttpServer::closedOrigin()));
    auto& auth = m_env->registry().put(std::make_unique<AuthController>(m_env->registry()));
    // QVERIFY-style macros expand to a bare return, which cannot compile in a function returning a
    // pointer, so they run inside a void lambda; a failure is recorded but showGuide carries on.
    [&] { QTRY_VERIFY(!auth.isCheckingSession()); }();
    // A placeholder under the guide gives the back button a screen to return to, as
    // backButtonClosesTheDrawerFirst checks.
    m_navigator->push(std::make_unique<QLabel>(QStringLiteral("di bawah")));
    auto* guide =
        m_navigator->push(std::make_unique<TutorialView>(m_env->registry(), *m_navigator));
    m_window->resize(width, 800);
    m_window->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
    return guide;
}

// The steps total 5+8+6+3+6+4+3+2+4+3+8+5+2 = 59, and the topics not marked admin-only (indices 1,
// 2, 3, 4, 11) are exactly the cashier list in topicsByLevel_data.
void TestTutorialView::guideHoldsThirteenTopicsOfFiftyNineSteps() {
    const QList<TutorialSection>& sections = TutorialContent::sections();
    QCOMPARE(titlesOf(sections), kAllTitles);
    const QList<int> steps{5, 8, 6, 3, 6, 4, 3, 2, 4, 3, 8, 5, 2};
    const QList<bool> adminOnly{true, false, false, false, false, true, true,
                                true, true,  true,  true,  false, true};
    int total = 0;
    // The title comparison has already fixed the size at thirteen, so at() on the thirteen-entry
    // lists stays in range.
    for (int i = 0; i < sections.size(); ++i) {
        QCOMPARE(sections.at(i).steps.size(), steps.at(i));
        QCOMPARE(sections.at(i).adminOnly, adminOnly.at(i));
        total += sections.at(i).steps.size();
    }
    QCOMPARE(total, 59);
}

// Indices are zero-based: "till, last" is section 1 step 7, the eighth and last Kasir step, and
// "last" is the second of Pengaturan's two steps; rows with quotes and an em dash check that these
// characters come through exactly.
void TestTutorialView::stepTextsAreExact_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::newRow("first") << 0 << 0 << "Ringkasan Harian"
                           << "Dashboard menampilkan penjualan hari ini, jumlah transaksi, "
                              "pendapatan bersih, dan pengeluaran secara real-time.";
    QTest::newRow("till, last") << 1 << 7 << "Draft"
                                << "Klik Simpan Draft untuk menyimpan transaksi sementara. Draft "
                                   "bisa dilanjutkan kapan saja dari tombol Muat Draft.";
    QTest::newRow("with quotes") << 10 << 4 << "Perbarui Master Data"
                                 << "Gunakan tombol \"Perbarui Master Data\" di Pengaturan untuk "
                                    "mengambil data produk, kategori, member, dan supplier "
                                    "terbaru dari server. Ini diperlukan saat ada perubahan data "
                                    "master dari perangkat lain atau dari web admin.";
    QTest::newRow("dash") << 11 << 2 << "Tanya Harga Produk"
                          << "Sebutkan nama produk secara spesifik: \"Berapa harga jual Hollo "
                             "Galvalume 4x4?\" — AI akan mencari langsung dari database.";
    QTest::newRow("last") << 12 << 1 << "Simpan Pengaturan"
                          << "Klik Simpan setelah mengubah data. Perubahan langsung berlaku di "
                             "seluruh aplikasi.";
}

void TestTutorialView::stepTextsAreExact() {
    QFETCH(int, section);
    QFETCH(int, step);
    QFETCH(QString, title);
    QFETCH(QString, body);
    const TutorialStep& found = TutorialContent::sections().at(section).steps.at(step);
    QCOMPARE(found.title, title);
    QCOMPARE(found.body, body);
}

// Only level 2 is restricted in these rows; levels 0, 1 and 3 all see the thirteen topics.
void TestTutorialView::topicsByLevel_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("cashier") << 2
                             << QStringList{"Kasir (Transaksi)", "Produk", "Kategori", "Penjualan",
                                            "Velbo AI"};
    QTest::newRow("owner") << 1 << kAllTitles;
    QTest::newRow("level 0") << 0 << kAllTitles;
    QTest::newRow("level 3") << 3 << kAllTitles;
}

void TestTutorialView::topicsByLevel() {
    QFETCH(int, level);
    QFETCH(QStringList, titles);
    TutorialView* guide = showGuide(level);
    QCOMPARE(titlesOf(guide->visibleSections()), titles);
    // The menu column lists exactly those, the first one selected.
    for (int i = 0; i < titles.size(); ++i) {
        // Entry names number the visible list, not the content: for a cashier, tutorialEntry_4 is
        // Velbo AI although it is section 11.
        auto* entry = guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_%1").arg(i));
        QVERIFY(entry);
        QCOMPARE(entry->accessibleName(), titles.at(i));
        QCOMPARE(entry->isChecked(), i == 0);
    }
    // No entry exists past the last visible topic.
    QVERIFY(
        !guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_%1").arg(titles.size())));
    QCOMPARE(guide->findChild<QLabel*>(QStringLiteral("sectionTitle"))->text(), titles.first());
}

void TestTutorialView::choosingATopicShowsItsSteps() {
    // Level 1 sees every topic, so entry 1 is Kasir (Transaksi).
    TutorialView* guide = showGuide(1);
    QCOMPARE(guide->findChild<AppBar*>()->title(), QStringLiteral("Panduan Penggunaan"));
    QTest::mouseClick(guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_1")),
                      Qt::LeftButton);
    QCOMPARE(guide->selectedIndex(), 1);
    // QTRY polls, so the title may change after the click has returned.
    QTRY_COMPARE(guide->findChild<QLabel*>(QStringLiteral("sectionTitle"))->text(),
                 QStringLiteral("Kasir (Transaksi)"));
    auto* content = guide->findChild<QWidget*>(QStringLiteral("tutorialContent"));
    // Kasir has 8 steps, hence "8 langkah panduan".
    QTRY_COMPARE(content->findChild<QLabel*>(QStringLiteral("sectionStepCount"))->text(),
                 QStringLiteral("8 langkah panduan"));
    // Card names are zero-based while the shown number is one-based: stepCard_7 displays "8".
    QWidget* last = content->findChild<QWidget*>(QStringLiteral("stepCard_7"));
    QVERIFY(last);
    QCOMPARE(last->findChild<QLabel*>(QStringLiteral("stepNumber"))->text(), QStringLiteral("8"));
    QCOMPARE(last->findChild<QLabel*>(QStringLiteral("stepTitle"))->text(),
             QStringLiteral("Draft"));
    // No ninth card exists, so the cards match the chosen topic's count.
    QVERIFY(!content->findChild<QWidget*>(QStringLiteral("stepCard_8")));
    QVERIFY(guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_1"))->isChecked());
    QVERIFY(!guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_0"))->isChecked());
}

void TestTutorialView::lineBreaksOfAStepAreKept() {
    TutorialView* guide = showGuide(1);
    // Section 10 is Sinkronisasi; its second step card is checked below.
    guide->select(10);
    auto* content = guide->findChild<QWidget*>(QStringLiteral("tutorialContent"));
    QTRY_COMPARE(content->findChild<QLabel*>(QStringLiteral("sectionTitle"))->text(),
                 QStringLiteral("Sinkronisasi"));
    auto* body = content->findChild<QWidget*>(QStringLiteral("stepCard_1"))
                     ->findChild<QLabel*>(QStringLiteral("stepBody"));
    // Five line breaks mean six lines of text.
    QCOMPARE(body->text().count(QLatin1Char('\n')), 5);
    QVERIFY(body->text().startsWith(
        QStringLiteral("Ikon awan di pojok kanan atas menunjukkan status sync:\n• ")));
    // Plain text keeps the bullets and newlines as written.
    QCOMPARE(body->textFormat(), Qt::PlainText);
    // Six lines take six line heights at least.
    QVERIFY(body->height() >= 6 * body->fontMetrics().lineSpacing());
}

void TestTutorialView::narrowWidthUsesTheTopBarAndDrawer() {
    // Level 2 sees five topics; a width of 1000 still gives the wide layout.
    TutorialView* guide = showGuide(2, 1000);
    auto* column = guide->findChild<QWidget*>(QStringLiteral("tutorialMenuColumn"));
    auto* topBar = guide->findChild<QWidget*>(QStringLiteral("tutorialTopBar"));
    QVERIFY(guide->isWide());
    QCOMPARE(column->width(), TutorialView::kMenuWidth);
    QVERIFY(column->isVisible());
    QVERIFY(topBar->isHidden());

    // Clearing the minimum size lets the window actually shrink to 520.
    m_window->setMinimumSize(0, 0);
    m_window->resize(520, 700);
    QTRY_VERIFY(!guide->isWide());
    QVERIFY(column->isHidden());
    QVERIFY(topBar->isVisible());
    auto* position = guide->findChild<QLabel*>(QStringLiteral("tutorialPosition"));
    // Position is the selected index plus one over the visible count: "1/5" at first, "5/5" after
    // choosing drawer entry 4.
    QCOMPARE(position->text(), QStringLiteral("1/5"));
    auto* menuButton = guide->findChild<QToolButton*>(QStringLiteral("pilihTopikButton"));
    QCOMPARE(menuButton->accessibleName(), QStringLiteral("Pilih Topik"));

    QTest::mouseClick(menuButton, Qt::LeftButton);
    QVERIFY(guide->isDrawerOpen());
    auto* drawer = guide->findChild<QWidget*>(QStringLiteral("tutorialDrawer"));
    // The open drawer spans the guide's full width.
    QCOMPARE(drawer->width(), guide->width());
    QTest::mouseClick(drawer->findChild<QAbstractButton*>(QStringLiteral("drawerEntry_4")),
                      Qt::LeftButton);
    QVERIFY(!guide->isDrawerOpen());
    QCOMPARE(position->text(), QStringLiteral("5/5"));
    QCOMPARE(guide->findChild<QLabel*>(QStringLiteral("tutorialTopTitle"))->text(),
             QStringLiteral("Velbo AI"));

    // Back across 600: the column returns with the same topic selected.
    m_window->resize(900, 700);
    QTRY_VERIFY(guide->isWide());
    QVERIFY(column->isVisible());
    QVERIFY(topBar->isHidden());
    // Index 4 chosen in the drawer stays selected in the column.
    QCOMPARE(guide->selectedIndex(), 4);
    QVERIFY(guide->findChild<QAbstractButton*>(QStringLiteral("tutorialEntry_4"))->isChecked());
}

void TestTutorialView::backButtonClosesTheDrawerFirst() {
    // A width of 500 starts in the narrow layout, where the drawer is available.
    TutorialView* guide = showGuide(1, 500);
    QTRY_VERIFY(!guide->isWide());
    guide->openDrawer();
    auto* back = guide->findChild<QToolButton*>(QStringLiteral("appBarBack"));
    // The first back press only closes the drawer and leaves the guide on top; the second pops it,
    // leaving just the placeholder label.
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(!guide->isDrawerOpen());
    QCOMPARE(m_navigator->top(), guide);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(m_navigator->depth(), 1);
    QVERIFY(qobject_cast<QLabel*>(m_navigator->top()));
}

// Saves three grabs: the admin wide view on Sinkronisasi, the narrow view, then the narrow view
// with the drawer open.
void TestTutorialView::screenshots() {
    PICTURES_ONLY();
    const QString dir = outputDir();
    TutorialView* guide = showGuide(1);
    guide->select(10);
    // Handles queued events so the grab shows the newly selected topic.
    QCoreApplication::processEvents();
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("tutorial_admin.png"))));
    m_window->setMinimumSize(0, 0);
    m_window->resize(480, 760);
    QTRY_VERIFY(!guide->isWide());
    QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("tutorial_narrow.png"))));
    guide->openDrawer();
    QVERIFY(
        m_window->grab().save(QDir(dir).filePath(QStringLiteral("tutorial_narrow_drawer.png"))));
}

// Saves the cashier's wide view with its five topics.
void TestTutorialView::cashierScreenshot() {
    showGuide(2);
    QCoreApplication::processEvents();
    QVERIFY(
        m_window->grab().save(QDir(outputDir()).filePath(QStringLiteral("tutorial_cashier.png"))));
}

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestTutorialView)
#include "test_tutorial_view.moc"
