// A cashier's whole sale in the program, against tarvo-cloud --demo and its demo products in the
// local database: log in, scan, type, park and restore the cart, a promotion code priced by the
// service, money on the numpad, BAYAR, and the receipt. Pictures of the till and the receipt go
// to $TARVO_TEST_OUTPUT.
#include "app_session.h"
#include "cloud_server_process.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/utils/format_helper.h"
#include "demo_shop.h"
#include "gui/app/pos_app.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/main_layout.h"
#include "print/nota_printer.h"
#include "task_outcome.h"
#include "test_env.h"
#include "widget_test_helpers.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// The cashier account that both startPosApp and the login screen use; its password is put into the
// environment in initTestCase before the service starts.
const QString kKasirEmail = QStringLiteral("kasir@tarvo.local");
const QByteArray kDemoPassword = "demo-kasir-rahasia";

// Demo catalogue: Kopi Susu Kaleng 240ml (7.500, 500 off per unit), Keripik Singkong Balado 80g
// (10.000) and Air Mineral 600ml (3.500).
const QString kBarcodeKopi = QStringLiteral("8991234000039");
const QString kBarcodeAir = QStringLiteral("8991234000015");
// Product ids that the cart and stock checks compare against; they must match the ids
// loadDemoProducts gives these demo products.
constexpr qint64 kIdKopi = 3;
constexpr qint64 kIdKeripik = 7;
constexpr qint64 kIdAir = 1;

} // namespace

// Drives the real PosApp window through widget object names found under findRoot. One test slot
// runs a whole sale, so each step depends on the cart, drafts and database left by the step before
// it.
class TestTillEndToEnd final : public QObject, public FindsWidgets {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cashierRingsUpASale();

private:
    // Widget lookups from FindsWidgets search under the app's main window; while m_app is unset
    // they get null.
    QObject* findRoot() const override { return m_app ? m_app->window() : nullptr; }
    // A failed QVERIFY2 here only returns from this helper: the test is already marked failed, but
    // the calling slot goes on to its next line.
    void click(const QString& name) {
        auto* button = find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types the text as a reader would and presses Return. Afterwards the field must be empty and
    // still focused, so that the next scan lands in it.
    void submit(const QString& text) {
        auto* search = find<QLineEdit>(QStringLiteral("searchField"));
        QVERIFY(search);
        QTest::keyClicks(search, text);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(search->text(), QString());
        QVERIFY(search->hasFocus());
    }
    // Walks the controller's cart and returns the quantity on the first line holding this product,
    // or 0 when no line does. A missing line therefore looks the same as a zero quantity.
    qint64 jumlahDiKeranjang(qint64 idProduk) const {
        for (const CartItem& item : m_env->registry().get<TransaksiController>().cart()) {
            if (item.produk.id_produk == idProduk)
                return item.jumlah;
        }
        return 0;
    }
    // Reads stock straight from the local produk table; the optional row is dereferenced
    // unchecked, so the product must exist.
    qint64 stok(qint64 idProduk) {
        return sql::selectOne(m_env->db(),
                              QStringLiteral("SELECT stok FROM produk WHERE id_produk = ?"),
                              {idProduk})
            ->value(QStringLiteral("stok"))
            .toLongLong();
    }

    // Members are destroyed in reverse order (app, then env, then cloud); cleanupTestCase resets
    // them explicitly in that same order and stops the service.
    std::unique_ptr<CloudServerProcess> m_cloud;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<PosApp> m_app;
};

// Sets the theme before any window exists, and puts the demo password into the environment before
// the service process starts. The catalogue count must be exactly 30, or the test stops before the
// app is built.
void TestTillEndToEnd::initTestCase() {
    Theme::apply(*qApp);
    qputenv("TARVO_DEMO_PASSWORD", kDemoPassword);
    m_cloud = std::make_unique<CloudServerProcess>();
    QVERIFY2(m_cloud->start({QStringLiteral("--demo")}), qPrintable(m_cloud->errorString()));

    // The demo products in the local database, as scripts/run.sh --demo-data puts them there.
    m_env = std::make_unique<TestEnv>();
    QCOMPARE(loadDemoProducts(*m_env), 30);

    // The app talks to the service at its origin with the cashier email. The window must be
    // exposed before any clicks are sent.
    m_app = startPosApp(*m_env, m_cloud->origin(), kKasirEmail);
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

// The app goes first because it uses env's registry and database; the check on m_cloud guards
// against an initTestCase that stopped before creating it.
void TestTillEndToEnd::cleanupTestCase() {
    m_app.reset();
    m_env.reset();
    if (m_cloud)
        m_cloud->stop();
}

void TestTillEndToEnd::cashierRingsUpASale() {
    // The cashier logs in and lands on the till with the search field ready for the reader.
    QVERIFY(loginThroughTheScreen(*m_app, kKasirEmail, QString::fromLatin1(kDemoPassword)));
    // Login reaches the till asynchronously, so the switch to transaksiView gets up to 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(find<QWidget>(QStringLiteral("transaksiView")) != nullptr, 15000);
    QTRY_VERIFY(find<QLineEdit>(QStringLiteral("searchField"))->hasFocus());
    // From here on, cart contents and totals are read from the controller while the input goes
    // through the widgets.
    auto& till = m_env->registry().get<TransaksiController>();

    // A reader scans two codes, the second one twice; a name is typed.
    submit(kBarcodeKopi);
    // Scanning the same code a second time raises the quantity on its existing line; the restored
    // cart later has 3 lines with 2 of this product.
    submit(kBarcodeAir);
    submit(kBarcodeAir);
    // A typed name that matches one product adds it just as a barcode does.
    submit(QStringLiteral("keripik"));
    QCOMPARE(jumlahDiKeranjang(kIdKopi), 1);
    QCOMPARE(jumlahDiKeranjang(kIdAir), 2);
    QCOMPARE(jumlahDiKeranjang(kIdKeripik), 1);

    // Parked and restored.
    click(QStringLiteral("simpanDraftButton"));
    // Saving the draft empties the cart, which is awaited next; loading it must bring back all 3
    // lines with their quantities.
    QDialog* simpan = waitForDialog(QStringLiteral("simpanDraftDialog"));
    QVERIFY(simpan);
    QTest::mouseClick(simpan->findChild<QPushButton*>(QStringLiteral("simpanButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(till.cart().isEmpty());
    click(QStringLiteral("muatDraftButton"));
    QDialog* muat = waitForDialog(QStringLiteral("muatDraftDialog"));
    QVERIFY(muat);
    QTest::mouseClick(muat->findChild<QToolButton*>(QStringLiteral("muatButton")), Qt::LeftButton);
    QTRY_COMPARE(till.cart().size(), 3);
    QCOMPARE(jumlahDiKeranjang(kIdAir), 2);

    // Four more packs of crisps bring the cart over HEMAT10's minimum of Rp 50.000:
    // 7.000 + 2 x 3.500 + 5 x 10.000 = 64.000.
    for (int i = 0; i < 4; ++i) {
        // The crisps' row is found anew on each pass, and the table is fetched again each time.
        // The loop has no bound, so it relies on the crisps line being in the cart. Column 4 holds
        // the quantity widget with its tambahButton.
        qsizetype row = 0;
        while (till.cart().at(row).produk.id_produk != kIdKeripik)
            ++row;
        auto* table = find<QTableWidget>(QStringLiteral("cartTable"));
        QWidget* qty = table->cellWidget(int(row), 4);
        QVERIFY(qty);
        QTest::mouseClick(qty->findChild<QToolButton*>(QStringLiteral("tambahButton")),
                          Qt::LeftButton);
    }
    QTRY_COMPARE(jumlahDiKeranjang(kIdKeripik), 5);
    // 64.000 = 7.000 for the coffee after its 500 off, 2 x 3.500 for the water, and 5 x 10.000 for
    // the crisps.
    QCOMPARE(till.totalHarga(), 64000);

    // The service prices the promotion, 10 % of 64.000, and the demo store's PPN of 11 % on what
    // is left: 57.600 + 6.336 = 63.936.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("promoField")), QStringLiteral("HEMAT10"));
    // Typing the code starts pricing by the service. Promo 6.400 is 10 % of 64.000; PPN 6.336 is
    // 11 % of 57.600; their sum gives 63.936.
    QTRY_VERIFY_WITH_TIMEOUT(till.useServerCalculation() && till.promoTerpakai(), 10000);
    QCOMPARE(till.promoNominal(), 6400);
    QVERIFY(till.ppnAktif());
    QCOMPARE(till.ppnNominal(), 6336);
    QCOMPARE(till.totalAkhir(), 63936);
    QCOMPARE(find<QLabel>(QStringLiteral("totalAmount"))->text(), QStringLiteral("Rp 63.936"));
    QVERIFY(find<QWidget>(QStringLiteral("totalLines"))->isVisible());

    // 70.000 on the numpad.
    for (const char* key : {"7", "0", "0", "0", "0"})
        click(QStringLiteral("numpad_") + QLatin1String(key));
    // The numpad keys 7,0,0,0,0 enter 70.000, so the change is 70.000 - 63.936 = 6.064.
    QTRY_COMPARE(find<QLabel>(QStringLiteral("changeAmount"))->text(), QStringLiteral("Rp 6.064"));
    QCOMPARE(find<QLabel>(QStringLiteral("changeLabel"))->text(), QStringLiteral("Kembalian"));
    QVERIFY(grabTo(m_app->window(), QStringLiteral("till_end_to_end_cart.png")));

    // Stock is taken before paying, to check the drop of exactly 5 crisps afterwards.
    const qint64 stokKeripik = stok(kIdKeripik);
    click(QStringLiteral("bayarButton"));
    QDialog* success = waitForDialog(QStringLiteral("successDialog"));
    QVERIFY(success);
    // Assumes this is the only sale in the table. diterima holds the amount due (63.936), while
    // bayar holds the cash handed over (70.000).
    const sql::Row sale =
        sql::selectOne(m_env->db(), QStringLiteral("SELECT * FROM penjualan")).value();
    const qint64 id = sale.value(QStringLiteral("id_penjualan")).toLongLong();
    QCOMPARE(sale.value(QStringLiteral("promo_kode")).toString(), QStringLiteral("HEMAT10"));
    QCOMPARE(sale.value(QStringLiteral("ppn_nominal")).toLongLong(), 6336);
    QCOMPARE(sale.value(QStringLiteral("diterima")).toLongLong(), 63936);
    QCOMPARE(sale.value(QStringLiteral("bayar")).toLongLong(), 70000);
    QCOMPARE(sale.value(QStringLiteral("kembalian")).toLongLong(), 6064);
    QCOMPARE(stok(kIdKeripik), stokKeripik - 5);
    QCOMPARE(success->findChild<QLabel*>(QStringLiteral("nomorLabel"))->text(),
             QStringLiteral("No: TRX-%1").arg(id));

    // The receipt.
    QTest::mouseClick(success->findChild<QPushButton*>(QStringLiteral("cetakNotaButton")),
                      Qt::LeftButton);
    // Printing goes to the env's print sink as a named PDF job. The PDF is written to disk so that
    // pdftotext -layout can pull its text.
    QTRY_COMPARE(m_env->printSink().jobs().size(), 1);
    const auto& job = m_env->printSink().jobs().first();
    QCOMPARE(job.name, QStringLiteral("Nota-TRX-%1").arg(id));
    const QString pdfPath = QDir(outputDir()).filePath(QStringLiteral("till_end_to_end_nota.pdf"));
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write(job.pdf);
    pdf.close();
    const QString text = runText(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // Each expected piece must appear somewhere in the receipt text; on failure the whole text is
    // printed.
    for (const QString& expected :
         {QStringLiteral("TRX-%1").arg(id), QStringLiteral("Kasir Demo"),
          QStringLiteral("Kopi Susu Kaleng 240ml"), QStringLiteral("5 x 10.000"),
          QStringLiteral("50.000"), QStringLiteral("Subtotal"), QStringLiteral("64.000"),
          QStringLiteral("6.336"), QStringLiteral("63.936"), QStringLiteral("70.000"),
          QStringLiteral("6.064")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));

    // The receipt adds up with the promotion on it, and a reprint from the stored sale (as the
    // sales history would do it) shows the same totals.
    const auto totals = [](const QString& receipt) {
        // Cuts the receipt from "Subtotal" up to "KEMBALI", and simplified() collapses the layout
        // spacing. The result therefore compares the figures in order, not their columns.
        const qsizetype from = receipt.indexOf(QStringLiteral("Subtotal"));
        return receipt.mid(from, receipt.indexOf(QStringLiteral("KEMBALI")) - from).simplified();
    };
    // 64.000 minus the 6.400 promo gives 57.600; adding 6.336 PPN gives 63.936, with 70.000 paid.
    QCOMPARE(totals(text),
             QStringLiteral("Subtotal 64.000 Promo -6.400 PPN +6.336 TOTAL 63.936 BAYAR 70.000"));
    const sql::Rows details = sql::select(
        m_env->db(), QStringLiteral("SELECT * FROM penjualan_detail WHERE id_penjualan = ?"), {id});
    const auto reprint =
        track(NotaPrinter::cetakDariRiwayat(m_env->registry(), std::nullopt, std::nullopt,
                                            QStringLiteral("TOKO"), std::nullopt, sale, details));
    // done is checked at once with no waiting, so the reprint from the stored row and its details
    // must have finished by the time track returns.
    QVERIFY(reprint->done);
    QCOMPARE(reprint->value, PrintResult::printed());
    QCOMPARE(m_env->printSink().jobs().size(), 2);
    const QString reprintPath =
        QDir(outputDir()).filePath(QStringLiteral("till_end_to_end_nota_ulang.pdf"));
    QFile reprinted(reprintPath);
    QVERIFY(reprinted.open(QIODevice::WriteOnly));
    reprinted.write(m_env->printSink().jobs().last().pdf);
    reprinted.close();
    // The reprint's totals must equal the receipt printed at the till, figure for figure.
    QCOMPARE(totals(runText(QStringLiteral("pdftotext"),
                            {QStringLiteral("-layout"), reprintPath, QStringLiteral("-")})),
             totals(text));
    // Renders the receipt at 200 dpi. With -singlefile the PNG is named after the prefix plus
    // .png, with no page suffix, which is the file checked next.
    runText(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
             QStringLiteral("-singlefile"), pdfPath,
             QDir(outputDir()).filePath(QStringLiteral("till_end_to_end_nota"))});
    QVERIFY(QFile::exists(QDir(outputDir()).filePath(QStringLiteral("till_end_to_end_nota.png"))));
}

// QTEST_MAIN creates a full QApplication, which the PosApp widgets need.
QTEST_MAIN(TestTillEndToEnd)
#include "test_till_end_to_end.moc"
