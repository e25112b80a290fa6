/*
 * Runs one set of GUI tests against both the member page and the supplier page, which differ
 * mainly in their view and controller types. Page gathers, for each table, its object-name pattern
 * and the typed calls that makePage wraps in functions; pageFor picks one by the key in each data
 * row. Every test gets a fresh TestEnv with a fixed clock from init, seeds rows directly with
 * addRow, and opens the view through open. It then reads back both the cards shown and the rows
 * stored. Toasts are checked on the environment's notifier, and dialogs are found by object name.
 */
#include "core/controllers/member_controller.h"
#include "core/controllers/supplier_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/member/member_view.h"
#include "gui/views/supplier/supplier_view.h"
#include "gui/widgets/list_item_card.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using Kind = Notifier::Kind;

namespace {

// What the member and the supplier page do not share beyond their texts: the table, whose name
// is also the prefix of the page's object names, and the calls that need the page's own view and
// controller types.
struct Page {
    // The table name. It also prefixes the page's object names and, as id_ plus key, names the id
    // column used by rows and by the edit test.
    QString key;
    // Used inside names such as tambahMemberButton and hapusSupplierDialog.
    QString capitalKey;
    // Members carry a code ("MBR-YYYYMMDD-NNNN") that a stored row cannot do without.
    bool storesCodes = false;
    // These functions hide the concrete View and Controller types behind QWidget and QObject. The
    // ones taking a view cast it back with static_cast, so they may only be given a view made by
    // the same Page's makeView.
    std::function<std::unique_ptr<QWidget>(ServiceRegistry&)> makeView;
    std::function<QObject*(ServiceRegistry&)> registerController;
    std::function<bool(const ServiceRegistry&)> isControllerRegistered;
    std::function<QObject*(QWidget& view)> controllerOf;
    std::function<void(QWidget& view)> showAddForm;
    std::function<void(QWidget& view)> showEditFormOfFirst;

    // For the key member these give memberBody, memberScroll, memberEmpty and memberFormDialog;
    // the stack named by body switches between the scroll page and the empty page.
    QString body() const { return key + QStringLiteral("Body"); }
    QString scroll() const { return key + QStringLiteral("Scroll"); }
    QString empty() const { return key + QStringLiteral("Empty"); }
    QString tambahButton() const { return QStringLiteral("tambah%1Button").arg(capitalKey); }
    QString formDialog() const { return key + QStringLiteral("FormDialog"); }
    QString hapusDialog() const { return QStringLiteral("hapus%1Dialog").arg(capitalKey); }
};

// View is named by the caller, while Controller and List are deduced from the member pointer, so
// passing &MemberController::memberList makes Controller MemberController.
template <class View, class Controller, class List>
Page makePage(const QString& key, const QString& capitalKey, bool storesCodes,
              const List& (Controller::*list)() const) {
    Page page;
    page.key = key;
    page.capitalKey = capitalKey;
    page.storesCodes = storesCodes;
    page.makeView = [](ServiceRegistry& registry) -> std::unique_ptr<QWidget> {
        return std::make_unique<View>(registry);
    };
    page.registerController = [](ServiceRegistry& registry) -> QObject* {
        // The registry takes the new controller and returns a reference to the one it holds, which
        // a test later compares with the view's controller.
        return &registry.put(std::make_unique<Controller>(registry));
    };
    page.isControllerRegistered = [](const ServiceRegistry& registry) {
        return registry.isRegistered<Controller>();
    };
    page.controllerOf = [](QWidget& view) -> QObject* {
        // Returns the controller the view actually uses, whether registered earlier or created by
        // the view.
        return &static_cast<View&>(view).controller();
    };
    page.showAddForm = [](QWidget& view) { static_cast<View&>(view).showFormDialog(); };
    page.showEditFormOfFirst = [list](QWidget& view) {
        auto& typed = static_cast<View&>(view);
        // Opens the edit form for the first entry of the controller's list, so the list must not
        // be empty when this is called.
        typed.showFormDialog((typed.controller().*list)().first());
    };
    return page;
}

// `key` is the first column of every data table below: "member" or "supplier".
const Page& pageFor(const QString& key) {
    // Both pages are built once, on the first call, and shared by every test; their functions
    // capture nothing but a member pointer.
    static const Page member = makePage<MemberView>(
        QStringLiteral("member"), QStringLiteral("Member"), true, &MemberController::memberList);
    static const Page supplier =
        makePage<SupplierView>(QStringLiteral("supplier"), QStringLiteral("Supplier"), false,
                               &SupplierController::supplierList);
    // Q_ASSERT only checks in debug builds; without it, any key other than member yields the
    // supplier page.
    Q_ASSERT(key == member.key || key == supplier.key);
    return key == member.key ? member : supplier;
}

} // namespace

class TestContactViews final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTitleAndOwnsOnlyTheControllerItRegistered_data();
    void showsTitleAndOwnsOnlyTheControllerItRegistered();
    void emptyListOffersTambahSekarang_data();
    void emptyListOffersTambahSekarang();
    void addsTrimmedTextsThroughTheForm_data();
    void addsTrimmedTextsThroughTheForm();
    void blankNameIsRefusedUnderTheField_data();
    void blankNameIsRefusedUnderTheField();
    void editsThroughTheForm_data();
    void editsThroughTheForm();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void cardsShowOnlyTheDetailsThereAre_data();
    void cardsShowOnlyTheDetailsThereAre();
    void grabsThePage_data();
    void grabsThePage();

    void memberAddedThroughTheFormGetsTheCodeOfTheDay();
    void memberEditKeepsTheCode();
    void supplierNamesMayRepeat();

private:
    void open(const Page& page);
    qint64 addRow(const Page& page, const QString& nama, const QVariant& telepon = {},
                  const QVariant& alamat = {});
    QStringList shownNames(const Page& page) const;
    ListItemCard* card(const QString& nama) const;
    sql::Rows rows(const Page& page);

    // Rebuilt in init and dropped in cleanup, the view before the environment, since the view was
    // built from the environment's registry.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QWidget> m_view;
};

void TestContactViews::initTestCase() {
    Theme::apply(*qApp);
}

void TestContactViews::init() {
    m_env = std::make_unique<TestEnv>();
    // A fixed clock makes the code a member gets on the day predictable.
    m_env->clock().set(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
}

void TestContactViews::cleanup() {
    m_view.reset();
    m_env.reset();
}

void TestContactViews::open(const Page& page) {
    // Replaces any view already open, destroying the old one.
    m_view = page.makeView(m_env->registry());
    m_view->resize(1280, 800);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

// Inserts straight into the table through sql::insert, bypassing the controller and the forms, and
// returns the new id. A telephone or address not given stays a null QVariant.
qint64 TestContactViews::addRow(const Page& page, const QString& nama, const QVariant& telepon,
                                const QVariant& alamat) {
    QVariantMap values{
        {QStringLiteral("nama"), nama},
        {QStringLiteral("telepon"), telepon},
        {QStringLiteral("alamat"), alamat},
        {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}};
    // Member rows need a code, numbered by the rows already stored plus one and padded to four
    // digits, so the first row gets 0001 and the second 0002. The day in the code is the
    // created_at day, not the clock's.
    if (page.storesCodes) {
        const qint64 n = rows(page).size() + 1;
        values.insert(QStringLiteral("kode_member"),
                      QStringLiteral("MBR-20240501-%1").arg(n, 4, 10, QLatin1Char('0')));
    }
    return sql::insert(m_env->db(), page.key, values);
}

QStringList TestContactViews::shownNames(const Page& page) const {
    QStringList names;
    auto* body = m_view->findChild<QStackedWidget*>(page.body());
    // Returns nothing while the body is missing or shows another page, such as the empty state.
    if (!body || body->currentWidget()->objectName() != page.scroll())
        return names;
    // Titles come in the order findChildren returns the cards.
    for (auto* card : body->currentWidget()->findChildren<ListItemCard*>())
        names << card->title();
    return names;
}

ListItemCard* TestContactViews::card(const QString& nama) const {
    return cardTitled(m_view.get(), nama);
}

sql::Rows TestContactViews::rows(const Page& page) {
    return sql::select(m_env->db(),
                       QStringLiteral("SELECT * FROM %1 ORDER BY id_%1").arg(page.key));
}

void TestContactViews::showsTitleAndOwnsOnlyTheControllerItRegistered_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("registeredBefore");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("addText");
    // Four rows: each page, with the controller either registered by the test before the view
    // opens or left to the view.
    for (const bool registeredBefore : {false, true}) {
        const char* how = registeredBefore ? "already registered" : "page registers it";
        QTest::addRow("member: %s", how) << "member" << registeredBefore << "Data Member"
                                         << "Kelola data pelanggan member"
                                         << "Tambah Member";
        QTest::addRow("supplier: %s", how) << "supplier" << registeredBefore << "Data Supplier"
                                           << "Kelola data pemasok / supplier"
                                           << "Tambah Supplier";
    }
}

void TestContactViews::showsTitleAndOwnsOnlyTheControllerItRegistered() {
    QFETCH(QString, key);
    QFETCH(bool, registeredBefore);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, addText);
    // The page entry is chosen by the row's key.
    const Page& page = pageFor(key);
    ServiceRegistry& registry = m_env->registry();
    QObject* before = nullptr;
    if (registeredBefore)
        before = page.registerController(registry);
    open(page);
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), title);
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageSubtitle"))->text(), subtitle);
    QCOMPARE(m_view->findChild<QPushButton*>(page.tambahButton())->text(), addText);
    // Only when the test registered a controller is there one to compare with.
    if (before)
        QCOMPARE(page.controllerOf(*m_view), before);

    // Destroying the view removes only a controller it registered itself; one the test put there
    // stays.
    m_view.reset();
    QCOMPARE(page.isControllerRegistered(registry), registeredBefore);
}

void TestContactViews::emptyListOffersTambahSekarang_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QString>("formTitle");
    QTest::addColumn<QString>("namaLabel");
    QTest::newRow("member") << "member"
                            << "Belum ada data member"
                            << "Tambah Member"
                            << "Nama Member *";
    QTest::newRow("supplier") << "supplier"
                              << "Belum ada data supplier"
                              << "Tambah Supplier"
                              << "Nama Supplier *";
}

void TestContactViews::emptyListOffersTambahSekarang() {
    QFETCH(QString, key);
    QFETCH(QString, emptyText);
    QFETCH(QString, formTitle);
    QFETCH(QString, namaLabel);
    const Page& page = pageFor(key);
    open(page);
    auto* body = m_view->findChild<QStackedWidget*>(page.body());
    // With no rows the stack shows the empty page, whose button opens the add form.
    QCOMPARE(body->currentWidget()->objectName(), page.empty());
    QCOMPARE(body->currentWidget()->findChild<QLabel*>(QStringLiteral("emptyStateText"))->text(),
             emptyText);
    auto* button =
        body->currentWidget()->findChild<QPushButton*>(QStringLiteral("emptyStateButton"));
    QCOMPARE(button->text(), QStringLiteral("Tambah Sekarang"));
    QTest::mouseClick(button, Qt::LeftButton);

    // The add form is found by the page's form dialog name and must carry the add title and a
    // Tambah button.
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(), formTitle);
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("Tambah"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaField"));
    QCOMPARE(nama->accessibleName(), namaLabel);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField"))->accessibleName(),
             QStringLiteral("Telepon"));
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField"))->accessibleName(),
             QStringLiteral("Alamat"));
    // Focus reaches the name field only after the dialog appears, hence the retry.
    QTRY_COMPARE(QApplication::focusWidget(), nama);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);
    // Batal closes the form without storing anything.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(rows(page).isEmpty());
}

void TestContactViews::addsTrimmedTextsThroughTheForm_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("details");
    // The member card starts with its code line. Neither card has a telephone line, since the
    // telephone is left blank below.
    QTest::newRow("member") << "member"
                            << "Member \"Budi Santoso\" berhasil ditambahkan"
                            << QStringList{"Kode: MBR-20240517-0001", "📍 Jl. Melati 5"};
    QTest::newRow("supplier") << "supplier"
                              << "Supplier \"Budi Santoso\" berhasil ditambahkan"
                              << QStringList{"📍 Jl. Melati 5"};
}

void TestContactViews::addsTrimmedTextsThroughTheForm() {
    QFETCH(QString, key);
    QFETCH(QString, toast);
    QFETCH(QStringList, details);
    const Page& page = pageFor(key);
    open(page);
    QTest::mouseClick(m_view->findChild<QPushButton*>(page.tambahButton()), Qt::LeftButton);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    // Name and address are typed with spaces around them and the telephone as spaces only, so
    // trimming is exercised on every field.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")),
                     QStringLiteral("  Budi Santoso "));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField")),
                     QStringLiteral("   "));
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField")),
                     QStringLiteral(" Jl. Melati 5  "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The latest notification is a success toast naming the trimmed name.
    QCOMPARE(m_env->notifier().last().kind, Kind::Sukses);
    QCOMPARE(m_env->notifier().lastMessage(), toast);
    const sql::Rows stored = rows(page);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Budi Santoso"));
    QCOMPARE(stored[0].value(QStringLiteral("alamat")).toString(), QStringLiteral("Jl. Melati 5"));
    // A blank telephone is stored as empty text, not as a missing value.
    QVERIFY(!stored[0].value(QStringLiteral("telepon")).isNull());
    QCOMPARE(stored[0].value(QStringLiteral("telepon")).toString(), QString());
    // The new row appears as the only card.
    QCOMPARE(shownNames(page), QStringList{QStringLiteral("Budi Santoso")});
    QCOMPARE(card(QStringLiteral("Budi Santoso"))->details(), details);
}

void TestContactViews::blankNameIsRefusedUnderTheField_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("nama");
    // For each page, an empty name and a name of spaces only, making four rows in all.
    for (const char* key : {"member", "supplier"}) {
        QTest::addRow("%s: empty", key) << key << QString();
        QTest::addRow("%s: blanks", key) << key << "    ";
    }
}

void TestContactViews::blankNameIsRefusedUnderTheField() {
    QFETCH(QString, key);
    QFETCH(QString, nama);
    const Page& page = pageFor(key);
    open(page);
    // Opens the add form by calling the view directly instead of through its button.
    page.showAddForm(*m_view);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("namaFieldError"));
    QVERIFY(error);
    QVERIFY(!error->isVisible());
    // A telephone is typed too, so the name is the only reason for refusal.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")), nama);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField")),
                     QStringLiteral("0812"));
    // Nothing is checked before the confirm button is pressed.
    QVERIFY(!error->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Wajib diisi"));
    // The form stays open as the active modal, no notification is shown and nothing is stored.
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QVERIFY(m_env->notifier().isEmpty());
    QVERIFY(rows(page).isEmpty());
    // Closes the form so it does not outlive the test.
    dialog->reject();
}

void TestContactViews::editsThroughTheForm_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("formTitle");
    QTest::addColumn<QString>("toast");
    QTest::newRow("member") << "member"
                            << "Edit Member"
                            << "Member diperbarui";
    QTest::newRow("supplier") << "supplier"
                              << "Edit Supplier"
                              << "Supplier diperbarui";
}

void TestContactViews::editsThroughTheForm() {
    QFETCH(QString, key);
    QFETCH(QString, formTitle);
    QFETCH(QString, toast);
    const Page& page = pageFor(key);
    // The row is seeded directly, so the form must load these stored values.
    const qint64 id =
        addRow(page, QStringLiteral("Siti"), QStringLiteral("0811"), QStringLiteral("Jl. A"));
    open(page);
    ListItemCard* siti = card(QStringLiteral("Siti"));
    QVERIFY(siti);
    QCOMPARE(siti->editButton()->accessibleName(), QStringLiteral("Edit"));
    QTest::mouseClick(siti->editButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(), formTitle);
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QCOMPARE(confirm->text(), QStringLiteral("Simpan"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaField"));
    auto* telepon = dialog->findChild<QLineEdit*>(QStringLiteral("teleponField"));
    auto* alamat = dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField"));
    QCOMPARE(nama->text(), QStringLiteral("Siti"));
    QCOMPARE(telepon->text(), QStringLiteral("0811"));
    QCOMPARE(alamat->toPlainText(), QStringLiteral("Jl. A"));
    // Only name and telephone change; the address is left as loaded.
    typeInto(nama, QStringLiteral("Siti Aminah"));
    typeInto(telepon, QStringLiteral("0811-222"));
    QTest::mouseClick(confirm, Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(Kind::Sukses, toast));
    const sql::Rows stored = rows(page);
    QCOMPARE(stored.size(), 1);
    // The same row is updated in place, not replaced by a new one.
    QCOMPARE(stored[0].value(QStringLiteral("id_") + key).toLongLong(), id);
    QCOMPARE(stored[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Siti Aminah"));
    QCOMPARE(stored[0].value(QStringLiteral("telepon")).toString(), QStringLiteral("0811-222"));
    // The edited row has is_synced at 0.
    QCOMPARE(stored[0].value(QStringLiteral("is_synced")).toLongLong(), 0);
    QCOMPARE(shownNames(page), QStringList{QStringLiteral("Siti Aminah")});
}

void TestContactViews::deleteAsksFirst_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("confirmTitle");
    QTest::addColumn<QString>("confirmMessage");
    QTest::addColumn<QString>("toast");
    // Four rows: each page, with the deletion either confirmed or cancelled.
    for (const bool confirm : {false, true}) {
        const char* how = confirm ? "Hapus deletes it" : "Batal keeps it";
        QTest::addRow("member: %s", how) << "member" << confirm << "Hapus Member?"
                                         << "Yakin hapus member \"Budi\"?"
                                         << "Member berhasil dihapus";
        QTest::addRow("supplier: %s", how) << "supplier" << confirm << "Hapus Supplier?"
                                           << "Yakin hapus supplier \"Budi\"?"
                                           << "Supplier berhasil dihapus";
    }
}

void TestContactViews::deleteAsksFirst() {
    QFETCH(QString, key);
    QFETCH(bool, confirm);
    QFETCH(QString, confirmTitle);
    QFETCH(QString, confirmMessage);
    QFETCH(QString, toast);
    const Page& page = pageFor(key);
    // Two rows are stored, so the check can see that only the chosen one goes.
    addRow(page, QStringLiteral("Budi"));
    addRow(page, QStringLiteral("Siti"));
    open(page);
    ListItemCard* budi = card(QStringLiteral("Budi"));
    QVERIFY(budi);
    QCOMPARE(budi->deleteButton()->accessibleName(), QStringLiteral("Hapus"));
    QTest::mouseClick(budi->deleteButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(page.hapusDialog());
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(), confirmTitle);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(), confirmMessage);
    auto* hapus = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    // The confirm button is marked with the danger variant.
    QCOMPARE(hapus->property("variant").toString(), QStringLiteral("danger"));
    QTest::mouseClick(confirm ? hapus
                              : dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);

    // Both choices close the confirm dialog. Only Hapus removes Budi and shows the toast; Batal
    // leaves both cards and no notification, with Siti listed before Budi although Budi was stored
    // first.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (confirm) {
        QVERIFY(m_env->notifier().contains(Kind::Sukses, toast));
        QCOMPARE(shownNames(page), QStringList{QStringLiteral("Siti")});
    } else {
        QVERIFY(m_env->notifier().isEmpty());
        QCOMPARE(shownNames(page), (QStringList{QStringLiteral("Siti"), QStringLiteral("Budi")}));
    }
}

void TestContactViews::cardsShowOnlyTheDetailsThereAre_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("lengkapDetails");
    QTest::addColumn<QStringList>("kosongDetails");
    QTest::newRow("member") << "member"
                            << QStringList{"Kode: MBR-20240501-0001", "📞 0812-3456",
                                           "📍 Jl. Mawar 1"}
                            << QStringList{"Kode: MBR-20240501-0002"};
    QTest::newRow("supplier") << "supplier" << QStringList{"📞 0812-3456", "📍 Jl. Mawar 1"}
                              << QStringList();
}

void TestContactViews::cardsShowOnlyTheDetailsThereAre() {
    QFETCH(QString, key);
    QFETCH(QStringList, lengkapDetails);
    QFETCH(QStringList, kosongDetails);
    const Page& page = pageFor(key);
    addRow(page, QStringLiteral("Lengkap"), QStringLiteral("0812-3456"),
           QStringLiteral("Jl. Mawar 1"));
    // An empty telephone string and a null address must both give no detail line.
    addRow(page, QStringLiteral("Kosong"), QStringLiteral(""), QVariant());
    open(page);
    QCOMPARE(card(QStringLiteral("Lengkap"))->details(), lengkapDetails);
    QCOMPARE(card(QStringLiteral("Kosong"))->details(), kosongDetails);
    // A card with no details still has an avatar picture.
    auto* avatar = card(QStringLiteral("Kosong"))->findChild<QLabel*>(QStringLiteral("cardAvatar"));
    QVERIFY(avatar);
    QVERIFY(!avatar->pixmap().isNull());
}

void TestContactViews::grabsThePage_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<QStringList>>("people");
    QTest::newRow("member") << "member"
                            << QList<QStringList>{
                                   {"Budi Santoso", "0812-3456-7890", "Jl. Melati No. 5, Bandung"},
                                   {"Siti Aminah", "0813-2233-4455", ""},
                                   {"Andi Wijaya", "", "Perumahan Griya Asri Blok C2"},
                                   {"Dewi Lestari", "0857-1122-3344", "Jl. Kenanga 12"},
                                   {"Rudi Hartono", "", ""},
                                   {"Maya Sari", "0821-9988-7766",
                                    "Jl. Cempaka Putih Raya 40, Jakarta Pusat"},
                                   {"Agus Salim", "0811-000-111", "Gg. Mawar 3"},
                               };
    QTest::newRow("supplier")
        << "supplier"
        << QList<QStringList>{
               {"PT Sumber Makmur", "021-555-0192", "Jl. Industri Raya 8, Bekasi"},
               {"CV Sinar Jaya Abadi", "0812-7788-9900", ""},
               {"UD Tani Subur", "", "Pasar Induk Caringin Blok B-12, Bandung"},
               {"Distributor Kopi Nusantara", "0857-3344-1122", "Jl. Gatot Subroto 101"},
               {"Toko Grosir Sejahtera", "", ""},
               {"PT Indo Minuman Segar", "021-8899-1234", "Kawasan Industri Pulogadung"},
           };
}

void TestContactViews::grabsThePage() {
    PICTURES_ONLY();
    QFETCH(QString, key);
    QFETCH(QList<QStringList>, people);
    const Page& page = pageFor(key);
    for (const QStringList& p : people)
        addRow(page, p[0], p[1], p[2]);
    open(page);
    // Pictures are taken of the filled list, of the edit form for the first listed entry, of the
    // add form refused for its empty name, and of the empty page.
    QVERIFY(grabTo(m_view.get(), key + QStringLiteral("_view.png")));

    page.showEditFormOfFirst(*m_view);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    QVERIFY(grabTo(dialog, key + QStringLiteral("_form_edit.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    page.showAddForm(*m_view);
    dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    // Confirming with the name left empty brings up the refusal under the field for the picture.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
    QVERIFY(grabTo(dialog, key + QStringLiteral("_form_refused.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // The view is dropped before the rows are deleted, so the reopened view loads from an empty
    // table and shows its empty page.
    m_view.reset();
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM ") + key);
    open(page);
    QVERIFY(grabTo(m_view.get(), key + QStringLiteral("_view_empty.png")));
}

void TestContactViews::memberAddedThroughTheFormGetsTheCodeOfTheDay() {
    const Page& page = pageFor(QStringLiteral("member"));
    open(page);
    QTest::mouseClick(m_view->findChild<QPushButton*>(page.tambahButton()), Qt::LeftButton);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    // The name is typed with spaces around it; only the stored code is checked here.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")),
                     QStringLiteral("  Budi Santoso "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    const sql::Rows stored = rows(page);
    QCOMPARE(stored.size(), 1);
    // A member added through the form gets a code with the clock's day and the number 0001, since
    // the table was empty.
    QCOMPARE(stored[0].value(QStringLiteral("kode_member")).toString(),
             QStringLiteral("MBR-20240517-0001"));
}

void TestContactViews::memberEditKeepsTheCode() {
    const Page& page = pageFor(QStringLiteral("member"));
    const qint64 id =
        addRow(page, QStringLiteral("Siti"), QStringLiteral("0811"), QStringLiteral("Jl. A"));
    open(page);
    ListItemCard* siti = card(QStringLiteral("Siti"));
    QVERIFY(siti);
    QTest::mouseClick(siti->editButton(), Qt::LeftButton);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")),
             QStringLiteral("Siti Aminah"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    const sql::Rows stored = rows(page);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].value(QStringLiteral("id_member")).toLongLong(), id);
    QCOMPARE(stored[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Siti Aminah"));
    // The code set by addRow, with the created_at day, survives the edit unchanged, although the
    // name changes and the clock shows another day.
    QCOMPARE(stored[0].value(QStringLiteral("kode_member")).toString(),
             QStringLiteral("MBR-20240501-0001"));
}

void TestContactViews::supplierNamesMayRepeat() {
    const Page& page = pageFor(QStringLiteral("supplier"));
    // A supplier already stored under the same name does not block adding another.
    addRow(page, QStringLiteral("CV Maju"));
    open(page);
    page.showAddForm(*m_view);
    QDialog* dialog = waitForDialog(page.formDialog());
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")),
                     QStringLiteral("CV Maju"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(
        Kind::Sukses, QStringLiteral("Supplier \"CV Maju\" berhasil ditambahkan")));
    // Both rows are listed, each as its own card.
    QCOMPARE(shownNames(page), (QStringList{QStringLiteral("CV Maju"), QStringLiteral("CV Maju")}));
}

QTEST_MAIN(TestContactViews)
#include "test_contact_views.moc"
