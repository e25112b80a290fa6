/*
 * Drives the category page through its widgets and checks both what it shows and what lands in the
 * database. Each test gets a fresh TestEnv from init(), seeds rows straight into the kategori
 * table with addRow, and then calls open() so the page loads those rows. Helpers read the page
 * back. bodyPage reports which page of the kategoriBody stack is current, shownNames lists card
 * titles only while the list page is shown, and kategoriCount counts stored rows. Dialogs are
 * found with waitForDialog and driven by clicks and typing, while the environment's notifier
 * records every toast so the tests can check it.
 */
#include "core/controllers/kategori_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/kategori/kategori_view.h"
#include "gui/widgets/list_item_card.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;

class TestKategoriView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTitleAndOwnsOnlyTheControllerItRegistered_data();
    void showsTitleAndOwnsOnlyTheControllerItRegistered();
    void emptyListOffersTambahSekarang();
    void addsThroughTheForm();
    void blankNameIsRefusedWithAWarning();
    void takenNameShowsTheErrorToast();
    void renamesThroughTheForm();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void searchNarrowsTheListAndTheCounter();
    void namesAndTypedTextsShowAsTyped();
    void grabsThePage();

private:
    void open();
    void addRow(const QString& nama);
    QStringList shownNames() const;
    QString bodyPage() const;
    ListItemCard* card(const QString& nama) const;
    int kategoriCount();

    // Recreated for every test by init(), so each test starts from an empty database and an empty
    // notifier.
    std::unique_ptr<TestEnv> m_env;
    // Set only by open(), and destroyed before m_env in cleanup() because the view is built on
    // that environment's registry.
    std::unique_ptr<KategoriView> m_view;
};

// Applies the application theme once for the whole run, before any view is built.
void TestKategoriView::initTestCase() {
    Theme::apply(*qApp);
}

void TestKategoriView::init() {
    m_env = std::make_unique<TestEnv>();
}

void TestKategoriView::cleanup() {
    // The view goes first. Destroying it can unregister the controller it put into the registry,
    // which lives in m_env, as the ownership test shows.
    m_view.reset();
    m_env.reset();
}

void TestKategoriView::open() {
    // A fresh view is built on each call. Tests that call open() a second time reset m_view first,
    // so the new page reads the rows as they are now.
    m_view = std::make_unique<KategoriView>(m_env->registry());
    m_view->resize(1280, 800);
    m_view->show();
    // Waiting for exposure means that later mouse clicks and focus checks land on widgets that are
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestKategoriView::addRow(const QString& nama) {
    // Writes straight to the table without going through the controller, using one fixed
    // created_at, so rows differ only by name and id. The view must be opened afterwards to see
    // them.
    sql::insert(m_env->db(), QStringLiteral("kategori"),
                {{QStringLiteral("nama_kategori"), nama},
                 {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

QStringList TestKategoriView::shownNames() const {
    QStringList names;
    auto* body = m_view->findChild<QStackedWidget*>(QStringLiteral("kategoriBody"));
    // Returns an empty list whenever the stack shows the empty or no-result page instead of the
    // list, so an empty result here also covers those pages.
    if (!body || body->currentWidget()->objectName() != QStringLiteral("kategoriListPage"))
        return names;
    // The ordering checks below treat the order in which these titles are collected as the
    // on-screen order.
    for (auto* card : body->currentWidget()->findChildren<ListItemCard*>())
        names << card->title();
    return names;
}

QString TestKategoriView::bodyPage() const {
    auto* body = m_view->findChild<QStackedWidget*>(QStringLiteral("kategoriBody"));
    // Returns an empty string when the stack is missing, so a page comparison fails instead of
    // crashing.
    return body ? body->currentWidget()->objectName() : QString();
}

ListItemCard* TestKategoriView::card(const QString& nama) const {
    // Searches every card under the view, whichever page is current, and returns null when no
    // title matches exactly.
    for (auto* card : m_view->findChildren<ListItemCard*>()) {
        if (card->title() == nama)
            return card;
    }
    return nullptr;
}

int TestKategoriView::kategoriCount() {
    // Counts rows by fetching them all, which is enough for the handful of rows each test stores.
    return int(sql::select(m_env->db(), QStringLiteral("SELECT * FROM kategori")).size());
}

void TestKategoriView::showsTitleAndOwnsOnlyTheControllerItRegistered_data() {
    // Runs the ownership test twice: once with an empty registry, and once with a controller put
    // there beforehand.
    QTest::addColumn<bool>("registeredBefore");
    QTest::newRow("page registers it") << false;
    QTest::newRow("already registered") << true;
}

void TestKategoriView::showsTitleAndOwnsOnlyTheControllerItRegistered() {
    QFETCH(bool, registeredBefore);
    ServiceRegistry& registry = m_env->registry();
    KategoriController* before = nullptr;
    if (registeredBefore)
        before = &registry.put(std::make_unique<KategoriController>(registry));
    open();
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(),
             QStringLiteral("Data Kategori"));
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageSubtitle"))->text(),
             QStringLiteral("Kelola kategori produk"));
    QVERIFY(registry.isRegistered<KategoriController>());
    if (before)
        QCOMPARE(&m_view->controller(), before);

    // Destroying the view must leave the registry as it found it. The controller stays registered
    // only if it was there before, and in that case it is still the same object.
    m_view.reset();
    QCOMPARE(registry.isRegistered<KategoriController>(), registeredBefore);
    if (before)
        QCOMPARE(registry.find<KategoriController>(), before);
}

void TestKategoriView::emptyListOffersTambahSekarang() {
    open();
    // With no rows, the stack opens on the empty page, and that page's button opens the add form.
    QCOMPARE(bodyPage(), QStringLiteral("kategoriEmpty"));
    auto* empty = m_view->findChild<QWidget*>(QStringLiteral("kategoriEmpty"));
    QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("emptyStateText"))->text(),
             QStringLiteral("Belum ada kategori"));
    auto* button = empty->findChild<QPushButton*>(QStringLiteral("emptyStateButton"));
    QCOMPARE(button->text(), QStringLiteral("Tambah Sekarang"));
    QTest::mouseClick(button, Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(),
             QStringLiteral("Tambah Kategori"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("Tambah"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaKategoriField"));
    QCOMPARE(nama->accessibleName(), QStringLiteral("Nama Kategori"));
    // The name field takes focus once the dialog is up, so typing can start at once.
    QTRY_COMPARE(QApplication::focusWidget(), nama);

    // "Batal" closes it and nothing is stored.
    QTest::keyClicks(nama, QStringLiteral("Minuman"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(kategoriCount(), 0);
    QVERIFY(m_env->notifier().isEmpty());
}

void TestKategoriView::addsThroughTheForm() {
    // One row exists first, so the new row's position relative to it can be checked.
    addRow(QStringLiteral("Makanan"));
    open();
    QTest::mouseClick(m_view->findChild<QPushButton*>(QStringLiteral("tambahKategoriButton")),
                      Qt::LeftButton);
    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaKategoriField")),
                     QStringLiteral("  Minuman  "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(
        Kind::Sukses, QStringLiteral("Kategori \"Minuman\" berhasil ditambahkan")));
    // Newest first, the name stored trimmed.
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Minuman"), QStringLiteral("Makanan")}));
    // The counter counts all rows: here the seeded row plus the new one, giving 2.
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("kategoriCounter"))->text(),
             QStringLiteral("2 kategori"));
    // Looks up the exact trimmed name, so a stored name that kept its spaces would not match.
    QVERIFY(sql::selectOne(
        m_env->db(), QStringLiteral("SELECT 1 FROM kategori WHERE nama_kategori = 'Minuman'")));
}

void TestKategoriView::blankNameIsRefusedWithAWarning() {
    open();
    // Opens the form directly, without passing a row, rather than through a button.
    m_view->showFormDialog();
    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaKategoriField")),
                     QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    // Exactly one entry, the warning, with no success or error toast alongside it.
    QCOMPARE(m_env->notifier().entries().size(), 1);
    QCOMPARE(m_env->notifier().last().kind, Kind::Peringatan);
    QCOMPARE(m_env->notifier().lastMessage(), QStringLiteral("Nama kategori wajib diisi"));
    // The dialog stays open and modal, so the name can be corrected.
    QVERIFY(dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QCOMPARE(kategoriCount(), 0);
    // Closed here so that no modal dialog is left open when the test ends.
    dialog->reject();
}

void TestKategoriView::takenNameShowsTheErrorToast() {
    // The name typed below already exists in the table.
    addRow(QStringLiteral("Minuman"));
    open();
    m_view->showFormDialog();
    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaKategoriField")),
                     QStringLiteral("Minuman"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    // Unlike the blank-name case, the dialog closes even though saving failed. The failure shows
    // only in the error toast, whose text begins with the fixed prefix.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_env->notifier().last().kind, Kind::Error);
    QVERIFY(m_env->notifier().lastMessage().startsWith(QStringLiteral("Gagal menambahkan: ")));
    // The refused insert leaves the single seeded row in place and on the list.
    QCOMPARE(kategoriCount(), 1);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Minuman")});
}

void TestKategoriView::renamesThroughTheForm() {
    addRow(QStringLiteral("Minuman"));
    // Snak is the second row inserted into this test's fresh database, so the row check at the end
    // expects its id_kategori to be 2.
    addRow(QStringLiteral("Snak"));
    open();
    ListItemCard* snak = card(QStringLiteral("Snak"));
    QVERIFY(snak);
    // The edit button has an accessible name and a tooltip with the same text.
    QCOMPARE(snak->editButton()->accessibleName(), QStringLiteral("Edit"));
    QCOMPARE(snak->editButton()->toolTip(), QStringLiteral("Edit"));
    QTest::mouseClick(snak->editButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(),
             QStringLiteral("Edit Kategori"));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QCOMPARE(confirm->text(), QStringLiteral("Simpan"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaKategoriField"));
    QCOMPARE(nama->text(), QStringLiteral("Snak"));
    // Selecting all makes the typed text replace the old name. The trailing space must be trimmed
    // before saving.
    nama->selectAll();
    QTest::keyClicks(nama, QStringLiteral("Snack "));
    QTest::mouseClick(confirm, Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(Kind::Sukses, QStringLiteral("Kategori diperbarui")));
    // The renamed row keeps its place ahead of Minuman, being the later insert.
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Snack"), QStringLiteral("Minuman")}));
    const auto row =
        sql::selectOne(m_env->db(), QStringLiteral("SELECT * FROM kategori WHERE id_kategori = 2"));
    QVERIFY(row);
    QCOMPARE(row->value(QStringLiteral("nama_kategori")).toString(), QStringLiteral("Snack"));
}

void TestKategoriView::deleteAsksFirst_data() {
    // Each data row answers the confirm dialog one way: Batal or Hapus.
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Batal keeps it") << false;
    QTest::newRow("Hapus deletes it") << true;
}

void TestKategoriView::deleteAsksFirst() {
    QFETCH(bool, confirm);
    addRow(QStringLiteral("Minuman"));
    addRow(QStringLiteral("Snack"));
    open();
    ListItemCard* snack = card(QStringLiteral("Snack"));
    QVERIFY(snack);
    QCOMPARE(snack->deleteButton()->accessibleName(), QStringLiteral("Hapus"));
    QTest::mouseClick(snack->deleteButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("hapusKategoriDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
             QStringLiteral("Hapus Kategori?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
             QStringLiteral("Yakin hapus kategori \"Snack\"?"));
    auto* hapus = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QCOMPARE(hapus->text(), QStringLiteral("Hapus"));
    QCOMPARE(hapus->property("variant").toString(), QStringLiteral("danger"));
    auto* batal = dialog->findChild<QPushButton*>(QStringLiteral("batalButton"));
    QCOMPARE(batal->text(), QStringLiteral("Batal"));
    // Clicks one of the two buttons, according to the data row.
    QTest::mouseClick(confirm ? hapus : batal, Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Hapus deletes the row and reports success. Batal closes the dialog with no toast and leaves
    // both rows.
    if (confirm) {
        QVERIFY(
            m_env->notifier().contains(Kind::Sukses, QStringLiteral("Kategori berhasil dihapus")));
        QCOMPARE(shownNames(), QStringList{QStringLiteral("Minuman")});
        QCOMPARE(kategoriCount(), 1);
    } else {
        QVERIFY(m_env->notifier().isEmpty());
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Snack"), QStringLiteral("Minuman")}));
        QCOMPARE(kategoriCount(), 2);
    }
}

// A name or a search that looks like markup is shown as typed, not rendered.
void TestKategoriView::namesAndTypedTextsShowAsTyped() {
    const QString nama = QStringLiteral("<b>Snack</b>");
    addRow(nama);
    open();
    // Plain text, and (on one line) as wide as the tags themselves.
    const auto shownAsTyped = [](QLabel* label) {
        return label && label->textFormat() == Qt::PlainText &&
               (label->wordWrap() ||
                label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()));
    };
    QLabel* title = nullptr;
    // The card's title label is found by its raw text with the tags included, matching how
    // card(nama) finds the card.
    for (auto* label : card(nama)->findChildren<QLabel*>()) {
        if (label->text() == nama)
            title = label;
    }
    QVERIFY(shownAsTyped(title));

    auto* search = m_view->findChild<QLineEdit*>(QStringLiteral("kategoriSearchField"));
    // Search text containing markup matches nothing, so the no-result page shows and must quote
    // the text literally.
    QTest::keyClicks(search, QStringLiteral("<i>zz"));
    QCOMPARE(bodyPage(), QStringLiteral("kategoriNoResult"));
    auto* noResult = m_view->findChild<QWidget*>(QStringLiteral("kategoriNoResult"))
                         ->findChild<QLabel*>(QStringLiteral("emptyStateText"));
    QCOMPARE(noResult->text(), QStringLiteral("Tidak ada kategori untuk \"<i>zz\""));
    QVERIFY(shownAsTyped(noResult));
}

void TestKategoriView::searchNarrowsTheListAndTheCounter() {
    addRow(QStringLiteral("Makanan"));
    addRow(QStringLiteral("Minuman"));
    addRow(QStringLiteral("Alat Mandi"));
    open();
    auto* search = m_view->findChild<QLineEdit*>(QStringLiteral("kategoriSearchField"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Cari nama kategori..."));
    auto* clear = search->findChild<QToolButton*>(QStringLiteral("clearSearchButton"));
    QVERIFY(clear);
    // The clear button stays hidden while the field is empty.
    QVERIFY(!clear->isVisible());
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("kategoriCounter"))->text(),
             QStringLiteral("3 kategori"));

    // Case is ignored and any part of the name matches.
    QTest::keyClicks(search, QStringLiteral(" MIN"));
    // The stored query is the typed text trimmed and lowercased, so " MIN" becomes "min".
    QCOMPARE(m_view->searchQuery(), QStringLiteral("min"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Minuman")});
    // While a query is active, the counter counts matches and adds "ditemukan". Without a query it
    // counts all rows.
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("kategoriCounter"))->text(),
             QStringLiteral("1 kategori ditemukan"));
    // Retried until the clear button shows, since it appears once the field holds text.
    QTRY_VERIFY(clear->isVisible());
    // Numbers follow the shown list.
    QCOMPARE(
        card(QStringLiteral("Minuman"))->findChild<QLabel*>(QStringLiteral("cardNumber"))->text(),
        QStringLiteral("1"));

    // After clearing and retyping, "an" occurs in all three names, so all three come back with the
    // latest insert first.
    search->clear();
    QTest::keyClicks(search, QStringLiteral("an"));
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Alat Mandi"), QStringLiteral("Minuman"),
                                        QStringLiteral("Makanan")}));
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("kategoriCounter"))->text(),
             QStringLiteral("3 kategori ditemukan"));

    // keyClicks appends, so the query becomes "anzz", which matches nothing. The no-result text
    // quotes the whole field.
    QTest::keyClicks(search, QStringLiteral("zz"));
    QCOMPARE(bodyPage(), QStringLiteral("kategoriNoResult"));
    QCOMPARE(m_view->findChild<QWidget*>(QStringLiteral("kategoriNoResult"))
                 ->findChild<QLabel*>(QStringLiteral("emptyStateText"))
                 ->text(),
             QStringLiteral("Tidak ada kategori untuk \"anzz\""));

    // The clear button empties both the field and the query, and the full list and the plain
    // counter return.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(search->text(), QString());
    QCOMPARE(m_view->searchQuery(), QString());
    QCOMPARE(shownNames().size(), 3);
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("kategoriCounter"))->text(),
             QStringLiteral("3 kategori"));
}

void TestKategoriView::grabsThePage() {
    PICTURES_ONLY();
    // Nine rows give the page a full list for the picture.
    for (const char* nama : {"Makanan Ringan", "Minuman", "Kopi & Teh", "Sembako", "Bumbu Dapur",
                             "Alat Tulis", "Perawatan Diri", "Rokok", "Frozen Food"})
        addRow(QString::fromUtf8(nama));
    open();
    // Pictures are saved under outputDir(), and each save must succeed.
    QVERIFY(m_view->grab().save(outputDir() + QStringLiteral("/kategori_view.png")));
    // Passing the first row of the controller's list opens the form filled for that row.
    m_view->showFormDialog(m_view->controller().kategoriList().first());
    QDialog* dialog = waitForDialog(QStringLiteral("kategoriFormDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->grab().save(outputDir() + QStringLiteral("/kategori_form.png")));
    // The dialog is rejected, and the test waits for it to close before replacing the view.
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // The view is destroyed before the rows are deleted and reopened afterwards, so the new page
    // loads an empty table and shows its empty state.
    m_view.reset();
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM kategori"));
    open();
    QVERIFY(m_view->grab().save(outputDir() + QStringLiteral("/kategori_view_empty.png")));
}

QTEST_MAIN(TestKategoriView)
#include "test_kategori_view.moc"
