/*
 * Drives the member page through Qt Test as a user would, then checks the member table, the
 * notifier and the shown cards. Each test function, and each data row, gets a fresh TestEnv whose
 * clock is fixed. Tests seed rows with addRow before calling open(), so the rows are in the table
 * when the page is built. Tests then click buttons or call showFormDialog, and wait for the modal
 * dialog by object name. The helpers shownNames, card and rows read back what the page shows and
 * what was stored.
 */
#include "controllers/member_controller.h"
#include "database/sql.h"
#include "test_env.h"
#include "theme/theme.h"
#include "views/member/member_view.h"
#include "widget_test_helpers.h"
#include "widgets/list_item_card.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;

// Private slots run as tests in declaration order. Each slot with a _data partner runs once per
// data row, with init and cleanup around every run.
class TestMemberView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTitleAndOwnsOnlyTheControllerItRegistered_data();
    void showsTitleAndOwnsOnlyTheControllerItRegistered();
    void emptyListOffersTambahSekarang();
    void addsTrimmedTextsThroughTheForm();
    void blankNameIsRefusedUnderTheField_data();
    void blankNameIsRefusedUnderTheField();
    void editsThroughTheFormAndKeepsTheCode();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void cardsShowOnlyTheDetailsThereAre();
    void grabsThePage();

private:
    void open();
    qint64 addRow(const QString& nama, const QVariant& telepon = {}, const QVariant& alamat = {});
    QStringList shownNames() const;
    ListItemCard* card(const QString& nama) const;
    sql::Rows rows();

    // Owns the database, registry, clock and notifier for one test. It must outlive m_view, which
    // is built on its registry.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<MemberView> m_view;
};

// Runs once before all tests, so every page and dialog is built with the application theme in
// place.
void TestMemberView::initTestCase() {
    Theme::apply(*qApp);
}

void TestMemberView::init() {
    m_env = std::make_unique<TestEnv>();
    // Pins the clock, so a member code the page generates carries a known day. Seeded rows instead
    // carry addRow's own fixed code prefix.
    m_env->clock().set(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
}

void TestMemberView::cleanup() {
    // The view goes first because it holds the environment's registry. Destroying the view also
    // unregisters a controller it registered, which needs the registry to still exist.
    m_view.reset();
    m_env.reset();
}

void TestMemberView::open() {
    m_view = std::make_unique<MemberView>(m_env->registry());
    m_view->resize(1280, 800);
    m_view->show();
    // QVERIFY returns from this void helper on failure. The calling test then goes on, but Qt Test
    // still records the failure.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

qint64 TestMemberView::addRow(const QString& nama, const QVariant& telepon,
                              const QVariant& alamat) {
    // The suffix is the row count plus one, zero-padded to four digits: an empty table gives 0001
    // and two existing rows give 0003. Missing telepon and alamat arguments are stored as null,
    // not as empty text.
    const qint64 n = rows().size() + 1;
    // The returned value is what the edit test compares with the stored id_member.
    return sql::insert(
        m_env->db(), QStringLiteral("member"),
        {{QStringLiteral("kode_member"),
          QStringLiteral("MBR-20240501-%1").arg(n, 4, 10, QLatin1Char('0'))},
         {QStringLiteral("nama"), nama},
         {QStringLiteral("telepon"), telepon},
         {QStringLiteral("alamat"), alamat},
         {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

QStringList TestMemberView::shownNames() const {
    QStringList names;
    auto* body = m_view->findChild<QStackedWidget*>(QStringLiteral("memberBody"));
    // Anything other than the scroll page, such as the memberEmpty state, yields an empty list. So
    // a test can tell an empty page from a filled one.
    if (!body || body->currentWidget()->objectName() != QStringLiteral("memberScroll"))
        return names;
    // Names come in findChildren order on the scroll page, and tests compare that order exactly.
    // Rows seeded as Budi then Siti are expected as Siti, Budi.
    for (auto* card : body->currentWidget()->findChildren<ListItemCard*>())
        names << card->title();
    return names;
}

ListItemCard* TestMemberView::card(const QString& nama) const {
    // Searches every card under the view, not only the visible page. It returns the first title
    // match, or nullptr when no card has that name.
    for (auto* card : m_view->findChildren<ListItemCard*>()) {
        if (card->title() == nama)
            return card;
    }
    return nullptr;
}

sql::Rows TestMemberView::rows() {
    // Ordering by id_member makes index 0 the earliest inserted row.
    return sql::select(m_env->db(), QStringLiteral("SELECT * FROM member ORDER BY id_member"));
}

// Covers both ownership cases: the page registers its own controller, or it finds one already in
// the registry.
void TestMemberView::showsTitleAndOwnsOnlyTheControllerItRegistered_data() {
    QTest::addColumn<bool>("registeredBefore");
    QTest::newRow("page registers it") << false;
    QTest::newRow("already registered") << true;
}

void TestMemberView::showsTitleAndOwnsOnlyTheControllerItRegistered() {
    QFETCH(bool, registeredBefore);
    ServiceRegistry& registry = m_env->registry();
    MemberController* before = nullptr;
    if (registeredBefore)
        before = &registry.put(std::make_unique<MemberController>(registry));
    open();
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(),
             QStringLiteral("Data Member"));
    QCOMPARE(m_view->findChild<QLabel*>(QStringLiteral("pageSubtitle"))->text(),
             QStringLiteral("Kelola data pelanggan member"));
    QCOMPARE(m_view->findChild<QPushButton*>(QStringLiteral("tambahMemberButton"))->text(),
             QStringLiteral("Tambah Member"));
    if (before)
        QCOMPARE(&m_view->controller(), before);

    // Destroying the page must remove the controller only if the page itself registered it. A
    // controller that was already there stays registered.
    m_view.reset();
    QCOMPARE(registry.isRegistered<MemberController>(), registeredBefore);
}

void TestMemberView::emptyListOffersTambahSekarang() {
    open();
    auto* body = m_view->findChild<QStackedWidget*>(QStringLiteral("memberBody"));
    // With no rows the stack shows the empty state instead of the scroll page.
    QCOMPARE(body->currentWidget()->objectName(), QStringLiteral("memberEmpty"));
    QCOMPARE(body->currentWidget()->findChild<QLabel*>(QStringLiteral("emptyStateText"))->text(),
             QStringLiteral("Belum ada data member"));
    auto* button =
        body->currentWidget()->findChild<QPushButton*>(QStringLiteral("emptyStateButton"));
    QCOMPARE(button->text(), QStringLiteral("Tambah Sekarang"));
    QTest::mouseClick(button, Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(),
             QStringLiteral("Tambah Member"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("Tambah"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaField"));
    QCOMPARE(nama->accessibleName(), QStringLiteral("Nama Member *"));
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField"))->accessibleName(),
             QStringLiteral("Telepon"));
    QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField"))->accessibleName(),
             QStringLiteral("Alamat"));
    // Focus arrives after the dialog is shown, so this polls instead of checking once.
    QTRY_COMPARE(QApplication::focusWidget(), nama);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);
    // Batal closes the dialog without saving, so the table stays empty.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(rows().isEmpty());
}

void TestMemberView::addsTrimmedTextsThroughTheForm() {
    open();
    QTest::mouseClick(m_view->findChild<QPushButton*>(QStringLiteral("tambahMemberButton")),
                      Qt::LeftButton);
    QDialog* dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    // Leading and trailing blanks in every field test trimming. For example, "  Budi Santoso "
    // must be stored as "Budi Santoso".
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")),
                     QStringLiteral("  Budi Santoso "));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField")),
                     QStringLiteral("   "));
    QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField")),
                     QStringLiteral(" Jl. Melati 5  "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_env->notifier().last().kind, Kind::Sukses);
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Member \"Budi Santoso\" berhasil ditambahkan"));
    const sql::Rows stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Budi Santoso"));
    QCOMPARE(stored[0].value(QStringLiteral("alamat")).toString(), QStringLiteral("Jl. Melati 5"));
    // A blank telephone is stored as empty text, not as a missing value.
    QVERIFY(!stored[0].value(QStringLiteral("telepon")).isNull());
    QCOMPARE(stored[0].value(QStringLiteral("telepon")).toString(), QString());
    // The page generated this code from the pinned clock's day and sequence 0001, because the
    // table was empty.
    QCOMPARE(stored[0].value(QStringLiteral("kode_member")).toString(),
             QStringLiteral("MBR-20240517-0001"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Budi Santoso")});
    // The card has no telephone line, because the stored telephone is empty text.
    QCOMPARE(
        card(QStringLiteral("Budi Santoso"))->details(),
        (QStringList{QStringLiteral("Kode: MBR-20240517-0001"), QStringLiteral("📍 Jl. Melati 5")}));
}

void TestMemberView::blankNameIsRefusedUnderTheField_data() {
    QTest::addColumn<QString>("nama");
    // Both an empty name and a whitespace-only name must be refused.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("    ");
}

void TestMemberView::blankNameIsRefusedUnderTheField() {
    QFETCH(QString, nama);
    open();
    m_view->showFormDialog();
    QDialog* dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("namaFieldError"));
    QVERIFY(error);
    QVERIFY(!error->isVisible());
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("namaField")), nama);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("teleponField")),
                     QStringLiteral("0812"));
    // Nothing is checked before the confirm button is pressed.
    QVERIFY(!error->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);

    // After a refused confirm, the error shows under the name field and the dialog stays the
    // active modal. Nothing is written and no notification is sent.
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), QStringLiteral("Wajib diisi"));
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QVERIFY(m_env->notifier().isEmpty());
    QVERIFY(rows().isEmpty());
    // Closes the dialog explicitly, so no modal stays open into the next test.
    dialog->reject();
}

void TestMemberView::editsThroughTheFormAndKeepsTheCode() {
    const qint64 id =
        addRow(QStringLiteral("Siti"), QStringLiteral("0811"), QStringLiteral("Jl. A"));
    open();
    ListItemCard* siti = card(QStringLiteral("Siti"));
    QVERIFY(siti);
    QCOMPARE(siti->editButton()->accessibleName(), QStringLiteral("Edit"));
    QTest::mouseClick(siti->editButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formDialogTitle"))->text(),
             QStringLiteral("Edit Member"));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    QCOMPARE(confirm->text(), QStringLiteral("Simpan"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaField"));
    auto* telepon = dialog->findChild<QLineEdit*>(QStringLiteral("teleponField"));
    auto* alamat = dialog->findChild<QPlainTextEdit*>(QStringLiteral("alamatField"));
    QCOMPARE(nama->text(), QStringLiteral("Siti"));
    QCOMPARE(telepon->text(), QStringLiteral("0811"));
    QCOMPARE(alamat->toPlainText(), QStringLiteral("Jl. A"));
    // Selecting all first makes the typed text replace the old value instead of adding to it.
    nama->selectAll();
    QTest::keyClicks(nama, QStringLiteral("Siti Aminah"));
    telepon->selectAll();
    QTest::keyClicks(telepon, QStringLiteral("0811-222"));
    QTest::mouseClick(confirm, Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(Kind::Sukses, QStringLiteral("Member diperbarui")));
    const sql::Rows stored = rows();
    QCOMPARE(stored.size(), 1);
    // Editing updates the same row in place: the id and the seeded code stay the same.
    QCOMPARE(stored[0].value(QStringLiteral("id_member")).toLongLong(), id);
    QCOMPARE(stored[0].value(QStringLiteral("kode_member")).toString(),
             QStringLiteral("MBR-20240501-0001"));
    QCOMPARE(stored[0].value(QStringLiteral("nama")).toString(), QStringLiteral("Siti Aminah"));
    QCOMPARE(stored[0].value(QStringLiteral("telepon")).toString(), QStringLiteral("0811-222"));
    // A saved edit leaves the row marked as not synced.
    QCOMPARE(stored[0].value(QStringLiteral("is_synced")).toLongLong(), 0);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Siti Aminah")});
}

void TestMemberView::deleteAsksFirst_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Batal keeps it") << false;
    QTest::newRow("Hapus deletes it") << true;
}

void TestMemberView::deleteAsksFirst() {
    QFETCH(bool, confirm);
    addRow(QStringLiteral("Budi"));
    addRow(QStringLiteral("Siti"));
    open();
    ListItemCard* budi = card(QStringLiteral("Budi"));
    QVERIFY(budi);
    QCOMPARE(budi->deleteButton()->accessibleName(), QStringLiteral("Hapus"));
    QTest::mouseClick(budi->deleteButton(), Qt::LeftButton);

    QDialog* dialog = waitForDialog(QStringLiteral("hapusMemberDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
             QStringLiteral("Hapus Member?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
             QStringLiteral("Yakin hapus member \"Budi\"?"));
    auto* hapus = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    // The delete button carries the danger variant property, which the theme can style.
    QCOMPARE(hapus->property("variant").toString(), QStringLiteral("danger"));
    // The data row picks either Hapus or Batal, so one body covers both outcomes.
    QTest::mouseClick(confirm ? hapus
                              : dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (confirm) {
        QVERIFY(
            m_env->notifier().contains(Kind::Sukses, QStringLiteral("Member berhasil dihapus")));
        QCOMPARE(shownNames(), QStringList{QStringLiteral("Siti")});
    } else {
        QVERIFY(m_env->notifier().isEmpty());
        // Cancelling leaves both cards, and no notification is sent.
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("Siti"), QStringLiteral("Budi")}));
    }
}

void TestMemberView::cardsShowOnlyTheDetailsThereAre() {
    addRow(QStringLiteral("Lengkap"), QStringLiteral("0812-3456"), QStringLiteral("Jl. Mawar 1"));
    // An empty-string telephone and a null address must both be left out of the card details.
    addRow(QStringLiteral("Kosong"), QStringLiteral(""), QVariant());
    open();
    QCOMPARE(card(QStringLiteral("Lengkap"))->details(),
             (QStringList{QStringLiteral("Kode: MBR-20240501-0001"), QStringLiteral("📞 0812-3456"),
                          QStringLiteral("📍 Jl. Mawar 1")}));
    QCOMPARE(card(QStringLiteral("Kosong"))->details(),
             QStringList{QStringLiteral("Kode: MBR-20240501-0002")});
    auto* avatar = card(QStringLiteral("Kosong"))->findChild<QLabel*>(QStringLiteral("cardAvatar"));
    QVERIFY(avatar);
    // The avatar gets a pixmap even for a member with no telephone or address.
    QVERIFY(!avatar->pixmap().isNull());
}

void TestMemberView::grabsThePage() {
    // Seven members with a mix of empty and filled telephones and addresses. The saved screenshots
    // show how cards look with each combination.
    const QList<QStringList> people{
        {"Budi Santoso", "0812-3456-7890", "Jl. Melati No. 5, Bandung"},
        {"Siti Aminah", "0813-2233-4455", ""},
        {"Andi Wijaya", "", "Perumahan Griya Asri Blok C2"},
        {"Dewi Lestari", "0857-1122-3344", "Jl. Kenanga 12"},
        {"Rudi Hartono", "", ""},
        {"Maya Sari", "0821-9988-7766", "Jl. Cempaka Putih Raya 40, Jakarta Pusat"},
        {"Agus Salim", "0811-000-111", "Gg. Mawar 3"},
    };
    for (const QStringList& p : people)
        addRow(p[0], p[1], p[2]);
    open();
    // Each screenshot is saved under outputDir(), and a failed save fails the test.
    QVERIFY(m_view->grab().save(outputDir() + QStringLiteral("/member_view.png")));

    // Opens the edit form for the first member the controller lists.
    m_view->showFormDialog(m_view->controller().memberList().first());
    QDialog* dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->grab().save(outputDir() + QStringLiteral("/member_form_edit.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    m_view->showFormDialog();
    dialog = waitForDialog(QStringLiteral("memberFormDialog"));
    QVERIFY(dialog);
    // Confirming the untouched add form triggers the blank-name refusal, which the next screenshot
    // records.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
    QVERIFY(dialog->grab().save(outputDir() + QStringLiteral("/member_form_refused.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // Reset first, so the old page is destroyed before open() builds a new one. With plain
    // make_unique assignment, the new page would be built while the old one still held the
    // controller it registered. The new page would then reuse that controller and lose it when the
    // old page was destroyed.
    m_view.reset();
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM member"));
    open();
    QVERIFY(m_view->grab().save(outputDir() + QStringLiteral("/member_view_empty.png")));
}

// Creates the application object and runs the private slots. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMemberView)
#include "test_member_view.moc"
