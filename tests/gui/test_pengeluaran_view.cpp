/*
 * Tests PengeluaranView: the empty page, validation in the form, the content of cards, editing,
 * confirmation before deleting, and screenshots of the page and form. Each test gets a fresh
 * TestEnv with a fixed clock. Rows are written directly with store() before open() builds the
 * view, so the first load shows them. Checks read the pengeluaran table and the notifier alongside
 * the widgets.
 */
#include "core/controllers/pengeluaran_controller.h"
#include "core/database/sql.h"
#include "gui/theme/theme.h"
#include "gui/views/pengeluaran/pengeluaran_view.h"
#include "gui/widgets/card_list_page.h"
#include "gui/widgets/list_item_card.h"
#include "gui/widgets/money_line_edit.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = Notifier::Kind;

// The view and the environment live only from init or open until cleanup, which resets the view
// first.
class TestPengeluaranView final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        m_env = std::make_unique<TestEnv>();
        m_env->clock().set(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
    }
    void cleanup() {
        m_view.reset();
        m_env.reset();
    }

    // With no rows, the page shows its title and the empty state. The empty-state button opens the
    // add form with the description field focused.
    void emptyPageOffersTambahSekarang() {
        open();
        QCOMPARE(m_view->findChild<QLabel*>("pageTitle")->text(), QString("Pengeluaran"));
        QCOMPARE(m_view->findChild<QLabel*>("pageSubtitle")->text(),
                 QString("Biaya operasional: listrik, gaji, sewa, dll"));
        auto* body = m_view->findChild<QStackedWidget*>("pengeluaranBody");
        QCOMPARE(body->currentWidget()->objectName(), QString("pengeluaranEmpty"));
        QCOMPARE(body->currentWidget()->findChild<QLabel*>("emptyStateText")->text(),
                 QString("Belum ada data pengeluaran"));
        QTest::mouseClick(body->currentWidget()->findChild<QPushButton*>("emptyStateButton"),
                          Qt::LeftButton);
        QDialog* dialog = waitForDialog("pengeluaranFormDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("formDialogTitle")->text(),
                 QString("Tambah Pengeluaran"));
        QCOMPARE(dialog->findChild<QPushButton*>("confirmButton")->text(), QString("Tambah"));
        // Focus reaches the description field only after the dialog is shown, so the check
        // retries.
        QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit*>("deskripsiField"));
        dialog->reject();
    }

    // Each row types a description and an amount, presses confirm, and expects one error text per
    // field; an empty error means that field was accepted.
    void formRefusesEmptyFieldsAndAcceptsZero_data() {
        QTest::addColumn<QString>("deskripsi");
        QTest::addColumn<QString>("nominal");
        QTest::addColumn<QString>("deskripsiError");
        QTest::addColumn<QString>("nominalError");
        // A description of only blanks counts as empty, the same as an amount never typed.
        QTest::newRow("both empty") << "  "
                                    << ""
                                    << "Wajib diisi"
                                    << "Wajib diisi";
        QTest::newRow("no amount") << "Listrik"
                                   << ""
                                   << ""
                                   << "Wajib diisi";
        // "0" is a typed amount and is accepted. The blanks around the description are trimmed
        // when it is stored.
        QTest::newRow("zero is an amount") << " Parkir "
                                           << "0"
                                           << ""
                                           << "";
        // The typed 1500000 is shown grouped in the field, but the stored number is 1500000.
        QTest::newRow("grouped as typed") << "Sewa"
                                          << "1500000"
                                          << ""
                                          << "";
    }
    void formRefusesEmptyFieldsAndAcceptsZero() {
        QFETCH(QString, deskripsi);
        QFETCH(QString, nominal);
        QFETCH(QString, deskripsiError);
        QFETCH(QString, nominalError);
        open();
        // Opens the add form directly instead of through a button.
        view().showFormDialog();
        QDialog* dialog = waitForDialog("pengeluaranFormDialog");
        QVERIFY(dialog);
        typeInto(dialog->findChild<QLineEdit*>("deskripsiField"), deskripsi);
        typeInto(dialog->findChild<MoneyLineEdit*>("nominalField"), nominal);
        QTest::mouseClick(dialog->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);

        QCOMPARE(dialog->findChild<QLabel*>("deskripsiFieldError")->text(), deskripsiError);
        QCOMPARE(dialog->findChild<QLabel*>("nominalFieldError")->text(), nominalError);
        // A row counts as valid only when both fields have no error; only then does the dialog
        // close and a row get written.
        const bool valid = deskripsiError.isEmpty() && nominalError.isEmpty();
        QCOMPARE(dialog->isVisible(), !valid);
        const sql::Rows stored = sql::select(m_env->db(), "SELECT * FROM pengeluaran");
        QCOMPARE(stored.size(), valid ? 1 : 0);
        if (valid) {
            QCOMPARE(stored[0].value("deskripsi").toString(), deskripsi.trimmed());
            // The typed digits converted to a number must equal the stored amount, for example "0"
            // gives 0.
            QCOMPARE(stored[0].value("nominal").toLongLong(), nominal.toLongLong());
            QVERIFY(m_env->notifier().contains(Kind::Sukses, "Pengeluaran berhasil ditambahkan"));
        } else {
            dialog->reject();
        }
    }

    void cardsShowDateAndAmountAndEditKeepsTheDay() {
        store("Listrik", 350000, "2025-03-01T08:00:00.000000");
        // A created_at that cannot be read as a date, together with an amount of 0.
        store("Gratis", 0, "tanggal rusak");
        open();
        ListItemCard* listrik = card("Listrik");
        QVERIFY(listrik);
        // The date comes from the stored created_at as day/month/year, not from the clock.
        QCOMPARE(listrik->details(), QStringList{"1/3/2025"});
        QCOMPARE(listrik->trailing(), QString("Rp 350.000"));
        // An unreadable date leaves the card with no detail line rather than a wrong date.
        QCOMPARE(card("Gratis")->details(), QStringList{}); // a date that cannot be read

        // A stored 0 opens with an empty amount field.
        QTest::mouseClick(card("Gratis")->editButton(), Qt::LeftButton);
        QDialog* dialog = waitForDialog("pengeluaranFormDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("formDialogTitle")->text(),
                 QString("Edit Pengeluaran"));
        // The stored 0 is shown as an empty field, matching how the field itself shows zero.
        QCOMPARE(dialog->findChild<MoneyLineEdit*>("nominalField")->text(), QString());
        dialog->reject();

        QTest::mouseClick(card("Listrik")->editButton(), Qt::LeftButton);
        dialog = waitForDialog("pengeluaranFormDialog");
        QVERIFY(dialog);
        auto* nominal = dialog->findChild<MoneyLineEdit*>("nominalField");
        QCOMPARE(nominal->text(), QString("350.000"));
        // Clearing first makes the typed digits replace "350.000" instead of adding to it.
        nominal->clear();
        typeInto(nominal, "400000");
        QCOMPARE(dialog->findChild<QPushButton*>("confirmButton")->text(), QString("Simpan"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
        // The card updates after the save completes, so the check retries on both the card and its
        // amount.
        QTRY_VERIFY(card("Listrik") && card("Listrik")->trailing() == "Rp 400.000");
        const auto row =
            sql::selectOne(m_env->db(), "SELECT * FROM pengeluaran WHERE deskripsi = 'Listrik'");
        // Editing keeps the original created_at, down to the microseconds.
        QCOMPARE(row->value("created_at").toString(), QString("2025-03-01T08:00:00.000000"));
    }

    // Rejecting the question keeps the row, and confirming deletes it.
    void deleteAsksFirst() {
        store("Gaji", 2000000, "2025-03-01T08:00:00.000000");
        open();
        QTest::mouseClick(card("Gaji")->deleteButton(), Qt::LeftButton);
        QDialog* question = waitForDialog("hapusPengeluaranDialog");
        QVERIFY(question);
        QCOMPARE(question->findChild<QLabel*>("confirmTitle")->text(),
                 QString("Hapus Pengeluaran?"));
        QCOMPARE(question->findChild<QLabel*>("confirmMessage")->text(),
                 QString("\"Gaji\" — Rp 2.000.000"));
        question->reject();
        QCOMPARE(rows(), 1);
        QTest::mouseClick(card("Gaji")->deleteButton(), Qt::LeftButton);
        question = waitForDialog("hapusPengeluaranDialog");
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);
        QTRY_COMPARE(rows(), 0);
        QVERIFY(m_env->notifier().contains(Kind::Sukses, "Pengeluaran dihapus"));
        auto* body = m_view->findChild<QStackedWidget*>("pengeluaranBody");
        // Deleting the last row sends the body back to the empty page.
        QTRY_COMPARE(body->currentWidget()->objectName(), QString("pengeluaranEmpty"));
    }

    // Saves screenshots of a page with three rows and of an empty add form.
    void grabsThePage() {
        store("Listrik bulan Maret", 350000, "2025-03-01T08:00:00.000000");
        store("Gaji karyawan", 2500000, "2025-03-01T09:00:00.000000");
        store("Sewa ruko", 1500000, "2025-03-02T09:00:00.000000");
        open();
        QVERIFY(grabTo(m_view.get(), "pengeluaran_view.png"));
        view().showFormDialog();
        QDialog* dialog = waitForDialog("pengeluaranFormDialog");
        QVERIFY(dialog);
        QVERIFY(grabTo(dialog, "pengeluaran_form.png"));
        dialog->reject();
    }

private:
    // Builds and shows the view; rows stored before this call appear on the first load.
    void open() {
        m_view = std::make_unique<PengeluaranView>(m_env->registry());
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    PengeluaranView& view() { return *m_view; }
    // Writes a row straight to the table. createdAt is passed as raw text, so unreadable dates can
    // be stored too.
    void store(const QString& deskripsi, qint64 nominal, const QString& createdAt) {
        sql::insert(m_env->db(), "pengeluaran",
                    {{"deskripsi", deskripsi}, {"nominal", nominal}, {"created_at", createdAt}});
    }
    // Counts every stored row.
    qint64 rows() { return sql::select(m_env->db(), "SELECT * FROM pengeluaran").size(); }
    // Finds the card on the view whose title matches.
    ListItemCard* card(const QString& title) const { return cardTitled(m_view.get(), title); }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PengeluaranView> m_view;
};

QTEST_MAIN(TestPengeluaranView)
#include "test_pengeluaran_view.moc"
