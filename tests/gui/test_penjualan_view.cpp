/*
 * Tests PenjualanView on sales that sale() writes straight into penjualan and penjualan_detail. It
 * checks the sale cards, the detail dialog and printing, search beyond the loaded rows, loading
 * older sales while scrolling, the return dialog, and the questions before deleting or emptying a
 * list. init seeds two products and one member and keeps the member's id in m_member. Every sale
 * gets the same created_at, so the times shown are fixed.
 */
#include "core/controllers/penjualan_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/penjualan/penjualan_dialogs.h"
#include "gui/views/penjualan/penjualan_view.h"
#include "gui/widgets/lazy_column.h"
#include "gui/widgets/search_field.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>

using Kind = Notifier::Kind;

// open() comes after the sales a test needs, so the view loads them on first show.
class TestPenjualanView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        m_env = std::make_unique<TestEnv>();
        produk(1, "Teh Botol", 5000, 10);
        produk(2, "Kopi Susu", 8000, 10);
        // Budi is the only member; sales given m_member show his name, and the others show Umum.
        m_member = sql::insert(m_env->db(), "member",
                               {{"kode_member", "MBR-1"},
                                {"nama", "Budi Santoso"},
                                {"created_at", "2025-01-01T08:00:00"}});
    }
    void cleanup() {
        m_view.reset();
        m_env.reset();
    }

    void cardsShowLinesMembersAndTheReceivedTotal() {
        // A percentage discount priced locally lives only in diterima.
        const qint64 a = sale({{1, 2, 5000}, {2, 1, 8000}}, m_member, 20000, 16200, 1800);
        const qint64 b = sale({{1, 1, 5000}});
        // Sale b keeps its header but loses its detail rows; its card still reads "1 item" from
        // total_item.
        sql::exec(m_env->db(), "DELETE FROM penjualan_detail WHERE id_penjualan = ?", {b});
        open();
        QTRY_VERIFY(card(a));
        QWidget* first = card(a);
        QCOMPARE(first->findChild<QLabel*>("saleMember")->text(), QString("Budi Santoso"));
        // The card total shows diterima, 16200, not the line total of 18000.
        QCOMPARE(first->findChild<QLabel*>("ringkasan_Total")->text(), QString("Rp 16.200"));
        // The stored time 10:00:12.345 is shown to the minute.
        QCOMPARE(first->findChild<QLabel*>("saleTime")->text(), QString("2025-03-05 10:00"));
        QCOMPARE(card(b)->findChild<QLabel*>("saleMember")->text(), QString("Umum"));
        QCOMPARE(card(b)->findChild<QLabel*>("saleItems")->text(), QString("1 item"));
        QVERIFY(grabTo(m_view.get(), "penjualan_view.png"));

        // The click lands 8 pixels above the bottom edge of the card, still inside it, and opens
        // the detail dialog.
        QTest::mouseClick(first, Qt::LeftButton, {},
                          QPoint(first->width() / 2, first->height() - 8));
        QDialog* detail = waitForDialog("penjualanDetailDialog");
        QVERIFY(detail);
        QCOMPARE(detail->findChild<QLabel*>("dialogTitle")->text(),
                 QString("Detail TRX-%1").arg(a));
        // TOTAL is diterima 16200 and Diterima is bayar 20000, so Kembali is 20000 − 16200 = 3800.
        QCOMPARE(detail->findChild<QLabel*>("footer_TOTAL")->text(), QString("Rp 16.200"));
        QCOMPARE(detail->findChild<QLabel*>("footer_Diterima")->text(), QString("Rp 20.000"));
        QCOMPARE(detail->findChild<QLabel*>("footer_Kembali")->text(), QString("Rp 3.800"));
        QCOMPARE(detail->findChild<QLabel*>("detailCell_1_2")->text(), QString("-"));
        QVERIFY(grabTo(detail, "penjualan_detail.png"));
        QTest::mouseClick(detail->findChild<QPushButton*>("cetakButton"), Qt::LeftButton);
        // Printing adds one job to the environment's print sink; the retry allows for it to arrive
        // later.
        QTRY_COMPARE(m_env->printSink().jobs().size(), 1);
    }

    // Each row is a query and how many sales it should list among 260 sales.
    void searchFindsSalesOutsideTheWindow_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("found");
        QTest::newRow("TRX-12") << "TRX-12" << 11; // 12 and 120..129
        // Only sale 3 has a member, so "budi" finds exactly one.
        QTest::newRow("member") << "budi" << 1;
        // The query is compared ignoring case, and no id matches 9999.
        QTest::newRow("nothing") << "trx-9999" << 0;
    }
    void searchFindsSalesOutsideTheWindow() {
        QFETCH(QString, query);
        QFETCH(int, found);
        {
            // One transaction holds all 260 inserts, and commit writes them together.
            sql::Transaction t(m_env->db());
            for (int i = 1; i <= 260; ++i)
                sale({{1, 1, 5000}}, i == 3 ? std::optional<qint64>(m_member) : std::nullopt);
            t.commit();
        }
        open();
        typeInto(m_view->searchField(), query);
        // The controller keeps the query in lower case and takes it in after the typing, so the
        // check retries.
        QTRY_COMPARE(m_view->controller().searchQuery(), query.toLower());
        auto* body = m_view->findChild<QStackedWidget*>("penjualanBody");
        if (found == 0) {
            QCOMPARE(body->currentWidget()->objectName(), QString("penjualanNoResult"));
            QCOMPARE(body->currentWidget()->findChild<QLabel*>("emptyStateText")->text(),
                     QString("Tidak ada hasil untuk \"%1\"").arg(query));
        } else {
            // The counts include sales beyond the first window loaded, so the search must reach
            // rows not yet shown.
            QCOMPARE(m_view->penjualanList()->rowCount(), found);
        }
    }

    void scrollingLoadsOlderSales() {
        {
            sql::Transaction t(m_env->db());
            for (int i = 1; i <= 450; ++i)
                sale({{1, 1, 5000}});
            t.commit();
        }
        open();
        LazyList* list = m_view->penjualanList();
        // The first load holds exactly kWindow rows, fewer than the 450 stored.
        QCOMPARE(list->rowCount(), PenjualanController::kWindow);
        // Each jump to the last row asks for the next older window; three rounds, with events
        // processed in between, are enough to load all 450.
        for (int round = 0; round < 3; ++round) {
            list->scrollToRow(list->rowCount() - 1);
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(list->rowCount(), 450);
        QVERIFY(list->builtRows().size() < 30); // only what is in view
    }

    // Opens the return dialog on a sale of 2 Teh and 1 Kopi, limits the quantity, returns one Teh
    // with a reason, then checks the stored return and the tabs.
    void returnDialogLimitsAndRefund() {
        const qint64 id = sale({{1, 2, 5000}, {2, 1, 8000}});
        open();
        QTRY_VERIFY(card(id));
        auto* retur = card(id)->findChild<QPushButton*>("returnButton");
        QTest::mouseClick(retur, Qt::LeftButton);
        auto* dialog = qobject_cast<ReturnDialog*>(waitForDialog("returnDialog"));
        QVERIFY(dialog);
        // The sale is marked busy while its dialog is open; this is what keeps a second press from
        // opening another dialog.
        QVERIFY(m_view->isBusy(id));
        QTest::mouseClick(retur, Qt::LeftButton); // a second press opens nothing more
        QCOMPARE(m_view->findChildren<ReturnDialog*>().size(), 1);

        QWidget* teh = dialog->findChild<QWidget*>("returnTile_0");
        auto* plus = teh->findChild<QPushButton*>("returnPlusButton");
        auto* minus = teh->findChild<QPushButton*>("returnMinusButton");
        // Minus starts disabled because nothing is chosen to return yet.
        QVERIFY(!minus->isEnabled());
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(dialog->totalLabel()->text(), QString("Rp 5.000"));
        QTest::mouseClick(plus, Qt::LeftButton);
        // Teh was sold twice, so plus turns off at 2, with a total of 2 × 5000.
        QVERIFY(!plus->isEnabled()); // stops at the quantity sold
        QCOMPARE(dialog->totalLabel()->text(), QString("Rp 10.000"));
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(dialog->totalLabel()->text(), QString("Rp 5.000"));
        // The blanks around the reason are trimmed before it is stored.
        typeInto(dialog->alasanEdit(), "  kemasan rusak ");
        QVERIFY(grabTo(dialog, "penjualan_return.png"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("prosesReturnButton"), Qt::LeftButton);

        QTRY_VERIFY(!m_view->isBusy(id));
        QVERIFY(m_env->notifier().contains(Kind::Sukses, "Return berhasil, stok dikembalikan"));
        const auto ret = sql::selectOne(m_env->db(), "SELECT * FROM penjualan_return");
        QCOMPARE(ret->value("alasan").toString(), QString("kemasan rusak"));
        // One Teh returned: 1 × 5000.
        QCOMPARE(ret->value("total_refund").toLongLong(), 5000);
        // After the return the sale's card leaves the sales list.
        QTRY_VERIFY(!card(id));
        // Tab 1 lists returns, and tab 2 further down lists deleted sales.
        m_view->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(m_view->returnList()->rowCount(), 1);
        QCOMPARE(m_view->findChild<QLabel*>("returnCountLabel")->text(), QString("1 data"));
    }

    void theQuestionsBeforeDeletingAndEmptying() {
        // kept will be deleted, while returned gets a return row inserted directly so the return
        // tab has one entry.
        const qint64 kept = sale({{1, 1, 5000}}, m_member, 10000);
        const qint64 returned = sale({{2, 1, 8000}});
        sql::insert(m_env->db(), "penjualan_return",
                    {{"id_penjualan", returned}, {"total_item", 1}, {"total_refund", 8000}});
        open();
        QTRY_VERIFY(card(kept));
        QTest::mouseClick(card(kept)->findChild<QPushButton*>("hapusButton"), Qt::LeftButton);
        QDialog* question = waitForDialog("hapusPenjualanDialog");
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>("confirmMessage")->text(),
                 QString("Data penjualan TRX-%1 akan dihapus dan dicatat di riwayat dihapus.")
                     .arg(kept));
        QTest::mouseClick(question->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
        // The deleted sale moves into the controller's deleted list.
        QTRY_COMPARE(m_view->controller().deletedList().size(), 1);

        m_view->tabs()->setCurrentIndex(2);
        QTest::mouseClick(m_view->findChild<QPushButton*>("kosongkanDeletedButton"),
                          Qt::LeftButton);
        question = waitForDialog("kosongkanDeletedDialog");
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>("confirmTitle")->text(),
                 QString("Kosongkan Riwayat?"));
        QVERIFY(grabTo(question, "penjualan_kosongkan_dihapus.png"));
        QTest::mouseClick(question->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
        // Confirming the emptying clears the deleted list.
        QTRY_VERIFY(m_view->controller().deletedList().isEmpty());

        m_view->tabs()->setCurrentIndex(1);
        QTest::mouseClick(m_view->findChild<QPushButton*>("kosongkanReturnButton"), Qt::LeftButton);
        question = waitForDialog("kosongkanReturnDialog");
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>("confirmMessage")->text(),
                 QString("Semua data return akan dihapus permanen."));
        QVERIFY(grabTo(question, "penjualan_kosongkan_return.png"));
        // Rejecting the question leaves the one return in place.
        question->reject(); // any other answer keeps everything
        QCOMPARE(m_view->controller().returnList().size(), 1);
    }

private:
    // One sold line for sale(): product, quantity and unit price.
    struct Line {
        qint64 idProduk;
        qint64 jumlah;
        qint64 harga;
    };
    void open() {
        m_view = std::make_unique<PenjualanView>(m_env->registry());
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void produk(qint64 id, const QString& nama, qint64 harga, qint64 stok) {
        sql::insert(m_env->db(), "produk",
                    {{"id_produk", id},
                     {"id_kategori", 1},
                     {"kode_produk", QStringLiteral("P%1").arg(id)},
                     {"nama_produk", nama},
                     {"harga_beli", harga / 2},
                     {"harga_jual", harga},
                     {"stok", stok},
                     {"created_at", "2025-01-01T08:00:00"}});
    }
    // Writes one sale with its detail lines. total and total_item are summed from the lines,
    // member is stored as NULL when absent, and a negative diterima means it equals the total.
    // Returns the new penjualan id.
    qint64 sale(const QList<Line>& lines, std::optional<qint64> member = std::nullopt,
                qint64 bayar = 0, qint64 diterima = -1, qint64 diskon = 0) {
        qint64 total = 0;
        qint64 items = 0;
        for (const Line& l : lines) {
            total += l.harga * l.jumlah;
            items += l.jumlah;
        }
        const qint64 id = sql::insert(m_env->db(), "penjualan",
                                      {{"id_member", member ? QVariant(*member) : QVariant()},
                                       {"total_item", items},
                                       {"total_harga", total},
                                       {"diskon", diskon},
                                       {"bayar", bayar},
                                       {"diterima", diterima < 0 ? total : diterima},
                                       {"created_at", "2025-03-05T10:00:12.345000"}});
        for (const Line& l : lines)
            sql::insert(m_env->db(), "penjualan_detail",
                        {{"id_penjualan", id},
                         {"id_produk", l.idProduk},
                         {"harga_jual", l.harga},
                         {"jumlah", l.jumlah},
                         {"subtotal", l.harga * l.jumlah}});
        return id;
    }
    // Cards are found by the object name penjualanCard_ followed by the sale id; the result is
    // null once the card is gone.
    QWidget* card(qint64 id) const {
        return m_view->findChild<QWidget*>(QStringLiteral("penjualanCard_%1").arg(id));
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PenjualanView> m_view;
    qint64 m_member = 0;
};

QTEST_MAIN(TestPenjualanView)
#include "test_penjualan_view.moc"
