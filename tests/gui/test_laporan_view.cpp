/*
 * Tests the profit report page against a shop database seeded through ReportShop. The environment
 * clock is fixed at 18 March 2025 16:45, so the default period runs from 1 to 18 March 2025. Each
 * test seeds sales, expenses and purchases, opens the view, and waits until the controller holds a
 * result and is no longer loading. The FindsWidgets helpers then look up widgets by object name
 * under the view. Labels are read with text(), debt cards with debtCards(), and reloads go through
 * the Tampilkan button. Date choices are answered in advance through DatePickerDialog's static
 * next-answer hook, which cleanup() clears.
 */
#include "core/controllers/laporan_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/laporan/date_picker_dialog.h"
#include "gui/views/laporan/laporan_view.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/confirm_dialog.h"
#include "report_shop.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLaporanView final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        m_env = std::make_unique<TestEnv>();
        // A fixed clock keeps the default period and the calendar's upper limit the same on every
        // run.
        m_env->clock().set(QDateTime(QDate(2025, 3, 18), QTime(16, 45)));
        m_shop = std::make_unique<ReportShop>(m_env->db());
    }
    void cleanup() {
        // The canned picker answer is static, so it is cleared here or it would answer the next
        // test's picker.
        DatePickerDialog::clearNextAnswer();
        // The view goes before the environment it was built on.
        m_view.reset();
        m_shop.reset();
        m_env.reset();
    }

    void anEmptyPeriodShowsZerosAsProfit() {
        open();
        QCOMPARE(text("pageTitle"), QString("Laporan Laba Rugi"));
        QCOMPARE(text("pageSubtitle"), QString("HPP akurat · Hutang supplier · Laba bersih"));
        QCOMPARE(find<QPushButton>("dariField")->text(), QString("1/3/2025"));
        QCOMPARE(find<QPushButton>("sampaiField")->text(), QString("18/3/2025"));
        // With nothing to report, the PDF button stays disabled.
        QVERIFY(!find<QPushButton>("downloadPdfButton")->isEnabled());
        QCOMPARE(text("hasilLabel"), QString("UNTUNG BERSIH"));
        QCOMPARE(text("hasilAmount"), QString("Rp 0"));
        QCOMPARE(text("hasilTransaksi"), QString("0 transaksi penjualan"));
        for (const char* amount : {"penjualanBersihAmount", "labaKotorAmount", "labaBersihAmount",
                                   "summaryLabaBersihAmount"})
            QCOMPARE(text(amount), QString("Rp 0"));
        QCOMPARE(text("hppAmount"), QString("- Rp 0"));
        QCOMPARE(text("dailyEmpty"), QString("Tidak ada data"));
        // With no daily rows, the table is not created at all; only the Tidak ada data label
        // shows.
        QVERIFY(!find<QTableView>("dailyTable"));
        QVERIFY(!find<QWidget>("hutangWarning"));

        // The second tab holds the supplier debts.
        m_view->tabs()->setCurrentIndex(1);
        QCOMPARE(text("hutangEmptyText"), QString("Tidak ada hutang supplier"));
        QCOMPARE(text("hutangEmptyDetail"), QString("Semua pembelian sudah lunas"));
        QVERIFY(!find<BadgeLabel>("hutangBadge"));
    }

    void aNetLossIsShownWithoutItsSignInTheResult() {
        // The figures below are worked from a cost of 3000 per Teh. Six sold at 4000 give 24.000
        // in sales and 18.000 cost of goods, so 6.000 gross; the 10.000 expense then makes the net
        // -4.000.
        const qint64 teh = m_shop->produk("Teh", 3000, 4000);
        m_shop->penjualan("2025-03-03T10:00:00.000000", {{teh, 4000, 5}});
        m_shop->penjualan("2025-03-04T10:00:00.000000", {{teh, 4000, 1}});
        // This timestamp has a space and no fraction, unlike the sales, yet it is still counted on
        // 4 March.
        m_shop->pengeluaran("2025-03-04 18:00:00", 10000);
        open();
        // The headline shows the loss as RUGI BERSIH with an unsigned amount, while the detail
        // lines keep the minus sign.
        QCOMPARE(text("hasilLabel"), QString("RUGI BERSIH"));
        QCOMPARE(text("hasilAmount"), QString("Rp 4.000"));
        QCOMPARE(text("hasilTransaksi"), QString("2 transaksi penjualan"));
        QCOMPARE(text("penjualanBersihAmount"), QString("Rp 24.000"));
        QCOMPARE(text("hppAmount"), QString("- Rp 18.000"));
        QCOMPARE(text("labaKotorAmount"), QString("Rp 6.000"));
        QCOMPARE(text("pengeluaranAmount"), QString("- Rp 10.000"));
        QCOMPARE(text("labaBersihAmount"), QString("-Rp 4.000"));
        QCOMPARE(text("summaryLabaBersihAmount"), QString("-Rp 4.000"));

        auto* table = find<QTableView>("dailyTable");
        QVERIFY(table);
        QAbstractItemModel* model = table->model();
        // Two days with sales, plus a TOTAL row.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QString("Laba Bersih"));
        QCOMPARE(model->index(1, 1).data().toString(), QString("4 Mar 2025"));
        // 4 March: 4.000 sold, minus 3.000 cost and the 10.000 expense, gives -9.000 in red. 3
        // March nets 20.000 - 15.000 = 5.000 and is green.
        QCOMPARE(model->index(1, 5).data().toString(), QString("-Rp 9.000"));
        QCOMPARE(model->index(1, 5).data(Qt::ForegroundRole).value<QBrush>().color(),
                 Theme::statusRed());
        QCOMPARE(model->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color(),
                 Theme::statusGreen());
        QCOMPARE(model->index(2, 1).data().toString(), QString("TOTAL"));
        QCOMPARE(model->index(2, 2).data().toString(), QString("Rp 24.000"));

        auto* download = find<QPushButton>("downloadPdfButton");
        QVERIFY(download->isEnabled());
        QTemporaryDir downloads;
        // Both download folders point at a temporary directory, so the PDF lands where the test
        // can find it and is removed with the directory.
        UserFolders folders;
        folders.platformDownloads = downloads.path();
        folders.documents = downloads.path();
        m_view->setSaveFolders(folders);
        QSignalSpy requested(m_view.get(), &LaporanView::downloadPdfRequested);
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(requested.size(), 1);
        // Built off the window's thread: the button waits, then the file is there.
        QVERIFY(!download->isEnabled());
        QTRY_VERIFY(download->isEnabled());
        // The file name carries the first and last dates of the period.
        const QString saved = QDir(downloads.path()).filePath("LabaRugi_2025-03-01_2025-03-18.pdf");
        QVERIFY(QFileInfo(saved).size() > 1000);
        QCOMPARE(m_env->notifier().last().title, QString("PDF Tersimpan"));
        // The toast shows the saved path with native separators.
        QCOMPARE(m_env->notifier().lastMessage(),
                 QString("File disimpan di:\n") + QDir::toNativeSeparators(saved));
    }

    void debtsAreListedAndMarkedPaidThroughTheQuestion() {
        const qint64 jaya = m_shop->supplier("Toko Jaya");
        const qint64 gone = m_shop->supplier("CV Lama");
        // A 400.000 debt from November 2024, outside the report period, with nothing paid.
        m_shop->pembelian("2024-11-02T08:00:00.000000", jaya, 400000, "hutang", 0);
        const qint64 orphan =
            m_shop->pembelian("2025-03-03T08:00:00.000000", gone, 125000, "hutang", 50000);
        m_shop->hapusSupplier(gone);
        open();
        // Both debts count, so the list is not limited to the report period. The warning totals
        // 400.000 + 125.000 = 525.000.
        QCOMPARE(find<BadgeLabel>("hutangBadge")->text(), QString("2"));
        QCOMPARE(text("hutangWarningTitle"), QString("Ada Hutang Supplier Belum Dibayar"));
        QCOMPARE(text("hutangWarningText"),
                 QString("Total hutang: Rp 525.000 — lihat tab Hutang Supplier"));

        m_view->tabs()->setCurrentIndex(1);
        QCOMPARE(text("totalHutangAmount"), QString("Rp 525.000"));
        QList<QWidget*> cards = debtCards();
        QCOMPARE(cards.size(), 2);
        // The newer purchase is listed first. With its supplier deleted, the card shows a numbered
        // placeholder instead of a name.
        QCOMPARE(cards[0]->findChild<QLabel*>("hutangSupplier")->text(),
                 QString("Supplier #%1").arg(orphan));
        QCOMPARE(cards[0]->findChild<QLabel*>("hutangDetail")->text(),
                 QString("Pembelian #%1 · 2025-03-03").arg(orphan));
        QCOMPARE(cards[1]->findChild<QLabel*>("hutangSupplier")->text(), QString("Toko Jaya"));

        QTest::mouseClick(cards[0]->findChild<QPushButton*>("tandaiLunasButton"), Qt::LeftButton);
        auto* dialog = qobject_cast<ConfirmDialog*>(waitForDialog("tandaiLunasDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QString("Tandai Lunas?"));
        QCOMPARE(
            dialog->message(),
            QString("Hutang ke Supplier #%1 sebesar Rp 125.000 akan ditandai lunas.").arg(orphan));
        QCOMPARE(dialog->batalButton()->text(), QString("Batal"));
        QCOMPARE(dialog->confirmButton()->text(), QString("Lunas"));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);

        // Retried until the list has reloaded, leaving one card and the remaining 400.000.
        QTRY_COMPARE(debtCards().size(), 1);
        QTRY_COMPARE(text("totalHutangAmount"), QString("Rp 400.000"));
        QCOMPARE(find<BadgeLabel>("hutangBadge")->text(), QString("1"));
        const auto row =
            sql::selectOne(m_env->db(), "SELECT * FROM pembelian WHERE id_pembelian = ?", {orphan});
        // Only the status changes; the recorded payment stays at 50.000.
        QCOMPARE(row->value("status_bayar").toString(), QString("lunas"));
        QCOMPARE(row->value("bayar").toLongLong(), 50000);
    }

    // The debts' tab is built the first time it is opened, then follows every reload while it
    // is shown, and shows the latest figures when opened again after a reload elsewhere.
    void hutangTabIsBuiltWhenOpenedAndFollowsTheData() {
        const qint64 jaya = m_shop->supplier("Toko Jaya");
        m_shop->pembelian("2025-03-03T08:00:00.000000", jaya, 9000, "hutang");
        open();
        // The badge counts the single 9.000 debt at once, but neither cards nor the total box
        // exist until the tab is first opened.
        QCOMPARE(find<BadgeLabel>("hutangBadge")->text(), QString("1"));
        QVERIFY(m_view->findChildren<QWidget*>("hutangCard").isEmpty());
        QVERIFY(!find<QWidget>("totalHutangBox"));

        m_view->tabs()->setCurrentIndex(1);
        QCOMPARE(debtCards().size(), 1);
        QCOMPARE(text("totalHutangAmount"), QString("Rp 9.000"));

        m_shop->pembelian("2025-03-10T08:00:00.000000", jaya, 1000, "hutang");
        // Reloading while the tab is shown rebuilds it with two cards: 9.000 + 1.000 = 10.000.
        reload();
        QTRY_COMPARE(debtCards().size(), 2);
        QTRY_COMPARE(text("totalHutangAmount"), QString("Rp 10.000"));

        // Reloading from the first tab updates the badge. The cards catch up when the tab is
        // opened again, showing 9.000 + 1.000 + 500 = 10.500.
        m_view->tabs()->setCurrentIndex(0);
        m_shop->pembelian("2025-03-12T08:00:00.000000", jaya, 500, "hutang");
        reload();
        QTRY_COMPARE(find<BadgeLabel>("hutangBadge")->text(), QString("3"));
        m_view->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(debtCards().size(), 3);
        QTRY_COMPARE(text("totalHutangAmount"), QString("Rp 10.500"));
    }

    void batalLeavesTheDebt() {
        m_shop->pembelian("2025-03-03T08:00:00.000000", m_shop->supplier("A"), 9000, "hutang");
        open();
        m_view->tabs()->setCurrentIndex(1);
        QTest::mouseClick(debtCards().first()->findChild<QPushButton*>("tandaiLunasButton"),
                          Qt::LeftButton);
        auto* dialog = qobject_cast<ConfirmDialog*>(waitForDialog("tandaiLunasDialog"));
        QVERIFY(dialog);
        QTest::mouseClick(dialog->batalButton(), Qt::LeftButton);
        // A short wait gives any reload the chance to start. None must start, and the card stays.
        QTest::qWait(50);
        QVERIFY(!m_view->controller().isLoading());
        QCOMPARE(debtCards().size(), 1);
    }

    void pickingADateReloadsThePeriod() {
        m_shop->pengeluaran("2025-02-20T08:00:00.000000", 7000);
        open();
        // 20 February lies before the default period, so the expense shows as zero until the start
        // date moves.
        QCOMPARE(text("pengeluaranAmount"), QString("- Rp 0"));

        // The picker returns this date instead of waiting for a choice. Clicking the Dari field
        // applies it and reloads the period.
        DatePickerDialog::setNextAnswer(QDate(2025, 2, 20));
        QTest::mouseClick(find<QPushButton>("dariField"), Qt::LeftButton);
        QTRY_COMPARE(find<QPushButton>("dariField")->text(), QString("20/2/2025"));
        QTRY_COMPARE(text("pengeluaranAmount"), QString("- Rp 7.000"));

        // Cancelled: nothing changes.
        DatePickerDialog::setNextAnswer(std::optional<QDate>());
        QTest::mouseClick(find<QPushButton>("sampaiField"), Qt::LeftButton);
        QCOMPARE(find<QPushButton>("sampaiField")->text(), QString("18/3/2025"));
    }

    void theCalendarKeepsToItsRange() {
        open();
        QTest::mouseClick(find<QPushButton>("sampaiField"), Qt::LeftButton);
        QDialog* dialog = waitForDialog("datePickerDialog");
        QVERIFY(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>("calendar");
        // The calendar spans 2020-01-01 to the fixed today and opens on the current end date.
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2025, 3, 18));
        QCOMPARE(calendar->selectedDate(), QDate(2025, 3, 18));
        calendar->setSelectedDate(QDate(2025, 3, 10));
        QTest::mouseClick(dialog->findChild<QPushButton*>("pilihButton"), Qt::LeftButton);
        QTRY_COMPARE(find<QPushButton>("sampaiField")->text(), QString("10/3/2025"));
        // The end date is stored as midnight of the chosen day.
        QCOMPARE(m_view->controller().endDate(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
    }

    void theControlsAreReachableByKeyboard() {
        m_shop->pengeluaran("2025-03-04T08:00:00.000000", 7000);
        m_shop->pembelian("2025-03-03T08:00:00.000000", m_shop->supplier("A"), 9000, "hutang");
        open();
        QWidget* first = find<QPushButton>("downloadPdfButton");
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        QStringList reached;
        // Six Tab presses from the PDF button. Each of the five listed controls must be among the
        // widgets reached, in any order.
        for (int i = 0; i < 6; ++i) {
            reached << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const char* name :
             {"downloadPdfButton", "dariField", "sampaiField", "tampilkanButton", "laporanTabs"})
            QVERIFY2(reached.contains(name), qPrintable(reached.join(", ")));

        // The tabs change with the arrow keys, a debt is paid with Space.
        m_view->tabs()->setFocus();
        QTest::keyClick(m_view->tabs(), Qt::Key_Right);
        QCOMPARE(m_view->tabs()->currentIndex(), 1);
        auto* lunas = debtCards().first()->findChild<QPushButton*>("tandaiLunasButton");
        // The Lunas button must accept Tab focus, not only clicks.
        QCOMPARE(lunas->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        lunas->setFocus();
        QTest::keyClick(lunas, Qt::Key_Space);
        QDialog* dialog = waitForDialog("tandaiLunasDialog");
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(find<QPushButton>("dariField")->accessibleName(), QString("Dari"));
        QCOMPARE(find<QPushButton>("sampaiField")->accessibleName(), QString("Sampai"));
    }

    void aYearOfDaysIsOneTable() {
        const qint64 teh = m_shop->produk("Teh", 3000, 4000);
        // The 365 sales go in one transaction and are committed once.
        sql::exec(m_env->db(), "BEGIN");
        for (int day = 0; day < 365; ++day)
            m_shop->penjualan(QDate(2024, 3, 19).addDays(day).toString(Qt::ISODate) +
                                  QStringLiteral("T10:00:00.000000"),
                              {{teh, 4000, 1}});
        sql::exec(m_env->db(), "COMMIT");
        // The start date is moved back a year through the picker, since the default period covers
        // only March 2025.
        DatePickerDialog::setNextAnswer(QDate(2024, 3, 19));
        open();
        QTest::mouseClick(find<QPushButton>("dariField"), Qt::LeftButton);
        QTRY_COMPARE(text("hasilTransaksi"), QString("365 transaksi penjualan"));
        auto* table = find<QTableView>("dailyTable");
        // 365 days plus the TOTAL row.
        QCOMPARE(table->model()->rowCount(), 366);
        // The page scrolls; the table has no bar of its own.
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // At least 34 pixels for each of the 366 rows, so the whole table is laid out at full
        // height inside the page's scroll area.
        QVERIFY(table->height() >= 366 * 34);
    }

    void grabsThePage() {
        PICTURES_ONLY();
        const qint64 teh = m_shop->produk("Teh Celup", 3000, 4500);
        const qint64 beras = m_shop->produk("Beras 5 kg", 62000, 71000);
        const qint64 sabun = m_shop->produk("Sabun Mandi", 2800, 3999);
        // 17 days with two sales each, plus an expense every fourth day.
        for (int day = 1; day <= 17; ++day) {
            const QString when = QDate(2025, 3, day).toString(Qt::ISODate);
            m_shop->penjualan(when + "T09:15:00.000000", {{teh, 4500, 3}, {beras, 71000, 1}});
            m_shop->penjualan(when + "T13:40:00.000000", {{sabun, 3999, 2}});
            if (day % 4 == 0)
                m_shop->pengeluaran(when + "T17:00:00.000000", 90000 + day * 1000);
        }
        // The soap product and the second supplier are deleted after use, so the pictures include
        // rows whose product or supplier is gone.
        m_shop->hapusProduk(sabun);
        const qint64 jaya = m_shop->supplier("Toko Jaya Abadi");
        const qint64 gone = m_shop->supplier("CV Lama");
        m_shop->pembelian("2025-03-02T08:00:00.000000", jaya, 1250000, "hutang", 0);
        m_shop->pembelian("2025-02-11T08:00:00.000000", gone, 480000, "hutang", 0);
        m_shop->hapusSupplier(gone);
        open();
        QVERIFY(grabTo(m_view.get(), "laporan_laba_rugi.png"));
        auto* scroll = find<QScrollArea>("labaRugiScroll");
        // Scrolled to the bottom for a second picture of the lower part of the page.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(grabTo(m_view.get(), "laporan_laba_rugi_bawah.png"));
        m_view->tabs()->setCurrentIndex(1);
        QVERIFY(grabTo(m_view.get(), "laporan_hutang.png"));
        QTest::mouseClick(debtCards().first()->findChild<QPushButton*>("tandaiLunasButton"),
                          Qt::LeftButton);
        QDialog* dialog = waitForDialog("tandaiLunasDialog");
        QVERIFY(dialog);
        QVERIFY(grabTo(dialog, "laporan_tandai_lunas.png"));
        dialog->reject();

        m_view.reset();
        // A fresh environment with the same clock gives an empty database for the empty-state
        // pictures.
        m_env = std::make_unique<TestEnv>();
        m_env->clock().set(QDateTime(QDate(2025, 3, 18), QTime(16, 45)));
        open();
        QVERIFY(grabTo(m_view.get(), "laporan_kosong.png"));
        m_view->tabs()->setCurrentIndex(1);
        QVERIFY(grabTo(m_view.get(), "laporan_hutang_kosong.png"));
        QTest::mouseClick(find<QPushButton>("sampaiField"), Qt::LeftButton);
        dialog = waitForDialog("datePickerDialog");
        QVERIFY(dialog);
        QVERIFY(grabTo(dialog, "laporan_kalender.png"));
        dialog->reject();
    }

private:
    // Lookups through find<> start from the view.
    QObject* findRoot() const override { return m_view.get(); }

    void open() {
        m_view = std::make_unique<LaporanView>(m_env->registry());
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Tests start only after the first report has arrived and no load is running.
        QTRY_VERIFY(m_view->controller().labaRugi() && !m_view->controller().isLoading());
    }
    // "Tampilkan" pressed: the period is read again.
    void reload() {
        QTest::mouseClick(find<QPushButton>("tampilkanButton"), Qt::LeftButton);
        // Returns once the controller has finished loading the period again.
        QTRY_VERIFY(!m_view->controller().isLoading());
    }
    QString text(const char* name) const {
        const auto* label = find<QLabel>(QString::fromLatin1(name));
        // A missing label yields a marker that names it, so the comparison fails with a readable
        // message instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<%1 missing>").arg(QLatin1String(name));
    }
    QList<QWidget*> debtCards() const {
        QList<QWidget*> cards;
        for (QWidget* card : m_view->findChildren<QWidget*>("hutangCard")) {
            // Pages being replaced linger until the event loop deletes them.
            if (card->window() == m_view.get() && card->isVisibleTo(m_view.get()))
                cards.append(card);
        }
        return cards;
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ReportShop> m_shop;
    std::unique_ptr<LaporanView> m_view;
};

QTEST_MAIN(TestLaporanView)
#include "test_laporan_view.moc"
