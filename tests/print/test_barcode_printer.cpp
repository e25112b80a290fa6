/*
 * Exercises the barcode label printer end to end. Products go through BarcodePrinter::cetakBarcode
 * into a capturing print sink held by a fresh service registry. The captured PDF is then written
 * to a temporary file and read back with the poppler command-line tools (page info, text, word
 * boxes, image list), and with ZXing, which decodes the Code 128 bars from a 300 dpi rendering.
 * The helpers labelValue, _formatHarga and code128Modules are checked from data tables. The
 * failure paths are checked through the debug log and a recording notifier. Every slot relies on
 * init having rebuilt the registry and sink first.
 */
#include "core/registry/service_registry.h"
#include "memory_platform.h"
#include "pdf_probe.h"
#include "print/barcode_printer.h"
#include "recording_notifier.h"
#include "test_output.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Builds a product from just the fields these tests vary: id, name, barcode, code and selling
// price.
Produk produk(qint64 id, const QString& nama, std::optional<QString> barcode,
              std::optional<QString> kode, qint64 hargaJual) {
    Produk p;
    p.id_produk = id;
    p.nama_produk = nama;
    p.barcode = std::move(barcode);
    p.kode_produk = std::move(kode);
    p.harga_jual = hargaJual;
    return p;
}

// Sixteen products with EAN-13 barcodes and distinct prices.
QList<Produk> sixteenProducts() {
    QList<Produk> list;
    for (int i = 1; i <= 16; ++i) {
        // For i = 3 this gives barcode "8991234500003" (13 characters), code "P000003" and price
        // 3500, shown on the label as "Rp 3.500". Every barcode is distinct and has the same
        // length.
        list.append(produk(i, QStringLiteral("Produk Nomor %1").arg(i),
                           QStringLiteral("89912345%1").arg(i, 5, 10, QLatin1Char('0')),
                           QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), 1000 * i + 500));
    }
    return list;
}

using pdf_probe::run;
using pdf_probe::text;
using pdf_probe::Word;
using pdf_probe::words;

} // namespace

// Registers std::optional<QString> with Qt's meta-type system so the labelValue table can hold it
// in QTest data columns and read it back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestBarcodePrinter final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void sixteenProductsGiveTwoA4Pages();
    void labelsCarryNameValueAndPrice();
    void sixteenthLabelStandsTopLeftOnPageTwo();
    void barcodesDecodeToTheirValues();
    void barsAreVectorsNotImages();
    void productWithoutBarcodeOrCodeEncodesItsId();
    void valueCode128CannotCarryPrintsAsText_data();
    void valueCode128CannotCarryPrintsAsText();
    void longNameWrapsToTwoLinesAndIsCut();
    void labelValue_data();
    void labelValue();
    void formatHarga_data();
    void formatHarga();
    void code128Modules_data();
    void code128Modules();
    void emptyListPrintsNothing();
    void cancelledPrintIsNotAnError();
    void missingPrintSinkIsNotAnError();
    void printerFailureIsReported();
    void paintsOntoAnyPagedDevice_data();
    void paintsOntoAnyPagedDevice();

private:
    QString printToFile(const QList<Produk>& list);
    QImage render(const QString& pdf, int page);
    QStringList decodeCode128(const QImage& image);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ServiceRegistry> m_registry;
    CapturingPrintSink* m_sink = nullptr;
};

// Fails the whole run up front when any poppler tool the checks shell out to is missing, instead
// of each test failing later on empty tool output.
void TestBarcodePrinter::initTestCase() {
    QVERIFY2(pdf_probe::missingTools({"pdfinfo", "pdftotext", "pdftoppm", "pdfimages"}).isEmpty(),
             "poppler-utils is needed (scripts/setup.sh installs it)");
}

// Runs before every test slot, so each one gets its own temporary directory and a registry whose
// only service is a new capturing sink. The registry owns the sink. m_sink is a borrowed pointer
// back to it, cast down so tests can read its recorded jobs and set how it answers. It stays
// usable only while m_registry still holds that service.
void TestBarcodePrinter::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_registry = std::make_unique<ServiceRegistry>();
    m_sink = &static_cast<CapturingPrintSink&>(
        m_registry->put<PrintSink>(std::make_unique<CapturingPrintSink>()));
}

// Prints through the sink and keeps the captured document as a file for the poppler tools.
QString TestBarcodePrinter::printToFile(const QList<Produk>& list) {
    // Counting jobs before and after tells a print that reached the sink apart from one that
    // returned early. Anything other than exactly one new job yields an empty path, which callers
    // check with QVERIFY.
    const qsizetype before = m_sink->jobs().size();
    BarcodePrinter::cetakBarcode(*m_registry, list);
    if (m_sink->jobs().size() != before + 1)
        return {};
    // Naming the file after the earlier job count keeps a second print in the same test from
    // overwriting the first sheet.
    const QString path = m_dir->filePath(QStringLiteral("sheet-%1.pdf").arg(before));
    const QByteArray& pdf = m_sink->jobs().last().pdf;
    // Empty bytes or a failed write also yield an empty path.
    return !pdf.isEmpty() && pdf_probe::write(path, pdf) ? path : QString();
}

// Rasterises the given page (tests pass 1 for the first) at 300 dpi, with the image files prefixed
// "page" in the test's temporary directory.
QImage TestBarcodePrinter::render(const QString& pdf, int page) {
    return pdf_probe::render(pdf, m_dir->filePath(QStringLiteral("page")), 300, page);
}

QStringList TestBarcodePrinter::decodeCode128(const QImage& image) {
    // Grayscale8 stores one byte per pixel, matching the Lum format handed to ZXing. The row
    // stride comes from bytesPerLine because Qt may pad scanlines.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    // Only Code 128 is searched and rotation is off, so a hit in another symbology or a turned
    // reading cannot count; the printed labels must decode upright.
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    hints.setTryRotate(false);
    // Debian's ZXing 1.4 keeps its assertions, and comparing a linear result found on several
    // rows with one from a downscaled copy of the page trips one of them.
    hints.setTryDownscale(false);
    QStringList values;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        // Results that failed to decode are dropped, so a page without readable bars gives an
        // empty list; the text-fallback test relies on that.
        if (result.isValid())
            values.append(QString::fromStdString(result.text()));
    }
    // ZXing reports symbols in scan order, so sorting lets tests compare against a sorted expected
    // list.
    values.sort();
    return values;
}

// Sixteen products overflow a sheet of fifteen labels, so they need two A4 pages. The job name
// carries the product count.
void TestBarcodePrinter::sixteenProductsGiveTwoA4Pages() {
    const QString pdf = printToFile(sixteenProducts());
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(m_sink->jobs().first().name, QStringLiteral("Label-Barcode-16-produk"));

    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
    QVERIFY2(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))),
        qPrintable(info));
}

void TestBarcodePrinter::labelsCarryNameValueAndPrice() {
    const QString pdf = printToFile(sixteenProducts());
    QVERIFY(!pdf.isEmpty());
    // Each page's text is pulled separately so the test can check that every label lands on
    // exactly one page: labels 1 to 15 on the first, label 16 on the second.
    const QString first = text(pdf, 1);
    const QString second = text(pdf, 2);
    for (int i = 1; i <= 16; ++i) {
        const QString& page = i <= 15 ? first : second;
        const QString& other = i <= 15 ? second : first;
        // The trailing newline pins the name to the end of its line, so "Produk Nomor 1" does not
        // also match inside "Produk Nomor 10" to "Produk Nomor 16".
        const QString nama = QStringLiteral("Produk Nomor %1\n").arg(i);
        const QString value = QStringLiteral("89912345%1").arg(i, 5, 10, QLatin1Char('0'));
        // For i = 12 this is "Rp 12.500", the price 1000 * 12 + 500 with a dot grouping the
        // thousands.
        const QString price = QStringLiteral("Rp %1.500").arg(i);
        QVERIFY2(page.contains(nama), qPrintable(nama));
        QVERIFY2(!other.contains(nama), qPrintable(nama));
        // Once under the bars and once as the code line.
        QCOMPARE(page.count(value), 2);
        QVERIFY2(page.contains(price + QLatin1Char('\n')), qPrintable(price));
    }
    // The product code is not printed when a barcode exists; P000001 is the first product's code.
    QVERIFY(!first.contains(QStringLiteral("P000001")));
}

void TestBarcodePrinter::sixteenthLabelStandsTopLeftOnPageTwo() {
    const QString pdf = printToFile(sixteenProducts());
    QVERIFY(!pdf.isEmpty());
    const QList<Word> page2 = words(pdf, 2);
    // Union of all word boxes on page two. Only the sixteenth label lives there, so this bounds
    // that label's text.
    QRectF all;
    for (const Word& word : page2)
        all = all.united(word.box);
    QVERIFY(!page2.isEmpty());
    // Inside the first label's box: 28.35 + 5.67 = 34.02 from the left, 28.35 + 4.25 from the
    // top, 170.08 x 90.71.
    const QRectF firstLabel(34.02, 32.6, 170.08, 90.71);
    QVERIFY2(firstLabel.contains(all), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                      .arg(all.left())
                                                      .arg(all.top())
                                                      .arg(all.right())
                                                      .arg(all.bottom())));

    // On page one the fifteenth label is the third of the fifth row.
    const QList<Word> page1 = words(pdf, 1);
    // Returns the first matching word's box in page order, or an empty rect when the word is
    // absent, which then fails the containment checks.
    const auto wordBox = [&page1](const QString& text) {
        for (const Word& word : page1) {
            if (word.text == text)
                return word.box;
        }
        return QRectF();
    };
    const QRectF price15 = wordBox(QStringLiteral("15.500"));
    // One grid cell is 5.67 + 170.08 + 5.67 = 181.42 pt wide and one row is 4.25 + 90.71 + 4.25 +
    // 2 = 101.21 pt tall. So the fifteenth label, at column 2 and row 4 counting from 0, has its
    // box at x = 28.35 + 2 * 181.42 + 5.67 = 396.86 and y = 28.35 + 4 * 101.21 + 4.25 = 437.44.
    const qreal cell = 5.67 + 170.08 + 5.67;
    const qreal row = 4.25 + 90.71 + 4.25 + 2;
    QVERIFY(
        QRectF(28.35 + 2 * cell + 5.67, 28.35 + 4 * row + 4.25, 170.08, 90.71).contains(price15));
    // Labels are centred in their box: the price of the first label sits mid-width.
    const QRectF price1 = wordBox(QStringLiteral("1.500"));
    // The midpoint between "Rp" and "1.500" must lie within 1.5 pt of 34.02 + 85.04 = 119.06. This
    // relies on the first "Rp" found on the page being the first label's.
    const qreal centre = 34.02 + 170.08 / 2;
    QVERIFY2(qAbs((wordBox(QStringLiteral("Rp")).left() + price1.right()) / 2 - centre) < 1.5,
             qPrintable(QString::number(price1.right())));
}

void TestBarcodePrinter::barcodesDecodeToTheirValues() {
    const QList<Produk> list = sixteenProducts();
    const QString pdf = printToFile(list);
    QVERIFY(!pdf.isEmpty());
    const QImage page = render(pdf, 1);
    QVERIFY(!page.isNull());
    // 595 x 842 points at 300 dpi.
    QCOMPARE(page.size(), QSize(2480, 3509));
    // Keeps the rendered sheet in the test output folder for viewing; the save itself must
    // succeed.
    QVERIFY(page.save(QDir(outputDir()).filePath(QStringLiteral("barcode_label_sheet.png"))));

    QStringList expected;
    // Page one must decode to exactly the first fifteen values and page two to the sixteenth
    // alone, read from the bars rather than from the printed text.
    for (int i = 0; i < 15; ++i)
        expected.append(BarcodePrinter::labelValue(list.at(i)));
    expected.sort();
    QCOMPARE(decodeCode128(page), expected);
    QCOMPARE(decodeCode128(render(pdf, 2)), QStringList{BarcodePrinter::labelValue(list.last())});
}

void TestBarcodePrinter::barsAreVectorsNotImages() {
    const QString pdf = printToFile(sixteenProducts());
    QVERIFY(!pdf.isEmpty());
    // pdfimages -list prints its header even for a document with no images, so two non-empty lines
    // mean an empty listing.
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only the two header lines of the listing: the document holds no image at all.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.first().startsWith(QStringLiteral("page")));
}

void TestBarcodePrinter::productWithoutBarcodeOrCodeEncodesItsId() {
    // The barcode is an empty QString, not nullopt, so this also checks that an empty barcode
    // falls through. With no code either, the label encodes the id 4321.
    const QString pdf =
        printToFile({produk(4321, QStringLiteral("Tanpa Kode"), QString(), std::nullopt, 2500)});
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(m_sink->jobs().last().name, QStringLiteral("Label-Barcode-1-produk"));
    QCOMPARE(decodeCode128(render(pdf, 1)), QStringList{QStringLiteral("4321")});
    QVERIFY(text(pdf, 1).contains(QStringLiteral("Rp 2.500")));
}

void TestBarcodePrinter::valueCode128CannotCarryPrintsAsText_data() {
    // Each value has a character outside ASCII or is 90 characters long, beyond the 80 that
    // code128Modules accepts. "shown" is the text expected on the page.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("beyond ASCII") << QStringLiteral("KOPI-\u00D1") << QStringLiteral("KOPI-\u00D1");
    QTest::newRow("beyond ASCII, FNC escape")
        << QStringLiteral("A\u00F1B") << QStringLiteral("A\u00F1B");
    QTest::newRow("too long for the encoder")
        << QStringLiteral("1234567890").repeated(9) << QStringLiteral("1234567890");
}

void TestBarcodePrinter::valueCode128CannotCarryPrintsAsText() {
    QFETCH(QString, value);
    QFETCH(QString, shown);
    // The premise is checked first: the encoder must reject the value, or the row would test
    // nothing.
    QVERIFY(!BarcodePrinter::code128Modules(value));
    const QString pdf =
        printToFile({produk(7, QStringLiteral("Kopi Spesial"), value, QStringLiteral("P7"), 9000)});
    QVERIFY(!pdf.isEmpty());
    const QImage page = render(pdf, 1);
    // Without bars ZXing must find nothing, yet the label still prints with its name and price.
    QVERIFY(decodeCode128(page).isEmpty());
    // Only one row's rendering is saved, because every row would write to the same file name.
    if (QTest::currentDataTag() == QByteArray("beyond ASCII"))
        QVERIFY(
            page.save(QDir(outputDir()).filePath(QStringLiteral("barcode_label_fallback.png"))));
    const QString pageText = text(pdf, 1);
    // In place of the bars and again as the code line.
    QVERIFY2(pageText.count(shown) >= 2, qPrintable(pageText));
    QVERIFY(pageText.contains(QStringLiteral("Kopi Spesial")));
    QVERIFY(pageText.contains(QStringLiteral("Rp 9.000")));
}

void TestBarcodePrinter::longNameWrapsToTwoLinesAndIsCut() {
    // Sixteen words, too many for two lines of a label.
    const QString nama = QStringLiteral("Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India "
                                        "Juliett Kilo Lima Mike November Oscar Papa Quebec");
    const QString pdf = printToFile({produk(1, nama, QStringLiteral("8991000000017"), {}, 1000)});
    QVERIFY(!pdf.isEmpty());
    const QList<Word> found = words(pdf, 1);
    QSet<int> nameLineTops;
    QStringList nameWords;
    for (const Word& word : found) {
        // Only words of the name count, and each distinct rounded top is one printed line of it.
        if (nama.split(QLatin1Char(' ')).contains(word.text)) {
            nameWords.append(word.text);
            nameLineTops.insert(qRound(word.box.top()));
        }
    }
    // Exactly two name lines, starting with "Alpha", and the last word "Quebec" missing, which
    // shows the name was cut.
    QCOMPARE(nameLineTops.size(), 2);
    QVERIFY(nameWords.startsWith(QStringLiteral("Alpha")));
    QVERIFY(!nameWords.contains(QStringLiteral("Quebec")));
    // Each line stays inside the label's inner width.
    for (const Word& word : found)
        QVERIFY(word.box.left() >= 34.02 + 4 - 0.5 && word.box.right() <= 34.02 + 170.08 - 4 + 0.5);
    // The bars still decode under the wrapped name.
    QCOMPARE(decodeCode128(render(pdf, 1)), QStringList{QStringLiteral("8991000000017")});
}

void TestBarcodePrinter::labelValue_data() {
    QTest::addColumn<std::optional<QString>>("barcode");
    QTest::addColumn<std::optional<QString>>("kode");
    QTest::addColumn<QString>("expected");
    // The rows cover the fallback order barcode, then code, then id. At each step an empty string
    // counts as missing.
    QTest::newRow("barcode") << std::optional<QString>(QStringLiteral("8991"))
                             << std::optional<QString>(QStringLiteral("P1"))
                             << QStringLiteral("8991");
    QTest::newRow("empty barcode, code")
        << std::optional<QString>(QStringLiteral(""))
        << std::optional<QString>(QStringLiteral("P1")) << QStringLiteral("P1");
    QTest::newRow("no barcode, code")
        << std::optional<QString>() << std::optional<QString>(QStringLiteral("P1"))
        << QStringLiteral("P1");
    QTest::newRow("neither, id") << std::optional<QString>()
                                 << std::optional<QString>(QStringLiteral(""))
                                 << QStringLiteral("77");
}

void TestBarcodePrinter::labelValue() {
    QFETCH(std::optional<QString>, barcode);
    QFETCH(std::optional<QString>, kode);
    QFETCH(QString, expected);
    // The id 77 only surfaces when both barcode and code are empty or absent.
    QCOMPARE(BarcodePrinter::labelValue(produk(77, QStringLiteral("X"), barcode, kode, 0)),
             expected);
}

void TestBarcodePrinter::formatHarga_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("expected");
    // Dots group thousands from the right, a minus sign goes before the digits, and values under
    // 1000 stay ungrouped, so -150 stays "-150".
    QTest::newRow("0") << qint64(0) << QStringLiteral("0");
    QTest::newRow("250") << qint64(250) << QStringLiteral("250");
    QTest::newRow("1500") << qint64(1500) << QStringLiteral("1.500");
    QTest::newRow("150000") << qint64(150000) << QStringLiteral("150.000");
    QTest::newRow("seven digits") << qint64(1234567) << QStringLiteral("1.234.567");
    QTest::newRow("negative") << qint64(-1500) << QStringLiteral("-1.500");
    QTest::newRow("negative, three digits") << qint64(-150) << QStringLiteral("-150");
    QTest::newRow("negative, six digits") << qint64(-150000) << QStringLiteral("-150.000");
}

void TestBarcodePrinter::formatHarga() {
    QFETCH(qint64, amount);
    QFETCH(QString, expected);
    QCOMPARE(BarcodePrinter::_formatHarga(amount), expected);
}

void TestBarcodePrinter::code128Modules_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("encodable");
    QTest::newRow("digits") << QStringLiteral("8991234567890") << true;
    QTest::newRow("ASCII") << QStringLiteral("Kode-01 #x") << true;
    // 80 characters is the longest value accepted and 81 is refused. Empty and non-ASCII values
    // are refused as well.
    QTest::newRow("80 characters") << QStringLiteral("A").repeated(80) << true;
    QTest::newRow("81 characters") << QStringLiteral("A").repeated(81) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("accented") << QStringLiteral("Caf\u00E9") << false;
}

void TestBarcodePrinter::code128Modules() {
    QFETCH(QString, value);
    QFETCH(bool, encodable);
    // An empty optional means the value cannot be encoded.
    const auto modules = BarcodePrinter::code128Modules(value);
    QCOMPARE(modules.has_value(), encodable);
    if (!modules)
        return;
    // Start and stop patterns: 11 modules per symbol character, 13 for the stop, bar first
    // and last.
    QCOMPARE((modules->size() - 13) % 11, std::size_t(0));
    QVERIFY(modules->front());
    QVERIFY(modules->back());
}

void TestBarcodePrinter::emptyListPrintsNothing() {
    // ignoreMessage both silences the exact debug line and requires it; the test fails if it is
    // never logged.
    QTest::ignoreMessage(QtDebugMsg, "[BarcodePrinter] no products, nothing to print");
    BarcodePrinter::cetakBarcode(*m_registry, {});
    QVERIFY(m_sink->jobs().isEmpty());
    // buildDocument on an empty list returns empty bytes rather than a PDF without pages.
    QVERIFY(BarcodePrinter::buildDocument({}).isEmpty());
}

void TestBarcodePrinter::cancelledPrintIsNotAnError() {
    // The sink declines the job. The printer must still have built and handed over a full PDF,
    // record it as one job, and only log that it was not printed.
    m_sink->setAccept(false);
    QTest::ignoreMessage(QtDebugMsg, "[BarcodePrinter] Label-Barcode-2-produk was not printed");
    BarcodePrinter::cetakBarcode(*m_registry, sixteenProducts().mid(0, 2));
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(m_sink->jobs().first().name, QStringLiteral("Label-Barcode-2-produk"));
    QVERIFY(m_sink->jobs().first().pdf.startsWith("%PDF-"));
}

void TestBarcodePrinter::missingPrintSinkIsNotAnError() {
    // m_sink is cleared so nothing reads through it after the removal.
    m_registry->remove<PrintSink>();
    m_sink = nullptr;
    // Nothing to hand the sheet to: logged, not thrown.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral(
                             "^\\[BarcodePrinter\\] printing failed: service not registered")));
    // Passing means cetakBarcode returned normally and logged the line above.
    BarcodePrinter::cetakBarcode(*m_registry, sixteenProducts().mid(0, 1));
}

void TestBarcodePrinter::printerFailureIsReported() {
    // A recording notifier is registered so the error raised for the user can be read back.
    auto& notifier = static_cast<RecordingNotifier&>(
        m_registry->put<Notifier>(std::make_unique<RecordingNotifier>()));
    // The sink reports a failure with this reason. The printer must log it and raise exactly one
    // Error notification with "Gagal mencetak label barcode: " in front.
    m_sink->setResult(PrintResult::failed(QStringLiteral("Printer sedang offline")));
    QTest::ignoreMessage(QtDebugMsg, "[BarcodePrinter] Gagal mencetak label barcode: Printer "
                                     "sedang offline");
    BarcodePrinter::cetakBarcode(*m_registry, sixteenProducts().mid(0, 1));
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(notifier.entries().size(), 1);
    QCOMPARE(notifier.last().kind, Notifier::Kind::Error);
    QCOMPARE(notifier.lastMessage(),
             QStringLiteral("Gagal mencetak label barcode: Printer sedang offline"));
}

void TestBarcodePrinter::paintsOntoAnyPagedDevice_data() {
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<qreal>("marginMm");
    QTest::addColumn<int>("dpi");
    // A 5 mm margin stays within the sheet's own 10 mm, so no shift is expected. A 15 mm margin
    // exceeds it by 5 mm.
    QTest::newRow("Letter at 600 dpi, 5 mm margins") << QPageSize(QPageSize::Letter) << 5.0 << 600;
    QTest::newRow("A4 at 300 dpi, 15 mm margins") << QPageSize(QPageSize::A4) << 15.0 << 300;
}

// On a printer the sheets keep the paper chosen in its dialog; the label grid stays where it is
// on the PDF unless the printer's margins are wider than the sheet's own.
void TestBarcodePrinter::paintsOntoAnyPagedDevice() {
    QFETCH(QPageSize, paper);
    QFETCH(qreal, marginMm);
    QFETCH(int, dpi);
    const QList<Produk> list = sixteenProducts();
    const QString fitted = m_dir->filePath(QStringLiteral("fitted.pdf"));
    const QString painted = m_dir->filePath(QStringLiteral("painted.pdf"));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QPdfWriter printer(&buffer);
        // The resolution is set before painting, so paint must scale to the device's own dots per
        // inch rather than assume points.
        printer.setResolution(dpi);
        QVERIFY(printer.setPageLayout(QPageLayout(paper, QPageLayout::Portrait,
                                                  QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                                  QPageLayout::Millimeter)));
        BarcodePrinter::paint(printer, list);
    }
    // Both the stand-alone document and the one painted on the writer go to files so poppler can
    // compare them page by page.
    for (const auto& [path, pdf] :
         {std::pair{fitted, BarcodePrinter::buildDocument(list)}, std::pair{painted, bytes}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(pdf), pdf.size());
    }
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {painted}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));

    // The expected offset in points of every word: for 15 mm it is 5 * 72 / 25.4 = 14.17 pt right
    // and down, and for 5 mm it is 0.
    const qreal shift = std::max(0.0, marginMm - 10) * 72 / 25.4;
    for (int page : {1, 2}) {
        // The same text per page means the same labels on the same sheets. The word lists are then
        // paired by index, so their order must match too.
        QCOMPARE(text(painted, page), text(fitted, page));
        const QList<Word> own = words(fitted, page);
        const QList<Word> onPaper = words(painted, page);
        QCOMPARE(onPaper.size(), own.size());
        for (qsizetype i = 0; i < own.size(); ++i) {
            const QPointF moved = onPaper.at(i).box.topLeft() - own.at(i).box.topLeft();
            QVERIFY2(qAbs(moved.x() - shift) < 0.6 && qAbs(moved.y() - shift) < 0.6,
                     qPrintable(QStringLiteral("%1 moved by %2, %3")
                                    .arg(own.at(i).text)
                                    .arg(moved.x())
                                    .arg(moved.y())));
            // Widths within 0.3 pt mean the labels were moved, not scaled.
            QVERIFY(qAbs(onPaper.at(i).box.width() - own.at(i).box.width()) < 0.3);
        }
    }
    // The bars are drawn too: the label on the second sheet decodes.
    QCOMPARE(decodeCode128(render(painted, 2)), QStringList{list.last().barcode.value()});
}

QTEST_MAIN(TestBarcodePrinter)
#include "test_barcode_printer.moc"
