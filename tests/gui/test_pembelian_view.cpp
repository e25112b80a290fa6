/*
 * Exercises PembelianView, its form dialog and its confirm and detail dialogs against a TestEnv
 * database. The clock is fixed at 5 March 2025 09:30 and three products are seeded before each
 * test. Tests insert suppliers with sql helpers before open() builds the view, then drive the
 * interface by clicks and typing. They check the rows written to the database, the stock changes,
 * the notifier messages and the cards shown. cleanup destroys the view before the environment
 * whose registry and database it was built from.
 */
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/supplier_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/pembelian/pembelian_form_dialog.h"
#include "gui/views/pembelian/pembelian_view.h"
#include "gui/views/pembelian/produk_pick_list.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/money_line_edit.h"
#include "gui/widgets/search_field.h"
#include "gui/widgets/searchable_choice.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;

// Each test gets its own TestEnv from init, so products, suppliers and pembelian rows never carry
// over between tests.
class TestPembelianView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::apply(*qApp); }
    // The fixed clock makes the saved pembelian date show as 5/3/2025 on the card.
    void init() {
        m_env = std::make_unique<TestEnv>();
        m_env->clock().set(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
        // harga_beli is half the given price, so the form offers Semen at 30000, Cat at 42500 and
        // Paku at 12500; Paku starts with no stock.
        produk(1, "Semen Tiga Roda", 60000, 10);
        produk(2, "Cat Tembok Putih", 85000, 4);
        produk(3, "Paku 5 cm", 25000, 0);
    }
    void cleanup() {
        m_view.reset();
        m_env.reset();
    }

    // With no supplier row, the body shows the empty page. Pressing the add button only raises a
    // warning and opens no dialog.
    void withoutSupplierTheFormIsRefused() {
        open();
        auto* body = m_view->findChild<QStackedWidget*>("pembelianBody");
        QCOMPARE(body->currentWidget()->objectName(), QString("pembelianEmpty"));
        QCOMPARE(body->currentWidget()->findChild<QPushButton*>("emptyStateButton")->text(),
                 QString("Beli Sekarang"));
        QTest::mouseClick(m_view->findChild<QPushButton*>("tambahPembelianButton"), Qt::LeftButton);
        QVERIFY(m_env->notifier().contains(Kind::Peringatan, "Tambah supplier dulu sebelum beli!"));
        // No modal dialog is active, so the form was refused before it opened.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Walks a whole pembelian: search, add to the cart, edit a price, remove and re-add a line,
    // switch to hutang, save, then check the database and the card.
    void purchaseFormEndToEnd() {
        const qint64 idSupplier = supplier("CV Bangun Jaya");
        open();
        QTest::mouseClick(m_view->findChild<QPushButton*>("tambahPembelianButton"), Qt::LeftButton);
        auto* form = qobject_cast<PembelianFormDialog*>(waitForDialog("pembelianFormDialog"));
        QVERIFY(form);
        QPushButton* simpan = form->simpanButton();
        // The form starts in the lunas state, and saving is disabled while the cart is empty.
        QCOMPARE(simpan->text(), QString("Simpan (Lunas)"));
        QVERIFY(!simpan->isEnabled());

        // Searching is by name, ignoring case; a trailing blank is kept.
        typeInto(form->produkSearch(), "CAT");
        // "CAT" matches only Cat Tembok Putih, despite the different case.
        QCOMPARE(form->produkList()->rowCount(), 1);
        typeInto(form->produkSearch(), "paku ");
        QCOMPARE(form->produkList()->rowCount(), 1);
        typeInto(form->produkSearch(), "semen ");
        QCOMPARE(form->produkList()->rowCount(), 1);
        typeInto(form->produkSearch(), "");
        // An empty query lists all three products again, Paku with no stock included.
        QCOMPARE(form->produkList()->rowCount(), 3);
        // widgetAt can return null until the row's widget exists, so the test waits for it before
        // clicking.
        QTRY_VERIFY(form->produkList()->widgetAt(0));

        addProduct(form, 0); // Semen twice: one line of 2
        addProduct(form, 0);
        addProduct(form, 1);
        // Two lines, not three: the repeated Semen raises the jumlah on its existing line to 2
        // instead of adding a line.
        QCOMPARE(controller().cartPembelian().size(), 2);
        QCOMPARE(controller().cartPembelian().first().jumlah, 2);
        QVERIFY(!simpan->isEnabled()); // no supplier yet
        // Choosing a supplier is the last thing saving needs; with a non-empty cart the button
        // turns on.
        form->supplierChoice()->setChosenId(idSupplier);
        QVERIFY(simpan->isEnabled());

        // The price of Cat cleared: the line costs 0, and the total follows.
        QFrame* cat = form->cartLine(2);
        // cartLine is looked up by product id here, and 2 is Cat.
        QVERIFY(cat);
        auto* harga = cat->findChild<MoneyLineEdit*>("cartHargaField");
        // The price field starts at Cat's harga_beli, 85000 / 2 = 42500.
        QCOMPARE(harga->text(), QString("42.500"));
        typeInto(harga, "");
        QCOMPARE(cat->findChild<QLabel*>("cartSubtotal")->text(), QString("Subtotal: Rp 0"));
        // With Cat at 0, the total is just the Semen line: 2 × 30000 = 60000.
        QCOMPARE(form->totalLabel()->text(), QString("Total: Rp 60.000"));
        // Typing a price keeps the line (and the field being typed in) as it is.
        QCOMPARE(form->cartLine(2), cat);
        QCOMPARE(cat->findChild<MoneyLineEdit*>("cartHargaField"), harga);

        // Minus on a line of 1 removes it.
        QTest::mouseClick(cat->findChild<QPushButton*>("cartMinusButton"), Qt::LeftButton);
        // Removing the line can happen after the click returns, hence the retry until cartLine(2)
        // is gone.
        QTRY_VERIFY(!form->cartLine(2));
        QCOMPARE(controller().cartPembelian().size(), 1);
        // Adding Cat again brings back a line of 1 at the stored price of 42500; the saved total
        // below counts on that.
        addProduct(form, 1);
        QTRY_VERIFY(form->cartLine(2));

        // Choosing hutang changes the save button's label and shows the hutang note.
        QTest::mouseClick(form->findChild<QPushButton*>("hutangButton"), Qt::LeftButton);
        QCOMPARE(simpan->text(), QString("Simpan (Hutang)"));
        QCOMPARE(form->findChild<QLabel*>("statusBayarNote")->text(),
                 QString("⚠ Barang diterima, bayar belakangan — tercatat sebagai hutang"));
        // Saves a screenshot of the form; grabTo reports whether it succeeded.
        QVERIFY(grabTo(form, "pembelian_form.png"));
        QTest::mouseClick(simpan, Qt::LeftButton);

        // Saving closes the form; the retry waits until it is gone or hidden.
        QTRY_VERIFY(!form || !form->isVisible());
        const auto header = sql::selectOne(m_env->db(), "SELECT * FROM pembelian");
        QVERIFY(header);
        QCOMPARE(header->value("status_bayar").toString(), QString("hutang"));
        // Total saved: Semen 2 × 30000 plus Cat 42500, which is 102500.
        QCOMPARE(header->value("total_harga").toLongLong(), 2 * 30000 + 42500);
        // Stock rises by the amounts bought: Semen 10 + 2 = 12, Cat 4 + 1 = 5.
        QCOMPARE(stok(1), 12);
        QCOMPARE(stok(2), 5);
        QVERIFY(m_env->notifier().contains(Kind::Sukses,
                                           "Pembelian berhasil disimpan, stok produk diperbarui"));
        QTRY_VERIFY(card("CV Bangun Jaya"));
        // "3 item" counts units (2 Semen + 1 Cat), and the date comes from the fixed clock.
        QCOMPARE(card("CV Bangun Jaya")->details(), QStringList{"3 item · 5/3/2025"});
    }

    // Shows that a pembelian whose supplier row is gone still opens its detail dialog and can be
    // deleted, which gives the stock back.
    void detailAndDeleteOfAPurchaseWithoutSupplier() {
        const qint64 idSupplier = supplier("UD Lama");
        open();
        // Fills the cart and saves through the controller, without the form.
        controller().addToCart(produkOf(1));
        QVERIFY(controller().simpan(idSupplier, PembelianController::kLunas));
        sql::exec(m_env->db(), "DELETE FROM supplier");
        // Deleting the supplier and fetching again leaves the card titled by the bare supplier id.
        controller().fetch();
        ListItemCard* gone = card(QStringLiteral("Supplier #%1").arg(idSupplier));
        QVERIFY(gone);
        // On this view the card's edit button is named Detail and opens the read-only dialog.
        QCOMPARE(gone->editButton()->accessibleName(), QString("Detail"));
        QTest::mouseClick(gone->editButton(), Qt::LeftButton);
        QDialog* detail = waitForDialog("pembelianDetailDialog");
        QVERIFY(detail);
        QCOMPARE(detail->findChild<QLabel*>("detailSupplier")->text(), QString("Supplier: -"));
        // One Semen at the harga_beli of 30000, which is also the total.
        QCOMPARE(detail->findChild<QLabel*>("detailJumlah")->text(), QString("1 x Rp 30.000"));
        QCOMPARE(detail->findChild<QLabel*>("detailTotal")->text(), QString("Rp 30.000"));
        QVERIFY(grabTo(detail, "pembelian_detail.png"));
        detail->accept();

        // The card is looked up again, since the lookup goes through the view's current cards.
        QTest::mouseClick(card(QStringLiteral("Supplier #%1").arg(idSupplier))->deleteButton(),
                          Qt::LeftButton);
        QDialog* question = waitForDialog("hapusPembelianDialog");
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>("confirmMessage")->text(),
                 QString("Stok produk akan dikembalikan."));
        QTest::mouseClick(question->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
        // Deleting takes back the 1 bought earlier, so Semen returns to 10.
        QTRY_COMPARE(stok(1), 10);
        QVERIFY(m_env->notifier().contains(Kind::Sukses, "Pembelian dihapus, stok dikembalikan"));
        QVERIFY(grabTo(m_view.get(), "pembelian_view_empty.png"));
    }

private:
    // Builds the view only after a test has set up its rows, so the first load already sees them.
    void open() {
        m_view = std::make_unique<PembelianView>(m_env->registry());
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    PembelianController& controller() { return m_view->controller(); }
    // Inserts a product row straight into the database, with harga_beli derived as half of
    // hargaJual.
    void produk(qint64 id, const QString& nama, qint64 hargaJual, qint64 stok) {
        sql::insert(m_env->db(), "produk",
                    {{"id_produk", id},
                     {"id_kategori", 1},
                     {"kode_produk", QStringLiteral("P%1").arg(id)},
                     {"nama_produk", nama},
                     {"harga_beli", hargaJual / 2},
                     {"harga_jual", hargaJual},
                     {"stok", stok},
                     {"created_at", "2025-01-01T08:00:00"}});
    }
    // Reads product id back as a Produk; the dereference assumes the row exists.
    Produk produkOf(qint64 id) {
        return Produk::fromMap(
            *sql::selectOne(m_env->db(), "SELECT * FROM produk WHERE id_produk = ?", {id}));
    }
    // Inserts a supplier and, if a SupplierController is registered, refetches it so that views
    // already open see the new supplier.
    qint64 supplier(const QString& nama) {
        const qint64 id = sql::insert(m_env->db(), "supplier",
                                      {{"nama", nama}, {"created_at", "2025-01-01T08:00:00"}});
        if (auto* suppliers = m_env->registry().find<SupplierController>())
            suppliers->fetchSupplier();
        return id;
    }
    // Current stock straight from the database; the row must exist, as the result is dereferenced.
    qint64 stok(qint64 id) {
        return sql::selectOne(m_env->db(), "SELECT stok FROM produk WHERE id_produk = ?", {id})
            ->value("stok")
            .toLongLong();
    }
    // Clicks the add button inside the given row of the product list. A failing QVERIFY here
    // returns only from this helper.
    void addProduct(PembelianFormDialog* form, int row) {
        QWidget* widget = form->produkList()->widgetAt(row);
        QVERIFY(widget);
        QTest::mouseClick(widget->findChild<QToolButton*>("pickAddButton"), Qt::LeftButton);
    }
    // Finds the card on the view whose title matches.
    ListItemCard* card(const QString& title) const { return cardTitled(m_view.get(), title); }

    // m_env is declared before m_view, so even without cleanup the view would be destroyed first.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PembelianView> m_view;
};

QTEST_MAIN(TestPembelianView)
#include "test_pembelian_view.moc"
