/*
 * Drives the settings page end to end: each test builds a fresh TestEnv with its own database,
 * notifier and registry, and can swap the stored setting row before calling open(), which
 * registers a SettingController and shows a SettingView on top of them. Input is typed as real key
 * events through replaceText() and sent with clickSave(), and the results are checked in three
 * places: the widgets, the rows of the setting table and the notifier entries. Widgets are found
 * by object name, so renaming one in the view breaks these lookups. cleanup() destroys the view
 * before the environment that owns its controller.
 */
#include "core/controllers/setting_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/setting/setting_view.h"
#include "gui/widgets/busy_spinner.h"
#include "test_env.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Kind = Notifier::Kind;

// Qt Test runs each private slot as a test, calling init() before it and cleanup() after it; the
// _data slot feeds rows to the test of the same name.
class TestSettingView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillsFromTheStoredRowWhenOpened();
    void fieldsHaveTheirLabelsAndLayout();
    void blankNameIsRefused_data();
    void blankNameIsRefused();
    void validationRunsOnlyOnSubmit();
    void savesTrimmedTexts();
    void emptyOptionalFieldsAreStoredAsEmptyText();
    void firstSaveInsertsThenUpdatesTheSameRow();
    void freshDatabaseSavesIntoItsSeededRow();
    void leavesTaxPromotionLogoAndReceiptTypeAlone();
    void settingChangedRefillsTheFields();
    void showsLoadingWhileTheSettingsLoad();

private:
    void open();
    void emptyTable();
    void useRow(const QVariantMap& values);
    sql::Rows rows();
    void replaceText(QWidget* field, const QString& text);
    void clickSave();

    QLineEdit* nama() const;
    QLineEdit* telepon() const;
    QPlainTextEdit* alamat() const;
    QLabel* namaError() const;

    // Owns the database, notifier and registry for a single test; it is replaced in every init().
    std::unique_ptr<TestEnv> m_env;
    // Non-owning pointer to the controller held by the registry; it is only valid between open()
    // and cleanup().
    SettingController* m_controller = nullptr;
    std::unique_ptr<SettingView> m_view;
};

// Applies the application theme once for the whole run, so the sizes the layout test measures come
// from the same styling the app uses.
void TestSettingView::initTestCase() {
    Theme::apply(*qApp);
}

void TestSettingView::init() {
    m_env = std::make_unique<TestEnv>();
}

// The view goes first because it was built from the environment's registry; resetting m_env first
// would free the controller while the view still exists.
void TestSettingView::cleanup() {
    m_view.reset();
    m_controller = nullptr;
    m_env.reset();
}

// The controller is put into the registry before the view is built from that registry. The
// 800-pixel width is wider than the content column, which leaves side margins for the centring
// check, and waiting for exposure makes the geometry and isVisible() checks meaningful.
void TestSettingView::open() {
    m_controller = &m_env->registry().put(std::make_unique<SettingController>(m_env->registry()));
    m_view = std::make_unique<SettingView>(m_env->registry());
    m_view->resize(800, 700);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestSettingView::emptyTable() {
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM setting"));
}

// Deleting first keeps the table at one row, so rows().first() and the size checks refer to the
// test's row.
void TestSettingView::useRow(const QVariantMap& values) {
    // A new database holds its seeded row; the test's row takes its place.
    emptyTable();
    sql::insert(m_env->db(), QStringLiteral("setting"), values);
}

sql::Rows TestSettingView::rows() {
    return sql::select(m_env->db(), QStringLiteral("SELECT * FROM setting ORDER BY id_setting"));
}

// Simulates a user: select all and Delete clear the field, then each line is typed, with a Return
// key between lines. For example, "a\nb" types "a", Return, "b". An empty string splits into one
// empty line, so the field is only cleared. Return adds a line break only in the multi-line
// address field.
void TestSettingView::replaceText(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keyClick(field, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines.at(i));
    }
}

// Saving goes through a real mouse click on the button found by object name, so the view's click
// handling is what gets exercised.
void TestSettingView::clickSave() {
    auto* button = m_view->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Each accessor searches the view's children on every call and gives null if no child has that
// name.
QLineEdit* TestSettingView::nama() const {
    return m_view->findChild<QLineEdit*>(QStringLiteral("namaPerusahaanField"));
}

QLineEdit* TestSettingView::telepon() const {
    return m_view->findChild<QLineEdit*>(QStringLiteral("teleponField"));
}

QPlainTextEdit* TestSettingView::alamat() const {
    return m_view->findChild<QPlainTextEdit*>(QStringLiteral("alamatField"));
}

QLabel* TestSettingView::namaError() const {
    return m_view->findChild<QLabel*>(QStringLiteral("namaPerusahaanError"));
}

// Only the name and phone are stored, so the address column is left unset.
void TestSettingView::fillsFromTheStoredRowWhenOpened() {
    useRow({{"nama_perusahaan", "Toko Sumber"}, {"telepon", "021-555"}});
    open();
    QCOMPARE(nama()->text(), QStringLiteral("Toko Sumber"));
    QCOMPARE(telepon()->text(), QStringLiteral("021-555"));
    // A missing address shows as empty text.
    QCOMPARE(alamat()->toPlainText(), QString());
}

// Accessible names, visible label texts and the phone field's dialable-characters hint are checked
// before the geometry.
void TestSettingView::fieldsHaveTheirLabelsAndLayout() {
    open();
    QCOMPARE(nama()->accessibleName(), QStringLiteral("Nama Perusahaan"));
    QCOMPARE(telepon()->accessibleName(), QStringLiteral("Telepon"));
    QCOMPARE(alamat()->accessibleName(), QStringLiteral("Alamat"));
    QVERIFY(telepon()->inputMethodHints().testFlag(Qt::ImhDialableCharactersOnly));

    QStringList labels;
    for (QLabel* label : m_view->findChildren<QLabel*>()) {
        if (label->isVisible())
            labels << label->text();
    }
    QVERIFY(labels.contains(QStringLiteral("Pengaturan Toko")));
    QVERIFY(labels.contains(QStringLiteral("Nama Perusahaan")));
    QVERIFY(labels.contains(QStringLiteral("Telepon")));
    QVERIFY(labels.contains(QStringLiteral("Alamat")));

    // Three lines of text fit the address field.
    const int lineSpacing = alamat()->fontMetrics().lineSpacing();
    // The viewport must show three lines but not four: with a line spacing of 16 px its height
    // must be in the range 48 to 63.
    QVERIFY(alamat()->viewport()->height() >= 3 * lineSpacing);
    QVERIFY(alamat()->viewport()->height() < 4 * lineSpacing);

    // Centred column of at most 600, the save button as wide as the form.
    auto* column = m_view->findChild<QWidget*>(QStringLiteral("settingColumn"));
    QVERIFY(column);
    QCOMPARE(column->width(), SettingView::kMaxContentWidth);
    const QPoint columnLeft = column->mapTo(m_view.get(), QPoint(0, 0));
    // Compares the left margin with the right margin: in an 800-wide view a 600-wide column at x
    // 100 leaves 800 - 600 - 100 = 100 on the right, a difference of 0. Up to 2 px is allowed for
    // rounding.
    QVERIFY(qAbs(columnLeft.x() - (m_view->width() - column->width() - columnLeft.x())) <= 2);
    auto* button = m_view->findChild<QPushButton*>(QStringLiteral("simpanPengaturanButton"));
    QCOMPARE(button->text(), QStringLiteral("Simpan Pengaturan"));
    QCOMPARE(button->width(), nama()->width());
    QVERIFY(m_view->findChild<QScrollArea*>(QStringLiteral("settingScroll")));
    // Both slots must exist but report a count of zero, since nothing has been placed in them
    // here.
    QVERIFY(m_view->backupSectionSlot() && m_view->syncSectionSlot());
    QCOMPARE(m_view->backupSectionSlot()->count(), 0);
    QCOMPARE(m_view->syncSectionSlot()->count(), 0);
}

// Covers an empty and a whitespace-only name on an empty table, plus a whitespace-only name over
// an existing row.
void TestSettingView::blankNameIsRefused_data() {
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name, empty table") << false << "";
    QTest::newRow("blank name, empty table") << false << "   ";
    QTest::newRow("blank name, stored row") << true << "   ";
}

void TestSettingView::blankNameIsRefused() {
    QFETCH(bool, hasRow);
    QFETCH(QString, name);
    if (hasRow)
        useRow({{"nama_perusahaan", "Toko Lama"}, {"alamat", "Jl. Lama"}});
    else
        emptyTable();
    open();
    // The snapshot is taken after open(), so the comparison below proves the refused submit
    // changed no row.
    const sql::Rows before = rows();

    replaceText(nama(), name);
    replaceText(telepon(), QStringLiteral("0812"));
    clickSave();

    QVERIFY(namaError()->isVisible());
    QCOMPARE(namaError()->text(), QStringLiteral("Wajib diisi"));
    QCOMPARE(nama()->property("error").toBool(), true);
    QCOMPARE(rows(), before);
    // A refused save also posts no notification.
    QVERIFY(m_env->notifier().isEmpty());
}

void TestSettingView::validationRunsOnlyOnSubmit() {
    emptyTable();
    open();
    replaceText(nama(), QString());
    // Clearing the field by itself must not show the error; only the submit below does.
    QVERIFY(!namaError()->isVisible());
    clickSave();
    QVERIFY(namaError()->isVisible());

    replaceText(nama(), QStringLiteral("Toko Baru"));
    clickSave();
    QVERIFY(!namaError()->isVisible());
    QCOMPARE(nama()->property("error").toBool(), false);
    // The table was emptied, so the successful save must have inserted exactly one row.
    QCOMPARE(rows().size(), 1);
}

// Outer spaces are trimmed from each field, while the line break inside the address is kept, as
// the stored "Jl. Merdeka 1\nBandung" shows.
void TestSettingView::savesTrimmedTexts() {
    emptyTable();
    open();
    replaceText(nama(), QStringLiteral("   Toko Maju  "));
    replaceText(telepon(), QStringLiteral("  0812-3456 "));
    replaceText(alamat(), QStringLiteral("  Jl. Merdeka 1\nBandung   "));
    clickSave();

    const sql::Rows stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0]["nama_perusahaan"].toString(), QStringLiteral("Toko Maju"));
    QCOMPARE(stored[0]["telepon"].toString(), QStringLiteral("0812-3456"));
    QCOMPARE(stored[0]["alamat"].toString(), QStringLiteral("Jl. Merdeka 1\nBandung"));
    QVERIFY(
        m_env->notifier().contains(Kind::Sukses, QStringLiteral("Pengaturan berhasil disimpan")));
    // Exactly one notification: the success message and nothing else.
    QCOMPARE(m_env->notifier().entries().size(), 1);
    // The page now shows what was saved.
    QCOMPARE(nama()->text(), QStringLiteral("Toko Maju"));
    QCOMPARE(m_controller->setting().nama_perusahaan, QStringLiteral("Toko Maju"));
}

// Blank optional fields must be stored as empty strings, not as NULL; the isNull checks tell the
// two apart.
void TestSettingView::emptyOptionalFieldsAreStoredAsEmptyText() {
    useRow({{"nama_perusahaan", "Toko"}, {"telepon", "021"}, {"alamat", "Jl. A"}});
    open();
    replaceText(telepon(), QStringLiteral("   "));
    replaceText(alamat(), QString());
    clickSave();

    const sql::Rows stored = rows();
    QCOMPARE(stored.size(), 1);
    QVERIFY(!stored[0]["telepon"].isNull());
    QCOMPARE(stored[0]["telepon"].toString(), QString(""));
    QVERIFY(!stored[0]["alamat"].isNull());
    QCOMPARE(stored[0]["alamat"].toString(), QString(""));
}

// The first save on an empty table inserts a row and the controller takes its id; the second save
// must update that same id instead of adding a row.
void TestSettingView::firstSaveInsertsThenUpdatesTheSameRow() {
    emptyTable();
    open();
    QVERIFY(rows().isEmpty());
    replaceText(nama(), QStringLiteral("Toko Satu"));
    clickSave();
    const sql::Rows first = rows();
    QCOMPARE(first.size(), 1);
    const qint64 id = first[0]["id_setting"].toLongLong();
    QCOMPARE(m_controller->setting().id_setting, std::optional<qint64>(id));

    replaceText(nama(), QStringLiteral("Toko Dua"));
    clickSave();
    const sql::Rows second = rows();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0]["id_setting"].toLongLong(), id);
    QCOMPARE(second[0]["nama_perusahaan"].toString(), QStringLiteral("Toko Dua"));
    // One success notification for each of the two saves.
    QCOMPARE(m_env->notifier().entries().size(), 2);
}

// Runs without useRow, so the database keeps its single seeded row, and saving must write into
// that row's id.
void TestSettingView::freshDatabaseSavesIntoItsSeededRow() {
    open();
    const sql::Rows seeded = rows();
    QCOMPARE(seeded.size(), 1);
    QCOMPARE(nama()->text(), QStringLiteral("Tarvo POS"));
    QCOMPARE(telepon()->text(), QString());
    QCOMPARE(alamat()->toPlainText(), QString());

    replaceText(nama(), QStringLiteral("Toko Pertama"));
    clickSave();
    const sql::Rows saved = rows();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0]["id_setting"], seeded[0]["id_setting"]);
    QCOMPARE(saved[0]["nama_perusahaan"].toString(), QStringLiteral("Toko Pertama"));
}

// The row fills the columns the page does not edit, so the test can show that saving the three
// edited fields leaves the rest unchanged.
void TestSettingView::leavesTaxPromotionLogoAndReceiptTypeAlone() {
    useRow({{"nama_perusahaan", "Toko"},
            {"path_logo", "/data/logo.png"},
            {"tipe_nota", 2},
            {"ppn_aktif", 1},
            {"ppn_persen", 11.5},
            {"promo_aktif", 1},
            {"promo_tipe", "persen"},
            {"promo_nilai", 10.0},
            {"promo_kode", "HEMAT10"},
            {"promo_kuota", 50},
            {"promo_mulai", "2024-03-01"}});
    open();
    QCOMPARE(m_controller->setting().tipe_nota, qint64(2));
    const sql::Row before = rows().first();

    replaceText(nama(), QStringLiteral("Toko Baru"));
    replaceText(telepon(), QStringLiteral("0811"));
    replaceText(alamat(), QStringLiteral("Jl. Baru"));
    clickSave();

    sql::Row after = rows().first();
    QCOMPARE(after["nama_perusahaan"].toString(), QStringLiteral("Toko Baru"));
    QCOMPARE(after["telepon"].toString(), QStringLiteral("0811"));
    QCOMPARE(after["alamat"].toString(), QStringLiteral("Jl. Baru"));
    for (const char* edited : {"nama_perusahaan", "telepon", "alamat"})
        after.remove(QLatin1String(edited));
    // Each remaining column, the edited three removed, must equal its value before the save; a
    // failure reports the column name.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY2(it.value() == before.value(it.key()), qPrintable(it.key()));
    QCOMPARE(after["path_logo"].toString(), QStringLiteral("/data/logo.png"));
    QCOMPARE(after["tipe_nota"].toLongLong(), qint64(2));
    QCOMPARE(after["promo_kode"].toString(), QStringLiteral("HEMAT10"));
}

// The unsaved typed name must be replaced when the controller reloads.
void TestSettingView::settingChangedRefillsTheFields() {
    useRow({{"nama_perusahaan", "Toko Lokal"}, {"telepon", "021"}, {"alamat", "Jl. Lokal"}});
    open();
    // Typed but not saved: a newer setting replaces it.
    replaceText(nama(), QStringLiteral("Sedang diketik"));

    // As the sync's settings pull does: the row changes, then the controller reloads.
    sql::exec(m_env->db(),
              QStringLiteral("UPDATE setting SET nama_perusahaan = ?, telepon = ?, alamat = NULL"),
              {QStringLiteral("Toko Cloud"), QStringLiteral("0899")});
    // The table is changed behind the controller's back, and the view is expected to refill only
    // through this reload.
    m_controller->load();

    QCOMPARE(nama()->text(), QStringLiteral("Toko Cloud"));
    QCOMPARE(telepon()->text(), QStringLiteral("0899"));
    QCOMPARE(alamat()->toPlainText(), QString());
}

// The lambda records the view's state at the moment isLoading turns true, since by the time load()
// returns the spinner is hidden again.
void TestSettingView::showsLoadingWhileTheSettingsLoad() {
    useRow({{"nama_perusahaan", "Toko"}});
    open();
    auto* spinner = m_view->findChild<BusySpinner*>(QStringLiteral("settingLoading"));
    auto* form = m_view->findChild<QWidget*>(QStringLiteral("pengaturanTokoForm"));
    QVERIFY(spinner && form);
    QVERIFY(!spinner->isVisible());
    QVERIFY(form->isEnabled());

    bool sawSpinner = false;
    bool sawDisabledForm = false;
    connect(m_controller, &SettingController::isLoadingChanged, this, [&] {
        if (m_controller->isLoading()) {
            sawSpinner = spinner->isVisible();
            sawDisabledForm = !form->isEnabled();
        }
    });
    m_controller->load();
    // These flags are read just after load() returns, so the check relies on isLoadingChanged
    // firing during that call.
    QVERIFY(sawSpinner);
    QVERIFY(sawDisabledForm);
    QVERIFY(!spinner->isVisible());
    QVERIFY(form->isEnabled());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingView)
#include "test_setting_view.moc"
