// The whole program on a large generated shop: start, splash, log in against tarvo-cloud, then
// the catalogue pages (and the till) open on the shop's data. Screenshots of each page go to
// $TARVO_TEST_OUTPUT. TARVO_SHOP_DB names an existing shop file to use instead of generating a
// small one (for looking at the full-size shop by hand).
#include "app_session.h"
#include "cloud_server.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "gui/app/navigator.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/widgets/card_list.h"
#include "gui/widgets/list_item_card.h"
#include "test_env.h"
#include "test_output.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Credentials the cloud account is created with in initTestCase; the same pair is then typed into
// the login screen, so the two must match for the login to pass.
const QString kEmail = QStringLiteral("pemilik@toko.id");
const QString kPassword = QStringLiteral("rahasia-toko-123");

// Builds "SELECT COUNT(*) AS n FROM <table>" by appending the name, so `table` must be a plain
// table name; only names from this test's data rows are passed. The result is dereferenced without
// a check, which holds because COUNT(*) always yields exactly one row.
qint64 countRows(QSqlDatabase db, const QString& table) {
    return sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
        ->value(QStringLiteral("n"))
        .toLongLong();
}

} // namespace

// All data rows share one running program: initTestCase builds the shop file, the cloud, the
// environment and the logged-in app once, and each row of catalogPagesShowTheShop only switches
// the same window to another page.
class TestShopPages final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void catalogPagesShowTheShop_data();
    void catalogPagesShowTheShop();

private:
    // Finds the MainLayout among the window's children on every call, so it returns null while
    // that layout is not in the window.
    MainLayout* layout() const;

    // Holds the shop file for the whole run; the folder is deleted when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_shopFile;
    std::unique_ptr<CloudServerProcess> m_cloud;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PosApp> m_app;
};

void TestShopPages::initTestCase() {
    Theme::apply(*qApp);
    QVERIFY(m_dir.isValid());
    m_shopFile = m_dir.filePath(QStringLiteral("shop.db"));
    // A given shop file is copied into the temporary folder rather than opened in place, so the
    // run never writes to it.
    const QString given = qEnvironmentVariable("TARVO_SHOP_DB");
    if (!given.isEmpty()) {
        QVERIFY2(QFile::copy(given, m_shopFile), qPrintable(given));
    } else {
        // Without a given file, a small shop is generated: 3000 products and 14 days at 40 sales
        // per day. The generator gets up to two minutes, and a non-zero exit fails the setup with
        // its stderr as the message.
        QProcess gen;
        gen.start(QStringLiteral(GEN_SHOP_EXE),
                  {QStringLiteral("--out"), m_shopFile, QStringLiteral("--products"),
                   QStringLiteral("3000"), QStringLiteral("--days"), QStringLiteral("14"),
                   QStringLiteral("--sales-per-day"), QStringLiteral("40")});
        QVERIFY(gen.waitForFinished(120000));
        QVERIFY2(gen.exitCode() == 0, gen.readAllStandardError().constData());
    }

    m_cloud = std::make_unique<CloudServerProcess>();
    QVERIFY2(m_cloud->addUser(kEmail, QStringLiteral("Bu Sari"), 1, kPassword),
             qPrintable(m_cloud->errorString()));
    QVERIFY2(m_cloud->start(), qPrintable(m_cloud->errorString()));

    m_env = std::make_unique<TestEnv>();
    ServiceRegistry& registry = m_env->registry();
    // The environment's own DatabaseHelper is swapped for one on the shop file, built with the
    // environment's clock, before the app is started on that registry.
    registry.remove<DatabaseHelper>();
    auto& helper = registry.put(std::make_unique<DatabaseHelper>(m_shopFile, &m_env->clock()));
    helper.database();
    m_app = startPosApp(*m_env, m_cloud->origin(), kEmail);
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    // Through the login screen as the owner would.
    QVERIFY(loginThroughTheScreen(*m_app, kEmail, kPassword));
    // Checked in the controller as well as on screen, so a login screen that merely closed does
    // not pass.
    QVERIFY(registry.get<AuthController>().isLoggedIn());
    // Logging in kept the shop.
    QVERIFY(countRows(helper.database(), QStringLiteral("produk")) > 0);
}

void TestShopPages::cleanupTestCase() {
    // The app goes first because it was started on the environment's registry; the cloud is
    // stopped last, after the till no longer talks to it.
    m_app.reset();
    m_env.reset();
    if (m_cloud)
        m_cloud->stop();
}

MainLayout* TestShopPages::layout() const {
    return m_app->window()->findChild<MainLayout*>();
}

// Each row names the navigation index, the objectName of the page's view, the table whose rows the
// page shows, and the objectName prefix of its cards.
void TestShopPages::catalogPagesShowTheShop_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("cardPrefix"); // empty: the page pages its rows
    QTest::newRow("produk") << int(NavigationController::Produk) << "produkView"
                            << "produk"
                            << "";
    QTest::newRow("kategori") << int(NavigationController::Kategori) << "kategoriView"
                              << "kategori"
                              << "kategoriCard_";
    QTest::newRow("member") << int(NavigationController::Member) << "memberView"
                            << "member"
                            << "memberCard_";
    QTest::newRow("supplier") << int(NavigationController::Supplier) << "supplierView"
                              << "supplier"
                              << "supplierCard_";
}

void TestShopPages::catalogPagesShowTheShop() {
    QFETCH(int, page);
    QFETCH(QString, view);
    QFETCH(QString, table);
    QFETCH(QString, cardPrefix);
    ServiceRegistry& registry = m_env->registry();
    // The expected count is read from the database before navigating, so each page is checked
    // against the shop file's real size.
    const qint64 rows = countRows(registry.get<DatabaseHelper>().database(), table);
    QVERIFY(rows > 0);

    registry.get<NavigationController>().changeIndex(page);
    // The view is either the shown page itself or a descendant of it with that objectName; null
    // while no page is shown yet.
    const auto findView = [&]() -> QWidget* {
        QWidget* shown = layout()->currentPage();
        if (!shown)
            return nullptr;
        return shown->objectName() == view ? shown : shown->findChild<QWidget*>(view);
    };
    QWidget* viewWidget = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((viewWidget = findView()) != nullptr, 10000);

    if (cardPrefix.isEmpty()) {
        QLabel* counter = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (counter = viewWidget->findChild<QLabel*>(QStringLiteral("counterLabel"))) &&
                counter->isVisible() && counter->text().endsWith(QStringLiteral(" produk")),
            20000);
        // With the generated 3000 products this reads "Menampilkan 12 dari 3000 produk": one page
        // of 12 out of every row.
        QCOMPARE(counter->text(), QStringLiteral("Menampilkan 12 dari %1 produk").arg(rows));
    } else {
        // Every row is in the list; cards are made only for the rows in view.
        CardList* list = nullptr;
        // The list is found by the name table + "Scroll", e.g. "memberScroll", and its row count
        // must equal the whole table.
        QTRY_VERIFY_WITH_TIMEOUT(
            (list = viewWidget->findChild<CardList*>(table + QStringLiteral("Scroll"))) &&
                list->isVisible() && list->rowCount() == rows,
            20000);
        // Matches the prefix followed by digits only, e.g. "kategoriCard_7". The prefix is escaped
        // so its characters are matched literally.
        const QRegularExpression cardName(
            QStringLiteral("^%1\\d+$").arg(QRegularExpression::escape(cardPrefix)));
        const qsizetype built = viewWidget->findChildren<ListItemCard*>(cardName).size();
        QVERIFY(built > 0);
        // Fewer than 60 built cards for the whole table shows that cards exist only for rows in
        // view.
        QVERIFY(built < 60);
        const int last = int(rows) - 1;
        // Scrolling to the last row must build that row's card, named after the row's id. The
        // count afterwards staying under 60 shows that cards for rows that left the view do not
        // pile up.
        list->scrollToRow(last);
        QVERIFY(list->cardAt(last));
        QCOMPARE(list->cardAt(last)->objectName(), cardPrefix + QString::number(list->row(last).id));
        QVERIFY(viewWidget->findChildren<ListItemCard*>(cardName).size() < 60);
        list->scrollToRow(0);
    }
    // An empty notifier means no error was reported while the page loaded.
    QVERIFY(m_env->notifier().isEmpty());
    // Lets pending events run for 100 ms before the window is grabbed into shop_<table>.png.
    QTest::qWait(100);
    QVERIFY(m_app->window()->grab().save(
        QDir(outputDir()).filePath(QStringLiteral("shop_%1.png").arg(table))));
}

QTEST_MAIN(TestShopPages)
#include "test_shop_pages.moc"
