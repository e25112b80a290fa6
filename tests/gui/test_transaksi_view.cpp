/*
 * Drives the till page (TransaksiView) through Qt Test the way a cashier uses it: scanning into
 * the search field, picking suggestions, working the numpad and quick amounts, paying, parking and
 * restoring drafts, and checking accessibility and layout at several window sizes. init() builds a
 * fresh TestEnv for each test, sets its clock to 9:05 and lets seedShop() store one category,
 * fourteen products and two members. open() then builds the view on the env's registry and waits
 * for the product list. The helpers find widgets by object name under the view, read the
 * controllers from the same registry and count rows in the database, so each check can compare
 * what the screen, the controller and the stored sale say. cleanup() destroys the view before the
 * env it was built on.
 */
#include "accessibility_client.h"
#include "core/controllers/member_controller.h"
#include "core/controllers/navigation_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "gui/app/navigator.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/main_layout.h"
#include "gui/views/main_layout/menu_bar.h"
#include "gui/views/produk/produk_view.h"
#include "gui/views/transaksi/keranjang_table.h"
#include "gui/views/transaksi/muat_draft_dialog.h"
#include "gui/views/transaksi/saran_produk_list.h"
#include "gui/views/transaksi/transaksi_view.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/camera_scanner.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/snackbar_helper.h"
#include "gui/widgets/toast_widget.h"
#include "held_thread_pool.h"
#include "stub_http_server.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using Kind = Notifier::Kind;

// Registers PrintResult with Qt's meta-type system. Without this it could not be a column in
// printOutcomeAfterASale_data or be read back with QFETCH.
Q_DECLARE_METATYPE(PrintResult)

namespace {

// Barcode seeded on Kopi Bubuk Kapal 165g (15.000, stock 20). The product inserted before it has
// these same digits in its name, so scanning this code shows whether an exact barcode wins over a
// name match.
const QString kBarcodeKopi = QStringLiteral("8991234567890");
// Barcode of Teh Celup Sari Murni, which is seeded with stock 0, so scanning it exercises the
// out-of-stock refusal instead of an add.
const QString kBarcodeTeh = QStringLiteral("8997777777777");

// A pricing reply of the cloud service for the cart of the full-till picture.
QByteArray pricingReply() {
    // The figures agree with each other: 95.500 less 9.550 (10 %) is 85.950. Less the 5.000
    // promotion that is 80.950. 11 % PPN of 80.950 rounds to 8.905, and 80.950 + 8.905 = 89.855.
    // Paid with 100.000, the change is 10.145, which the screenshots test checks on screen.
    return R"({"status":"success","data":{"subtotal":95500,"diskon_nominal":9550,)"
           R"("setelah_diskon":85950,"promo_terpakai":true,"promo_kode":"HEMAT5",)"
           R"("promo_tipe":"nominal","promo_nilai":5000,"promo_nominal":5000,"ppn_aktif":true,)"
           R"("ppn_persen":11,"ppn_nominal":8905,"total_bayar":89855,"kembalian":10145}})";
}

} // namespace

// find<T>(name) comes from FindsWidgets and searches below findRoot(). Qt Test runs each private
// slot as a test, with init() before it and cleanup() after it. A slot ending in _data supplies
// the rows its namesake is run once for.
class TestTransaksiView final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    // Runs once before every test, while init() and cleanup() bracket each test. Because of that,
    // no cart, controller or stored sale carries over from one test to the next.
    void initTestCase();
    void init();
    void cleanup();

    void opensEmptyWithTheSearchFocused();
    void scanningAnExactBarcodeAddsThatProduct();
    void typingShowsAtMostEightSuggestions();
    void choosingASuggestionAddsItAndRefocuses();
    void pointerTintsTheRowOfAProductInStock();
    void clearButtonEmptiesTheSearch();
    void losingTheFocusHidesTheSuggestions();
    void unknownTextWarnsAndEmptiesTheField();
    void productWithoutStockIsListedButNotPickable();
    void cameraCodeIsSubmitted();
    void numpadKeepsTwelveDigits();
    void numpadAndKeyboardActOnTheChosenTarget();
    void pasAndQuickAmountsAgainstTheTotal();
    void tooLittleMoneyIsRefused();
    void completeSaleShowsTheDialogAndPrintsTheReceipt();
    // Each _data slot declares columns with addColumn and one newRow per case. The matching test
    // reads the current row with QFETCH and runs once for every row.
    void printOutcomeAfterASale_data();
    void printOutcomeAfterASale();
    void quantityDialogSetsTheQuantity_data();
    void quantityDialogSetsTheQuantity();
    void minusPlusAndRemoveChangeTheLines();
    void readerHearsTheQuantityAndKeysActOnTheLine();
    void kosongkanAsksFirst();
    void draftsAreParkedAndRestoredThroughTheDialogs();
    void draftIsDeletedFromTheList();
    void draftButtonsRefuseWhenThereIsNothing();
    void serverFiguresShowTheirLines();
    void inputsAreFrozenWhileBayarWaitsForTheService();
    void panelShowsOnlyTheLinesOfTheFiguresInUse_data();
    void panelShowsOnlyTheLinesOfTheFiguresInUse();
    void changeShownIsTheChangeStored();
    void cartSurvivesLeavingThePage();
    void controllerReleasedByAnotherPageIsReplaced();
    void inTheMainLayoutTheCartLivesAsLongAsTheLayout();
    void bayarStaysInSightWithTheChangeBox_data();
    void bayarStaysInSightWithTheChangeBox();
    void readerSurvivesThePaymentPanelScrollBarVanishing_data();
    void readerSurvivesThePaymentPanelScrollBarVanishing();
    void toastLeavesBayarAndTheSearchInSight_data();
    void toastLeavesBayarAndTheSearchInSight();
    void scansBeforeTheListArrivesLandInTheCartInOrder();
    void saleBeforeAndAfterTheListArrivesShowsItsStock();
    void screenshots();

private:
    // Opens the till; unless told otherwise, waits until its product list is in.
    void open(bool waitForTheList = true);
    // Opens the till with its product list read but not yet handed over: the event loop has not
    // run since.
    void openBeforeTheListArrives();
    // Pays the cart with the money it needs through the numpad and BAYAR and closes the success
    // dialog.
    void payExactly();
    // Walks the product list the controller currently holds and returns the stock of the matching
    // id. It returns -1 when the id is absent, for example while the list is still empty, so a
    // QTRY_COMPARE against a real stock keeps retrying until the list is in.
    qint64 listedStok(qint64 idProduk) const;
    // Opens the till with the pricing service answering pricingReply() and waits until the one
    // product scanned is priced by it.
    void openPricedBy(StubHttpServer& server);
    // Inserts a product in category 1 and returns its new id. The buying price is set to half the
    // selling price (15.000 gives 7.500). An empty barcode is stored as NULL rather than as an
    // empty string, and created_at is a fixed timestamp, so rows never depend on the real clock.
    qint64 addProduk(const QString& kode, const QString& nama, qint64 harga, qint64 stok,
                     const QString& barcode = {}, qint64 diskon = 0);
    // Inserts a member and returns its id. The member code is built from the name's length: "Budi
    // Santoso" (12 characters) gives MBR-12 and "Siti Aminah" (11) gives MBR-11, so the two seeded
    // members get different codes.
    qint64 addMember(const QString& nama);
    // Fills the database every test starts from. init() calls it after setting the clock.
    void seedShop();
    // find<T>() searches below this object. The widget helpers therefore only work once open() or
    // openBeforeTheListArrives() has built m_view; before that the root is null.
    QObject* findRoot() const override { return m_view.get(); }
    // These lookups search by object name on every call and never cache the pointer.
    QLineEdit* search() const { return find<QLineEdit>(QStringLiteral("searchField")); }
    SaranProdukList* saran() const {
        return find<SaranProdukList>(QStringLiteral("suggestionList"));
    }
    QTableWidget* cartTable() const { return find<QTableWidget>(QStringLiteral("cartTable")); }
    QStringList cartNames() const;
    // Dereferences the found label directly, so it is only called with names the view is expected
    // to define.
    QString text(const QString& labelName) const { return find<QLabel>(labelName)->text(); }
    // QVERIFY2 carries the button's name into the failure message. A failed check only returns
    // from this helper; the calling test continues and fails at its next comparison.
    void click(const QString& buttonName);
    void scan(const QString& code);
    // Returns the widget placed in a cart cell, such as the quantity column's buttons, as distinct
    // from the plain text items read through item().
    QWidget* cartCell(int row, int column) const { return cartTable()->cellWidget(row, column); }
    // The controller the view works with, taken from the shared registry. Tests therefore read the
    // cart, amounts and flags exactly as the view holds them.
    TransaksiController& transaksi() const { return m_env->registry().get<TransaksiController>(); }
    // Appends the given table name to a COUNT(*) query and returns the count. Every caller passes
    // a literal table name.
    qint64 count(const QString& table);

    // m_env holds the database, registry, clock, notifier, preferences and print sink of one test.
    // m_view is the till under test and stays null until open().
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TransaksiView> m_view;
    // Ids returned by the inserts in seedShop(). The Kopi and Teh products can also be reached
    // through their barcode constants.
    qint64 m_idKopi = 0;
    qint64 m_idKopiSusu = 0;
    qint64 m_idMinyak = 0;
    qint64 m_idTeh = 0;
};

// Applies the application theme once for the whole run. Colour checks such as the hover tint
// compared with Theme::seedTint() then measure the themed look.
void TestTransaksiView::initTestCase() {
    Theme::apply(*qApp);
}

void TestTransaksiView::init() {
    // A new environment per test, so stored sales, drafts and registry entries from an earlier
    // test are gone.
    m_env = std::make_unique<TestEnv>();
    // The fixed time is what the till shows as a draft's default name ("Draft 9:05") and as the
    // draft's time in the load dialog.
    m_env->clock().set(QDateTime(QDate(2024, 5, 17), QTime(9, 5)));
    seedShop();
}

void TestTransaksiView::cleanup() {
    // The view was built on m_env's registry, so it is destroyed first. The other order would
    // leave it holding a registry that no longer exists.
    m_view.reset();
    m_env.reset();
}

qint64 TestTransaksiView::addProduk(const QString& kode, const QString& nama, qint64 harga,
                                    qint64 stok, const QString& barcode, qint64 diskon) {
    // sql::insert returns the new row's id, which becomes addProduk's result.
    return sql::insert(
        m_env->db(), QStringLiteral("produk"),
        {{QStringLiteral("id_kategori"), 1},
         {QStringLiteral("kode_produk"), kode},
         {QStringLiteral("barcode"), barcode.isEmpty() ? QVariant() : QVariant(barcode)},
         {QStringLiteral("nama_produk"), nama},
         {QStringLiteral("harga_beli"), harga / 2},
         {QStringLiteral("diskon"), diskon},
         {QStringLiteral("harga_jual"), harga},
         {QStringLiteral("stok"), stok},
         {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

qint64 TestTransaksiView::addMember(const QString& nama) {
    return sql::insert(
        m_env->db(), QStringLiteral("member"),
        {{QStringLiteral("kode_member"), QStringLiteral("MBR-%1").arg(nama.size())},
         {QStringLiteral("nama"), nama},
         {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
}

void TestTransaksiView::seedShop() {
    // The only category row. Every product is inserted with id_kategori 1, the id this first row
    // is expected to receive.
    sql::insert(m_env->db(), QStringLiteral("kategori"),
                {{QStringLiteral("nama_kategori"), QStringLiteral("Sembako")},
                 {QStringLiteral("created_at"), QStringLiteral("2024-05-01T10:00:00.000000")}});
    // Listed before the product whose barcode is the scanned code, and its name holds that code.
    m_idKopiSusu = addProduk(QStringLiteral("P000001"), QStringLiteral("Kopi 8991234567890 susu"),
                             12000, 10, QStringLiteral("8990000000001"));
    // Inserted second, after the product whose name holds this barcode, so by kode_produk order
    // the name match comes first in the list.
    m_idKopi = addProduk(QStringLiteral("P000002"), QStringLiteral("Kopi Bubuk Kapal 165g"), 15000,
                         20, kBarcodeKopi);
    // Minyak Goreng 2L at 25.000 is the second product most tests scan. Its barcode is typed
    // literally throughout the tests.
    m_idMinyak = addProduk(QStringLiteral("P000003"), QStringLiteral("Minyak Goreng 2L"), 25000, 8,
                           QStringLiteral("8990000000003"));
    // Stock 0: the tea is listed among the suggestions but refused when picked or scanned.
    m_idTeh = addProduk(QStringLiteral("P000004"), QStringLiteral("Teh Celup Sari Murni"), 6500, 0,
                        kBarcodeTeh);
    // Ten names that all contain "gula". They outnumber the suggestion list's cap, which
    // typingShowsAtMostEightSuggestions relies on.
    const QStringList gula = {QStringLiteral("Gula Pasir 1kg"),   QStringLiteral("Gula Aren 250g"),
                              QStringLiteral("Gula Batu 500g"),   QStringLiteral("Gula Merah 1kg"),
                              QStringLiteral("Gula Halus 500g"),  QStringLiteral("Gula Jawa 250g"),
                              QStringLiteral("Gula Tebu 1kg"),    QStringLiteral("Gula Diet 100g"),
                              QStringLiteral("Gula Kristal 2kg"), QStringLiteral("Gula Cair 1L")};
    // For index i this stores code P00001i, price 14.000 + 1.000·i, stock 3 + 4·i and the barcode
    // 89911100000 followed by i padded to two digits. Only i = 0 gets a discount of 500. For
    // example, i = 0 gives Gula Pasir 1kg, P000010, 14.000, stock 3, barcode 8991110000000; i = 7
    // gives Gula Diet 100g, P000017, 21.000, stock 31.
    for (int i = 0; i < gula.size(); ++i)
        addProduk(QStringLiteral("P00001%1").arg(i), gula.at(i), 14000 + 1000 * i, 3 + 4 * i,
                  QStringLiteral("89911100000%1").arg(i, 2, 10, QLatin1Char('0')),
                  i == 0 ? 500 : 0);
    // Budi is inserted before Siti. The member choice lists the newer one first, which
    // opensEmptyWithTheSearchFocused checks.
    addMember(QStringLiteral("Budi Santoso"));
    addMember(QStringLiteral("Siti Aminah"));
}

void TestTransaksiView::open(bool waitForTheList) {
    // The view takes the registry, so the controllers it uses live there and outlive the view.
    m_view = std::make_unique<TransaksiView>(m_env->registry());
    // The default test size. The layout tests resize afterwards to other window sizes.
    m_view->resize(1280, 800);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The window is activated because a widget reports keyboard focus only inside the active
    // window. The hasFocus() checks in many tests depend on this.
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    // The product list may arrive after the view is shown. Waiting here keeps tests that search or
    // scan from racing the load. openBeforeTheListArrives() deliberately skips this wait.
    if (waitForTheList)
        QTRY_VERIFY(m_env->registry().get<ProdukController>().isListReady());
}

void TestTransaksiView::payExactly() {
    // Pas sets the money handed over to the total, so BAYAR always has enough.
    click(QStringLiteral("pasButton"));
    click(QStringLiteral("bayarButton"));
    // The success dialog appears once the sale is stored. Rejecting it closes it like the Tutup
    // button would.
    QDialog* dialog = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(dialog);
    dialog->reject();
    // Waits until the controller has cleared the cart for the next customer, so the caller can
    // start a new sale at once.
    QTRY_VERIFY(transaksi().cart().isEmpty());
}

qint64 TestTransaksiView::listedStok(qint64 idProduk) const {
    for (const Produk& produk : m_env->registry().get<ProdukController>().produkList()) {
        if (produk.id_produk == idProduk)
            return produk.stok;
    }
    // No product with that id in the list.
    return -1;
}

void TestTransaksiView::openPricedBy(StubHttpServer& server) {
    // The server must be listening before its origin is handed to the service.
    QVERIFY(server.start());
    server.setReply("/api/v1/sync/calculate-payment", 200, pricingReply());
    // Registered before open(), so the till's controller finds the pricing service already in the
    // registry.
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), server.origin()));
    open();
    scan(kBarcodeKopi);
    // Scanning one Kopi makes the controller ask for pricing. The helper returns once the reply is
    // in use, so callers see the server's figures on screen.
    QTRY_VERIFY(transaksi().useServerCalculation());
}

QStringList TestTransaksiView::cartNames() const {
    QStringList names;
    // Reads the product name of every row from the Item column, top to bottom, which is the cart's
    // order.
    for (int row = 0; row < cartTable()->rowCount(); ++row)
        names << cartTable()->item(row, KeranjangTable::ItemColumn)->text();
    return names;
}

void TestTransaksiView::click(const QString& buttonName) {
    auto* button = find<QAbstractButton>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestTransaksiView::scan(const QString& code) {
    // A hardware reader: the code, then Enter.
    QTest::keyClicks(search(), code);
    // Enter is what submits the code. Typing alone only updates the suggestions.
    QTest::keyClick(search(), Qt::Key_Return);
}

qint64 TestTransaksiView::count(const QString& table) {
    // selectOne yields a row holding the count under the alias c.
    return sql::selectOne(m_env->db(), QStringLiteral("SELECT COUNT(*) AS c FROM ") + table)
        ->value(QStringLiteral("c"))
        .toLongLong();
}

// ------------------------------------------------------------------------------------------

void TestTransaksiView::opensEmptyWithTheSearchFocused() {
    // Checks the resting state straight after open(): the texts and names of the controls, focus,
    // the empty-cart hint, the payment panel and which controllers the till registered.
    open();
    QTRY_VERIFY(search()->hasFocus());
    QCOMPARE(search()->placeholderText(), QStringLiteral("Scan barcode atau cari produk..."));
    QCOMPARE(search()->accessibleName(), QStringLiteral("Scan barcode atau cari produk..."));
    QCOMPARE(text(QStringLiteral("kasirTitle")), QStringLiteral("Kasir POS"));
    QCOMPARE(find<QPushButton>(QStringLiteral("simpanDraftButton"))->text(),
             QStringLiteral("Simpan Draft"));
    QCOMPARE(find<QPushButton>(QStringLiteral("muatDraftButton"))->text(),
             QStringLiteral("Muat Draft"));
    QCOMPARE(find<QToolButton>(QStringLiteral("cameraButton"))->accessibleName(),
             QStringLiteral("Scan Kamera"));
    QCOMPARE(find<QToolButton>(QStringLiteral("cameraButton"))->toolTip(),
             QStringLiteral("Scan Kamera"));

    // The empty cart: the hint instead of the table, no footer, BAYAR greyed.
    QVERIFY(find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
    QCOMPARE(text(QStringLiteral("emptyCartTitle")), QStringLiteral("Keranjang kosong"));
    QCOMPARE(text(QStringLiteral("emptyCartHint")),
             QStringLiteral("Scan barcode atau cari produk di atas"));
    QVERIFY(!cartTable()->isVisible());
    QVERIFY(!find<QPushButton>(QStringLiteral("kosongkanButton"))->isVisible());
    QVERIFY(!find<QPushButton>(QStringLiteral("bayarButton"))->isEnabled());
    // The empty cart also has no total to pay, so BAYAR is present but disabled.
    QCOMPARE(find<QPushButton>(QStringLiteral("bayarButton"))->text(), QStringLiteral("BAYAR"));

    // The payment panel at rest.
    QCOMPARE(text(QStringLiteral("totalCaption")), QStringLiteral("TOTAL"));
    // An empty cart totals Rp 0, and with no server figures the lines under the total stay hidden.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 0"));
    QVERIFY(!find<QWidget>(QStringLiteral("totalLines"))->isVisible());
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("0"));
    QVERIFY(!find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    // BAYAR, the money handed over, is the numpad's target until targetDiskon is chosen.
    QVERIFY(find<QPushButton>(QStringLiteral("targetBayar"))->isChecked());
    QVERIFY(!find<QPushButton>(QStringLiteral("targetDiskon"))->isChecked());
    QCOMPARE(find<QLineEdit>(QStringLiteral("promoField"))->placeholderText(),
             QStringLiteral("Contoh: HEMAT10"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("promoField"))->accessibleName(),
             QStringLiteral("Kode Promo"));
    QVERIFY(!find<QLabel>(QStringLiteral("paymentErrorLabel"))->isVisible());
    auto* member = find<QComboBox>(QStringLiteral("memberChoice"));
    QCOMPARE(member->currentText(), QStringLiteral("-- Tanpa Member --"));
    // Newest member first, as the member list holds them.
    QCOMPARE(member->count(), 3);
    QCOMPARE(member->itemText(1), QStringLiteral("Siti Aminah"));
    QCOMPARE(member->itemText(2), QStringLiteral("Budi Santoso"));

    // Pages that were not open registered nothing; the till registered its three controllers.
    QVERIFY(m_env->registry().isRegistered<TransaksiController>());
    QVERIFY(m_env->registry().isRegistered<ProdukController>());
    QVERIFY(m_env->registry().isRegistered<MemberController>());
    // Four named products plus the ten sugars from seedShop().
    QCOMPARE(m_env->registry().get<ProdukController>().produkList().size(), 14);
}

void TestTransaksiView::scanningAnExactBarcodeAddsThatProduct() {
    open();
    QTRY_VERIFY(search()->hasFocus());
    // Kopi 8991234567890 susu holds these digits in its name and comes first in the list. Landing
    // on Kopi Bubuk Kapal shows the exact barcode match wins.
    scan(kBarcodeKopi);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QVERIFY(transaksi().cart().first().produk.id_produk == std::optional<qint64>(m_idKopi));
    QCOMPARE(search()->text(), QString());
    QVERIFY(search()->hasFocus());
    QVERIFY(!saran()->isVisible());
    // A scan leaves no search query behind, so no suggestion list lingers for the next code.
    QCOMPARE(m_view->query(), QString());

    // The reader's next code goes straight in.
    scan(kBarcodeKopi);
    // A repeated scan raises the quantity of the existing line instead of adding a second row.
    QCOMPARE(transaksi().cart().first().jumlah, qint64(2));
    QCOMPARE(cartTable()->rowCount(), 1);
    auto* row = cartTable();
    QCOMPARE(row->item(0, KeranjangTable::NomorColumn)->text(), QStringLiteral("1"));
    QCOMPARE(row->item(0, KeranjangTable::HargaColumn)->text(), QStringLiteral("Rp 15.000"));
    QCOMPARE(row->item(0, KeranjangTable::DiskonColumn)->text(), QStringLiteral("-"));
    // 2 × 15.000 = 30.000. The discount column shows "-" because the product has no discount.
    QCOMPARE(row->item(0, KeranjangTable::SubtotalColumn)->text(), QStringLiteral("Rp 30.000"));
    QCOMPARE(cartCell(0, KeranjangTable::QtyColumn)
                 ->findChild<QPushButton*>(QStringLiteral("jumlahButton"))
                 ->text(),
             QStringLiteral("2"));
    // "jenis" counts lines and "pcs" sums quantities: one line of two pieces.
    QCOMPARE(text(QStringLiteral("cartSummary")), QStringLiteral("1 jenis · 2 pcs"));
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 30.000"));
    QVERIFY(find<QPushButton>(QStringLiteral("bayarButton"))->isEnabled());
    QVERIFY(!find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
}

void TestTransaksiView::typingShowsAtMostEightSuggestions() {
    open();
    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(m_view->query(), QStringLiteral("gula"));
    // All ten sugars match "gula", but the list stops at eight.
    QCOMPARE(saran()->produk().size(), 8);
    // In the product list's order: by kode_produk.
    QCOMPARE(saran()->produk().first().nama_produk, QStringLiteral("Gula Pasir 1kg"));
    // With codes P000010 to P000019 in order, the eighth entry is i = 7, Gula Diet 100g. Gula
    // Kristal and Gula Cair are cut off.
    QCOMPARE(saran()->produk().last().nama_produk, QStringLiteral("Gula Diet 100g"));
    QVERIFY(saran()->height() <= SaranProdukList::kMaxHeight);
    // It floats over the cart, under the search field.
    QVERIFY(saran()->geometry().top() > search()->mapTo(saran()->parentWidget(), QPoint(0, 0)).y());

    const SaranProdukList::Baris first = saran()->baris(0);
    QCOMPARE(first.nama, QStringLiteral("Gula Pasir 1kg"));
    // The code carries its separator, so the row reads "P000010 · " followed by the stock text.
    QCOMPARE(first.kode, QStringLiteral("P000010 · "));
    QCOMPARE(first.harga, QStringLiteral("Rp 14.000"));
    // Stock 3: orange; stock 7: green.
    QCOMPARE(first.stok, QStringLiteral("Stok: 3"));
    QCOMPARE(first.stokForeground, QColor(0xD3, 0x54, 0x00));
    QCOMPARE(saran()->baris(1).stok, QStringLiteral("Stok: 7"));
    QCOMPARE(saran()->baris(1).stokForeground, QColor(0x1E, 0x84, 0x49));
    QVERIFY(!first.habis);

    // A screen reader hears one item per row, named after its product.
    AccessibilityClient client(saran()->rowsWidget());
    QCOMPARE(client.root()->role(), QAccessible::List);
    QCOMPARE(client.root()->childCount(), 8);
    QAccessibleInterface* item = client.root()->child(0);
    QVERIFY(item && item->isValid());
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Gula Pasir 1kg"));
    // The description joins code, stock and price, in that order.
    QCOMPARE(item->text(QAccessible::Description), QStringLiteral("P000010 · Stok: 3 · Rp 14.000"));
    QCOMPARE(client.root()->child(7)->text(QAccessible::Name), QStringLiteral("Gula Diet 100g"));
    QCOMPARE(client.root()->indexOfChild(client.root()->child(7)), 7);
    // There is no ninth row, so index 8 returns null.
    QVERIFY(!client.root()->child(8));

    // A barcode fragment finds by barcode too.
    typeInto(search(), QStringLiteral("89911100000"));
    QTRY_COMPARE(saran()->produk().size(), 8);

    // Nothing matches: no list at all.
    typeInto(search(), QStringLiteral("xyz"));
    QTRY_VERIFY(!saran()->isVisible());
    // The list is hidden because it is empty, yet the view still counts it as shown. Only losing
    // focus or clearing turns that off.
    QVERIFY(m_view->suggestionsShown());
    QVERIFY(saran()->produk().isEmpty());
    // A reader that still holds a row of the longer list finds it gone.
    QCOMPARE(client.root()->childCount(), 0);
    // An interface taken while the list had eight rows becomes invalid once its row is gone, and
    // reading it gives empty text.
    QVERIFY(!item->isValid());
    QCOMPARE(item->text(QAccessible::Name), QString());
}

void TestTransaksiView::choosingASuggestionAddsItAndRefocuses() {
    open();
    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    QWidget* rows = saran()->rowsWidget();
    // Pressed on one row and let go on another: nothing is chosen.
    QTest::mousePress(rows, Qt::LeftButton, {}, saran()->rowRect(1).center());
    QVERIFY(saran()->isTapping());
    QTest::mouseRelease(rows, Qt::LeftButton, {}, saran()->rowRect(2).center());
    QVERIFY(!saran()->isTapping());
    QVERIFY(transaksi().cart().isEmpty());
    QVERIFY(saran()->isVisible());

    // The last row, scrolled into view.
    auto* area = saran()->findChild<QAbstractScrollArea*>();
    // Scrolls the list to its end. The next check then proves row 7 is actually visible before it
    // is clicked.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QVERIFY(rows->visibleRegion().boundingRect().contains(saran()->rowRect(7)));
    QTest::mouseClick(rows, Qt::LeftButton, {}, saran()->rowRect(7).center());
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Gula Diet 100g")});

    // Choosing a row emptied the field, so the field now holds "gula b", which matches only Gula
    // Batu 500g.
    QTest::keyClicks(search(), QStringLiteral("gula b"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(saran()->produk().size(), 1);
    QTest::mouseClick(rows, Qt::LeftButton, {}, saran()->rowRect(0).center());
    // New lines are appended, so the cart keeps the order in which products were chosen.
    QCOMPARE(cartNames(),
             (QStringList{QStringLiteral("Gula Diet 100g"), QStringLiteral("Gula Batu 500g")}));
    QCOMPARE(search()->text(), QString());
    QCOMPARE(m_view->query(), QString());
    QVERIFY(!saran()->isVisible());
    QVERIFY(search()->hasFocus());
}

void TestTransaksiView::pointerTintsTheRowOfAProductInStock() {
    open();
    // "a" matches most products, the tea Teh Celup Sari Murni included.
    QTest::keyClicks(search(), QStringLiteral("a"));
    QTRY_VERIFY(saran()->isVisible());
    // The till's fixture: the tea (no stock) lists between products in stock.
    int habisRow = -1;
    for (int i = 0; i < saran()->produk().size(); ++i) {
        if (saran()->baris(i).habis)
            habisRow = i;
    }
    // A habis row after row 0 means row 0 is in stock. The hover check needs that, because only
    // stocked rows take the tint.
    QVERIFY(habisRow > 0);
    QWidget* rows = saran()->rowsWidget();
    const auto colourOf = [&](int row) {
        // Grabs the rows widget and samples one pixel 4 px inside a row's top-left corner, which
        // is the row's background colour.
        return rows->grab().toImage().pixelColor(saran()->rowRect(row).topLeft() + QPoint(4, 4));
    };
    // At rest, stocked rows are white while the out-of-stock row has its own grey.
    QCOMPARE(colourOf(0), QColor(Qt::white));
    QCOMPARE(colourOf(habisRow), QColor(0xF6, 0xF7, 0xF9));

    QTest::mouseMove(rows, saran()->rowRect(0).center());
    QTRY_COMPARE(colourOf(0), Theme::seedTint());
    QCOMPARE(rows->cursor().shape(), Qt::PointingHandCursor);
    // Moving onto the out-of-stock row removes the tint from row 0 but does not tint the grey row.
    // The cursor turns to forbidden instead of a pointing hand.
    QTest::mouseMove(rows, saran()->rowRect(habisRow).center());
    QTRY_COMPARE(colourOf(0), QColor(Qt::white));
    QCOMPARE(colourOf(habisRow), QColor(0xF6, 0xF7, 0xF9));
    QCOMPARE(rows->cursor().shape(), Qt::ForbiddenCursor);
}

void TestTransaksiView::clearButtonEmptiesTheSearch() {
    open();
    auto* clear = find<QToolButton>(QStringLiteral("clearSearchButton"));
    QVERIFY(clear);
    // The clear button appears only while the field has text.
    QVERIFY(!clear->isVisible());
    QTest::keyClicks(search(), QStringLiteral("kopi"));
    QTRY_VERIFY(saran()->isVisible());
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->accessibleName(), QStringLiteral("Hapus pencarian"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(search()->text(), QString());
    QCOMPARE(m_view->query(), QString());
    // Unlike Enter on unknown text, clearing also resets the query and the shown state, so no
    // empty list remains open.
    QVERIFY(!m_view->suggestionsShown());
    QVERIFY(!saran()->isVisible());
    QVERIFY(!clear->isVisible());
    QVERIFY(transaksi().cart().isEmpty());
}

void TestTransaksiView::losingTheFocusHidesTheSuggestions() {
    open();
    QTest::keyClicks(search(), QStringLiteral("kopi"));
    QTRY_VERIFY(saran()->isVisible());
    // Moving focus to another field is enough to hide the list.
    find<QLineEdit>(QStringLiteral("promoField"))->setFocus();
    QTRY_VERIFY(!saran()->isVisible());
    QVERIFY(!m_view->suggestionsShown());
    // The typed text stays; typing again brings the list back.
    QCOMPARE(search()->text(), QStringLiteral("kopi"));
    // The field still holds "kopi", so it becomes "kopi b". That matches Kopi Bubuk Kapal only,
    // not the other Kopi product.
    QTest::keyClicks(search(), QStringLiteral(" b"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(saran()->produk().size(), 1);
}

void TestTransaksiView::unknownTextWarnsAndEmptiesTheField() {
    open();
    QTest::keyClicks(search(), QStringLiteral("xyz"));
    QTest::keyClick(search(), Qt::Key_Return);
    // Enter on text that matches nothing posts a warning naming the text and adds nothing.
    QVERIFY(m_env->notifier().contains(Kind::Peringatan,
                                       QStringLiteral("Produk \"xyz\" tidak ditemukan")));
    QCOMPARE(search()->text(), QString());
    QVERIFY(search()->hasFocus());
    QVERIFY(transaksi().cart().isEmpty());
    // The query and the (empty) list are left as they were.
    QCOMPARE(m_view->query(), QStringLiteral("xyz"));
    QVERIFY(m_view->suggestionsShown());

    // Enter on an empty field does nothing at all.
    m_env->notifier().clear();
    QTest::keyClick(search(), Qt::Key_Return);
    QVERIFY(m_env->notifier().isEmpty());
}

void TestTransaksiView::productWithoutStockIsListedButNotPickable() {
    open();
    QTest::keyClicks(search(), QStringLiteral("teh"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(saran()->produk().size(), 1);
    const SaranProdukList::Baris row = saran()->baris(0);
    QVERIFY(row.habis);
    QCOMPARE(row.stok, QStringLiteral("Stok: 0"));
    // Stock 0 gets a third colour, next to the orange and green of
    // typingShowsAtMostEightSuggestions.
    QCOMPARE(row.stokForeground, QColor(0xC0, 0x39, 0x2B));
    AccessibilityClient client(saran()->rowsWidget());
    QAccessibleInterface* item = client.root()->child(0);
    QCOMPARE(item->text(QAccessible::Description),
             QStringLiteral("P000004 · Stok: 0 · HABIS · Rp 6.500"));
    // A reader hears the row as disabled, and its description carries HABIS.
    QVERIFY(item->state().disabled);

    // Clicking the out-of-stock row neither adds it nor closes the list nor clears the text.
    QTest::mouseClick(saran()->rowsWidget(), Qt::LeftButton, {}, saran()->rowRect(0).center());
    QVERIFY(transaksi().cart().isEmpty());
    QVERIFY(saran()->isVisible());
    QCOMPARE(search()->text(), QStringLiteral("teh"));

    // typeInto replaces "teh" with the tea's barcode. Enter then finds it exactly but refuses it
    // for lack of stock.
    typeInto(search(), kBarcodeTeh);
    QTest::keyClick(search(), Qt::Key_Return);
    QVERIFY(transaksi().cart().isEmpty());
    QCOMPARE(m_env->notifier().last().kind, Kind::Peringatan);
    QCOMPARE(m_env->notifier().lastMessage(), QStringLiteral("Stok Teh Celup Sari Murni habis"));
    // The field is emptied after the refusal, as after a successful scan, ready for the next code.
    QCOMPARE(search()->text(), QString());
}

void TestTransaksiView::cameraCodeIsSubmitted() {
    open();
    click(QStringLiteral("cameraButton"));
    CameraScannerPage* page = nullptr;
    // Polls the top-level widgets for the visible camera dialog and returns its scanner page.
    // QTRY_VERIFY re-runs the assignment until the page is found or the wait times out.
    QTRY_VERIFY((page = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("cameraScannerDialog") && top->isVisible())
                return top->findChild<CameraScannerPage*>();
        }
        return static_cast<CameraScannerPage*>(nullptr);
    }()));
    // Hands the page a code as if the camera had read it. The till then handles it like a scan.
    page->finish(kBarcodeKopi);
    QTRY_COMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QCOMPARE(search()->text(), QString());
    // Focus goes back to the search field, ready for the next code.
    QCOMPARE(m_view->focusWidget(), search());
}

void TestTransaksiView::numpadKeepsTwelveDigits() {
    open();
    // Twelve digits is the most the money text holds.
    for (int i = 0; i < 12; ++i)
        click(QStringLiteral("numpad_1"));
    QCOMPARE(m_view->uangText(), QStringLiteral("111111111111"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("amountField"))->text(),
             QStringLiteral("111111111111"));
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("Rp 111.111.111.111"));
    // The controller keeps its own limit; the screen's text is left alone.
    QCOMPARE(transaksi().uangBayar(), TransaksiController::kMaxUangBayar);

    // A thirteenth digit is ignored and the text is unchanged.
    click(QStringLiteral("numpad_1"));
    QCOMPARE(m_view->uangText(), QStringLiteral("111111111111"));

    auto* back = find<QPushButton>(QStringLiteral("numpad_back"));
    QCOMPARE(back->text(), QStringLiteral("⌫"));
    QVERIFY(!back->accessibleName().isEmpty());
    click(QStringLiteral("numpad_back"));
    // Backspace removes the last digit. The controller's amount is still clamped at its limit,
    // because eleven ones still exceed it.
    QCOMPARE(m_view->uangText(), QStringLiteral("11111111111"));
    QCOMPARE(transaksi().uangBayar(), TransaksiController::kMaxUangBayar);
    click(QStringLiteral("numpad_0"));
    QCOMPARE(m_view->uangText(), QStringLiteral("111111111110"));

    // C empties the target's text, and the controller's amount drops to zero with it.
    click(QStringLiteral("numpad_C"));
    QCOMPARE(m_view->uangText(), QString());
    QCOMPARE(transaksi().uangBayar(), qint64(0));
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("0"));
    QCOMPARE(find<QLineEdit>(QStringLiteral("amountField"))->text(), QString());
    // The numpad never takes the focus from the search field.
    QVERIFY(search()->hasFocus());
}

void TestTransaksiView::numpadAndKeyboardActOnTheChosenTarget() {
    open();
    // Typed while the target is BAYAR, so the 5 goes to the money.
    click(QStringLiteral("numpad_5"));
    click(QStringLiteral("targetDiskon"));
    QVERIFY(find<QPushButton>(QStringLiteral("targetDiskon"))->isChecked());
    QVERIFY(!find<QPushButton>(QStringLiteral("targetBayar"))->isChecked());
    // The quick amounts are money shortcuts, so they hide while the discount is the target.
    QVERIFY(!find<QWidget>(QStringLiteral("quickRow"))->isVisible());
    // The discount is still empty at this point, so the display shows 0 rather than the money's 5.
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("0"));
    click(QStringLiteral("numpad_1"));
    click(QStringLiteral("numpad_5"));
    QCOMPARE(m_view->diskonText(), QStringLiteral("15"));
    QCOMPARE(transaksi().diskonPersen(), qint64(15));
    // The discount is shown as an amount, as the money is.
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("Rp 15"));
    // Switching targets keeps the other target's text, so the money is still 5.
    QCOMPARE(m_view->uangText(), QStringLiteral("5"));

    // Tapping the display hands the physical keyboard to the amount field.
    auto* field = find<QLineEdit>(QStringLiteral("amountField"));
    // The amount field mirrors the current target: it shows the discount 15 and has the discount's
    // accessible name.
    QCOMPARE(field->text(), QStringLiteral("15"));
    QCOMPARE(field->accessibleName(), QStringLiteral("Diskon %"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("amountDisplay")), Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QVERIFY(find<QLabel>(QStringLiteral("amountKeyboardIcon"))->isVisible());
    // Two backspaces empty "15". The display then shows the "Ketik nominal..." prompt instead of a
    // zero.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(m_view->diskonText(), QString());
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("Ketik nominal..."));
    // Typed from the keyboard, the letter and the percent sign are dropped, so "1a0%" leaves "10"
    // with the cursor at its end, position 2.
    QTest::keyClicks(field, QStringLiteral("1a0%"));
    QCOMPARE(m_view->diskonText(), QStringLiteral("10"));
    QCOMPARE(field->text(), QStringLiteral("10"));
    QCOMPARE(field->cursorPosition(), 2);
    QCOMPARE(transaksi().diskonPersen(), qint64(10));

    click(QStringLiteral("targetBayar"));
    QVERIFY(find<QWidget>(QStringLiteral("quickRow"))->isVisible());
    // Back on BAYAR, the field shows the money text again.
    QCOMPARE(field->text(), QStringLiteral("5"));
    QCOMPARE(field->accessibleName(), QStringLiteral("Uang Bayar"));
    // The dot is dropped like any non-digit, so ".000" appended to "5" gives 5000.
    QTest::keyClicks(field, QStringLiteral(".000"));
    QCOMPARE(m_view->uangText(), QStringLiteral("5000"));
    QCOMPARE(transaksi().uangBayar(), qint64(5000));
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("Rp 5.000"));

    // Focus elsewhere: the display loses its keyboard mark.
    search()->setFocus();
    QTRY_VERIFY(!find<QLabel>(QStringLiteral("amountKeyboardIcon"))->isVisible());
}

void TestTransaksiView::pasAndQuickAmountsAgainstTheTotal() {
    open();
    // 2 x 25.000 less 5 % = 47.500, priced locally (no cloud service in this test).
    scan(QStringLiteral("8990000000003"));
    scan(QStringLiteral("8990000000003"));
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_5"));
    click(QStringLiteral("targetBayar"));
    QCOMPARE(transaksi().totalAkhir(), qint64(47500));
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 47.500"));
    QVERIFY(!find<QWidget>(QStringLiteral("changeBox"))->isVisible());

    // Pas copies the total, so the change shown is exactly Rp 0.
    click(QStringLiteral("pasButton"));
    QCOMPARE(m_view->uangText(), QStringLiteral("47500"));
    QCOMPARE(transaksi().uangBayar(), qint64(47500));
    QVERIFY(find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    QCOMPARE(text(QStringLiteral("changeLabel")), QStringLiteral("Kembalian"));
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 0"));

    click(QStringLiteral("numpad_C"));
    QVERIFY(!find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    // 50.000 − 47.500 = 2.500. The kurang property stays false because the money covers the total.
    click(QStringLiteral("quick_50rb"));
    QCOMPARE(m_view->uangText(), QStringLiteral("50000"));
    QCOMPARE(text(QStringLiteral("changeLabel")), QStringLiteral("Kembalian"));
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 2.500"));
    QVERIFY(!find<QWidget>(QStringLiteral("changeBox"))->property("kurang").toBool());

    // The shortcuts add up.
    click(QStringLiteral("quick_5rb"));
    click(QStringLiteral("quick_10rb"));
    click(QStringLiteral("quick_20rb"));
    click(QStringLiteral("quick_100rb"));
    QCOMPARE(m_view->uangText(), QStringLiteral("185000"));
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 137.500"));
}

void TestTransaksiView::tooLittleMoneyIsRefused() {
    open();
    scan(QStringLiteral("8990000000003"));
    scan(QStringLiteral("8990000000003"));
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_5"));
    click(QStringLiteral("targetBayar"));
    // 40.000 against the 47.500 total: 7.500 short, so the box flips to "Kurang Bayar" and sets
    // kurang.
    for (const QString& key : {QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("0")})
        click(QStringLiteral("numpad_") + key);
    QVERIFY(find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    QCOMPARE(text(QStringLiteral("changeLabel")), QStringLiteral("Kurang Bayar"));
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 7.500"));
    QVERIFY(find<QWidget>(QStringLiteral("changeBox"))->property("kurang").toBool());

    m_env->notifier().clear();
    // Exactly one warning. No sale row is written, the cart and the typed money stay, and no
    // dialog opens.
    click(QStringLiteral("bayarButton"));
    QCOMPARE(m_env->notifier().entries().size(), 1);
    QCOMPARE(m_env->notifier().last().kind, Kind::Peringatan);
    QCOMPARE(m_env->notifier().lastMessage(), QStringLiteral("Uang bayar kurang!"));
    QCOMPARE(count(QStringLiteral("penjualan")), 0);
    QCOMPARE(transaksi().cart().size(), 1);
    QCOMPARE(m_view->uangText(), QStringLiteral("40000"));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestTransaksiView::completeSaleShowsTheDialogAndPrintsTheReceipt() {
    open();
    scan(kBarcodeKopi);
    scan(kBarcodeKopi);
    auto* member = find<QComboBox>(QStringLiteral("memberChoice"));
    // Picking the member by name makes the controller hold its id, which the sale row must carry.
    member->setCurrentIndex(member->findText(QStringLiteral("Budi Santoso")));
    QVERIFY(transaksi().selectedMemberId().has_value());
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_1"));
    click(QStringLiteral("numpad_0"));
    click(QStringLiteral("targetBayar"));
    // No pricing service is registered in this test, so the promotion code is stored but the total
    // is priced locally.
    typeInto(find<QLineEdit>(QStringLiteral("promoField")), QStringLiteral("HEMAT10"));
    click(QStringLiteral("quick_50rb"));
    // 30.000 less 10 % locally.
    QCOMPARE(transaksi().totalAkhir(), qint64(27000));
    // 50.000 − 27.000 = 23.000.
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 23.000"));

    click(QStringLiteral("bayarButton"));
    QDialog* dialog = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(dialog);
    const sql::Rows sales = sql::select(m_env->db(), QStringLiteral("SELECT * FROM penjualan"));
    QCOMPARE(sales.size(), 1);
    const qint64 id = sales.first().value(QStringLiteral("id_penjualan")).toLongLong();
    // bayar is the money handed over, diterima the total taken, and total_item the pieces sold
    // (two Kopi).
    QCOMPARE(sales.first().value(QStringLiteral("bayar")).toLongLong(), 50000);
    QCOMPARE(sales.first().value(QStringLiteral("diterima")).toLongLong(), 27000);
    QCOMPARE(sales.first().value(QStringLiteral("kembalian")).toLongLong(), 23000);
    QCOMPARE(sales.first().value(QStringLiteral("total_item")).toLongLong(), 2);
    QVERIFY(!sales.first().value(QStringLiteral("id_member")).isNull());
    // One detail row for the one cart line, whatever its quantity.
    QCOMPARE(count(QStringLiteral("penjualan_detail")), 1);
    // Stock 20 less the two sold leaves 18.
    QCOMPARE(sql::selectOne(m_env->db(),
                            QStringLiteral("SELECT stok FROM produk WHERE "
                                           "id_produk = ?"),
                            {m_idKopi})
                 ->value(QStringLiteral("stok"))
                 .toLongLong(),
             18);

    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("successTitle"))->text(),
             QStringLiteral("Transaksi Berhasil!"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("nomorLabel"))->text(),
             QStringLiteral("No: TRX-%1").arg(id));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("kembalianCaption"))->text(),
             QStringLiteral("Kembalian"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("kembalianAmount"))->text(),
             QStringLiteral("Rp 23.000"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("tutupButton"))->text(),
             QStringLiteral("Tutup"));

    // Behind the dialog the till is ready for the next customer.
    QTRY_COMPARE(m_view->uangText(), QString());
    QCOMPARE(m_view->diskonText(), QString());
    QCOMPARE(find<QLineEdit>(QStringLiteral("promoField"))->text(), QString());
    QCOMPARE(find<QLineEdit>(QStringLiteral("amountField"))->text(), QString());
    QVERIFY(find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
    QCOMPARE(member->currentText(), QStringLiteral("-- Tanpa Member --"));
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 0"));
    QVERIFY(!find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    QVERIFY(!find<QPushButton>(QStringLiteral("bayarButton"))->isEnabled());

    // Nothing is printed until Cetak Nota is pressed.
    QVERIFY(m_env->printSink().jobs().isEmpty());
    auto* cetak = dialog->findChild<QPushButton*>(QStringLiteral("cetakNotaButton"));
    QCOMPARE(cetak->text(), QStringLiteral("Cetak Nota"));
    QPointer<QDialog> guard(dialog);
    QTest::mouseClick(cetak, Qt::LeftButton);
    // The QPointer becomes null once the dialog is deleted, which shows that printing also closes
    // it.
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(m_env->printSink().jobs().size(), 1);
    QCOMPARE(m_env->printSink().jobs().first().name, QStringLiteral("Nota-TRX-%1").arg(id));
    // The job's data begins with the PDF header, so the receipt reached the sink as a PDF
    // document.
    QVERIFY(m_env->printSink().jobs().first().pdf.startsWith("%PDF"));
    // The promotion field had the focus before BAYAR; the reader's field has it again.
    QCOMPARE(m_view->focusWidget(), search());
}

void TestTransaksiView::printOutcomeAfterASale_data() {
    QTest::addColumn<PrintResult>("result");
    QTest::addColumn<QString>("toast");
    // A printed or cancelled receipt posts nothing.
    QTest::newRow("printed") << PrintResult::printed() << QString();
    QTest::newRow("cancelled") << PrintResult::cancelled() << QString();
    // The sale is stored whatever the printer does: the message must not invite ringing it up
    // again.
    QTest::newRow("printer failed")
        << PrintResult::failed(QStringLiteral("Printer kehabisan kertas"))
        << QStringLiteral("Nota TRX-%1 gagal dicetak: Printer kehabisan kertas. Transaksi sudah "
                          "tersimpan, jangan diproses ulang.");
}

void TestTransaksiView::printOutcomeAfterASale() {
    QFETCH(PrintResult, result);
    QFETCH(QString, toast);
    // The sink's outcome is set before the sale, so the one print job gets it.
    m_env->printSink().setResult(result);
    open();
    scan(kBarcodeKopi);
    // 20.000 covers the 15.000 Kopi, so BAYAR goes straight to the success dialog.
    click(QStringLiteral("quick_20rb"));
    click(QStringLiteral("bayarButton"));
    QDialog* dialog = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(dialog);
    const qint64 id =
        sql::selectOne(m_env->db(), QStringLiteral("SELECT id_penjualan FROM penjualan"))
            ->value(QStringLiteral("id_penjualan"))
            .toLongLong();
    // Cleared after the sale, so only a notice from printing can be counted.
    m_env->notifier().clear();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cetakNotaButton")),
                      Qt::LeftButton);
    QTRY_COMPARE(m_env->printSink().jobs().size(), 1);
    if (toast.isEmpty()) {
        QVERIFY(m_env->notifier().isEmpty());
    } else {
        QTRY_COMPARE(m_env->notifier().entries().size(), 1);
        QCOMPARE(m_env->notifier().last().kind, Kind::Error);
        QCOMPARE(m_env->notifier().lastMessage(), toast.arg(id));
    }
    // Whatever the printer did, the sale stays stored once and only once.
    QCOMPARE(count(QStringLiteral("penjualan")), 1);
}

void TestTransaksiView::quantityDialogSetsTheQuantity_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("expected"); // 0: the line is gone
    QTest::addColumn<QString>("warning");
    QTest::newRow("three") << QStringLiteral("3") << qint64(3) << QString();
    QTest::newRow("zero removes") << QStringLiteral("0") << qint64(0) << QString();
    QTest::newRow("empty removes") << QString() << qint64(0) << QString();
    // 21 is one more than the Kopi's stock of 20, so the change is refused with a warning and the
    // quantity stays 1.
    QTest::newRow("above stock") << QStringLiteral("21") << qint64(1)
                                 << QStringLiteral("Stok tidak mencukupi");
}

void TestTransaksiView::quantityDialogSetsTheQuantity() {
    QFETCH(QString, typed);
    QFETCH(qint64, expected);
    QFETCH(QString, warning);
    open();
    scan(kBarcodeKopi);
    auto* jumlah = cartCell(0, KeranjangTable::QtyColumn)
                       ->findChild<QPushButton*>(QStringLiteral("jumlahButton"));
    QTest::mouseClick(jumlah, Qt::LeftButton);
    QDialog* dialog = waitForDialog(QStringLiteral("qtyDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("qtyDialogTitle"))->text(),
             QStringLiteral("Qty: Kopi Bubuk Kapal 165g"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("qtyField"));
    QCOMPARE(field->text(), QStringLiteral("1"));
    // The current quantity is selected when the dialog opens, so typing replaces it instead of
    // appending.
    QCOMPARE(field->selectedText(), QStringLiteral("1"));
    QCOMPARE(field->placeholderText(), QStringLiteral("Masukkan qty"));
    QTRY_VERIFY(field->hasFocus());
    m_env->notifier().clear();
    // Typing replaces the selected quantity; Enter confirms.
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    // Enter confirms and closes the dialog, and the cart is checked only after that.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    if (expected == 0) {
        QVERIFY(transaksi().cart().isEmpty());
        QVERIFY(find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
    } else {
        QCOMPARE(transaksi().cart().first().jumlah, expected);
        QCOMPARE(text(QStringLiteral("cartSummary")),
                 QStringLiteral("1 jenis · %1 pcs").arg(expected));
    }
    if (warning.isEmpty())
        QVERIFY(m_env->notifier().isEmpty());
    else
        QCOMPARE(m_env->notifier().lastMessage(), warning);
}

void TestTransaksiView::minusPlusAndRemoveChangeTheLines() {
    open();
    scan(kBarcodeKopi);
    scan(QStringLiteral("8990000000003"));
    // Kopi and Minyak, one piece each.
    QCOMPARE(text(QStringLiteral("cartSummary")), QStringLiteral("2 jenis · 2 pcs"));
    auto button = [this](int row, int column, const QString& name) {
        return cartCell(row, column)->findChild<QToolButton*>(name);
    };
    QTest::mouseClick(button(0, KeranjangTable::QtyColumn, QStringLiteral("tambahButton")),
                      Qt::LeftButton);
    // Two taps of plus take the Kopi line from 1 to 3. The summary becomes 3 + 1 = 4 pcs.
    QTest::mouseClick(button(0, KeranjangTable::QtyColumn, QStringLiteral("tambahButton")),
                      Qt::LeftButton);
    QCOMPARE(transaksi().cart().first().jumlah, qint64(3));
    QCOMPARE(text(QStringLiteral("cartSummary")), QStringLiteral("2 jenis · 4 pcs"));
    QTest::mouseClick(button(0, KeranjangTable::QtyColumn, QStringLiteral("kurangButton")),
                      Qt::LeftButton);
    QCOMPARE(transaksi().cart().first().jumlah, qint64(2));
    // After one minus the line is 2 × 15.000 = 30.000.
    QCOMPARE(cartTable()->item(0, KeranjangTable::SubtotalColumn)->text(),
             QStringLiteral("Rp 30.000"));

    // Minus on a single piece removes the line; the cross removes a line at once.
    QTest::mouseClick(button(1, KeranjangTable::QtyColumn, QStringLiteral("kurangButton")),
                      Qt::LeftButton);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    auto* hapus = button(0, KeranjangTable::HapusColumn, QStringLiteral("hapusItemButton"));
    // The remove button's accessible name equals its tooltip, so a reader and a mouse user get the
    // same words.
    QCOMPARE(hapus->accessibleName(), hapus->toolTip());
    QTest::mouseClick(hapus, Qt::LeftButton);
    QVERIFY(transaksi().cart().isEmpty());
    QVERIFY(find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
}

void TestTransaksiView::readerHearsTheQuantityAndKeysActOnTheLine() {
    open();
    scan(kBarcodeKopi);
    scan(kBarcodeKopi);
    scan(QStringLiteral("8990000000003"));
    // The cart's cells expose a table interface, read here as a screen reader would.
    AccessibilityClient client(cartTable());
    QAccessibleTableInterface* table = client.root()->tableInterface();
    QVERIFY(table);
    QAccessibleInterface* qty = table->cellAt(0, KeranjangTable::QtyColumn);
    QVERIFY(qty);
    // The quantity cell is named by its quantity, and its description explains the minus, plus and
    // Enter keys.
    QCOMPARE(qty->text(QAccessible::Name), QStringLiteral("2"));
    QCOMPARE(qty->text(QAccessible::Description),
             QStringLiteral("Qty Kopi Bubuk Kapal 165g: 2. Tombol minus mengurangi, plus "
                            "menambah, Enter mengubah qty."));
    QAccessibleInterface* hapus = table->cellAt(1, KeranjangTable::HapusColumn);
    QCOMPARE(hapus->text(QAccessible::Name), QStringLiteral("Hapus item"));
    QCOMPARE(hapus->text(QAccessible::Description),
             QStringLiteral("Tombol Delete menghapus Minyak Goreng 2L dari keranjang."));

    // Tab reaches the cart; the keys act on the current line and it stays current.
    QTest::keyClick(search(), Qt::Key_Tab);
    QTRY_VERIFY(cartTable()->hasFocus());
    // Row 1 is Minyak Goreng 2L, one piece.
    cartTable()->setCurrentCell(1, KeranjangTable::QtyColumn);
    // Plus raises the current line to 2 and the line stays current, so repeated keys keep acting
    // on it.
    QTest::keyClick(cartTable(), Qt::Key_Plus);
    QCOMPARE(transaksi().cart().at(1).jumlah, qint64(2));
    QCOMPARE(cartTable()->currentRow(), 1);
    QCOMPARE(table->cellAt(1, KeranjangTable::QtyColumn)->text(QAccessible::Name),
             QStringLiteral("2"));
    QTest::keyClick(cartTable(), Qt::Key_Minus);
    QCOMPARE(transaksi().cart().at(1).jumlah, qint64(1));
    // Enter opens the quantity dialog for the current line, titled with its product.
    QTest::keyClick(cartTable(), Qt::Key_Return);
    QDialog* dialog = waitForDialog(QStringLiteral("qtyDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("qtyDialogTitle"))->text(),
             QStringLiteral("Qty: Minyak Goreng 2L"));
    dialog->reject();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The dialog took the focus, so it is handed back to the table before the next key.
    cartTable()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cartTable(), Qt::Key_Delete);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QCOMPARE(cartTable()->currentRow(), 0);
}

void TestTransaksiView::kosongkanAsksFirst() {
    open();
    scan(kBarcodeKopi);
    scan(QStringLiteral("8990000000003"));
    // Money typed before emptying, to check it survives.
    click(QStringLiteral("numpad_9"));
    auto* member = find<QComboBox>(QStringLiteral("memberChoice"));
    // Index 1 is Siti Aminah, since the newest member is listed first.
    member->setCurrentIndex(1);

    click(QStringLiteral("kosongkanButton"));
    QDialog* dialog = waitForDialog(QStringLiteral("kosongkanDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmTitle"))->text(),
             QStringLiteral("Batal Transaksi?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text(),
             QStringLiteral("Keranjang akan dikosongkan."));
    auto* tidak = dialog->findChild<QPushButton*>(QStringLiteral("batalButton"));
    QCOMPARE(tidak->text(), QStringLiteral("Tidak"));
    QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
             QStringLiteral("Ya, Batal"));
    // "Tidak" closes the question and leaves both lines in the cart.
    QTest::mouseClick(tidak, Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(transaksi().cart().size(), 2);

    click(QStringLiteral("kosongkanButton"));
    dialog = waitForDialog(QStringLiteral("kosongkanDialog"));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(transaksi().cart().isEmpty());
    QVERIFY(find<QWidget>(QStringLiteral("emptyCart"))->isVisible());
    // Only the cart goes: the money typed and the member stay.
    QCOMPARE(m_view->uangText(), QStringLiteral("9"));
    QCOMPARE(member->currentIndex(), 1);
    QVERIFY(transaksi().selectedMemberId().has_value());
}

void TestTransaksiView::draftsAreParkedAndRestoredThroughTheDialogs() {
    open();
    scan(kBarcodeKopi);
    scan(QStringLiteral("8990000000003"));
    scan(QStringLiteral("8990000000003"));
    auto* member = find<QComboBox>(QStringLiteral("memberChoice"));
    member->setCurrentIndex(member->findText(QStringLiteral("Siti Aminah")));
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_1"));
    click(QStringLiteral("numpad_0"));
    click(QStringLiteral("targetBayar"));
    // The cart is Kopi 15.000 plus 2 × Minyak 25.000, with a member, a 10 % discount and 100.000
    // handed over, all of which is parked together.
    click(QStringLiteral("quick_100rb"));

    click(QStringLiteral("simpanDraftButton"));
    QDialog* dialog = waitForDialog(QStringLiteral("simpanDraftDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Simpan Draft"));
    auto* nama = dialog->findChild<QLineEdit*>(QStringLiteral("namaDraftField"));
    QCOMPARE(nama->accessibleName(), QStringLiteral("Nama Draft"));
    // The default name comes from the fixed clock's time, 9:05.
    QCOMPARE(nama->text(), QStringLiteral("Draft 9:05"));
    // An empty name parks under "Draft".
    typeInto(nama, QStringLiteral("   "));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("simpanButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_env->notifier().contains(Kind::Sukses,
                                       QStringLiteral("Draft \"Draft\" berhasil disimpan")));
    QCOMPARE(count(QStringLiteral("penjualan_draft")), 1);
    // One draft with one detail row per line: Kopi and Minyak.
    QCOMPARE(count(QStringLiteral("penjualan_draft_detail")), 2);
    QVERIFY(transaksi().cart().isEmpty());
    // The parked cart leaves no amounts on screen.
    QCOMPARE(m_view->diskonText(), QString());
    QCOMPARE(m_view->uangText(), QString());
    QCOMPARE(text(QStringLiteral("amountText")), QStringLiteral("0"));
    // Parking also resets the member choice, like a finished sale does.
    QCOMPARE(member->currentText(), QStringLiteral("-- Tanpa Member --"));

    click(QStringLiteral("muatDraftButton"));
    auto* muat = qobject_cast<MuatDraftDialog*>(waitForDialog(QStringLiteral("muatDraftDialog")));
    QVERIFY(muat);
    QCOMPARE(muat->windowTitle(), QStringLiteral("Muat Draft"));
    // Only the one draft just parked.
    QCOMPARE(muat->rowCount(), 1);
    QCOMPARE(muat->row(0)->findChild<ElidedLabel*>(QStringLiteral("draftNama"))->text(),
             QStringLiteral("Draft"));
    QCOMPARE(muat->row(0)->findChild<QLabel*>(QStringLiteral("draftWaktu"))->text(),
             QStringLiteral("2024-05-17T09:05"));
    QCOMPARE(muat->tutupButton()->text(), QStringLiteral("Tutup"));
    QTest::mouseClick(muat->row(0)->findChild<QToolButton*>(QStringLiteral("muatButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QCOMPARE(cartNames(), (QStringList{QStringLiteral("Kopi Bubuk Kapal 165g"),
                                       QStringLiteral("Minyak Goreng 2L")}));
    QCOMPARE(transaksi().cart().at(1).jumlah, qint64(2));
    QCOMPARE(transaksi().diskonPersen(), qint64(10));
    QCOMPARE(m_view->diskonText(), QStringLiteral("10"));
    QCOMPARE(member->currentText(), QStringLiteral("Siti Aminah"));
    // 15.000 + 2 × 25.000 = 65.000, less 10 % = 58.500.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 58.500"));
    QVERIFY(m_env->notifier().contains(Kind::Sukses,
                                       QStringLiteral("Keranjang berhasil dipulihkan dari draft")));
    // Restoring a draft removes it from the stored drafts.
    QCOMPARE(count(QStringLiteral("penjualan_draft")), 0);
    click(QStringLiteral("targetDiskon"));
    // The restored discount also fills the amount field when its target is chosen.
    QCOMPARE(find<QLineEdit>(QStringLiteral("amountField"))->text(), QStringLiteral("10"));
}

void TestTransaksiView::draftIsDeletedFromTheList() {
    open();
    scan(kBarcodeKopi);
    // Parked through the controller, which skips the name dialog. Each simpanDraft stores the cart
    // as it is at that moment.
    QVERIFY(transaksi().simpanDraft(QStringLiteral("Pak Joko")));
    scan(QStringLiteral("8990000000003"));
    QVERIFY(transaksi().simpanDraft(QStringLiteral("Bu Rina")));

    click(QStringLiteral("muatDraftButton"));
    auto* dialog = qobject_cast<MuatDraftDialog*>(waitForDialog(QStringLiteral("muatDraftDialog")));
    QVERIFY(dialog);
    // Newest first.
    QCOMPARE(dialog->rowCount(), 2);
    QCOMPARE(dialog->row(0)->findChild<ElidedLabel*>(QStringLiteral("draftNama"))->text(),
             QStringLiteral("Bu Rina"));
    QCOMPARE(dialog->row(1)->findChild<ElidedLabel*>(QStringLiteral("draftNama"))->text(),
             QStringLiteral("Pak Joko"));
    // Row 0 is Bu Rina, the newer draft, and that is the one removed.
    auto* hapus = dialog->row(0)->findChild<QToolButton*>(QStringLiteral("hapusDraftButton"));
    QCOMPARE(hapus->accessibleName(), hapus->toolTip());
    QTest::mouseClick(hapus, Qt::LeftButton);
    // Deleting a draft closes the dialog.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(count(QStringLiteral("penjualan_draft")), 1);
    QCOMPARE(sql::selectOne(m_env->db(), QStringLiteral("SELECT nama_draft FROM penjualan_draft"))
                 ->value(QStringLiteral("nama_draft"))
                 .toString(),
             QStringLiteral("Pak Joko"));
    // Deleting never loads anything into the cart.
    QVERIFY(transaksi().cart().isEmpty());

    // "Tutup" only closes.
    click(QStringLiteral("muatDraftButton"));
    dialog = qobject_cast<MuatDraftDialog*>(waitForDialog(QStringLiteral("muatDraftDialog")));
    QVERIFY(dialog);
    QTest::mouseClick(dialog->tutupButton(), Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(count(QStringLiteral("penjualan_draft")), 1);
    QVERIFY(transaksi().cart().isEmpty());
}

void TestTransaksiView::draftButtonsRefuseWhenThereIsNothing() {
    open();
    // With no drafts stored, Muat Draft posts an info message and opens no dialog.
    click(QStringLiteral("muatDraftButton"));
    QCOMPARE(m_env->notifier().last().kind, Kind::Info);
    QCOMPARE(m_env->notifier().lastMessage(), QStringLiteral("Tidak ada draft tersimpan"));
    // An empty cart cannot be parked, so a warning appears instead of the name dialog.
    click(QStringLiteral("simpanDraftButton"));
    QCOMPARE(m_env->notifier().last().kind, Kind::Peringatan);
    QCOMPARE(m_env->notifier().lastMessage(), QStringLiteral("Keranjang kosong"));
    // Runs the event loop once, so any dialog opened in a queued way would show before the modal
    // check.
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(count(QStringLiteral("penjualan_draft")), 0);
}

void TestTransaksiView::serverFiguresShowTheirLines() {
    StubHttpServer server;
    openPricedBy(server);
    // A failed QVERIFY inside openPricedBy only returns from that helper, so the test stops here
    // instead of reading a screen the server never priced.
    QVERIFY(!QTest::currentTestFailed());
    // The total is the reply's total_bayar, and the three lines below it show the reply's
    // discount, promotion and PPN amounts.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 89.855"));
    QVERIFY(find<QWidget>(QStringLiteral("totalLines"))->isVisible());
    QCOMPARE(text(QStringLiteral("diskonLine")), QStringLiteral("Diskon: -Rp 9.550"));
    QCOMPARE(text(QStringLiteral("promoLine")), QStringLiteral("Promo: -Rp 5.000"));
    QCOMPARE(text(QStringLiteral("ppnLine")), QStringLiteral("PPN: +Rp 8.905"));

    // A refusal keeps the local figures and shows its message under the promotion field.
    server.setReply("/api/v1/sync/calculate-payment", 200,
                    R"({"status":"error","message":"Kode promo tidak valid"})");
    typeInto(find<QLineEdit>(QStringLiteral("promoField")), QStringLiteral("SALAH"));
    QTest::keyClick(find<QLineEdit>(QStringLiteral("promoField")), Qt::Key_Return);
    // The error reply turns server figures off, and the till goes back to local pricing.
    QTRY_VERIFY(!transaksi().useServerCalculation());
    QTRY_VERIFY(find<QLabel>(QStringLiteral("paymentErrorLabel"))->isVisible());
    QCOMPARE(text(QStringLiteral("paymentErrorLabel")), QStringLiteral("Kode promo tidak valid"));
    // The refused code stays in the controller. It is not cleared by the refusal.
    QCOMPARE(transaksi().kodePromo(), QStringLiteral("SALAH"));
    // Locally the one Kopi costs 15.000, with no discount typed.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 15.000"));
    QVERIFY(m_env->notifier().contains(Kind::Peringatan, QStringLiteral("Kode promo tidak valid")));
}

void TestTransaksiView::inputsAreFrozenWhileBayarWaitsForTheService() {
    StubHttpServer server;
    QVERIFY(server.start());
    // The server accepts the request but never answers, so the BAYAR pricing is still pending when
    // the checks below run.
    server.setReply("/api/v1/sync/calculate-payment", 200, {},
                    StubHttpServer::Behaviour::NeverReply);
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), server.origin()));
    open();
    // After 1.5 s without an answer, the controller stops waiting for pricing.
    transaksi().setBayarPricingLimit(std::chrono::milliseconds(1500));
    scan(kBarcodeKopi);
    click(QStringLiteral("quick_50rb"));
    click(QStringLiteral("bayarButton"));
    // Waits for the controller to start processing the payment.
    QTRY_VERIFY(transaksi().isProcessing());
    // While the sale is processing, every input that could change it is disabled.
    for (const char* name :
         {"numpad", "simpanDraftButton", "muatDraftButton", "promoField", "memberChoice"})
        QVERIFY2(!find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!cartTable()->isEnabled());
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_bayar_diproses.png")));
    // A scan now is refused aloud, not added to the sale being stored.
    QVERIFY(search()->isEnabled());
    scan(kBarcodeTeh);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QVERIFY(m_env->notifier().contains(Kind::Peringatan,
                                       QStringLiteral("Tunggu, transaksi sedang diproses")));

    // The service never answers: the sale completes on the local figures.
    QDialog* dialog = nullptr;
    // The wait allows far more than the 1.5 s limit, so a slow machine still sees the dialog.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = waitForDialog(QStringLiteral("successDialog"))), 15000);
    QCOMPARE(count(QStringLiteral("penjualan")), 1);
    QCOMPARE(count(QStringLiteral("penjualan_detail")), 1);
    dialog->reject();
    // Closing the dialog re-enables the inputs.
    QTRY_VERIFY(find<QWidget>(QStringLiteral("numpad"))->isEnabled());
    QVERIFY(cartTable()->isEnabled());
}

void TestTransaksiView::panelShowsOnlyTheLinesOfTheFiguresInUse_data() {
    QTest::addColumn<bool>("refused");
    // "refused" answers with an error message, while "failed" closes the connection without a
    // reply.
    QTest::newRow("refused") << true;
    QTest::newRow("failed") << false;
}

void TestTransaksiView::panelShowsOnlyTheLinesOfTheFiguresInUse() {
    QFETCH(bool, refused);
    StubHttpServer server;
    openPricedBy(server);
    // Stops the test if openPricedBy failed.
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(find<QWidget>(QStringLiteral("ppnLine"))->isVisible());

    // The service's last figures are kept by the controller, but the till works on the local
    // ones now: 15.000 less 10 %.
    if (refused)
        server.setReply("/api/v1/sync/calculate-payment", 200,
                        R"({"status":"error","message":"Layanan sedang sibuk"})");
    else
        server.setReply("/api/v1/sync/calculate-payment", 200, {},
                        StubHttpServer::Behaviour::Close);
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_1"));
    click(QStringLiteral("numpad_0"));
    QTRY_VERIFY(!transaksi().useServerCalculation());
    // promoTerpakai still holds the last server reply's flag, yet the promotion line is hidden
    // because the local figures are in use.
    QVERIFY(transaksi().promoTerpakai());
    // 15.000 less 10 % = 13.500, and the discount line shows the 1.500.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 13.500"));
    QVERIFY(find<QWidget>(QStringLiteral("totalLines"))->isVisible());
    QVERIFY(find<QWidget>(QStringLiteral("diskonLine"))->isVisible());
    QCOMPARE(text(QStringLiteral("diskonLine")), QStringLiteral("Diskon: -Rp 1.500"));
    QVERIFY(!find<QWidget>(QStringLiteral("promoLine"))->isVisible());
    QVERIFY(!find<QWidget>(QStringLiteral("ppnLine"))->isVisible());
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_panel_local_figures.png")));

    // Without a local discount there is nothing to list under the total.
    click(QStringLiteral("numpad_C"));
    // The target is still the discount, so C clears it and the total returns to 15.000.
    QTRY_COMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 15.000"));
    QVERIFY(!find<QWidget>(QStringLiteral("totalLines"))->isVisible());
}

void TestTransaksiView::changeShownIsTheChangeStored() {
    open();
    scan(kBarcodeKopi);
    // Ten digits: more than the till takes as money handed over.
    for (const char* key : {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0"})
        click(QStringLiteral("numpad_") + QLatin1String(key));
    // The screen keeps all ten digits as typed.
    QCOMPARE(m_view->uangText(), QStringLiteral("1000000000"));
    QCOMPARE(text(QStringLiteral("changeLabel")), QStringLiteral("Kembalian"));
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 999.984.999"));

    click(QStringLiteral("bayarButton"));
    QDialog* dialog = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(dialog);
    const sql::Row sale =
        sql::selectOne(m_env->db(), QStringLiteral("SELECT * FROM penjualan")).value();
    // The stored money is 999.999.999, not what the screen shows.
    QCOMPARE(sale.value(QStringLiteral("bayar")).toLongLong(), 999999999);
    QCOMPARE(sale.value(QStringLiteral("kembalian")).toLongLong(), 999984999);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("kembalianAmount"))->text(),
             QStringLiteral("Rp 999.984.999"));
    dialog->reject();
}

void TestTransaksiView::cartSurvivesLeavingThePage() {
    open();
    scan(kBarcodeKopi);
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_2"));
    click(QStringLiteral("numpad_0"));
    // The address is kept to check that the reopened page uses the very same controller.
    TransaksiController* before = &transaksi();
    // Destroying the view does not unregister the controller, so the cart outlives the page.
    m_view.reset();
    QVERIFY(m_env->registry().isRegistered<TransaksiController>());

    open();
    QCOMPARE(&transaksi(), before);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    // The new screen's texts start empty and show what the controller holds.
    QCOMPARE(m_view->diskonText(), QStringLiteral("20"));
    QCOMPARE(m_view->uangText(), QString());
    // A new view always starts with BAYAR as the target.
    QCOMPARE(m_view->target(), TransaksiView::Target::Bayar);
    // 15.000 less 20 % = 12.000.
    QCOMPARE(text(QStringLiteral("totalAmount")), QStringLiteral("Rp 12.000"));
}

void TestTransaksiView::controllerReleasedByAnotherPageIsReplaced() {
    // Another page registered the product list for its own visit.
    m_env->registry().put(std::make_unique<ProdukController>(m_env->registry()));
    open();
    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    // Clears the field, so the next query starts fresh.
    typeInto(search(), QString());

    // That page goes and takes its controller with it; the till carries on with a new one.
    m_env->registry().remove<ProdukController>();
    // Waits until the registry holds a product controller again, then checks that the till works
    // with it.
    QTRY_VERIFY(m_env->registry().isRegistered<ProdukController>());
    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    // The new controller's list answers with the same cap of eight.
    QCOMPARE(saran()->produk().size(), 8);
    typeInto(search(), QString());
    scan(kBarcodeKopi);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
}

void TestTransaksiView::inTheMainLayoutTheCartLivesAsLongAsTheLayout() {
    m_env->preferences().setValue(MainLayout::firstLaunchKey(), true);
    auto window = std::make_unique<QMainWindow>();
    auto* navigator = new Navigator(window.get());
    window->setCentralWidget(navigator);
    window->resize(1280, 800);
    // A QPointer, so the test can see when the navigator deletes the layout.
    QPointer<MainLayout> layout =
        navigator->push(std::make_unique<MainLayout>(m_env->registry(), *navigator));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Without a user level the layout starts as a cashier does: on the till.
    auto* till = qobject_cast<TransaksiView*>(layout->currentPage());
    QVERIFY(till);
    auto* field = till->findChild<QLineEdit*>(QStringLiteral("searchField"));
    QTest::keyClicks(field, kBarcodeKopi);
    QTest::keyClick(field, Qt::Key_Return);
    // The till inside the layout uses the same registry controller as the standalone tests.
    QCOMPARE(transaksi().cart().size(), 1);
    // Under the menu bar the payment panel still fits without scrolling.
    QVERIFY(grabTo(window.get(), QStringLiteral("transaksi_in_main_layout.png")));
    auto* payment = till->findChild<QAbstractScrollArea*>(QStringLiteral("paymentScroll"));
    QVERIFY(!payment->verticalScrollBar()->isVisible());

    auto& navigation = m_env->registry().get<NavigationController>();
    // Leaves the till for the product page, which replaces the layout's current page.
    navigation.changeIndex(NavigationController::Produk);
    QVERIFY(qobject_cast<ProdukView*>(layout->currentPage()));
    navigation.changeIndex(NavigationController::Kasir);
    till = qobject_cast<TransaksiView*>(layout->currentPage());
    QVERIFY(till);
    // Back on the till, the cart line scanned before is still there.
    QCOMPARE(till->findChild<QTableWidget*>(QStringLiteral("cartTable"))->rowCount(), 1);
    QTRY_VERIFY(m_env->registry().isRegistered<ProdukController>());

    // Closing the layout (logging out) releases the till's controllers.
    navigator->replace(std::make_unique<QWidget>());
    // replace() deletes the layout, and its controllers go with it.
    QTRY_VERIFY(layout.isNull());
    QVERIFY(!m_env->registry().isRegistered<TransaksiController>());
    QVERIFY(!m_env->registry().isRegistered<ProdukController>());
    QVERIFY(!m_env->registry().isRegistered<MemberController>());
}

void TestTransaksiView::openBeforeTheListArrives() {
    // The list is read on the pool while the pool is held, so the read cannot end before it is
    // awaited; its result is then handed over by the event loop, which the caller runs only
    // when it means the list to arrive (painting needs the pool, so it is released first).
    {
        HeldThreadPool pool;
        // The controller's first load runs in the background. The held pool keeps it from
        // finishing before this block ends.
        m_env->registry().put(std::make_unique<ProdukController>(
            m_env->registry(), nullptr, ProdukController::FirstLoad::InBackground));
    }
    m_view = std::make_unique<TransaksiView>(m_env->registry());
    m_view->resize(1280, 800);
    m_view->show();
    // The view is up while the list is still empty and not ready.
    QVERIFY(!m_env->registry().get<ProdukController>().isListReady());
    QVERIFY(m_env->registry().get<ProdukController>().produkList().isEmpty());
}

void TestTransaksiView::scansBeforeTheListArrivesLandInTheCartInOrder() {
    openBeforeTheListArrives();
    auto& produk = m_env->registry().get<ProdukController>();
    // A loading notice is shown while the list is on its way.
    QVERIFY(find<QWidget>(QStringLiteral("listLoading"))->isVisible());
    QCOMPARE(find<QLabel>(QStringLiteral("listLoadingLabel"))->text(),
             QStringLiteral("Memuat daftar produk..."));

    // A reader's code is found at once, the exact barcode before the name that holds it.
    scan(kBarcodeKopi);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QCOMPARE(search()->text(), QString());
    // A name waits for the list, and every scan after it waits behind it.
    scan(QStringLiteral("minyak"));
    scan(kBarcodeKopi);
    scan(QStringLiteral("xyz"));
    // Three scans queue behind the name: minyak, the Kopi code and xyz.
    QCOMPARE(transaksi().waitingScans(), 3);
    QCOMPARE(cartNames(), QStringList{QStringLiteral("Kopi Bubuk Kapal 165g")});
    QCOMPARE(search()->text(), QString());
    QVERIFY(!produk.isListReady());
    // The unknown text has not been judged yet, so its warning has not been posted.
    QVERIFY(!m_env->notifier().contains(Kind::Peringatan,
                                        QStringLiteral("Produk \"xyz\" tidak ditemukan")));
    // grabTo runs the event loop first, which would hand the list over.
    QVERIFY(m_view->grab().save(outputDir() + QStringLiteral("/transaksi_list_loading.png")));
    QVERIFY(!produk.isListReady());

    // Running the event loop hands the list over.
    QTRY_VERIFY(produk.isListReady());
    QCOMPARE(produk.produkList().size(), 14);
    QCOMPARE(transaksi().waitingScans(), 0);
    // The queue ran in order: minyak added a second line, the Kopi code raised the first line to
    // 2, and xyz posted its warning.
    QCOMPARE(cartNames(), (QStringList{QStringLiteral("Kopi Bubuk Kapal 165g"),
                                       QStringLiteral("Minyak Goreng 2L")}));
    QCOMPARE(transaksi().cart().first().jumlah, 2);
    QVERIFY(m_env->notifier().contains(Kind::Peringatan,
                                       QStringLiteral("Produk \"xyz\" tidak ditemukan")));
    QVERIFY(!find<QWidget>(QStringLiteral("listLoading"))->isVisible());

    // From now on the list answers, the suggestions included.
    scan(QStringLiteral("8990000000003"));
    // With the list in, the Minyak barcode scan goes straight to its line, which becomes 2.
    QCOMPARE(transaksi().cart().at(1).jumlah, 2);
    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(saran()->produk().size(), 8);
}

void TestTransaksiView::saleBeforeAndAfterTheListArrivesShowsItsStock() {
    openBeforeTheListArrives();
    auto& produk = m_env->registry().get<ProdukController>();
    // Counts whole-list replacements, to tell them apart from in-place stock updates.
    QSignalSpy listChanged(&produk, &ProdukController::produkListChanged);

    // Sold while the list is still on its way (the list read the stock before the sale).
    scan(kBarcodeKopi);
    scan(kBarcodeKopi);
    click(QStringLiteral("pasButton"));
    click(QStringLiteral("bayarButton"));
    // The cart empties as soon as the sale is stored, even before the list arrives.
    QVERIFY(transaksi().cart().isEmpty());
    QVERIFY(!produk.isListReady());
    QTRY_VERIFY(produk.isListReady());
    // The list had read stock 20 before the sale. When it arrives it shows 20 − 2 = 18, with a
    // single list change.
    QTRY_COMPARE(listedStok(m_idKopi), 18);
    QCOMPARE(listChanged.size(), 1);
    // The success dialog is found only after the list has arrived.
    QDialog* dialog = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(dialog);
    dialog->reject();

    // Sold with the list in: the stock is put into it in place, and the suggestions show it.
    QSignalSpy stokChanged(&produk, &ProdukController::stokChanged);
    scan(kBarcodeKopi);
    payExactly();
    // 18 − 1 = 17 is set through stokChanged. The list is not replaced, since listChanged is still
    // 1.
    QTRY_COMPARE(listedStok(m_idKopi), 17);
    QCOMPARE(listChanged.size(), 1);
    QCOMPARE(stokChanged.size(), 1);
    QTest::keyClicks(search(), QStringLiteral("kapal"));
    QTRY_VERIFY(saran()->isVisible());
    QCOMPARE(saran()->produk().size(), 1);
    QCOMPARE(saran()->produk().first().stok, 17);
    // And the next scan takes the product with that stock.
    typeInto(search(), QString());
    scan(kBarcodeKopi);
    // The cart line takes the product as listed, with stock 17.
    QCOMPARE(transaksi().cart().first().produk.stok, 17);
}

void TestTransaksiView::bayarStaysInSightWithTheChangeBox_data() {
    // Window sizes; the till gets them less the main layout's menu bar.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1280x720") << QSize(1280, 720);
    // The default window on a 1366x768 screen: nine tenths of it.
    QTest::newRow("1229x691") << QSize(1229, 691);
    // The only size under 1000 px wide, and so the only one where columns hide.
    QTest::newRow("800x600") << QSize(800, 600);
}

void TestTransaksiView::bayarStaysInSightWithTheChangeBox() {
    QFETCH(QSize, window);
    open();
    // The till sits under the main layout's menu bar, so it gets the window height less that bar.
    m_view->resize(window.width(), window.height() - MainMenuBar::kHeight);
    scan(kBarcodeKopi);
    scan(QStringLiteral("8990000000003"));
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_5"));
    click(QStringLiteral("targetBayar"));
    // Kopi 15.000 + Minyak 25.000 = 40.000, less 5 % = 38.000. 50.000 then shows the change box,
    // which is the tallest state of the payment panel.
    click(QStringLiteral("quick_50rb"));
    QVERIFY(find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    // Lets the layout settle before measuring.
    QCoreApplication::processEvents();
    auto* bayar = find<QPushButton>(QStringLiteral("bayarButton"));
    QVERIFY(bayar->isVisible());
    // Wholly on screen, nothing covering or cutting it.
    QCOMPARE(bayar->visibleRegion().boundingRect(), bayar->rect());
    QVERIFY(QRect(QPoint(0, 0), m_view->size())
                .contains(QRect(bayar->mapTo(m_view.get(), QPoint(0, 0)), bayar->size())));
    QVERIFY(grabTo(
        m_view.get(),
        QStringLiteral("transaksi_view_%1x%2.png").arg(window.width()).arg(window.height())));
    // Nothing of the payment column is cut at the side: the total and the last quick amount.
    for (const char* name : {"totalAmount", "pasButton"}) {
        auto* widget = find<QWidget>(QString::fromLatin1(name));
        QVERIFY2(widget->visibleRegion().boundingRect() == widget->rect(), name);
    }
    // The cart keeps each line's quantity and amount in sight.
    auto* table = find<KeranjangTable>(QStringLiteral("keranjang"))->table();
    const int lastColumn = KeranjangTable::HapusColumn;
    QVERIFY(table->columnViewportPosition(lastColumn) + table->columnWidth(lastColumn) <=
            table->viewport()->width());
    // The product name column keeps at least 140 px.
    QVERIFY(table->columnWidth(KeranjangTable::ItemColumn) >= 140);
    // Number, price and discount give way first, and only on the smallest window.
    const bool narrow = window.width() < 1000;
    for (const int column :
         {KeranjangTable::NomorColumn, KeranjangTable::HargaColumn, KeranjangTable::DiskonColumn})
        QCOMPARE(table->isColumnHidden(column), narrow);
}

void TestTransaksiView::readerSurvivesThePaymentPanelScrollBarVanishing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("C") << QStringLiteral("numpad_C");
    // Both buttons empty the money, which hides the change box.
    QTest::newRow("BAYAR") << QStringLiteral("bayarButton");
}

void TestTransaksiView::readerSurvivesThePaymentPanelScrollBarVanishing() {
    QFETCH(QString, button);
    open();
    scan(kBarcodeKopi);
    // The panel is made just tall enough for its contents, so the change box makes it scroll.
    auto* scroll = find<QAbstractScrollArea>(QStringLiteral("paymentScroll"));
    QWidget* panel = find<QWidget>(QStringLiteral("paymentPanel"));
    QCoreApplication::processEvents();
    // new height = old height − viewport height + panel hint. The viewport then fits the panel
    // exactly, with no scroll bar.
    m_view->resize(m_view->width(),
                   m_view->height() - scroll->viewport()->height() + panel->sizeHint().height());
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    // 20.000 is more than the 15.000 total, so the change box appears, the panel outgrows the
    // viewport and a scroll bar shows.
    click(QStringLiteral("numpad_2"));
    for (int i = 0; i < 4; ++i)
        click(QStringLiteral("numpad_0"));
    QVERIFY(find<QWidget>(QStringLiteral("changeBox"))->isVisible());
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());

    AccessibilityClient client(m_view.get());
    // Reads the scroll area's accessibility children before and after the click, while the scroll
    // bar disappears.
    const AccessibilityClient::StaleRead read = client.readAcross(scroll, [&] {
        click(button);
        QTRY_VERIFY(!find<QWidget>(QStringLiteral("changeBox"))->isVisible());
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
    });
    QVERIFY(read.validChildren > 0);
    // The area has exactly one child fewer afterwards, the scroll bar, and its former last child
    // reads back as null.
    QCOMPARE(read.partChildrenAfter, read.partChildrenBefore - 1);
    QCOMPARE(read.formerLastChild, nullptr);
    // BAYAR is still reachable through the accessibility tree.
    QVERIFY(AccessibilityClient::names(client.root()).contains(QStringLiteral("BAYAR")));
    if (button == QStringLiteral("bayarButton"))
        QVERIFY(waitForDialog(QStringLiteral("successDialog")));
}

void TestTransaksiView::toastLeavesBayarAndTheSearchInSight_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("message");
    const QString shortText = QStringLiteral("Produk tidak ditemukan");
    const QString longText = QStringLiteral(
        "Gagal menyimpan transaksi: koneksi ke basis data terputus ketika menulis baris detail "
        "yang kedua, silakan coba lagi");
    // The short text has 22 characters and the long one well over 30, the threshold used in the
    // image names.
    QTest::newRow("1280x800, short") << QSize(1280, 800) << shortText;
    QTest::newRow("1280x800, long") << QSize(1280, 800) << longText;
    QTest::newRow("1229x691, long") << QSize(1229, 691) << longText;
    QTest::newRow("800x600, short") << QSize(800, 600) << shortText;
    QTest::newRow("800x600, long") << QSize(800, 600) << longText;
}

void TestTransaksiView::toastLeavesBayarAndTheSearchInSight() {
    QFETCH(QSize, window);
    QFETCH(QString, message);
    open();
    m_view->resize(window);
    scan(kBarcodeKopi);
    QCoreApplication::processEvents();
    AppSnackbar snackbar;
    snackbar.setHost(m_view.get());
    // With no slide, the toast reaches its resting place at once, though QTRY still waits for it.
    snackbar.setSlideDuration(0);
    snackbar.show(Kind::Peringatan, message);
    ToastWidget* toast = snackbar.currentToast();
    QVERIFY(toast);
    QTRY_COMPARE(toast->geometry(), toast->restingGeometry());
    QVERIFY(toast->isVisible());
    // The toast stays inside the view.
    QVERIFY(m_view->rect().contains(toast->geometry()));
    for (const QString& name : {QStringLiteral("bayarButton"), QStringLiteral("searchField")}) {
        auto* control = find<QWidget>(name);
        QVERIFY(control->isVisible());
        const QRect controlRect(control->mapTo(m_view.get(), QPoint(0, 0)), control->size());
        // The toast must not cover BAYAR or the search field at any size or message length.
        QVERIFY2(!toast->geometry().intersects(controlRect), qPrintable(name));
    }
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_toast_%1x%2_%3.png")
                                     .arg(window.width())
                                     .arg(window.height())
                                     .arg(message.size() > 30 ? "long" : "short")));
}

void TestTransaksiView::screenshots() {
    PICTURES_ONLY();
    StubHttpServer server;
    QVERIFY(server.start());
    // The reply is set before any request. The service itself is registered only after the first
    // two pictures.
    server.setReply("/api/v1/sync/calculate-payment", 200, pricingReply());
    open();
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_view_empty.png")));

    QTest::keyClicks(search(), QStringLiteral("gula"));
    QTRY_VERIFY(saran()->isVisible());
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_view_suggestions.png")));
    typeInto(search(), QString());

    // The full till, priced by the cloud service.
    m_env->registry().put(std::make_unique<ApiService>(m_env->registry(), server.origin()));
    scan(kBarcodeKopi);
    scan(kBarcodeKopi);
    // 8991110000000 is Gula Pasir 1kg (i = 0): three pieces at 14.000 less its 500 discount.
    scan(QStringLiteral("8991110000000"));
    scan(QStringLiteral("8991110000000"));
    scan(QStringLiteral("8991110000000"));
    scan(QStringLiteral("8990000000003"));
    auto* member = find<QComboBox>(QStringLiteral("memberChoice"));
    member->setCurrentIndex(member->findText(QStringLiteral("Budi Santoso")));
    typeInto(find<QLineEdit>(QStringLiteral("promoField")), QStringLiteral("HEMAT5"));
    click(QStringLiteral("targetDiskon"));
    click(QStringLiteral("numpad_1"));
    click(QStringLiteral("numpad_0"));
    click(QStringLiteral("targetBayar"));
    click(QStringLiteral("quick_100rb"));
    // 2 × 15.000 + 3 × 13.500 + 25.000 = 95.500, the subtotal pricingReply answers for.
    QCOMPARE(transaksi().totalHarga(), qint64(95500));
    // Waits until the server's figures are in use and no calculation is pending.
    QTRY_VERIFY(transaksi().useServerCalculation() && !transaksi().isCalculating());
    // 100.000 − 89.855 = 10.145.
    QCOMPARE(text(QStringLiteral("changeAmount")), QStringLiteral("Rp 10.145"));
    search()->setFocus();
    QVERIFY(grabTo(m_view.get(), QStringLiteral("transaksi_view_full.png")));
    // Under the main layout's menu bar the full panel still needs no scrolling.
    m_view->resize(1280, 740);
    QCoreApplication::processEvents();
    QVERIFY(!find<QAbstractScrollArea>(QStringLiteral("paymentScroll"))
                 ->verticalScrollBar()
                 ->isVisible());
    // Back to the standard size for the dialog pictures.
    m_view->resize(1280, 800);

    click(QStringLiteral("bayarButton"));
    QDialog* success = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(success);
    QVERIFY(grabTo(success, QStringLiteral("transaksi_success_dialog.png")));
    QTest::mouseClick(success->findChild<QPushButton*>(QStringLiteral("tutupButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    scan(kBarcodeKopi);
    // Two drafts parked through the controller, so the load dialog has rows to show.
    QVERIFY(transaksi().simpanDraft(QStringLiteral("Pak Joko - kopi")));
    scan(QStringLiteral("8990000000003"));
    QVERIFY(transaksi().simpanDraft(QStringLiteral("Bu Rina")));
    // Moves the clock, so the third draft gets a later time than the first two.
    m_env->clock().set(QDateTime(QDate(2024, 5, 17), QTime(14, 42)));
    // 8991110000001 is Gula Aren 250g (i = 1), the one line parked through the dialog.
    scan(QStringLiteral("8991110000001"));
    click(QStringLiteral("simpanDraftButton"));
    QDialog* simpan = waitForDialog(QStringLiteral("simpanDraftDialog"));
    QVERIFY(simpan);
    QVERIFY(grabTo(simpan, QStringLiteral("transaksi_simpan_draft_dialog.png")));
    QTest::mouseClick(simpan->findChild<QPushButton*>(QStringLiteral("simpanButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    click(QStringLiteral("muatDraftButton"));
    QDialog* muat = waitForDialog(QStringLiteral("muatDraftDialog"));
    QVERIFY(muat);
    QVERIFY(grabTo(muat, QStringLiteral("transaksi_muat_draft_dialog.png")));
    QTest::mouseClick(muat->findChild<QPushButton*>(QStringLiteral("tutupButton")), Qt::LeftButton);
}

// Creates the application object and runs every private slot of the class as a test. The moc
// include supplies the class's Qt meta-object code.
QTEST_MAIN(TestTransaksiView)
#include "test_transaksi_view.moc"
