/*
 * Tests ProdukView, the product list page, and its ProdukFormDialog against a real database in
 * TestEnv. init makes a fresh environment with a fixed clock, and each test inserts kategori,
 * produk and penjualan_detail rows with direct SQL before open() builds and shows the view, so the
 * view loads exactly what was inserted. Helpers read the shown state back by object name: the
 * stacked body page, the counter label, the displayed products and the rows built for them, while
 * FindsWidgets supplies find and waitForDialog rooted at the view. Notifications and print jobs
 * land in TestEnv's recording notifier and print sink, which the tests inspect. cleanup destroys
 * the view before the environment.
 */
#include "accessibility_client.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/views/produk/produk_form_dialog.h"
#include "gui/views/produk/produk_row.h"
#include "gui/views/produk/produk_row_list.h"
#include "gui/views/produk/produk_view.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/money_line_edit.h"
#include "gui/widgets/searchable_choice.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;

class TestProdukView final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsTitleAndOwnsOnlyTheControllersItRegistered_data();
    void showsTitleAndOwnsOnlyTheControllersItRegistered();
    void emptyListOffersTambahSekarang();
    void noCategoryOnlyWarns_data();
    void noCategoryOnlyWarns();
    void formRefusesEmptyRequiredFields();
    void moneyFieldsGroupThousands_data();
    void moneyFieldsGroupThousands();
    void aLoneZeroGoesWhenTheFieldIsEntered();
    void barcodeReaderEnterKeepsTheFormOpen();
    void addsAProductAndReadsTheStockAsDigits_data();
    void addsAProductAndReadsTheStockAsDigits();
    void editingPrefillsAndAsksForAZeroPriceAgain();
    void editingKeepsANegativeStockThatWasNotTouched();
    void categoryChoiceSearchesAndChooses();
    void typingInTheCategoryFieldSearchesInAListOverTheForm();
    void productOfADeletedCategoryKeepsIt();
    void searchChangesRowsAndCounter();
    void readerSurvivesTheSearchNarrowingTheList();
    void noResultIsWhollyShown_data();
    void noResultIsWhollyShown();
    void filterChipsAndCategoryFilterWithReset();
    void salesChipsOrderBySalesAndTagRows();
    void aSaleWhileASalesChipIsChosenSortsAnew();
    void pagingFooterAddsAndCollapses();
    void rowsShowStockBadgesAndPills_data();
    void rowsShowStockBadgesAndPills();
    void singleDeleteAsksFirst_data();
    void singleDeleteAsksFirst();
    void selectionModePilihSemuaCetakAndBulkDelete();
    void tappingARowTogglesItInSelectionMode();
    void rowCetakPrintsOneLabel();
    void scannerFillsTheSearch();
    void refreshReloadsTheList();
    void searchAndChipOrderFollowTheReloadedList();
    void grabsThePageAndTheForm();

private:
    // Builds and shows the view only after the data is in place; the view reads the database as it
    // is built.
    void open();
    // Inserts a category with a fixed created_at and returns its new id.
    qint64 addKategori(const QString& nama);
    // Inserts a product whose code and barcode come from its position: the n-th product inserted
    // into an empty table gets P00000n-style code and barcode 899 followed by 1000000000 + n.
    qint64 addProduk(const QString& nama, qint64 idKategori, qint64 stok, qint64 hargaJual = 5000,
                     const QVariant& merk = {}, qint64 hargaBeli = 3000);
    void seedShop();
    // A sale line of `jumlah` units at Rp 5.000.
    void sell(qint64 idPenjualan, qint64 idProduk, qint64 jumlah);
    // The rows actually built on screen, or none while the body shows another page.
    QList<ProdukRow*> rows() const;
    // Names of the whole filtered, sorted and paged list, built or not.
    QStringList shownNames() const;
    QString counter() const;
    QString bodyPage() const;
    // The row showing nama, built and scrolled to if needed, or nullptr.
    ProdukRow* row(const QString& nama) const;
    // Roots find() and the other FindsWidgets lookups at the view.
    QObject* findRoot() const override { return m_view.get(); }
    ProdukFormDialog* openForm(const std::optional<Produk>& existing = std::nullopt);
    void fillForm(ProdukFormDialog* dialog, const QString& nama, const QString& beli,
                  const QString& jual, const QString& stok);
    // The stored row with exactly this name, or nullopt when there is none.
    std::optional<sql::Row> produkRow(const QString& nama);

    std::unique_ptr<TestEnv> m_env;
    // Built by open() on m_env's registry; reset before m_env in cleanup.
    std::unique_ptr<ProdukView> m_view;
};

void TestProdukView::initTestCase() {
    Theme::apply(*qApp);
}

void TestProdukView::init() {
    m_env = std::make_unique<TestEnv>();
    // A fixed clock, so anything the view takes from the current time repeats from run to run.
    m_env->clock().set(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
}

void TestProdukView::cleanup() {
    m_view.reset();
    m_env.reset();
}

void TestProdukView::open() {
    m_view = std::make_unique<ProdukView>(m_env->registry());
    // 1280x800 gives the page its full layout; tests that need other sizes resize after open().
    m_view->resize(1280, 800);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

qint64 TestProdukView::addKategori(const QString& nama) {
    return sql::insert(
        m_env->db(), QStringLiteral("kategori"),
        {{QStringLiteral("nama_kategori"), nama},
         {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

void TestProdukView::sell(qint64 idPenjualan, qint64 idProduk, qint64 jumlah) {
    sql::insert(m_env->db(), QStringLiteral("penjualan_detail"),
                {{QStringLiteral("id_penjualan"), idPenjualan},
                 {QStringLiteral("id_produk"), idProduk},
                 {QStringLiteral("harga_jual"), 5000},
                 {QStringLiteral("jumlah"), jumlah},
                 {QStringLiteral("subtotal"), 5000 * jumlah}});
}

qint64 TestProdukView::addProduk(const QString& nama, qint64 idKategori, qint64 stok,
                                 qint64 hargaJual, const QVariant& merk, qint64 hargaBeli) {
    // Counts the existing products to number the new one: with two already stored, n is 3.
    const qint64 n = sql::selectOne(m_env->db(), QStringLiteral("SELECT COUNT(*) AS c FROM produk"))
                         ->value(QStringLiteral("c"))
                         .toLongLong() +
                     1;
    return sql::insert(
        m_env->db(), QStringLiteral("produk"),
        {{QStringLiteral("id_kategori"), idKategori},
         {QStringLiteral("kode_produk"), QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'))},
         {QStringLiteral("barcode"), QStringLiteral("899%1").arg(1000000000 + n)},
         {QStringLiteral("nama_produk"), nama},
         {QStringLiteral("merk"), merk},
         {QStringLiteral("harga_beli"), hargaBeli},
         {QStringLiteral("harga_jual"), hargaJual},
         {QStringLiteral("stok"), stok},
         {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

QList<ProdukRow*> TestProdukView::rows() const {
    auto* scroll = find<QScrollArea>(QStringLiteral("produkScroll"));
    auto* body = find<QStackedWidget>(QStringLiteral("produkBody"));
    // Comparing with the scroll area tells whether the list page is the one shown.
    if (body->currentWidget() != scroll)
        return {};
    // builtRows() holds only the rows built so far, which can be fewer than shownNames() returns.
    return find<ProdukRowList>(QStringLiteral("produkRows"))->builtRows();
}

QStringList TestProdukView::shownNames() const {
    QStringList names;
    // No names while the empty or no-result page is shown.
    if (bodyPage() != QStringLiteral("produkScroll"))
        return names;
    // displayedProduk() is the view's own list after search, chip, category filter and paging.
    for (const Produk& produk : m_view->displayedProduk())
        names << produk.nama_produk;
    return names;
}

QString TestProdukView::counter() const {
    return find<QLabel>(QStringLiteral("counterLabel"))->text();
}

QString TestProdukView::bodyPage() const {
    return find<QStackedWidget>(QStringLiteral("produkBody"))->currentWidget()->objectName();
}

ProdukRow* TestProdukView::row(const QString& nama) const {
    const int index = int(shownNames().indexOf(nama));
    // showRow() brings the row at that index of the displayed list on screen.
    ProdukRow* shown = index < 0 ? nullptr : m_view->showRow(index);
    // The row on screen shows the product asked for.
    if (shown && shown->findChild<ElidedLabel*>(QStringLiteral("namaProdukLabel"))->text() != nama)
        return nullptr;
    // Null either when the name is not displayed or when the row at its index shows another
    // product.
    return shown;
}

ProdukFormDialog* TestProdukView::openForm(const std::optional<Produk>& existing) {
    // showFormDialog() returns before the dialog is answered; waitForDialog finds it by object
    // name, and qobject_cast yields null for a dialog of another type.
    m_view->showFormDialog(existing);
    return qobject_cast<ProdukFormDialog*>(waitForDialog(QStringLiteral("produkFormDialog")));
}

void TestProdukView::fillForm(ProdukFormDialog* dialog, const QString& nama, const QString& beli,
                              const QString& jual, const QString& stok) {
    // typeInto replaces what a field holds, as the search tests rely on, so a prefilled form can
    // be filled again.
    typeInto(dialog->namaEdit(), nama);
    typeInto(dialog->hargaBeliEdit(), beli);
    typeInto(dialog->hargaJualEdit(), jual);
    typeInto(dialog->stokEdit(), stok);
}

std::optional<sql::Row> TestProdukView::produkRow(const QString& nama) {
    return sql::selectOne(m_env->db(), QStringLiteral("SELECT * FROM produk WHERE nama_produk = ?"),
                          {nama});
}

// One row lets the page register the two controllers itself; the other registers them beforehand.
void TestProdukView::showsTitleAndOwnsOnlyTheControllersItRegistered_data() {
    QTest::addColumn<bool>("registeredBefore");
    QTest::newRow("page registers them") << false;
    QTest::newRow("already registered") << true;
}

// Checks the page's fixed texts and that it removes, when destroyed, only the controllers it
// registered itself, leaving ones that were already registered.
void TestProdukView::showsTitleAndOwnsOnlyTheControllersItRegistered() {
    QFETCH(bool, registeredBefore);
    ServiceRegistry& registry = m_env->registry();
    if (registeredBefore) {
        registry.put(std::make_unique<KategoriController>(registry));
        registry.put(std::make_unique<ProdukController>(registry));
    }
    open();
    QCOMPARE(find<QLabel>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Data Produk"));
    QCOMPARE(find<QLabel>(QStringLiteral("pageSubtitle"))->text(),
             QStringLiteral("Kelola produk & stok barang"));
    QCOMPARE(find<QPushButton>(QStringLiteral("tambahProdukButton"))->text(),
             QStringLiteral("Tambah Produk"));
    QCOMPARE(find<QToolButton>(QStringLiteral("refreshButton"))->accessibleName(),
             QStringLiteral("Refresh"));
    QCOMPARE(find<QPushButton>(QStringLiteral("pilihButton"))->text(), QStringLiteral("Pilih"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("produkSearchField"))->placeholderText(),
             QStringLiteral("Cari nama, kode produk, barcode, merk..."));
    QVERIFY(registry.isRegistered<ProdukController>());
    QVERIFY(registry.isRegistered<KategoriController>());

    // Destroying the view is what must unregister the controllers it added.
    m_view.reset();
    QCOMPARE(registry.isRegistered<ProdukController>(), registeredBefore);
    QCOMPARE(registry.isRegistered<KategoriController>(), registeredBefore);
}

// With a category but no products, the empty page shows a zero counter and its Tambah Sekarang
// button opens the add form with focus in the name field; cancelling notifies nothing.
void TestProdukView::emptyListOffersTambahSekarang() {
    addKategori(QStringLiteral("Minuman"));
    open();
    QCOMPARE(bodyPage(), QStringLiteral("produkEmpty"));
    auto* empty = find<QWidget>(QStringLiteral("produkEmpty"));
    QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("emptyStateText"))->text(),
             QStringLiteral("Belum ada data produk"));
    QCOMPARE(counter(), QStringLiteral("Menampilkan 0 dari 0 produk"));
    auto* button = empty->findChild<QPushButton*>(QStringLiteral("emptyStateButton"));
    QCOMPARE(button->text(), QStringLiteral("Tambah Sekarang"));
    QTest::mouseClick(button, Qt::LeftButton);
    auto* dialog =
        qobject_cast<ProdukFormDialog*>(waitForDialog(QStringLiteral("produkFormDialog")));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Tambah Produk"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Tambah"));
    QVERIFY(dialog->width() <= ProdukFormDialog::kMaxWidth);
    // QTRY_COMPARE because the focus may move only after the dialog is shown.
    QTRY_COMPARE(QApplication::focusWidget(), dialog->namaEdit());
    QTest::mouseClick(dialog->batalButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().isEmpty());
}

// The three ways to reach the form: the header button, the empty page's button and a row's Edit
// button.
void TestProdukView::noCategoryOnlyWarns_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Tambah Produk") << QStringLiteral("tambah");
    QTest::newRow("Tambah Sekarang") << QStringLiteral("sekarang");
    QTest::newRow("row Edit") << QStringLiteral("edit");
}

// With no category stored, every route must give exactly one warning and open no form.
void TestProdukView::noCategoryOnlyWarns() {
    QFETCH(QString, how);
    // The product points at category 9 while the kategori table stays empty, so the row exists but
    // there is still no category.
    if (how == QStringLiteral("edit"))
        addProduk(QStringLiteral("Teh Botol"), 9, 10);
    open();
    if (how == QStringLiteral("tambah")) {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("tambahProdukButton")), Qt::LeftButton);
    } else if (how == QStringLiteral("sekarang")) {
        QTest::mouseClick(find<QWidget>(QStringLiteral("produkEmpty"))
                              ->findChild<QPushButton*>(QStringLiteral("emptyStateButton")),
                          Qt::LeftButton);
    } else {
        ProdukRow* teh = row(QStringLiteral("Teh Botol"));
        QVERIFY(teh);
        QTest::mouseClick(teh->findChild<QToolButton*>(QStringLiteral("editProdukButton")),
                          Qt::LeftButton);
    }
    QCOMPARE(m_env->notifier().entries().size(), 1);
    QCOMPARE(m_env->notifier().last().kind, Kind::Peringatan);
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Tambah kategori dulu sebelum menambah produk!"));
    // A short wait gives a dialog opened through the event loop time to appear before checking
    // that none did.
    QTest::qWait(50);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_view->findChild<ProdukFormDialog*>());
}

// Checks the fields' accessible names and that confirming with required fields empty shows their
// errors, keeps the dialog open and stores nothing.
void TestProdukView::formRefusesEmptyRequiredFields() {
    addKategori(QStringLiteral("Makanan"));
    addKategori(QStringLiteral("Minuman"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    // The newest category is chosen for a new product.
    QCOMPARE(dialog->kategoriChoice()->lineEdit()->text(), QStringLiteral("Minuman"));
    QCOMPARE(dialog->kategoriChoice()->lineEdit()->accessibleName(), QStringLiteral("Kategori *"));
    QCOMPARE(dialog->namaEdit()->accessibleName(), QStringLiteral("Nama Produk *"));
    QCOMPARE(dialog->hargaBeliEdit()->accessibleName(), QStringLiteral("Harga Beli *"));
    QCOMPARE(dialog->hargaJualEdit()->accessibleName(), QStringLiteral("Harga Jual *"));
    QCOMPARE(dialog->diskonEdit()->accessibleName(), QStringLiteral("Diskon (Rp)"));
    QCOMPARE(dialog->stokEdit()->accessibleName(), QStringLiteral("Stok *"));
    QCOMPARE(dialog->merkEdit()->accessibleName(), QStringLiteral("Merk / Brand"));
    QCOMPARE(dialog->barcodeField()->lineEdit()->accessibleName(), QStringLiteral("Barcode"));

    const QStringList required{
        QStringLiteral("namaProdukFieldError"), QStringLiteral("hargaBeliFieldError"),
        QStringLiteral("hargaJualFieldError"), QStringLiteral("stokFieldError")};
    // A name of blanks counts as empty; harga jual is filled so its error must stay hidden.
    typeInto(dialog->namaEdit(), QStringLiteral("   "));
    typeInto(dialog->hargaJualEdit(), QStringLiteral("5000"));
    // No error label shows before the first confirm.
    for (const QString& name : required)
        QVERIFY(!dialog->findChild<QLabel*>(name)->isVisible());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

    for (const QString& name : required) {
        auto* error = dialog->findChild<QLabel*>(name);
        // Every required field except harga jual is empty here.
        const bool expected = name != QStringLiteral("hargaJualFieldError");
        QCOMPARE(error->isVisible(), expected);
        if (expected)
            QCOMPARE(error->text(), QStringLiteral("Wajib diisi"));
    }
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    QVERIFY(m_env->notifier().isEmpty());
    QVERIFY(sql::select(m_env->db(), QStringLiteral("SELECT * FROM produk")).isEmpty());
    dialog->reject();
}

// The field shows digits grouped by dots: "1250000" becomes "1.250.000", non-digits in "Rp 2.500x"
// are dropped to give "2.500", and 750 has nothing to group.
void TestProdukView::moneyFieldsGroupThousands_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("harga beli") << QStringLiteral("hargaBeliField") << QStringLiteral("1250000")
                                << QStringLiteral("1.250.000");
    QTest::newRow("harga jual") << QStringLiteral("hargaJualField") << QStringLiteral("15000")
                                << QStringLiteral("15.000");
    QTest::newRow("diskon, letters dropped")
        << QStringLiteral("diskonField") << QStringLiteral("Rp 2.500x") << QStringLiteral("2.500");
    QTest::newRow("small amount") << QStringLiteral("hargaJualField") << QStringLiteral("750")
                                  << QStringLiteral("750");
}

void TestProdukView::moneyFieldsGroupThousands() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    addKategori(QStringLiteral("Makanan"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    auto* money = dialog->findChild<MoneyLineEdit*>(field);
    QVERIFY(money);
    // "Rp " is a separate prefix label, so the field's text() holds only the grouped digits.
    QVERIFY(money->isPrefixVisible());
    QCOMPARE(money->findChild<QLabel*>(QStringLiteral("moneyPrefix"))->text(),
             QStringLiteral("Rp "));
    typeInto(money, typed);
    QCOMPARE(money->text(), shown);
    dialog->reject();
}

// A field holding only "0" empties when entered by click, so a new amount need not be typed after
// the zero.
void TestProdukView::aLoneZeroGoesWhenTheFieldIsEntered() {
    addKategori(QStringLiteral("Makanan"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    // The casts give the initializer list a single element type, QLineEdit*.
    for (QLineEdit* field : {static_cast<QLineEdit*>(dialog->hargaBeliEdit()),
                             static_cast<QLineEdit*>(dialog->diskonEdit()), dialog->stokEdit()}) {
        typeInto(field, QStringLiteral("0"));
        QCOMPARE(field->text(), QStringLiteral("0"));
        // Focus goes elsewhere first so the click below is a fresh entry into the field.
        dialog->namaEdit()->setFocus();
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
    }
    // Any other amount stays when the field is entered.
    typeInto(dialog->hargaJualEdit(), QStringLiteral("10"));
    dialog->namaEdit()->setFocus();
    QTest::mouseClick(dialog->hargaJualEdit(), Qt::LeftButton);
    QCOMPARE(dialog->hargaJualEdit()->text(), QStringLiteral("10"));
    dialog->reject();
}

// Barcode readers end their input with Return or keypad Enter; neither may confirm or validate the
// form.
void TestProdukView::barcodeReaderEnterKeepsTheFormOpen() {
    addKategori(QStringLiteral("Makanan"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    QLineEdit* barcode = dialog->barcodeField()->lineEdit();
    barcode->setFocus();
    QTest::keyClicks(barcode, QStringLiteral("8991234567890"));
    QTest::keyClick(barcode, Qt::Key_Return);
    // KeypadModifier makes this the numeric keypad's Enter rather than a second Return.
    QTest::keyClick(barcode, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(dialog->barcodeField()->text(), QStringLiteral("8991234567890"));
    QCOMPARE(QApplication::activeModalWidget(), dialog);
    // Nothing was checked or stored: only the confirm button does that.
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("namaProdukFieldError"))->isVisible());
    QVERIFY(sql::select(m_env->db(), QStringLiteral("SELECT * FROM produk")).isEmpty());

    // A later confirm stores the barcode that was read in.
    fillForm(dialog, QStringLiteral("Mi Sedap"), QStringLiteral("2500"), QStringLiteral("3000"),
             QStringLiteral("40"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(produkRow(QStringLiteral("Mi Sedap"))->value(QStringLiteral("barcode")).toString(),
             QStringLiteral("8991234567890"));
}

// Stock is read as its digits alone: "-5" gives 5 and "1.000" gives 1000.
void TestProdukView::addsAProductAndReadsTheStockAsDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    // A minus sign is dropped with every other non-digit: stock typed is never negative.
    QTest::newRow("-5") << QStringLiteral("-5") << qint64(5);
    QTest::newRow("1.000") << QStringLiteral("1.000") << qint64(1000);
    QTest::newRow("12") << QStringLiteral("12") << qint64(12);
    QTest::newRow("0") << QStringLiteral("0") << qint64(0);
}

void TestProdukView::addsAProductAndReadsTheStockAsDigits() {
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    // Surrounding spaces in the name and the merk are trimmed before storing and in the success
    // message.
    fillForm(dialog, QStringLiteral("  Teh Botol Sosro "), QStringLiteral("3500"),
             QStringLiteral("5000"), typed);
    typeInto(dialog->merkEdit(), QStringLiteral(" Sosro "));
    typeInto(dialog->diskonEdit(), QStringLiteral("500"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_env->notifier().last().kind, Kind::Sukses);
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Produk \"Teh Botol Sosro\" berhasil ditambahkan"));
    const auto stored_ = produkRow(QStringLiteral("Teh Botol Sosro"));
    QVERIFY(stored_);
    QCOMPARE(stored_->value(QStringLiteral("stok")).toLongLong(), stored);
    QCOMPARE(stored_->value(QStringLiteral("id_kategori")).toLongLong(), minuman);
    QCOMPARE(stored_->value(QStringLiteral("merk")).toString(), QStringLiteral("Sosro"));
    QCOMPARE(stored_->value(QStringLiteral("harga_beli")).toLongLong(), 3500);
    QCOMPARE(stored_->value(QStringLiteral("harga_jual")).toLongLong(), 5000);
    QCOMPARE(stored_->value(QStringLiteral("diskon")).toLongLong(), 500);
    // The first product in an empty table gets code P000001 from the form's save path.
    QCOMPARE(stored_->value(QStringLiteral("kode_produk")).toString(), QStringLiteral("P000001"));
    // An empty barcode field gets a generated one.
    QCOMPARE(stored_->value(QStringLiteral("barcode")).toString().size(), 13);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Teh Botol Sosro")});
}

// A product stored with harga_beli 0 opens with that field empty, and confirming asks for it
// before saving.
void TestProdukView::editingPrefillsAndAsksForAZeroPriceAgain() {
    const qint64 snack = addKategori(QStringLiteral("Snack"));
    // The last argument sets harga_beli to 0.
    addProduk(QStringLiteral("Chitato"), snack, 24, 12000, QStringLiteral("Indofood"), 0);
    open();
    ProdukRow* chitato = row(QStringLiteral("Chitato"));
    QVERIFY(chitato);
    auto* edit = chitato->findChild<QToolButton*>(QStringLiteral("editProdukButton"));
    QCOMPARE(edit->accessibleName(), QStringLiteral("Edit"));
    QTest::mouseClick(edit, Qt::LeftButton);
    auto* dialog =
        qobject_cast<ProdukFormDialog*>(waitForDialog(QStringLiteral("produkFormDialog")));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Edit Produk"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Simpan"));
    QCOMPARE(dialog->namaEdit()->text(), QStringLiteral("Chitato"));
    QCOMPARE(dialog->kategoriChoice()->lineEdit()->text(), QStringLiteral("Snack"));
    QCOMPARE(dialog->merkEdit()->text(), QStringLiteral("Indofood"));
    // The barcode addProduk gave the first product: 899 followed by 1000000000 + 1.
    QCOMPARE(dialog->barcodeField()->text(), QStringLiteral("8991000000001"));
    // The zero purchase price is shown as an empty field; diskon, which addProduk never sets, is
    // empty too.
    QCOMPARE(dialog->hargaBeliEdit()->text(), QString());
    QCOMPARE(dialog->hargaJualEdit()->text(), QStringLiteral("12.000"));
    QCOMPARE(dialog->diskonEdit()->text(), QString());
    QCOMPARE(dialog->stokEdit()->text(), QStringLiteral("24"));

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("hargaBeliFieldError"))->text(),
             QStringLiteral("Wajib diisi"));
    QCOMPARE(QApplication::activeModalWidget(), dialog);

    typeInto(dialog->hargaBeliEdit(), QStringLiteral("9000"));
    typeInto(dialog->namaEdit(), QStringLiteral("Chitato Sapi Panggang"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(Kind::Sukses, QStringLiteral("Produk diperbarui")));
    const auto stored = produkRow(QStringLiteral("Chitato Sapi Panggang"));
    QVERIFY(stored);
    // Renaming keeps the code, and the untouched stock keeps its 24.
    QCOMPARE(stored->value(QStringLiteral("kode_produk")).toString(), QStringLiteral("P000001"));
    QCOMPARE(stored->value(QStringLiteral("harga_beli")).toLongLong(), 9000);
    QCOMPARE(stored->value(QStringLiteral("stok")).toLongLong(), 24);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Chitato Sapi Panggang")});
}

// A stored negative stock is kept as is when the stock field is left untouched; typed anew, the
// same field drops the minus.
void TestProdukView::editingKeepsANegativeStockThatWasNotTouched() {
    const qint64 kopi = addKategori(QStringLiteral("Kopi"));
    addProduk(QStringLiteral("Kopi Kapal Api"), kopi, -3);
    open();
    Produk produk = m_view->produkController().produkList().first();
    ProdukFormDialog* dialog = openForm(produk);
    QVERIFY(dialog);
    QCOMPARE(dialog->stokEdit()->text(), QStringLiteral("-3"));
    typeInto(dialog->namaEdit(), QStringLiteral("Kopi Kapal Api Special"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Compared as QVariant of qlonglong so both the value and the stored type must match.
    QCOMPARE(produkRow(QStringLiteral("Kopi Kapal Api Special"))->value(QStringLiteral("stok")),
             QVariant(qlonglong(-3)));

    // A stock typed anew follows the digits rule.
    produk = m_view->produkController().produkList().first();
    dialog = openForm(produk);
    QVERIFY(dialog);
    typeInto(dialog->stokEdit(), QStringLiteral("-7"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // "-7" typed is read as its digits, 7.
    QCOMPARE(produkRow(QStringLiteral("Kopi Kapal Api Special"))->value(QStringLiteral("stok")),
             QVariant(qlonglong(7)));
}

// Checks the searchable category choice: the newest is preselected, tapping lists all, typing
// filters, a list item chooses, and the clear button restores the chosen name.
void TestProdukView::categoryChoiceSearchesAndChooses() {
    addKategori(QStringLiteral("Makanan"));
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addKategori(QStringLiteral("Snack"));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    SearchableChoice* choice = dialog->kategoriChoice();
    QLineEdit* edit = choice->lineEdit();
    // Snack was inserted last, so it is the newest and preselected.
    QCOMPARE(edit->text(), QStringLiteral("Snack"));
    QVERIFY(!choice->isListShown());
    QVERIFY(!choice->findChild<QLabel*>(QStringLiteral("searchableChoiceNoChoice"))->isVisible());

    // Tapping opens the whole list, newest first, the chosen one marked.
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(choice->isListOpen());
    QCOMPARE(choice->shownNames(), (QStringList{QStringLiteral("Snack"), QStringLiteral("Minuman"),
                                                QStringLiteral("Makanan")}));
    QVERIFY(choice->listWidget()->maximumHeight() <= SearchableChoice::kMaxListHeight);
    // Only the chosen category, Snack at row 0, carries the mark icon.
    QVERIFY(!choice->listWidget()->item(0)->icon().isNull());
    QVERIFY(choice->listWidget()->item(1)->icon().isNull());

    typeInto(edit, QStringLiteral("MIN"));
    // The search is lower-cased: "MIN" is searched as "min", which of the three names only Minuman
    // contains.
    QCOMPARE(choice->searchText(), QStringLiteral("min"));
    QCOMPARE(choice->shownNames(), QStringList{QStringLiteral("Minuman")});
    QListWidget* list = choice->listWidget();
    // The click goes to the list's viewport at the centre of the first item's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(choice->chosenId(), minuman);
    QCOMPARE(edit->text(), QStringLiteral("Minuman"));
    QVERIFY(!choice->isListShown());

    // Nothing matches; the clear button puts the chosen name back and keeps the choice.
    typeInto(edit, QStringLiteral("zzz"));
    // It floats over the form with the list, so it belongs to the dialog rather than the field.
    auto* notFound = dialog->findChild<QLabel*>(QStringLiteral("searchableChoiceNotFound"));
    QVERIFY(notFound->isVisible());
    QCOMPARE(notFound->text(), QStringLiteral("Kategori tidak ditemukan"));
    // While nothing matches, the list hides and the not-found label shows instead.
    QVERIFY(!list->isVisible());
    auto* clear = edit->findChild<QToolButton*>(QStringLiteral("searchableChoiceClearButton"));
    QVERIFY(clear);
    QTRY_VERIFY(clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("Minuman"));
    QCOMPARE(choice->searchText(), QString());
    QCOMPARE(choice->chosenId(), minuman);
    QVERIFY(!choice->isListShown());

    // Enter closes the list while nothing is typed.
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(choice->isListShown());
    // Return with no search text only closes the list; the dialog stays open.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!choice->isListShown());
    QCOMPARE(QApplication::activeModalWidget(), dialog);

    fillForm(dialog, QStringLiteral("Aqua 600ml"), QStringLiteral("2500"), QStringLiteral("4000"),
             QStringLiteral("48"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The saved product takes the chosen category's id.
    QCOMPARE(produkRow(QStringLiteral("Aqua 600ml"))->value(QStringLiteral("id_kategori")),
             QVariant(minuman));
}

// Six categories overflow the list, which must open over the form: the dialog keeps its geometry,
// the fields stay put, and the list lies wholly inside the dialog, below the field, uncovered.
void TestProdukView::typingInTheCategoryFieldSearchesInAListOverTheForm() {
    for (const char* nama : {"Makanan Ringan", "Minuman", "Sembako", "Perlengkapan Mandi",
                             "Kebutuhan Rumah Tangga", "Snack"})
        addKategori(QString::fromLatin1(nama));
    open();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    // Lets the dialog's layout settle before its geometry and field positions are recorded.
    QCoreApplication::processEvents();
    const QRect before = dialog->geometry();
    const QPoint merkAt = dialog->merkEdit()->mapTo(dialog, QPoint(0, 0));
    SearchableChoice* choice = dialog->kategoriChoice();
    QLineEdit* edit = choice->lineEdit();

    // The list opens over the form: the dialog keeps its size and the fields their places.
    QTest::mouseClick(edit, Qt::LeftButton);
    QListWidget* list = choice->listWidget();
    QTRY_VERIFY(list->isVisible());
    // The list stops growing at kMaxListHeight and scrolls.
    QCOMPARE(list->height(), SearchableChoice::kMaxListHeight);
    QCoreApplication::processEvents();
    QCOMPARE(dialog->geometry(), before);
    QCOMPARE(dialog->merkEdit()->mapTo(dialog, QPoint(0, 0)), merkAt);
    const QRect listRect(list->mapTo(dialog, QPoint(0, 0)), list->size());
    QVERIFY(dialog->rect().contains(listRect));
    QVERIFY(listRect.top() >= edit->mapTo(dialog, QPoint(0, edit->height())).y());
    // A bounding rectangle equal to the whole list shows no part of it is hidden.
    QCOMPARE(list->visibleRegion().boundingRect(), list->rect());
    QVERIFY(grabTo(dialog, QStringLiteral("produk_form_kategori_open.png")));

    // Typing replaces the shown name with the search instead of adding to it.
    QTest::keyClicks(edit, QStringLiteral("Min"));
    QCOMPARE(edit->text(), QStringLiteral("Min"));
    QCOMPARE(choice->searchText(), QStringLiteral("min"));
    QCOMPARE(choice->shownNames(), QStringList{QStringLiteral("Minuman")});
    QVERIFY(grabTo(dialog, QStringLiteral("produk_form_kategori_search.png")));
    QTest::mouseClick(edit->findChild<QToolButton*>(QStringLiteral("searchableChoiceClearButton")),
                      Qt::LeftButton);
    // The clear button puts back the chosen name, Snack.
    QCOMPARE(edit->text(), QStringLiteral("Snack"));

    // So does Backspace on the shown name: the whole list is offered again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    // Backspace on the shown name empties it, so all six categories are offered.
    QCOMPARE(choice->shownNames().size(), 6);
    QCOMPARE(dialog->geometry(), before);
}

// A product pointing at category 77, which no row has, shows no category chip and opens with an
// empty category field but chosenId 77; saving keeps 77.
void TestProdukView::productOfADeletedCategoryKeepsIt() {
    addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Yakult"), 77, 10);
    open();
    ProdukRow* yakult = row(QStringLiteral("Yakult"));
    QVERIFY(yakult);
    QVERIFY(!yakult->findChild<BadgeLabel*>(QStringLiteral("kategoriChip")));
    ProdukFormDialog* dialog = openForm(m_view->produkController().produkList().first());
    QVERIFY(dialog);
    QCOMPARE(dialog->kategoriChoice()->lineEdit()->text(), QString());
    QCOMPARE(dialog->kategoriChoice()->chosenId(), 77);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(produkRow(QStringLiteral("Yakult"))->value(QStringLiteral("id_kategori")),
             QVariant(qlonglong(77)));
}

// 22 products fill more than one page; the first page shows 12.
void TestProdukView::searchChangesRowsAndCounter() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    for (int i = 1; i <= 20; ++i)
        addProduk(QStringLiteral("Produk %1").arg(i, 2, 10, QLatin1Char('0')), minuman, 10);
    addProduk(QStringLiteral("Kopi Kapal Api"), minuman, 10, 1500, QStringLiteral("Kapal Api"));
    addProduk(QStringLiteral("Good Day Mocca"), minuman, 10, 2000, QStringLiteral("Kopi Good Day"));
    open();
    QCOMPARE(shownNames().size(), 12);
    QCOMPARE(counter(), QStringLiteral("Menampilkan 12 dari 22 produk"));
    auto* search = find<QLineEdit>(QStringLiteral("produkSearchField"));
    auto* clear = search->findChild<QToolButton*>(QStringLiteral("clearSearchButton"));
    QVERIFY(clear);
    // The clear button stays hidden while the search is empty.
    QVERIFY(!clear->isVisible());

    // Name or brand, any case.
    QTest::keyClicks(search, QStringLiteral("KOPI"));
    QCOMPARE(shownNames(),
             (QStringList{QStringLiteral("Kopi Kapal Api"), QStringLiteral("Good Day Mocca")}));
    QCOMPARE(counter(), QStringLiteral("2 produk ditemukan"));
    QTRY_VERIFY(clear->isVisible());

    // Code, as a substring rather than a prefix.
    typeInto(search, QStringLiteral("000020"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Produk 20")});

    typeInto(search, QStringLiteral("susu"));
    // No product matches, so the body switches to the no-result page, which quotes the search.
    QCOMPARE(bodyPage(), QStringLiteral("produkNoResult"));
    QCOMPARE(find<QWidget>(QStringLiteral("produkNoResult"))
                 ->findChild<QLabel*>(QStringLiteral("emptyStateText"))
                 ->text(),
             QStringLiteral("Tidak ada produk untuk \"susu\""));
    QCOMPARE(counter(), QStringLiteral("0 produk ditemukan"));

    // Clearing the search restores the first page of 12 and the default counter.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(search->text(), QString());
    QCOMPARE(shownNames().size(), 12);
    QCOMPARE(counter(), QStringLiteral("Menampilkan 12 dari 22 produk"));

    // Blanks only count as no search.
    QTest::keyClicks(search, QStringLiteral("   "));
    // Blanks alone leave the stored search empty, so the list and counter stay as without a
    // search.
    QCOMPARE(m_view->listState().searchQuery, QString());
    QCOMPARE(counter(), QStringLiteral("Menampilkan 12 dari 22 produk"));
}

// An accessibility client reads the scroll area's children across a search that shrinks the list
// to one row and hides the scroll bar; the reads afterwards must find the shrunk set, not the
// objects that were there before.
void TestProdukView::readerSurvivesTheSearchNarrowingTheList() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    for (int i = 1; i <= 20; ++i)
        addProduk(QStringLiteral("Produk %1").arg(i, 2, 10, QLatin1Char('0')), minuman, 10);
    open();
    auto* scroll = find<QAbstractScrollArea>(QStringLiteral("produkScroll"));
    // Twenty rows overflow the page, so the vertical scroll bar shows once the layout has settled.
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());

    AccessibilityClient client(m_view.get());
    const AccessibilityClient::StaleRead read = client.readAcross(scroll, [&] {
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")),
                         QStringLiteral("Produk 07"));
        QCOMPARE(shownNames(), QStringList{QStringLiteral("Produk 07")});
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    });
    QVERIFY(read.validChildren > 0);
    // After the narrowing there is one part child fewer, and nothing is found where the former
    // last child was.
    QCOMPARE(read.partChildrenAfter, read.partChildrenBefore - 1);
    QCOMPARE(read.formerLastChild, nullptr);
    QVERIFY(AccessibilityClient::names(client.root()).contains(QStringLiteral("Produk 07")));
}

// The long query must wrap over several lines at both window sizes.
void TestProdukView::noResultIsWhollyShown_data() {
    // Window sizes; the page gets them less the main layout's menu bar.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("query");
    QTest::newRow("default, short") << QSize(1229, 691) << QStringLiteral("zzz");
    QTest::newRow("default, long") << QSize(1229, 691)
                                   << QStringLiteral("kental manis cap nona kaleng besar rasa "
                                                     "coklat 370 gram isi dua puluh empat per dus");
    QTest::newRow("minimum, short") << QSize(800, 600) << QStringLiteral("zzz");
    QTest::newRow("minimum, long") << QSize(800, 600)
                                   << QStringLiteral("kental manis cap nona kaleng besar rasa "
                                                     "coklat 370 gram isi dua puluh empat per dus");
}

// Whatever the size and query length, the no-result text and pictogram must be shown whole: each
// label at least as tall as it needs and not clipped by anything around it.
void TestProdukView::noResultIsWhollyShown() {
    QFETCH(QSize, window);
    QFETCH(QString, query);
    seedShop();
    open();
    // The page gets the window size less the menu bar's height.
    m_view->resize(window.width(), window.height() - MainMenuBar::kHeight);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")), query);
    QCOMPARE(bodyPage(), QStringLiteral("produkNoResult"));
    auto* state = find<QWidget>(QStringLiteral("produkNoResult"));
    auto* text = state->findChild<QLabel*>(QStringLiteral("emptyStateText"));
    auto* icon = state->findChild<QLabel*>(QStringLiteral("emptyStateIcon"));
    QCoreApplication::processEvents();
    QCOMPARE(text->text(), QStringLiteral("Tidak ada produk untuk \"%1\"").arg(query));

    // Every line of the text and the whole pictogram fit their labels, and nothing around them
    // cuts them off.
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("text %1 high, needs %2 at width %3")
                            .arg(text->height())
                            .arg(text->heightForWidth(text->width()))
                            .arg(text->width())));
    // At least "Tidak ada" must fit on one line.
    QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(QStringLiteral("Tidak ada")));
    QVERIFY(icon->height() >= icon->pixmap().deviceIndependentSize().height());
    QCOMPARE(text->visibleRegion().boundingRect(), text->rect());
    QCOMPARE(icon->visibleRegion().boundingRect(), icon->rect());
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view_no_result_%1x%2_%3.png")
                                     .arg(window.width())
                                     .arg(window.height())
                                     .arg(query.size() > 10 ? "long" : "short")));
}

// Checks the filter chips, the category combo and the Reset link: one chip at a time, the category
// filter on top, and Reset clearing both but not the search.
void TestProdukView::filterChipsAndCategoryFilterWithReset() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    const qint64 snack = addKategori(QStringLiteral("Snack"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 0, 5000);
    addProduk(QStringLiteral("Aqua"), minuman, 40, 3000);
    addProduk(QStringLiteral("Chitato"), snack, 0, 12000);
    // A stock of -2 is not counted as out of stock: Habis lists only the two products at 0.
    addProduk(QStringLiteral("Taro"), snack, -2, 8000);
    open();
    auto* reset = find<QPushButton>(QStringLiteral("resetButton"));
    QVERIFY(!reset->isVisible());
    auto* semua = find<QPushButton>(QStringLiteral("filterChip_semua"));
    QVERIFY(semua->isChecked());
    QStringList chipTexts;
    for (const char* key :
         {"semua", "stok_terendah", "habis", "terlaris", "kurang_laku", "termahal", "termurah"})
        chipTexts << find<QPushButton>(QStringLiteral("filterChip_") + QLatin1String(key))->text();
    QCOMPARE(chipTexts, (QStringList{"Semua", "Stok Terendah", "Habis", "Terlaris", "Kurang Laris",
                                     "Termahal", "Termurah"}));

    auto* habis = find<QPushButton>(QStringLiteral("filterChip_habis"));
    QTest::mouseClick(habis, Qt::LeftButton);
    QVERIFY(habis->isChecked());
    QVERIFY(!semua->isChecked());
    QCOMPARE(shownNames(), (QStringList{QStringLiteral("Teh Botol"), QStringLiteral("Chitato")}));
    QCOMPARE(counter(), QStringLiteral("2 produk · filter: Habis"));
    QVERIFY(reset->isVisible());

    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_termahal")), Qt::LeftButton);
    // Termahal orders by harga jual, highest first: 12000, 8000, 5000, 3000.
    QCOMPARE(shownNames(), (QStringList{"Chitato", "Taro", "Teh Botol", "Aqua"}));
    QCOMPARE(counter(), QStringLiteral("4 produk · filter: Termahal"));

    auto* combo = find<QComboBox>(QStringLiteral("kategoriFilterCombo"));
    QCOMPARE(combo->itemText(0), QStringLiteral("Semua Kategori"));
    // The combo lists categories newest first, so index 1 is Snack and index 2 is Minuman.
    QCOMPARE(combo->itemText(1), QStringLiteral("Snack"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Minuman"));
    combo->setCurrentIndex(2);
    QCOMPARE(m_view->listState().kategoriFilter, std::optional<qint64>(minuman));
    QVERIFY(combo->property("active").toBool());
    // Within Minuman the Termahal order still holds: Teh Botol at 5000 before Aqua at 3000.
    QCOMPARE(shownNames(), (QStringList{"Teh Botol", "Aqua"}));

    QTest::mouseClick(reset, Qt::LeftButton);
    QVERIFY(!reset->isVisible());
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!combo->property("active").toBool());
    QVERIFY(semua->isChecked());
    // Reset brings back Semua, all categories and the default counter.
    QCOMPARE(counter(), QStringLiteral("Menampilkan 4 dari 4 produk"));

    // The category alone brings the Reset link too; the search stays after Reset.
    combo->setCurrentIndex(1);
    QVERIFY(reset->isVisible());
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")), QStringLiteral("t"));
    // Snack with search "t": Chitato and Taro both contain a t.
    QCOMPARE(shownNames(), (QStringList{"Chitato", "Taro"}));
    QTest::mouseClick(reset, Qt::LeftButton);
    // The search "t" survives Reset: Teh Botol, Chitato and Taro match, Aqua does not, in their
    // list order.
    QCOMPARE(shownNames(), (QStringList{"Teh Botol", "Chitato", "Taro"}));
    QCOMPARE(counter(), QStringLiteral("3 produk ditemukan"));
}

// Teh Botol has sold 2 and Aqua none; after 3 Aqua are sold, the Terlaris order must turn round
// once refreshStok tells the page.
void TestProdukView::aSaleWhileASalesChipIsChosenSortsAnew() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    const qint64 teh = addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    const qint64 aqua = addProduk(QStringLiteral("Aqua"), minuman, 10);
    sell(1, teh, 2);
    open();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_terlaris")), Qt::LeftButton);
    QTRY_COMPARE(shownNames(), (QStringList{"Teh Botol", "Aqua"}));

    // A sale of three Aqua: the till has the sold stock read again, which tells the page.
    sell(2, aqua, 3);
    // The sale row alone changes nothing on the page; refreshStok is what makes it read the
    // figures again.
    m_view->produkController().refreshStok({aqua});
    QTRY_COMPARE(shownNames(), (QStringList{"Aqua", "Teh Botol"}));
    QCOMPARE(row(QStringLiteral("Aqua"))->findChild<BadgeLabel*>(QStringLiteral("soldTag"))->text(),
             QStringLiteral("3x terjual"));
}

// Sales sums: Teh Botol 2 + 1 = 3, Aqua 7, Fanta 0, so Terlaris shows Aqua, Teh Botol, Fanta with
// a sold tag on each row, zero included.
void TestProdukView::salesChipsOrderBySalesAndTagRows() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    const qint64 teh = addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    const qint64 aqua = addProduk(QStringLiteral("Aqua"), minuman, 10);
    addProduk(QStringLiteral("Fanta"), minuman, 10);
    sell(1, teh, 2);
    sell(2, aqua, 7);
    sell(3, teh, 1);
    open();

    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_terlaris")), Qt::LeftButton);
    // The figures are summed on the thread pool and sort the list when they arrive.
    QTRY_COMPARE(shownNames(), (QStringList{"Aqua", "Teh Botol", "Fanta"}));
    QCOMPARE(counter(), QStringLiteral("3 produk · filter: Terlaris"));
    auto* tag = row(QStringLiteral("Teh Botol"))->findChild<BadgeLabel*>(QStringLiteral("soldTag"));
    QVERIFY(tag);
    QCOMPARE(tag->text(), QStringLiteral("3x terjual"));
    QCOMPARE(
        row(QStringLiteral("Fanta"))->findChild<BadgeLabel*>(QStringLiteral("soldTag"))->text(),
        QStringLiteral("0x terjual"));

    // The figures are read again when the chip is tapped.
    sell(4, aqua, 1);
    sell(4, teh, 10);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_kurang_laku")), Qt::LeftButton);
    // After one more Aqua and ten more Teh Botol the sums are Fanta 0, Aqua 8, Teh Botol 13,
    // fewest first.
    QTRY_COMPARE(shownNames(), (QStringList{"Fanta", "Aqua", "Teh Botol"}));
    QCOMPARE(counter(), QStringLiteral("3 produk · filter: Kurang Laku"));
    auto* grey = row(QStringLiteral("Aqua"))->findChild<BadgeLabel*>(QStringLiteral("soldTag"));
    QCOMPARE(grey->text(), QStringLiteral("8x terjual"));
    // The Kurang Laku tag uses a different foreground from the Terlaris tag.
    QVERIFY(grey->foreground() != tag->foreground());

    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_semua")), Qt::LeftButton);
    // Back on Semua the rows carry no sold tag.
    QVERIFY(!row(QStringLiteral("Aqua"))->findChild<BadgeLabel*>(QStringLiteral("soldTag")));
}

// 30 products: pages of 12, a "+N lainnya" button adding the smaller of 12 and what is left, a
// Semua button showing all, and a collapse button back to one page.
void TestProdukView::pagingFooterAddsAndCollapses() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    for (int i = 1; i <= 30; ++i)
        addProduk(QStringLiteral("Produk %1").arg(i, 2, 10, QLatin1Char('0')), minuman, 10);
    open();
    QCOMPARE(shownNames().size(), 12);
    QCOMPARE(rows().first()->findChild<QLabel*>(QStringLiteral("rowNumber"))->text(),
             QStringLiteral("1"));
    auto* more = find<QPushButton>(QStringLiteral("moreButton"));
    auto* all = find<QPushButton>(QStringLiteral("allButton"));
    QVERIFY(more && all);
    QCOMPARE(more->text(), QStringLiteral("+12 lainnya"));
    // 30 - 12 = 18 products remain after the first page.
    QCOMPARE(all->text(), QStringLiteral("Semua (18)"));

    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(shownNames().size(), 24);
    QCOMPARE(counter(), QStringLiteral("Menampilkan 24 dari 30 produk"));
    // After 24 shown, 6 remain, so the next step adds 6; QTRY_VERIFY because the footer is rebuilt
    // after the click.
    QTRY_VERIFY(find<QPushButton>(QStringLiteral("moreButton")) &&
                find<QPushButton>(QStringLiteral("moreButton"))->text() ==
                    QStringLiteral("+6 lainnya"));
    QCOMPARE(find<QPushButton>(QStringLiteral("allButton"))->text(), QStringLiteral("Semua (6)"));
    // Row numbers count from 1, so the row at index 23 shows 24.
    QCOMPARE(m_view->showRow(23)->findChild<QLabel*>(QStringLiteral("rowNumber"))->text(),
             QStringLiteral("24"));

    QTest::mouseClick(find<QPushButton>(QStringLiteral("allButton")), Qt::LeftButton);
    QCOMPARE(shownNames().size(), 30);
    // Only the rows in and near view are built; the others are built when scrolled to.
    QVERIFY(rows().size() < 30);
    // showRow builds the last row on demand and scrolls it into view.
    ProdukRow* last = m_view->showRow(29);
    QVERIFY(last);
    QCOMPARE(last->findChild<QLabel*>(QStringLiteral("rowNumber"))->text(), QStringLiteral("30"));
    QCOMPARE(last->findChild<ElidedLabel*>(QStringLiteral("namaProdukLabel"))->text(),
             QStringLiteral("Produk 30"));
    QVERIFY(last->isVisible());
    QVERIFY(!last->visibleRegion().isEmpty());
    // Once everything is shown, the more button goes and the collapse button takes its place.
    QTRY_VERIFY(!find<QPushButton>(QStringLiteral("moreButton")));
    auto* collapse = find<QPushButton>(QStringLiteral("collapseButton"));
    QVERIFY(collapse);
    QCOMPARE(collapse->text(), QStringLiteral("Tampilkan Semula"));

    // A search starts again from one page.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")),
                     QStringLiteral("produk"));
    QCOMPARE(shownNames().size(), 12);
    find<QLineEdit>(QStringLiteral("produkSearchField"))->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("allButton")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("collapseButton")), Qt::LeftButton);
    QCOMPARE(shownNames().size(), 12);

    // Exactly one page has no footer.
    m_view.reset();
    // With ids 1 to 30 from the fresh table, this leaves exactly 12 products.
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM produk WHERE id_produk > 12"));
    open();
    QCOMPARE(shownNames().size(), 12);
    // Exactly one page needs no footer at all.
    QVERIFY(!find<QWidget>(QStringLiteral("produkFooter")));
}

// Stock levels: 0 gets HABIS, up to 5 and below zero get TIPIS, 6 has no badge; the stock pill
// takes each level's own colour, the theme's seed colour when normal.
void TestProdukView::rowsShowStockBadgesAndPills_data() {
    QTest::addColumn<qint64>("stok");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QColor>("pill");
    QTest::newRow("0 is out of stock") << qint64(0) << "HABIS" << QColor(0xC0, 0x39, 0x2B);
    QTest::newRow("3 is low") << qint64(3) << "TIPIS" << QColor(0xD3, 0x54, 0x00);
    QTest::newRow("5 is low") << qint64(5) << "TIPIS" << QColor(0xD3, 0x54, 0x00);
    QTest::newRow("-2 is low") << qint64(-2) << "TIPIS" << QColor(0xD3, 0x54, 0x00);
    QTest::newRow("6 is normal") << qint64(6) << "" << Theme::seed();
}

void TestProdukView::rowsShowStockBadgesAndPills() {
    QFETCH(qint64, stok);
    QFETCH(QString, badge);
    QFETCH(QColor, pill);
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    // Merk Sosro and harga beli 3500, so the merk chip and the "Rp 3.500" label can be checked.
    addProduk(QStringLiteral("Teh Botol"), minuman, stok, 5000, QStringLiteral("Sosro"), 3500);
    open();
    ProdukRow* teh = row(QStringLiteral("Teh Botol"));
    QVERIFY(teh);
    auto* stokBadge = teh->findChild<BadgeLabel*>(QStringLiteral("stokBadge"));
    QCOMPARE(stokBadge ? stokBadge->text() : QString(), badge);
    auto* stokPill = teh->findChild<BadgeLabel*>(QStringLiteral("stokPill"));
    // The pill shows the plain stock number, negatives included.
    QCOMPARE(stokPill->text(), QString::number(stok));
    QCOMPARE(stokPill->foreground(), pill);
    QCOMPARE(teh->findChild<QLabel*>(QStringLiteral("hargaBeliLabel"))->text(),
             QStringLiteral("Rp 3.500"));
    QCOMPARE(teh->findChild<QLabel*>(QStringLiteral("hargaJualLabel"))->text(),
             QStringLiteral("Rp 5.000"));
    QCOMPARE(teh->findChild<BadgeLabel*>(QStringLiteral("kategoriChip"))->text(),
             QStringLiteral("Minuman"));
    QCOMPARE(teh->findChild<BadgeLabel*>(QStringLiteral("merkChip"))->text(),
             QStringLiteral("Sosro"));
    QCOMPARE(teh->findChild<QLabel*>(QStringLiteral("kodeLabel"))->text(),
             QStringLiteral("P000001"));
    QCOMPARE(teh->findChild<QLabel*>(QStringLiteral("barcodeLabel"))->text(),
             QStringLiteral("8991000000001"));
    QStringList actions;
    for (const char* name : {"editProdukButton", "hapusProdukButton", "cetakBarcodeButton"})
        actions << teh->findChild<QToolButton*>(QLatin1String(name))->accessibleName();
    QCOMPARE(actions, (QStringList{"Edit", "Hapus", "Cetak Barcode"}));
}

void TestProdukView::singleDeleteAsksFirst_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Batal keeps it") << false;
    QTest::newRow("Hapus deletes it") << true;
}

// Deleting a row asks first: Batal keeps both products and notifies nothing, Hapus removes Aqua
// and reports success.
void TestProdukView::singleDeleteAsksFirst() {
    QFETCH(bool, confirm);
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 5);
    addProduk(QStringLiteral("Aqua"), minuman, 5);
    open();
    QTest::mouseClick(
        row(QStringLiteral("Aqua"))->findChild<QToolButton*>(QStringLiteral("hapusProdukButton")),
        Qt::LeftButton);
    QDialog* dialog = waitForDialog(QStringLiteral("hapusProdukDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
             QStringLiteral("Hapus Produk?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
             QStringLiteral("Yakin hapus \"Aqua\"?"));
    auto* hapus = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    // The variant property marks the confirm button for the danger style.
    QCOMPARE(hapus->property("variant").toString(), QStringLiteral("danger"));
    QTest::mouseClick(confirm ? hapus
                              : dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (confirm) {
        QVERIFY(
            m_env->notifier().contains(Kind::Sukses, QStringLiteral("Produk berhasil dihapus")));
        QCOMPARE(shownNames(), QStringList{QStringLiteral("Teh Botol")});
    } else {
        QVERIFY(m_env->notifier().isEmpty());
        QCOMPARE(shownNames().size(), 2);
    }
}

// Five products with ids 1 to 5 in insertion order. Selection mode swaps row actions for check
// boxes; Pilih Semua takes every product matching the search regardless of the category filter;
// printing keeps the selection; bulk delete asks, and once confirmed leaves the mode.
void TestProdukView::selectionModePilihSemuaCetakAndBulkDelete() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    const qint64 snack = addKategori(QStringLiteral("Snack"));
    addProduk(QStringLiteral("Kopi Kapal Api"), minuman, 10);
    addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    addProduk(QStringLiteral("Kopi ABC Susu"), minuman, 10);
    addProduk(QStringLiteral("Kopiko Permen"), snack, 10);
    addProduk(QStringLiteral("Chitato"), snack, 10);
    open();
    auto* pilih = find<QPushButton>(QStringLiteral("pilihButton"));
    auto* bar = find<QWidget>(QStringLiteral("selectionBar"));
    QVERIFY(!bar->isVisible());
    QTest::mouseClick(pilih, Qt::LeftButton);
    QVERIFY(m_view->selectMode());
    QCOMPARE(pilih->text(), QStringLiteral("Batal"));
    QVERIFY(bar->isVisible());
    auto* semua = find<QCheckBox>(QStringLiteral("pilihSemuaCheck"));
    auto* info = find<QLabel>(QStringLiteral("selectionInfo"));
    auto* cetak = find<QPushButton>(QStringLiteral("cetakSelectedButton"));
    auto* hapus = find<QPushButton>(QStringLiteral("hapusSelectedButton"));
    QCOMPARE(semua->text(), QStringLiteral("Pilih Semua"));
    QCOMPARE(info->text(), QStringLiteral("Pilih produk"));
    QVERIFY(!cetak->isVisible() && !hapus->isVisible());
    // Rows get a check box and lose their actions.
    QVERIFY(rows().first()->findChild<QCheckBox*>(QStringLiteral("selectCheck")));
    QVERIFY(!rows().first()->findChild<QToolButton*>(QStringLiteral("editProdukButton")));

    // "Pilih Semua" takes every product matching the search, whatever the category filter.
    find<QComboBox>(QStringLiteral("kategoriFilterCombo"))->setCurrentIndex(1);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")), QStringLiteral("kopi"));
    // Of the three "kopi" matches only Kopiko Permen is a Snack.
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Kopiko Permen")});
    QTest::mouseClick(semua, Qt::LeftButton);
    // Pilih Semua selects the search matches Kopi Kapal Api (1), Kopi ABC Susu (3) and Kopiko
    // Permen (4), though two of them are hidden by the category filter.
    QCOMPARE(m_view->selectedIds(), (QSet<qint64>{1, 3, 4}));
    QVERIFY(semua->isChecked());
    QCOMPARE(semua->text(), QStringLiteral("Batal Semua"));
    QCOMPARE(info->text(), QStringLiteral("3 dipilih"));
    QCOMPARE(cetak->text(), QStringLiteral("Cetak (3)"));
    QCOMPARE(hapus->text(), QStringLiteral("Hapus (3)"));
    QVERIFY(rows().first()->isSelected());

    // Printing keeps the selection; the labels follow the list's order.
    QTest::mouseClick(cetak, Qt::LeftButton);
    QCOMPARE(m_env->printSink().jobs().size(), 1);
    // The job name carries the number of labels, here 3.
    QCOMPARE(m_env->printSink().jobs().first().name, QStringLiteral("Label-Barcode-3-produk"));
    QVERIFY(m_env->printSink().jobs().first().pdf.startsWith("%PDF"));
    QVERIFY(m_view->selectMode());
    QCOMPARE(m_view->selectedIds().size(), 3);

    QTest::mouseClick(hapus, Qt::LeftButton);
    QDialog* dialog = waitForDialog(QStringLiteral("hapusProdukBulkDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
             QStringLiteral("Hapus Produk?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
             QStringLiteral("Yakin hapus 3 produk yang dipilih?"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("batalButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_view->selectMode());
    QCOMPARE(m_view->selectedIds().size(), 3);
    QCOMPARE(m_view->produkController().produkList().size(), 5);

    QTest::mouseClick(hapus, Qt::LeftButton);
    dialog = waitForDialog(QStringLiteral("hapusProdukBulkDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!m_view->selectMode());
    QVERIFY(m_view->selectedIds().isEmpty());
    QVERIFY(!bar->isVisible());
    QCOMPARE(pilih->text(), QStringLiteral("Pilih"));
    int toasts = 0;
    for (const auto& entry : m_env->notifier().entries())
        toasts += entry.kind == Kind::Sukses &&
                  entry.message == QStringLiteral("Produk berhasil dihapus");
    // One success notification per deleted product.
    QCOMPARE(toasts, 3);
    QStringList left;
    for (const Produk& p : m_view->produkController().produkList())
        left << p.nama_produk;
    QCOMPARE(left, (QStringList{QStringLiteral("Teh Botol"), QStringLiteral("Chitato")}));
    // The search "kopi" and the Snack filter still apply, and the remaining Chitato does not
    // contain "kopi", so nothing is shown.
    QCOMPARE(shownNames(), QStringList());
    QCOMPARE(counter(), QStringLiteral("0 produk ditemukan"));
}

// Outside selection mode a tap on a row selects nothing; inside it a tap on the row or on its
// check box toggles that product, and Pilih Semua becomes checked once every shown product is
// selected.
void TestProdukView::tappingARowTogglesItInSelectionMode() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    addProduk(QStringLiteral("Aqua"), minuman, 10);
    open();
    // Outside selection mode a tap on the row does nothing.
    QTest::mouseClick(row(QStringLiteral("Aqua"))->findChild<QLabel*>(QStringLiteral("rowNumber")),
                      Qt::LeftButton);
    QVERIFY(m_view->selectedIds().isEmpty());

    QTest::mouseClick(find<QPushButton>(QStringLiteral("pilihButton")), Qt::LeftButton);
    ProdukRow* aqua = row(QStringLiteral("Aqua"));
    QTest::mouseClick(aqua->findChild<QLabel*>(QStringLiteral("rowNumber")), Qt::LeftButton);
    // Aqua was inserted second, so its id is 2.
    QCOMPARE(m_view->selectedIds(), QSet<qint64>{2});
    QVERIFY(aqua->isSelected());
    QVERIFY(aqua->findChild<QCheckBox*>(QStringLiteral("selectCheck"))->isChecked());
    QCOMPARE(find<QLabel>(QStringLiteral("selectionInfo"))->text(), QStringLiteral("1 dipilih"));
    QVERIFY(!find<QCheckBox>(QStringLiteral("pilihSemuaCheck"))->isChecked());

    ProdukRow* teh = row(QStringLiteral("Teh Botol"));
    QTest::mouseClick(teh->findChild<QCheckBox*>(QStringLiteral("selectCheck")), Qt::LeftButton);
    QCOMPARE(m_view->selectedIds(), (QSet<qint64>{1, 2}));
    // Both shown products are selected now, so Pilih Semua shows as checked.
    QVERIFY(find<QCheckBox>(QStringLiteral("pilihSemuaCheck"))->isChecked());

    // "Batal Semua" empties the selection; "Batal" leaves the mode.
    QTest::mouseClick(find<QCheckBox>(QStringLiteral("pilihSemuaCheck")), Qt::LeftButton);
    QVERIFY(m_view->selectedIds().isEmpty());
    QVERIFY(!teh->isSelected());
    // Aqua is selected again so that leaving the mode is seen to clear a non-empty selection.
    QTest::mouseClick(aqua->findChild<QLabel*>(QStringLiteral("rowNumber")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pilihButton")), Qt::LeftButton);
    QVERIFY(!m_view->selectMode());
    QVERIFY(m_view->selectedIds().isEmpty());
}

// A row's print button sends one job for one label.
void TestProdukView::rowCetakPrintsOneLabel() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    open();
    QTest::mouseClick(row(QStringLiteral("Teh Botol"))
                          ->findChild<QToolButton*>(QStringLiteral("cetakBarcodeButton")),
                      Qt::LeftButton);
    QCOMPARE(m_env->printSink().jobs().size(), 1);
    QCOMPARE(m_env->printSink().jobs().first().name, QStringLiteral("Label-Barcode-1-produk"));
}

// The scan launcher is replaced by one that answers at once with a padded code. The code is
// trimmed into the search, which then finds Aqua; the scan button hides and the clear button
// shows. The form's camera button goes through the same launcher.
void TestProdukView::scannerFillsTheSearch() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    addProduk(QStringLiteral("Aqua"), minuman, 10);
    open();
    int opened = 0;
    m_view->setScanLauncher([&opened](QWidget*, BarcodeInputField::ScanCallback done) {
        ++opened;
        // Aqua, the second product, has barcode 899 followed by 1000000000 + 2; the spaces must be
        // trimmed away.
        done(QStringLiteral(" 8991000000002 "));
    });
    auto* search = find<QLineEdit>(QStringLiteral("produkSearchField"));
    auto* scan = search->findChild<QToolButton*>(QStringLiteral("scanBarcodeButton"));
    QVERIFY(scan);
    QCOMPARE(scan->accessibleName(), QStringLiteral("Scan Barcode"));
    QTRY_VERIFY(scan->isVisible());
    QTest::mouseClick(scan, Qt::LeftButton);
    QCOMPARE(opened, 1);
    QCOMPARE(m_view->listState().searchQuery, QStringLiteral("8991000000002"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Aqua")});
    QTRY_VERIFY(!scan->isVisible());
    QVERIFY(search->findChild<QToolButton*>(QStringLiteral("clearSearchButton"))->isVisible());

    // The form's camera button uses the same scanner.
    search->clear();
    ProdukFormDialog* dialog = openForm();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->barcodeField()->cameraButton()->isVisible());
    QTest::mouseClick(dialog->barcodeField()->cameraButton(), Qt::LeftButton);
    QCOMPARE(opened, 2);
    QCOMPARE(dialog->barcodeField()->text(), QStringLiteral("8991000000002"));
    dialog->reject();
}

// A product inserted after the page opened appears only once the refresh button reloads the list.
void TestProdukView::refreshReloadsTheList() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    open();
    QCOMPARE(bodyPage(), QStringLiteral("produkEmpty"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 10);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Teh Botol")});
}

// The search text and the chips' orders are prepared once per loaded list (the search text on
// the pool as the page opens); a search typed at once and a reload while open must both be right.
void TestProdukView::searchAndChipOrderFollowTheReloadedList() {
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    addProduk(QStringLiteral("Teh Botol"), minuman, 10, 5000);
    addProduk(QStringLiteral("Kopi Kapal Api"), minuman, 3, 1500);
    open();
    auto* search = find<QLineEdit>(QStringLiteral("produkSearchField"));
    // Typed right after open, before anything prepared on the pool can be relied on.
    QTest::keyClicks(search, QStringLiteral("kopi"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Kopi Kapal Api")});
    search->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_termurah")), Qt::LeftButton);
    // Termurah orders by harga jual, lowest first: 1500 before 5000.
    QCOMPARE(shownNames(),
             (QStringList{QStringLiteral("Kopi Kapal Api"), QStringLiteral("Teh Botol")}));

    addProduk(QStringLiteral("Kopi Susu"), minuman, 1, 500);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("refreshButton")), Qt::LeftButton);
    // After the reload the new 500 product leads the Termurah order.
    QCOMPARE(shownNames(),
             (QStringList{QStringLiteral("Kopi Susu"), QStringLiteral("Kopi Kapal Api"),
                          QStringLiteral("Teh Botol")}));
    QTest::keyClicks(search, QStringLiteral("kopi"));
    // The search still follows the reloaded list and keeps the chip's order.
    QCOMPARE(shownNames(),
             (QStringList{QStringLiteral("Kopi Susu"), QStringLiteral("Kopi Kapal Api")}));
    // Once the pool's text for the reloaded list has arrived, the same answer.
    QTest::qWait(200);
    typeInto(search, QStringLiteral("susu"));
    QCOMPARE(shownNames(), QStringList{QStringLiteral("Kopi Susu")});
}

// Six categories and 36 products with varied stocks, including zero, negative and low, so paging,
// badges and filters all have something to show; a null merk is stored as an empty QVariant.
void TestProdukView::seedShop() {
    const qint64 makanan = addKategori(QStringLiteral("Makanan Ringan"));
    const qint64 minuman = addKategori(QStringLiteral("Minuman"));
    const qint64 kopi = addKategori(QStringLiteral("Kopi & Teh"));
    const qint64 sembako = addKategori(QStringLiteral("Sembako"));
    const qint64 mandi = addKategori(QStringLiteral("Perawatan Diri"));
    const qint64 rokok = addKategori(QStringLiteral("Rokok"));
    struct Item {
        const char* nama;
        qint64 kategori;
        const char* merk;
        qint64 beli;
        qint64 jual;
        qint64 stok;
    };
    const Item items[] = {
        {"Chitato Sapi Panggang 68g", makanan, "Indofood", 9000, 11500, 24},
        {"Qtela Singkong Balado 60g", makanan, "Indofood", 6500, 8500, 3},
        {"Taro Net Seaweed 65g", makanan, "Taro", 7000, 9000, 0},
        {"Beng-Beng 20g", makanan, "Mayora", 1800, 2500, 120},
        {"Oreo Vanilla 133g", makanan, "Mondelez", 8200, 10500, 15},
        {"Roma Kelapa 300g", makanan, "Mayora", 9800, 12000, 9},
        {"Aqua Botol 600ml", minuman, "Danone", 2500, 4000, 96},
        {"Teh Botol Sosro 450ml", minuman, "Sosro", 3800, 5500, 4},
        {"Coca-Cola 390ml", minuman, "Coca-Cola", 4200, 6000, 36},
        {"Pocari Sweat 500ml", minuman, "Otsuka", 5800, 7500, 0},
        {"Ultra Milk Coklat 250ml", minuman, "Ultrajaya", 4800, 6500, 48},
        {"Yakult 5x65ml", minuman, "Yakult", 9500, 11000, -2},
        {"Kopi Kapal Api Special 165g", kopi, "Kapal Api", 13500, 16000, 18},
        {"Kopi ABC Susu 10x31g", kopi, "ABC", 12000, 14500, 5},
        {"Good Day Mocacinno 10x20g", kopi, "Good Day", 13000, 15500, 11},
        {"Teh Celup Sariwangi 25s", kopi, "Sariwangi", 5200, 7000, 30},
        {"Nescafe Classic 50g", kopi, "Nestle", 17500, 21000, 2},
        {"Beras Pandan Wangi 5kg", sembako, "Cap Bunga", 68000, 78000, 12},
        {"Minyak Goreng Bimoli 2L", sembako, "Bimoli", 34000, 39500, 7},
        {"Gula Pasir Gulaku 1kg", sembako, "Gulaku", 15500, 17500, 25},
        {"Telur Ayam Negeri 1kg", sembako, nullptr, 26000, 29000, 0},
        {"Indomie Goreng 85g", sembako, "Indofood", 2700, 3500, 200},
        {"Kecap Manis Bango 220ml", sembako, "Bango", 9800, 12500, 14},
        {"Sabun Lifebuoy 110g", mandi, "Lifebuoy", 3600, 5000, 40},
        {"Shampo Pantene 170ml", mandi, "Pantene", 22000, 27500, 6},
        {"Pasta Gigi Pepsodent 190g", mandi, "Pepsodent", 11500, 14000, 1},
        {"Sikat Gigi Formula", mandi, "Formula", 6000, 8500, 22},
        {"Gudang Garam Filter 12", rokok, "Gudang Garam", 22500, 25000, 30},
        {"Sampoerna Mild 16", rokok, "Sampoerna", 29500, 32000, 0},
        {"Djarum Super 12", rokok, "Djarum", 21000, 23500, 17},
        {"Sari Roti Tawar Kupas", makanan, "Sari Roti", 14500, 17000, 8},
        {"Tango Wafer Coklat 176g", makanan, "Tango", 9500, 12000, 13},
        {"Fanta Stroberi 390ml", minuman, "Coca-Cola", 4200, 6000, 21},
        {"Le Minerale 600ml", minuman, "Mayora", 2400, 3500, 60},
        {"Kopi Luwak White Koffie", kopi, "Luwak", 11000, 13500, 9},
        {"Tepung Segitiga Biru 1kg", sembako, "Bogasari", 11000, 13000, 16},
    };
    // items[] declares the price fields as beli then jual, while addProduk takes jual before beli,
    // hence the order here.
    for (const Item& item : items)
        addProduk(QString::fromUtf8(item.nama), item.kategori, item.stok, item.jual,
                  item.merk ? QVariant(QString::fromUtf8(item.merk)) : QVariant(), item.beli);
}

// Writes pictures of the seeded page, its footer, selection mode, a search, and the edit and add
// forms with the category list open, then of the empty page.
void TestProdukView::grabsThePageAndTheForm() {
    seedShop();
    open();
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view.png")));
    QScrollBar* bar = find<QScrollArea>(QStringLiteral("produkScroll"))->verticalScrollBar();
    // Scrolled to the bottom so the paging footer is in the picture.
    bar->setValue(bar->maximum());
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view_footer.png")));

    QTest::mouseClick(find<QPushButton>(QStringLiteral("filterChip_stok_terendah")),
                      Qt::LeftButton);
    // Index 2 of the category combo is the second-newest category.
    find<QComboBox>(QStringLiteral("kategoriFilterCombo"))->setCurrentIndex(2);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pilihButton")), Qt::LeftButton);
    QTest::mouseClick(rows().at(0)->findChild<QLabel*>(QStringLiteral("rowNumber")),
                      Qt::LeftButton);
    QTest::mouseClick(rows().at(2)->findChild<QLabel*>(QStringLiteral("rowNumber")),
                      Qt::LeftButton);
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view_selection.png")));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pilihButton")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("resetButton")), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("produkSearchField")), QStringLiteral("susu"));
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view_search.png")));
    find<QLineEdit>(QStringLiteral("produkSearchField"))->clear();

    // The eighth product in the controller's list is opened for editing.
    ProdukFormDialog* dialog = openForm(m_view->produkController().produkList().at(7));
    QVERIFY(dialog);
    QVERIFY(grabTo(dialog, QStringLiteral("produk_form_edit.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    dialog = openForm();
    QVERIFY(dialog);
    // Confirming the empty add form first puts its required-field errors in the picture.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->kategoriChoice()->lineEdit(), Qt::LeftButton);
    // Six categories need more than the list's 160 pixels; the list floats over the fields below.
    QListWidget* list = dialog->kategoriChoice()->listWidget();
    QCOMPARE(list->height(), SearchableChoice::kMaxListHeight);
    QTRY_VERIFY(list->isVisible());
    QVERIFY(grabTo(dialog, QStringLiteral("produk_form_add.png")));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    m_view.reset();
    // Every product is deleted so the reopened page shows its empty state.
    sql::exec(m_env->db(), QStringLiteral("DELETE FROM produk"));
    open();
    QVERIFY(grabTo(m_view.get(), QStringLiteral("produk_view_empty.png")));
}

QTEST_MAIN(TestProdukView)
#include "test_produk_view.moc"
