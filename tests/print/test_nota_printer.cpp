/*
 * Exercises NotaPrinter by printing receipts into a capturing print sink and checking the produced
 * PDF with command-line tools: pdfinfo and pdffonts for metadata, pdftotext (through pdf_probe's
 * lines and words) for text and word boxes, and pdftoppm for rendered pixels. QtTest calls init
 * before every test function, so each test starts with a fresh temporary directory and a fresh
 * service registry holding the capturing sink and a pinned clock, and the sink's job list starts
 * empty. The helpers print a NotaInput, save the returned bytes under a counter-numbered name,
 * then scan rendered pages for dashed dividers or scan text rows for a totals block that must add
 * up. Several tests also write PNG renders into the test output directory for inspection.
 */
#include "core/exceptions/app_exceptions.h"
#include "core/registry/service_registry.h"
#include "memory_platform.h"
#include "pdf_probe.h"
#include "pinned_clock.h"
#include "print/nota_printer.h"
#include "task_outcome.h"
#include "test_output.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// One millimetre in PDF points: 72 points per inch over 25.4 mm per inch, about 2.835. It turns
// the printer's millimetre margins into the point coordinates that pdftotext reports.
constexpr qreal kPointsPerMm = 72.0 / 25.4;
// pdftotext's word boxes and the rendered pixels are a fraction of a point off the drawn ones.
constexpr qreal kTolerance = 0.6;

using pdf_probe::lines;
using pdf_probe::pageSize;
using pdf_probe::run;
using pdf_probe::Word;
using pdf_probe::words;

// Builds one receipt line as the variant map the printer reads, keyed nama, qty, harga, subtotal
// and diskon. An invalid QVariant argument leaves its key out entirely, which is how the tests
// model a missing field. A null but valid variant, such as
// QVariant(QMetaType(QMetaType::QString)), is still inserted, so a missing value and a null value
// can be tested separately.
QVariantMap line(const QVariant& nama, const QVariant& qty, const QVariant& harga,
                 const QVariant& subtotal, const QVariant& diskon) {
    QVariantMap map;
    const std::pair<const char*, QVariant> values[] = {
        {"nama", nama}, {"qty", qty}, {"harga", harga}, {"subtotal", subtotal}, {"diskon", diskon}};
    for (const auto& [key, value] : values) {
        if (value.isValid())
            map.insert(QString::fromLatin1(key), value);
    }
    return map;
}

// A sale of two lines, no member, no cashier, no address.
NotaInput sample() {
    NotaInput nota;
    nota.namaToko = QStringLiteral("Toko Maju");
    nota.nomor = QStringLiteral("42");
    nota.waktu = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 33));
    // The first line stores a subtotal of 13500 rather than 3 x 5000 = 15000, which is 15000 less
    // 3 x 500. The sale subtotal 21500 is 13500 + 8000, and kembalian 28500 is bayar 50000 minus
    // total 21500.
    nota.items = {line(QStringLiteral("Gula Pasir 1kg"), 3, 5000, 13500, 500),
                  line(QStringLiteral("Teh Celup"), 2, 4000, 8000, 0)};
    nota.subtotal = 21500;
    nota.total = 21500;
    nota.bayar = 50000;
    nota.kembalian = 28500;
    return nota;
}

// What the sink answered. The test sink answers at once, so the task has ended on return.
std::optional<PrintResult> resultOf(QCoro::Task<PrintResult>&& task) {
    // Returns nullopt when the tracked outcome is not done or holds an error. Otherwise it returns
    // the value the task produced, so callers cannot tell an unfinished task from a failed one.
    const auto outcome = track(std::move(task));
    if (!outcome->done || outcome->error)
        return std::nullopt;
    return outcome->value;
}

// True only when the task finished without error and produced PrintResult::printed(). A cancelled
// result, an error or an unfinished task all give false.
bool printed(QCoro::Task<PrintResult>&& task) {
    return resultOf(std::move(task)) == PrintResult::printed();
}

} // namespace

// Registers std::optional<QString> with the meta-type system so data-driven tests can use it as a
// QTest column type for the optional cashier, member, address and telephone values.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestNotaPrinter final : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test function.
    void initTestCase();
    // Runs before each test function and rebuilds all per-test state.
    void init();

    void pageIs46mmWideOnePageAndGrowsWithLines();
    void usesTheEmbeddedSansFont();
    void cashierAndMemberRows_data();
    void cashierAndMemberRows();
    void lineWithPerUnitDiscount();
    void lineValuesDefaultAndTruncate();
    void subtotalBeyondRangeThrows();
    void saleDiscountRow_data();
    void saleDiscountRow();
    void totalsAddUp_data();
    void totalsAddUp();
    void storeHeader_data();
    void storeHeader();
    void saleNumberAndJobName();
    void valuesAlignAtTheRightMargin();
    void dividersAreDashedAcrossTheLine();
    void longTextsWrapWithoutOverlap();
    void renderedReceiptIsSavedAsPng();
    void riwayatWithoutDiterimaUsesSubtotalMinusDiskon();
    void riwayatShortPaymentPrintsNegativeChange();
    void riwayatDate_data();
    void riwayatDate();
    void riwayatLines();
    void riwayatWithoutSaleNumber();
    void riwayatTotalsAddUp_data();
    void riwayatTotalsAddUp();
    void wrongTypeThrowsAndPrintsNothing_data();
    void wrongTypeThrowsAndPrintsNothing();
    void cancelledPrintReturnsFalse();
    void paintsOntoAnyPagedDevice_data();
    void paintsOntoAnyPagedDevice();
    void missingPrintSinkThrows();
    void fromTransaksi();
    void fromTransaksiWithoutSettings();
    void formatAngka_data();
    void formatAngka();
    void angka_data();
    void angka();
    void angkaRefusesOtherTypes_data();
    void angkaRefusesOtherTypes();

private:
    QString save(const QByteArray& pdf);
    QByteArray print(const NotaInput& nota);
    QImage render(const QString& pdf, int dpi);
    // problem is optional. When it is given, it receives a description of the last divider whose
    // ends stray from the margins.
    QList<qreal> dividers(const QImage& page, qreal pixelsPerPoint, QString* problem = nullptr);
    static bool hasRow(const QStringList& lines, const QString& left, const QString& right);
    static QStringList totalsBlock(const QStringList& lines);
    // Left edge of the printable content in points: the printer's left margin converted from
    // millimetres. Word boxes from pdftotext are compared against this edge.
    static qreal contentLeft() { return NotaPrinter::kMarginLeftMm * kPointsPerMm; }
    // Right content edge: the page width in points minus the right margin converted to points.
    // Right-aligned values must end here, within kTolerance.
    static qreal contentRight() {
        return NotaPrinter::pageWidthPoints() - NotaPrinter::kMarginRightMm * kPointsPerMm;
    }

    // Recreated in init for every test, so each test's saved PDFs and rendered pages live in their
    // own directory. QTemporaryDir removes that directory when the object is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Fresh registry per test. It holds the print sink and clock that init puts into it.
    std::unique_ptr<ServiceRegistry> m_registry;
    // Non-owning pointer to the sink stored in m_registry. It only stays meaningful while that
    // sink is in the registry, which is why missingPrintSinkThrows clears it after removing the
    // sink.
    CapturingPrintSink* m_sink = nullptr;
    // Counter shared by save and render so every file written in a test gets a distinct name. init
    // does not reset it, but each test gets a new directory anyway.
    int m_files = 0;
};

void TestNotaPrinter::initTestCase() {
    // Fails the whole run at the start when any of the four external tools cannot be found,
    // instead of letting every test fail later on empty tool output.
    QVERIFY2(pdf_probe::missingTools({"pdfinfo", "pdftotext", "pdftoppm", "pdffonts"}).isEmpty(),
             "poppler-utils is needed (scripts/setup.sh installs it)");
}

void TestNotaPrinter::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_registry = std::make_unique<ServiceRegistry>();
    // put returns a reference typed as the stored PrintSink. The static_cast back to
    // CapturingPrintSink matches the object just stored, which was created as one.
    m_sink = &static_cast<CapturingPrintSink&>(
        m_registry->put<PrintSink>(std::make_unique<CapturingPrintSink>()));
    // The pinned clock fixes the time the printer sees. riwayatDate relies on this when no usable
    // created_at is stored.
    m_registry->put<Clock>(std::make_unique<PinnedClock>());
}

QString TestNotaPrinter::save(const QByteArray& pdf) {
    // Writes the bytes to nota-N.pdf in the test directory and returns the path. It returns an
    // empty string when pdf_probe::write reports failure, which checks such as
    // QVERIFY(!pdf.isEmpty()) catch.
    const QString path = m_dir->filePath(QStringLiteral("nota-%1.pdf").arg(m_files++));
    return pdf_probe::write(path, pdf) ? path : QString();
}

// Prints through cetakNota and returns the document the sink received.
QByteArray TestNotaPrinter::print(const NotaInput& nota) {
    // Records the job count before printing, so exactly one new job must appear. A failed or
    // cancelled print, or one that delivered zero jobs or several, yields an empty array instead
    // of a PDF.
    const qsizetype before = m_sink->jobs().size();
    if (!printed(NotaPrinter::cetakNota(*m_registry, nota)) || m_sink->jobs().size() != before + 1)
        return {};
    return m_sink->jobs().last().pdf;
}

QImage TestNotaPrinter::render(const QString& pdf, int dpi) {
    const QString prefix = m_dir->filePath(QStringLiteral("page-%1").arg(m_files++));
    // Renders through pdf_probe in grey at the given dpi. The result is converted to 8-bit
    // greyscale so dividers can read one byte per pixel from each scan line.
    return pdf_probe::render(pdf, prefix, dpi, 0, /*grey=*/true)
        .convertToFormat(QImage::Format_Grayscale8);
}

// The y (in points) of every dashed divider on the page: pixel rows made of dark runs 3 pt long
// with 3 pt gaps, running from the left margin to the right one. Text rows never have that
// rhythm. Groups of neighbouring rows count once.
QList<qreal> TestNotaPrinter::dividers(const QImage& page, qreal pixelsPerPoint, QString* problem) {
    QList<qreal> found;
    // Starts well below 0 so that a divider found on row 0 still opens a new group (0 > -10 + 1).
    int lastRow = -10;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        QList<std::pair<int, int>> runs; // start, length
        for (int x = 0; x < page.width();) {
            // Pixels of 128 and above count as paper. Darker pixels start or extend a dark run.
            if (row[x] >= 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < page.width() && row[x] < 128)
                ++x;
            runs.append({start, x - start});
        }
        // A row needs at least 15 dark runs to be a dashed line across the content, so text rows
        // and short rules are usually dropped here before the spacing check.
        if (runs.size() < 15)
            continue;
        // At 288 dpi pixelsPerPoint is 4, so a 3-point dash or gap is 12 pixels. Every run and
        // every gap must be within 2 pixels of that length.
        const qreal dash = 3 * pixelsPerPoint;
        bool regular = true;
        for (qsizetype i = 0; i + 1 < runs.size() && regular; ++i) {
            // The gap is measured from the end of run i to the start of run i + 1.
            const int gap = runs.at(i + 1).first - runs.at(i).first - runs.at(i).second;
            regular = qAbs(runs.at(i).second - dash) <= 2 && qAbs(gap - dash) <= 2;
        }
        if (!regular)
            continue;
        // The row's extent in points runs from its first dark pixel to the end of its last run.
        const qreal left = runs.first().first / pixelsPerPoint;
        const qreal right = (runs.last().first + runs.last().second) / pixelsPerPoint;
        // The left end must meet the content's left edge within the tolerance. The right end may
        // stop up to 6.5 points short of the right edge, because a dash pattern can end in a gap
        // before the margin, but it must not pass the edge by more than the tolerance. Only the
        // last offending row's description is kept.
        if (problem && (qAbs(left - contentLeft()) > kTolerance ||
                        right > contentRight() + kTolerance || right < contentRight() - 6.5))
            *problem =
                QStringLiteral("divider at y %1 runs from %2 to %3").arg(y).arg(left).arg(right);
        // Neighbouring matching rows form one thick divider, and only the first row of each group
        // is recorded, converted from pixels to points. For example, rows 400 and 401 at 4 px/pt
        // give a single divider at y 100.
        if (y > lastRow + 1)
            found.append(y / pixelsPerPoint);
        lastRow = y;
    }
    return found;
}

// Reports whether any text line is made of the left words, then whitespace, then the right text,
// matching the whole line. Each left word is regex-escaped and joined with \s*, so the spaces
// between left words may be missing. For example, left "3 x 5.000" with right "13.500" matches
// both "3x5.000   13.500" and "3 x 5.000 13.500".
bool TestNotaPrinter::hasRow(const QStringList& lines, const QString& left, const QString& right) {
    // pdftotext drops the spaces around a narrow "x" now and then ("0x0").
    QStringList leftWords = left.split(QLatin1Char(' '));
    for (QString& word : leftWords)
        word = QRegularExpression::escape(word);
    const QRegularExpression pattern(
        QStringLiteral("^%1\\s+%2$")
            .arg(leftWords.join(QStringLiteral("\\s*")), QRegularExpression::escape(right)));
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString& l) { return pattern.match(l).hasMatch(); });
}

// The rows from "Subtotal" down to "TOTAL", each as "<label> <amount>", after checking that
// they add up: Subtotal - Diskon - Promo + PPN + Penyesuaian = TOTAL.
QStringList TestNotaPrinter::totalsBlock(const QStringList& lines) {
    // A row is a one-word label, whitespace and a signed amount made of digits and dots, such as
    // "PPN +2.985". Lines with more words, such as item names, do not match.
    static const QRegularExpression row(QStringLiteral("^(\\w+)\\s+([-+]?[\\d.]+)$"));
    QStringList block;
    qint64 sum = 0;
    bool inBlock = false;
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = row.match(l);
        if (!m.hasMatch())
            continue;
        const QString label = m.captured(1);
        // Collection starts at the first Subtotal row and stays on. Matching rows before it, such
        // as "Potongan -500", are ignored.
        inBlock = inBlock || label == QStringLiteral("Subtotal");
        if (!inBlock)
            continue;
        block.append(label + QLatin1Char(' ') + m.captured(2));
        // Dots are thousands separators, so they are removed before parsing. toLongLong keeps the
        // sign, so "Diskon -3.350" adds -3350 and "PPN +2.985" adds 2985.
        const qint64 amount = QString(m.captured(2)).remove(QLatin1Char('.')).toLongLong();
        // At TOTAL the running sum of the rows above is compared with its amount. A mismatch
        // appends a note with the sum, so the QCOMPARE against the expected rows shows the
        // difference. For example, 33500 - 3350 - 3015 + 2985 = 30120 matches "TOTAL 30.120".
        if (label == QStringLiteral("TOTAL")) {
            if (sum != amount)
                block.append(QStringLiteral("does not add up: %1").arg(sum));
            return block;
        }
        sum += amount;
    }
    // Reaching the end without a TOTAL row marks the block as incomplete, so the comparison fails
    // visibly.
    block.append(QStringLiteral("no TOTAL"));
    return block;
}

void TestNotaPrinter::pageIs46mmWideOnePageAndGrowsWithLines() {
    const QString shortPdf = save(print(sample()));
    QVERIFY(!shortPdf.isEmpty());
    const QSizeF shortSize = pageSize(shortPdf);
    QVERIFY2(shortSize.isValid(), "one page with a size");
    // 46 mm is 130.4 pt; page sizes are kept in whole points.
    QCOMPARE(shortSize.width(), 130.0);
    // Even a two-line receipt must be more than 150 points tall.
    QVERIFY(shortSize.height() > 150);

    NotaInput longer = sample();
    for (int i = 0; i < 5; ++i)
        longer.items.append(line(QStringLiteral("Barang %1").arg(i), 1, 1000, 1000, 0));
    const QString longPdf = save(print(longer));
    const QSizeF longSize = pageSize(longPdf);
    QVERIFY2(longSize.isValid(), "still one page");
    QCOMPARE(longSize.width(), 130.0);
    // Each added block is a name and a quantity row of 9-point text plus 4 points.
    QVERIFY2(longSize.height() > shortSize.height() + 5 * 20,
             qPrintable(QStringLiteral("%1 vs %2").arg(longSize.height()).arg(shortSize.height())));

    // The page ends 2 mm plus the closing space under the thank-you line.
    qreal lowest = 0;
    // The lowest text bottom on the page. The space left under it is the closing space the printer
    // adds.
    for (const Word& word : words(longPdf))
        lowest = std::max(lowest, word.box.bottom());
    const qreal below = longSize.height() - lowest;
    // 2 mm is about 5.67 points, so the space must fall between about 15.07 points (10 + 5.67 -
    // 0.6) and about 18.67 points (3 points more than 15.67).
    QVERIFY2(below >= 10 + 2 * kPointsPerMm - kTolerance && below <= 10 + 2 * kPointsPerMm + 3,
             qPrintable(QString::number(below)));
}

void TestNotaPrinter::usesTheEmbeddedSansFont() {
    const QString pdf = save(print(sample()));
    // pdffonts prints one font per line after a two-line header.
    const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(fonts));
    // Requires a LiberationSans name followed directly by whitespace, or by characters other than
    // a hyphen, so a face other than the bold one must be present. contains is not anchored, so a
    // subset prefix before the name still matches.
    QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("LiberationSans[^-\\s]*\\s"))),
             qPrintable(fonts));
    // mid(2, -1) skips the header and its rule line. Every remaining font line must show yes in
    // the emb column, then two yes/no columns and two numbers, so any font that is not embedded
    // fails.
    for (const QString& l : fonts.split(QLatin1Char('\n')).mid(2, -1)) {
        if (!l.trimmed().isEmpty())
            QVERIFY2(l.contains(QRegularExpression(
                         QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                     qPrintable(QStringLiteral("not embedded: ") + l));
    }
}

// Four combinations of an optional cashier and an optional member. nullopt means the field is
// absent, not empty.
void TestNotaPrinter::cashierAndMemberRows_data() {
    QTest::addColumn<std::optional<QString>>("kasir");
    QTest::addColumn<std::optional<QString>>("member");
    QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("cashier only") << std::optional<QString>(QStringLiteral("Andi"))
                                  << std::optional<QString>();
    QTest::newRow("member only") << std::optional<QString>()
                                 << std::optional<QString>(QStringLiteral("Sari"));
    QTest::newRow("both") << std::optional<QString>(QStringLiteral("Andi"))
                          << std::optional<QString>(QStringLiteral("Sari"));
}

void TestNotaPrinter::cashierAndMemberRows() {
    QFETCH(std::optional<QString>, kasir);
    QFETCH(std::optional<QString>, member);
    NotaInput nota = sample();
    nota.namaKasir = kasir;
    nota.namaMember = member;
    const QString pdf = save(print(nota));
    const QStringList text = lines(pdf);
    // The printer is expected to prefix nomor 42 with TRX-. The date shows as dd/MM/yyyy HH:mm,
    // dropping the seconds of 14:07:33.
    QVERIFY2(hasRow(text, QStringLiteral("No:"), QStringLiteral("TRX-42")),
             qPrintable(text.join('\n')));
    QVERIFY(hasRow(text, QStringLiteral("Tgl:"), QStringLiteral("05/03/2024 14:07")));
    QCOMPARE(hasRow(text, QStringLiteral("Kasir:"), QStringLiteral("Andi")), kasir.has_value());
    QCOMPARE(hasRow(text, QStringLiteral("Member:"), QStringLiteral("Sari")), member.has_value());
    // Beyond the exact rows, an absent value must leave its label out of the text entirely, so no
    // empty Kasir: or Member: row is printed.
    QCOMPARE(text.join('\n').contains(QStringLiteral("Kasir:")), kasir.has_value());
    QCOMPARE(text.join('\n').contains(QStringLiteral("Member:")), member.has_value());
    // The rows come in their order: No, Tgl, Kasir, Member.
    const QStringList labels = {QStringLiteral("No:"), QStringLiteral("Tgl:"),
                                QStringLiteral("Kasir:"), QStringLiteral("Member:")};
    qsizetype previous = -1;
    // Absent labels are skipped, so the order check still applies to whichever rows are present.
    for (const QString& label : labels) {
        const auto at = std::find_if(text.cbegin(), text.cend(),
                                     [&](const QString& l) { return l.startsWith(label); });
        if (at == text.cend())
            continue;
        QVERIFY(at - text.cbegin() > previous);
        previous = at - text.cbegin();
    }
}

void TestNotaPrinter::lineWithPerUnitDiscount() {
    NotaInput nota = sample();
    nota.items = {line(QStringLiteral("Gula Pasir 1kg"), 3, 5000, 13500, 500)};
    const QStringList text = lines(save(print(nota)));
    // indexOf needs an exact line match, so the name must sit alone on its row. The quantity row
    // and the Potongan row must follow it directly.
    const qsizetype name = text.indexOf(QStringLiteral("Gula Pasir 1kg"));
    QVERIFY2(name >= 0, qPrintable(text.join('\n')));
    // The quantity row shows 3 x 5.000 with the stored subtotal 13.500, not 15.000. The diskon of
    // 500 appears on the next row as -500.
    QVERIFY(QRegularExpression(QStringLiteral("^3 x 5\\.000\\s+13\\.500$"))
                .match(text.value(name + 1))
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^Potongan\\s+-500$"))
                .match(text.value(name + 2))
                .hasMatch());

    // Without a per-unit discount there is no Potongan row.
    nota.items = {line(QStringLiteral("Teh Celup"), 2, 4000, 8000, 0)};
    const QStringList plain = lines(save(print(nota)));
    QVERIFY(hasRow(plain, QStringLiteral("2 x 4.000"), QStringLiteral("8.000")));
    QVERIFY(!plain.join('\n').contains(QStringLiteral("Potongan")));

    // The discount row is indented under the quantity row.
    nota.items = {line(QStringLiteral("Gula Pasir 1kg"), 3, 5000, 13500, 500)};
    const QList<Word> found = words(save(print(nota)));
    const auto wordBox = [&found](const QString& text) {
        for (const Word& w : found) {
            if (w.text == text)
                return w.box;
        }
        return QRectF();
    };
    // The quantity row starts at the content edge, while Potongan starts more than 4 points
    // further in.
    QVERIFY(qAbs(wordBox(QStringLiteral("3")).left() - contentLeft()) < kTolerance);
    QVERIFY(wordBox(QStringLiteral("Potongan")).left() > contentLeft() + 4);
}

void TestNotaPrinter::lineValuesDefaultAndTruncate() {
    NotaInput nota = sample();
    nota.items = {// No name, no subtotal: "-" and qty times price.
                  line(QVariant(), 4, 2500, QVariant(), QVariant()),
                  // Reals are cut toward zero; a null name prints "-" too.
                  line(QVariant(QMetaType(QMetaType::QString)), 2.9, 1999.99, 3999.5, 0.7),
                  // Nothing but a name: zeros.
                  line(QStringLiteral("Kosong"), QVariant(), QVariant(), QVariant(), QVariant())};
    const QStringList text = lines(save(print(nota)));
    const QString joined = text.join('\n');
    // Exactly two lines read "-": one for the missing name and one for the null name.
    QCOMPARE(text.count(QStringLiteral("-")), 2);
    // Without a subtotal, the line total is qty x harga: 4 x 2500 = 10.000.
    QVERIFY2(hasRow(text, QStringLiteral("4 x 2.500"), QStringLiteral("10.000")),
             qPrintable(joined));
    // 2.9, 1999.99 and 3999.5 are cut toward zero to 2, 1999 and 3999. The stored subtotal 3.999
    // is shown, not 2 x 1999 = 3998.
    QVERIFY2(hasRow(text, QStringLiteral("2 x 1.999"), QStringLiteral("3.999")),
             qPrintable(joined));
    // Missing qty, harga and subtotal all print as 0, and 0 x 0 gives 0.
    QVERIFY2(hasRow(text, QStringLiteral("0 x 0"), QStringLiteral("0")), qPrintable(joined));
    // 0.7 per unit truncates to 0: no discount row.
    QVERIFY(!joined.contains(QStringLiteral("Potongan")));
}

// 4,000,000,000 squared is 1.6e19, above the qint64 maximum of about 9.22e18. Computing qty x
// harga for the missing subtotal must therefore be refused with an AppError before any job reaches
// the sink.
void TestNotaPrinter::subtotalBeyondRangeThrows() {
    NotaInput nota = sample();
    nota.items = {line(QStringLiteral("Besar"), qlonglong(4000000000LL), qlonglong(4000000000LL),
                       QVariant(), QVariant())};
    QString message;
    try {
        // The call is expected to throw before it returns a task. If it does not, message stays
        // empty and the comparison below fails.
        NotaPrinter::cetakNota(*m_registry, nota);
    } catch (const AppError& error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Subtotal terlalu besar: 4000000000 x 4000000000"));
    QVERIFY(m_sink->jobs().isEmpty());
}

void TestNotaPrinter::saleDiscountRow_data() {
    QTest::addColumn<qint64>("diskon");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << qint64(0) << QString();
    // A negative diskon is expected to be neither shown nor subtracted.
    QTest::newRow("negative is not shown") << qint64(-100) << QString();
    QTest::newRow("2500") << qint64(2500) << QStringLiteral("-2.500");
}

void TestNotaPrinter::saleDiscountRow() {
    QFETCH(qint64, diskon);
    QFETCH(QString, shown);
    NotaInput nota = sample();
    nota.diskon = diskon;
    // total is built as subtotal less diskon clamped at zero. For example, 21500 - 2500 = 19000
    // gives kembalian 50000 - 19000 = 31000, while -100 leaves the total at 21500.
    nota.total = nota.subtotal - std::max<qint64>(diskon, 0);
    nota.kembalian = nota.bayar - nota.total;
    const QStringList text = lines(save(print(nota)));
    QVERIFY(hasRow(text, QStringLiteral("Subtotal"), QStringLiteral("21.500")));
    QCOMPARE(text.join('\n').contains(QStringLiteral("Diskon")), !shown.isEmpty());
    if (!shown.isEmpty())
        QVERIFY2(hasRow(text, QStringLiteral("Diskon"), shown), qPrintable(text.join('\n')));
    QVERIFY(hasRow(text, QStringLiteral("TOTAL"), NotaPrinter::formatAngka(nota.total)));
    QVERIFY(hasRow(text, QStringLiteral("BAYAR"), QStringLiteral("50.000")));
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), NotaPrinter::formatAngka(nota.kembalian)));
    // The thank-you text may wrap over several lines, so it is also searched in the lines joined
    // by spaces.
    QVERIFY(text.contains(QStringLiteral("Terima kasih atas kunjungan Anda")) ||
            text.join(' ').contains(QStringLiteral("Terima kasih atas kunjungan Anda")));
}

void TestNotaPrinter::totalsAddUp_data() {
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("diskon");
    QTest::addColumn<qint64>("promo");
    QTest::addColumn<qint64>("ppn");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("nothing off") << qint64(21500) << qint64(0) << qint64(0) << qint64(0)
                                 << qint64(21500) << QStringList{"Subtotal 21.500", "TOTAL 21.500"};
    // 33500 - 3350 - 3015 + 2985 = 30120. Each non-zero figure gets its own row, with a sign.
    QTest::newRow("service figures")
        << qint64(33500) << qint64(3350) << qint64(3015) << qint64(2985) << qint64(30120)
        << QStringList{"Subtotal 33.500", "Diskon -3.350", "Promo -3.015", "PPN +2.985",
                       "TOTAL 30.120"};
    // Priced locally, the percentage discount is stored only inside the total.
    QTest::newRow("local percentage discount")
        << qint64(33500) << qint64(0) << qint64(0) << qint64(0) << qint64(30150)
        << QStringList{"Subtotal 33.500", "Diskon -3.350", "TOTAL 30.150"};
    // 64000 - 6400 = 57600. The zero Diskon and PPN rows are left out.
    QTest::newRow("promotion only")
        << qint64(64000) << qint64(0) << qint64(6400) << qint64(0) << qint64(57600)
        << QStringList{"Subtotal 64.000", "Promo -6.400", "TOTAL 57.600"};
    // 10500 + 1155 = 11655, with PPN shown with an explicit plus sign.
    QTest::newRow("tax only") << qint64(10500) << qint64(0) << qint64(0) << qint64(1155)
                              << qint64(11655)
                              << QStringList{"Subtotal 10.500", "PPN +1.155", "TOTAL 11.655"};
    // A total above what the figures explain is shown, not hidden.
    QTest::newRow("total above the figures")
        << qint64(10000) << qint64(0) << qint64(0) << qint64(0) << qint64(12000)
        << QStringList{"Subtotal 10.000", "Penyesuaian +2.000", "TOTAL 12.000"};
}

// In the local percentage case only subtotal 33500 and total 30150 are given, and the 3350 gap is
// expected as a Diskon row. In the last case the 12000 - 10000 excess is expected as Penyesuaian
// +2.000.
void TestNotaPrinter::totalsAddUp() {
    QFETCH(qint64, subtotal);
    QFETCH(qint64, diskon);
    QFETCH(qint64, promo);
    QFETCH(qint64, ppn);
    QFETCH(qint64, total);
    QFETCH(QStringList, rows);
    NotaInput nota = sample();
    nota.subtotal = subtotal;
    nota.diskon = diskon;
    nota.promo = promo;
    nota.ppn = ppn;
    nota.total = total;
    nota.kembalian = nota.bayar - total;
    const QString pdf = save(print(nota));
    const QStringList text = lines(pdf);
    // totalsBlock both extracts the rows and checks the arithmetic, so a block that reads
    // correctly but does not add up still differs from rows.
    QCOMPARE(totalsBlock(text), rows);
    // The data tag, with spaces replaced, names the PNG written to the output directory for
    // viewing. The pdftoppm run's result is not checked.
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
         QStringLiteral("-singlefile"), pdf,
         QDir(outputDir()).filePath(QStringLiteral("nota_rincian_") + name)});
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), NotaPrinter::formatAngka(nota.kembalian)));
}

void TestNotaPrinter::storeHeader_data() {
    QTest::addColumn<std::optional<QString>>("alamat");
    QTest::addColumn<std::optional<QString>>("telepon");
    QTest::addColumn<QString>("header");
    QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                             << QStringLiteral("TOKO MAJU");
    // Empty strings are expected to behave like absent values: no empty line and no bare Telp:
    // label.
    QTest::newRow("both empty") << std::optional<QString>(QStringLiteral(""))
                                << std::optional<QString>(QStringLiteral(""))
                                << QStringLiteral("TOKO MAJU");
    QTest::newRow("address") << std::optional<QString>(QStringLiteral("Jl. Merdeka 1"))
                             << std::optional<QString>()
                             << QStringLiteral("TOKO MAJU Jl. Merdeka 1");
    QTest::newRow("telephone") << std::optional<QString>()
                               << std::optional<QString>(QStringLiteral("0812-555"))
                               << QStringLiteral("TOKO MAJU Telp: 0812-555");
    QTest::newRow("both") << std::optional<QString>(QStringLiteral("Jl. Merdeka 1"))
                          << std::optional<QString>(QStringLiteral("0812-555"))
                          << QStringLiteral("TOKO MAJU Jl. Merdeka 1 Telp: 0812-555");
}

void TestNotaPrinter::storeHeader() {
    QFETCH(std::optional<QString>, alamat);
    QFETCH(std::optional<QString>, telepon);
    QFETCH(QString, header);
    NotaInput nota = sample();
    nota.alamat = alamat;
    nota.telepon = telepon;
    const QString pdf = save(print(nota));
    // Rendered at 288 dpi, which is 4 pixels per point, the scale passed to dividers.
    const QImage page = render(pdf, 288);
    QVERIFY(!page.isNull());
    const QList<qreal> found = dividers(page, 4);
    // Four dividers separate the header, info, lines, totals and thanks sections. The first one
    // bounds the header words collected below.
    QCOMPARE(found.size(), 4);

    // Header lines are centred between the margins.
    QStringList above;
    // Words are grouped into lines by their rounded top. Each line keeps its leftmost left edge
    // and rightmost right edge.
    QMap<int, std::pair<qreal, qreal>> lineExtents; // top -> left, right
    for (const Word& word : words(pdf)) {
        if (word.box.bottom() >= found.first())
            continue;
        above.append(word.text);
        const int key = qRound(word.box.top());
        auto& extent = lineExtents[key];
        // The (0, 0) pair that operator[] creates marks a line not seen yet, so the first word on
        // that line sets both edges.
        extent = extent.first == 0 && extent.second == 0
                     ? std::pair(word.box.left(), word.box.right())
                     : std::pair(std::min(extent.first, word.box.left()),
                                 std::max(extent.second, word.box.right()));
    }
    // Each header line's midpoint must equal the content area's midpoint within the tolerance.
    for (const auto& [left, right] : lineExtents)
        QVERIFY(qAbs((left + right) / 2 - (contentLeft() + contentRight()) / 2) < kTolerance);
    // The words above the first divider, in pdftotext order, must read the store name in capitals
    // followed by the optional address and the Telp: text.
    QCOMPARE(above.join(' '), header);
}

void TestNotaPrinter::saleNumberAndJobName() {
    // jobName adds both the TRX- and Nota- prefixes. The same name must reach the sink and appear
    // as the PDF Title in pdfinfo.
    QCOMPARE(NotaPrinter::jobName(QStringLiteral("42")), QStringLiteral("Nota-TRX-42"));
    const QByteArray pdf = print(sample());
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(m_sink->jobs().first().name, QStringLiteral("Nota-TRX-42"));
    QVERIFY(hasRow(lines(save(pdf)), QStringLiteral("No:"), QStringLiteral("TRX-42")));
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {save(pdf)}));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Nota-TRX-42\\n"))),
             qPrintable(info));
}

// Turns on every optional row so each right-hand value and left-hand label can be measured. The
// totals are 21500 - 1500 = 20000, with change 50000 - 20000 = 30000.
void TestNotaPrinter::valuesAlignAtTheRightMargin() {
    NotaInput nota = sample();
    nota.namaKasir = QStringLiteral("Andi");
    nota.namaMember = QStringLiteral("Sari");
    nota.diskon = 1500;
    nota.total = 20000;
    nota.kembalian = 30000;
    const QList<Word> found = words(save(print(nota)));
    QVERIFY(!found.isEmpty());
    const QStringList rightWords = {
        QStringLiteral("TRX-42"), QStringLiteral("14:07"),  QStringLiteral("Andi"),
        QStringLiteral("Sari"),   QStringLiteral("13.500"), QStringLiteral("-500"),
        QStringLiteral("8.000"),  QStringLiteral("21.500"), QStringLiteral("-1.500"),
        QStringLiteral("20.000"), QStringLiteral("50.000"), QStringLiteral("30.000")};
    const QStringList leftWords = {QStringLiteral("No:"),      QStringLiteral("Tgl:"),
                                   QStringLiteral("Kasir:"),   QStringLiteral("Member:"),
                                   QStringLiteral("Subtotal"), QStringLiteral("Diskon"),
                                   QStringLiteral("TOTAL"),    QStringLiteral("BAYAR"),
                                   QStringLiteral("KEMBALI"),  QStringLiteral("Gula")};
    // Only the first word found with each text is measured.
    for (const QString& text : rightWords) {
        const auto at = std::find_if(found.cbegin(), found.cend(),
                                     [&](const Word& w) { return w.text == text; });
        QVERIFY2(at != found.cend(), qPrintable(text));
        // Right edges must be within kTolerance of contentRight, so every value is right-aligned
        // to the margin.
        QVERIFY2(qAbs(at->box.right() - contentRight()) < kTolerance,
                 qPrintable(QStringLiteral("%1 ends at %2").arg(text).arg(at->box.right())));
    }
    for (const QString& text : leftWords) {
        const auto at = std::find_if(found.cbegin(), found.cend(),
                                     [&](const Word& w) { return w.text == text; });
        QVERIFY2(at != found.cend(), qPrintable(text));
        QVERIFY2(qAbs(at->box.left() - contentLeft()) < kTolerance,
                 qPrintable(QStringLiteral("%1 starts at %2").arg(text).arg(at->box.left())));
    }
}

void TestNotaPrinter::dividersAreDashedAcrossTheLine() {
    NotaInput nota = sample();
    nota.alamat = QStringLiteral("Jl. Merdeka 1");
    const QString pdf = save(print(nota));
    const QImage page = render(pdf, 288);
    QVERIFY(!page.isNull());
    QString problem;
    // Passing problem makes dividers check each divider's ends against the margins as well as
    // counting them.
    const QList<qreal> found = dividers(page, 4, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(found.size(), 4);

    // Each divider sits between its sections: header | info | lines | totals | thanks.
    const QList<Word> all = words(pdf);
    // A word that is not found gives -1.
    const auto top = [&all](const QString& text) {
        for (const Word& w : all) {
            if (w.text == text)
                return w.box.top();
        }
        return qreal(-1);
    };
    const auto bottom = [&all](const QString& text) {
        for (const Word& w : all) {
            if (w.text == text)
                return w.box.bottom();
        }
        return qreal(-1);
    };
    // Each divider lies strictly between the last word of one section and the first word of the
    // next.
    QVERIFY(bottom(QStringLiteral("Merdeka")) < found.at(0) && found.at(0) < top("No:"));
    QVERIFY(bottom(QStringLiteral("14:07")) < found.at(1) && found.at(1) < top("Gula"));
    QVERIFY(bottom(QStringLiteral("8.000")) < found.at(2) && found.at(2) < top("Subtotal"));
    QVERIFY(bottom(QStringLiteral("KEMBALI")) < found.at(3) && found.at(3) < top("Terima"));
    // 4 points of space on each side, give or take the text's own ascent and descent.
    QVERIFY(top(QStringLiteral("No:")) - found.at(0) >= 4 - kTolerance);
    // The divider before the thanks has at least 8 points of space under it, twice the space under
    // the header divider.
    QVERIFY(top(QStringLiteral("Terima")) - found.at(3) >= 8 - kTolerance);
}

// Overlong texts and very large figures: all words must be present, inside the margins and not
// overlapping, and the long name must wrap.
void TestNotaPrinter::longTextsWrapWithoutOverlap() {
    NotaInput nota = sample();
    nota.namaToko = QStringLiteral("Toko Serba Ada Sumber Rejeki Makmur Sentosa");
    nota.alamat = QStringLiteral("Jl. Jenderal Sudirman Kav. 52-53, Senayan, Kebayoran Baru");
    nota.telepon = QStringLiteral("021-5550123 / 0812-3456-7890");
    nota.namaKasir = QStringLiteral("Bambang Setiawan Hadiprojo");
    nota.namaMember = QStringLiteral("Raden Ajeng Sri Wahyuningsih Kusumawardani");
    nota.nomor = QStringLiteral("1234567890123456789012345");
    nota.items = {line(QStringLiteral("Minyak Goreng Kemasan Pouch Premium Dua Liter Isi Ulang"),
                       12, 38500, 462000, 1500),
                  line(QStringLiteral("Sabun"), 1000, 999999999, 999999999000LL, 0)};
    nota.subtotal = 1000000461000LL;
    nota.diskon = 123456789;
    // 1000000461000 - 123456789 = 999877004211, and bayar 999900000000 less that total leaves the
    // kembalian 22995789.
    nota.total = 999877004211LL;
    nota.bayar = 999900000000LL;
    nota.kembalian = 22995789;
    const QString pdf = save(print(nota));
    const QList<Word> found = words(pdf);
    QVERIFY(!found.isEmpty());
    const QString prefix = QDir(outputDir()).filePath(QStringLiteral("nota_teks_panjang"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
         QStringLiteral("-singlefile"), pdf, prefix});
    QVERIFY(QFile::exists(prefix + QStringLiteral(".png")));

    // Every word of the header, address, telephone, cashier, member and long product name must
    // come out as a separate pdftotext word after wrapping. The store name is expected in
    // capitals.
    const QStringList expectedWords =
        (QStringLiteral("TOKO SERBA ADA SUMBER REJEKI MAKMUR SENTOSA ") + *nota.alamat +
         QStringLiteral(" Telp: ") + *nota.telepon + QLatin1Char(' ') + *nota.namaKasir +
         QLatin1Char(' ') + *nota.namaMember + QLatin1Char(' ') +
         nota.items.first().value(QStringLiteral("nama")).toString())
            .split(QLatin1Char(' '));
    QStringList foundTexts;
    for (const Word& w : found)
        foundTexts.append(w.text);
    for (const QString& w : expectedWords)
        QVERIFY2(foundTexts.contains(w), qPrintable(QStringLiteral("missing word ") + w));

    // Every word stays inside the margins and no two words cover each other.
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QRectF a = found.at(i).box;
        QVERIFY2(
            a.left() >= contentLeft() - kTolerance && a.right() <= contentRight() + kTolerance,
            qPrintable(
                QStringLiteral("%1 at %2..%3").arg(found.at(i).text).arg(a.left()).arg(a.right())));
        for (qsizetype j = i + 1; j < found.size(); ++j) {
            // Two word boxes may touch. An intersection at least 0.5 points wide and at least 1.5
            // points tall counts as overlap.
            const QRectF overlap = a.intersected(found.at(j).box);
            QVERIFY2(
                overlap.width() < 0.5 || overlap.height() < 1.5,
                qPrintable(found.at(i).text + QStringLiteral(" overlaps ") + found.at(j).text));
        }
    }

    // The long product name takes several lines, so the page is taller than with a short one.
    QSet<int> nameTops;
    const QStringList nameWords =
        nota.items.first().value(QStringLiteral("nama")).toString().split(QLatin1Char(' '));
    for (const Word& w : found) {
        // Distinct rounded tops of the product name's words, with Dua left out, show that the name
        // spans at least two lines.
        if (nameWords.contains(w.text) && w.text != QStringLiteral("Dua"))
            nameTops.insert(qRound(w.box.top()));
    }
    QVERIFY2(nameTops.size() >= 2, qPrintable(QString::number(nameTops.size())));
    NotaInput shortName = nota;
    // Replacing the name with a single word must shorten the page, which shows that the wrapped
    // lines add height.
    shortName.items.first().insert(QStringLiteral("nama"), QStringLiteral("Minyak"));
    QVERIFY(pageSize(pdf).height() > pageSize(save(print(shortName))).height());

    // The big figures stay whole.
    const QStringList text = lines(pdf);
    // The quantity 1000 is printed without a thousands separator, while the price gets dots.
    QVERIFY2(text.join('\n').contains(QStringLiteral("1000 x 999.999.999")),
             qPrintable(text.join('\n')));
    QVERIFY(text.join('\n').contains(QStringLiteral("999.999.999.000")));
    QVERIFY(hasRow(text, QStringLiteral("TOTAL"), QStringLiteral("999.877.004.211")));
}

void TestNotaPrinter::renderedReceiptIsSavedAsPng() {
    NotaInput nota = sample();
    nota.alamat = QStringLiteral("Jl. Merdeka No. 17, Bandung");
    nota.telepon = QStringLiteral("0812-3456-7890");
    nota.namaKasir = QStringLiteral("Andi");
    nota.namaMember = QStringLiteral("Sari Wulandari");
    nota.items.append(
        line(QStringLiteral("Minyak Goreng Kemasan Pouch Premium 2 Liter"), 1, 38500, 37000, 1500));
    // 13500 + 8000 + 37000 = 58500. The total is 58500 - 2500 = 56000 and the change is 60000 -
    // 56000 = 4000.
    nota.subtotal = 58500;
    nota.diskon = 2500;
    nota.total = 56000;
    nota.bayar = 60000;
    nota.kembalian = 4000;
    const QString pdf = save(print(nota));
    QVERIFY(!pdf.isEmpty());
    const QString prefix = QDir(outputDir()).filePath(QStringLiteral("nota"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
         QStringLiteral("-singlefile"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    // 130 points at 200 dpi, rounded up to whole pixels.
    QCOMPARE(image.width(), 362);
    // The image height in pixels, converted back to points at 200 dpi, must round to the PDF page
    // height.
    QCOMPARE(qRound(image.height() * 72.0 / 200), qRound(pageSize(pdf).height()));
}

// A stored sale without diterima. The total is taken as total_harga minus diskon, 20000 - 2000 =
// 18000, and the change as bayar minus that, 20000 - 18000 = 2000.
void TestNotaPrinter::riwayatWithoutDiterimaUsesSubtotalMinusDiskon() {
    const QVariantMap penjualan = {
        {QStringLiteral("id_penjualan"), qlonglong(7)},
        {QStringLiteral("total_harga"), qlonglong(20000)},
        {QStringLiteral("diskon"), qlonglong(2000)},
        {QStringLiteral("bayar"), qlonglong(20000)},
        {QStringLiteral("nama_member"), QStringLiteral("Sari")},
        {QStringLiteral("created_at"), QStringLiteral("2024-03-05T09:15:30.123456")}};
    const QList<QVariantMap> details = {
        {{QStringLiteral("nama_produk"), QStringLiteral("Kopi Bubuk")},
         {QStringLiteral("jumlah"), qlonglong(2)},
         {QStringLiteral("harga_jual"), qlonglong(10000)},
         {QStringLiteral("subtotal"), qlonglong(20000)},
         {QStringLiteral("diskon"), qlonglong(0)}}};
    // The arguments are the address, the telephone (nullopt here), the store name, the cashier
    // name, the stored sale row and its detail rows.
    QVERIFY(printed(NotaPrinter::cetakDariRiwayat(*m_registry, QStringLiteral("Jl. Merdeka 1"),
                                                  std::nullopt, QStringLiteral("Toko Maju"),
                                                  QStringLiteral("Andi"), penjualan, details)));
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(m_sink->jobs().first().name, QStringLiteral("Nota-TRX-7"));
    const QStringList text = lines(save(m_sink->jobs().first().pdf));
    const QString joined = text.join('\n');
    QVERIFY2(text.startsWith(QStringLiteral("TOKO MAJU")), qPrintable(joined));
    QVERIFY(text.contains(QStringLiteral("Jl. Merdeka 1")));
    QVERIFY(!joined.contains(QStringLiteral("Telp:")));
    QVERIFY(hasRow(text, QStringLiteral("No:"), QStringLiteral("TRX-7")));
    // The stored timestamp with microseconds is shown to the minute only, 09:15.
    QVERIFY(hasRow(text, QStringLiteral("Tgl:"), QStringLiteral("05/03/2024 09:15")));
    QVERIFY(hasRow(text, QStringLiteral("Kasir:"), QStringLiteral("Andi")));
    QVERIFY(hasRow(text, QStringLiteral("Member:"), QStringLiteral("Sari")));
    QVERIFY(text.contains(QStringLiteral("Kopi Bubuk")));
    QVERIFY(hasRow(text, QStringLiteral("2 x 10.000"), QStringLiteral("20.000")));
    QVERIFY(hasRow(text, QStringLiteral("Subtotal"), QStringLiteral("20.000")));
    QVERIFY(hasRow(text, QStringLiteral("Diskon"), QStringLiteral("-2.000")));
    QVERIFY2(hasRow(text, QStringLiteral("TOTAL"), QStringLiteral("18.000")), qPrintable(joined));
    QVERIFY(hasRow(text, QStringLiteral("BAYAR"), QStringLiteral("20.000")));
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), QStringLiteral("2.000")));
}

// diterima 15000 is shown as TOTAL instead of total_harga. A bayar of 10000 below it prints
// KEMBALI -5.000, with no clamping to zero, unlike fromTransaksi.
void TestNotaPrinter::riwayatShortPaymentPrintsNegativeChange() {
    const QVariantMap penjualan = {{QStringLiteral("id_penjualan"), qlonglong(8)},
                                   {QStringLiteral("total_harga"), qlonglong(15000)},
                                   {QStringLiteral("diskon"), qlonglong(0)},
                                   {QStringLiteral("bayar"), qlonglong(10000)},
                                   {QStringLiteral("diterima"), qlonglong(15000)}};
    QVERIFY(printed(NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                                  QStringLiteral("TOKO"), std::nullopt, penjualan,
                                                  {})));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    QVERIFY(hasRow(text, QStringLiteral("TOTAL"), QStringLiteral("15.000")));
    QVERIFY(hasRow(text, QStringLiteral("BAYAR"), QStringLiteral("10.000")));
    QVERIFY2(hasRow(text, QStringLiteral("KEMBALI"), QStringLiteral("-5.000")),
             qPrintable(text.join('\n')));
    QVERIFY(!text.join('\n').contains(QStringLiteral("Diskon")));
    QVERIFY(!text.join('\n').contains(QStringLiteral("Kasir:")));
    QVERIFY(!text.join('\n').contains(QStringLiteral("Member:")));
}

// Missing, null and unparsable created_at values fall back to the pinned clock. ISO forms with a
// fraction, without one, or with a space in place of T are parsed, and every row is shown to the
// minute.
void TestNotaPrinter::riwayatDate_data() {
    QTest::addColumn<QVariant>("createdAt");
    QTest::addColumn<QString>("shown");
    // The pinned clock says 05/03/2024 14:03.
    QTest::newRow("missing") << QVariant() << QStringLiteral("05/03/2024 14:03");
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString))
                          << QStringLiteral("05/03/2024 14:03");
    QTest::newRow("not a date") << QVariant(QStringLiteral("kemarin sore"))
                                << QStringLiteral("05/03/2024 14:03");
    // The stored form of 23:59:59.999 must still show 23:59 of the same day, not round up into the
    // next day.
    QTest::newRow("stored form") << QVariant(Clock::toIso(
                                        QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999))))
                                 << QStringLiteral("31/12/2023 23:59");
    QTest::newRow("without fraction")
        << QVariant(QStringLiteral("2024-01-02T03:04:05")) << QStringLiteral("02/01/2024 03:04");
    QTest::newRow("with a space") << QVariant(QStringLiteral("2024-01-02 03:04:05"))
                                  << QStringLiteral("02/01/2024 03:04");
}

void TestNotaPrinter::riwayatDate() {
    QFETCH(QVariant, createdAt);
    QFETCH(QString, shown);
    QVariantMap penjualan = {{QStringLiteral("id_penjualan"), qlonglong(9)}};
    if (createdAt.isValid())
        penjualan.insert(QStringLiteral("created_at"), createdAt);
    QVERIFY(printed(NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                                  QStringLiteral("TOKO"), std::nullopt, penjualan,
                                                  {})));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    QVERIFY2(hasRow(text, QStringLiteral("Tgl:"), shown), qPrintable(text.join('\n')));
}

// Detail rows test the name fallbacks: nama_produk wins over nama, a null nama_produk falls back
// to nama, and a row with neither prints "-". A double jumlah of 1.0 prints as 1.
void TestNotaPrinter::riwayatLines() {
    const QVariantMap penjualan = {{QStringLiteral("id_penjualan"), qlonglong(10)},
                                   {QStringLiteral("total_harga"), qlonglong(9500)},
                                   {QStringLiteral("bayar"), qlonglong(10000)}};
    const QList<QVariantMap> details = {
        {{QStringLiteral("nama_produk"), QStringLiteral("Nama Produk")},
         {QStringLiteral("nama"), QStringLiteral("Nama Lain")},
         {QStringLiteral("jumlah"), qlonglong(3)},
         {QStringLiteral("harga_jual"), qlonglong(2000)},
         {QStringLiteral("subtotal"), qlonglong(4500)},
         {QStringLiteral("diskon"), qlonglong(500)}},
        {{QStringLiteral("nama_produk"), QVariant()},
         {QStringLiteral("nama"), QStringLiteral("Hanya Nama")},
         {QStringLiteral("jumlah"), 1.0},
         {QStringLiteral("harga_jual"), qlonglong(3000)},
         {QStringLiteral("subtotal"), qlonglong(3000)}},
        {{QStringLiteral("jumlah"), qlonglong(1)},
         {QStringLiteral("harga_jual"), qlonglong(2000)},
         {QStringLiteral("subtotal"), qlonglong(2000)}}};
    QVERIFY(printed(NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                                  QStringLiteral("TOKO"), std::nullopt, penjualan,
                                                  details)));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    const QString joined = text.join('\n');
    const qsizetype first = text.indexOf(QStringLiteral("Nama Produk"));
    QVERIFY2(first >= 0, qPrintable(joined));
    QVERIFY(!joined.contains(QStringLiteral("Nama Lain")));
    QVERIFY(QRegularExpression(QStringLiteral("^3 x 2\\.000\\s+4\\.500$"))
                .match(text.value(first + 1))
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^Potongan\\s+-500$"))
                .match(text.value(first + 2))
                .hasMatch());
    QCOMPARE(text.value(first + 3), QStringLiteral("Hanya Nama"));
    QVERIFY(QRegularExpression(QStringLiteral("^1 x 3\\.000\\s+3\\.000$"))
                .match(text.value(first + 4))
                .hasMatch());
    QCOMPARE(text.value(first + 5), QStringLiteral("-"));
    QVERIFY(QRegularExpression(QStringLiteral("^1 x 2\\.000\\s+2\\.000$"))
                .match(text.value(first + 6))
                .hasMatch());
    // Only the first detail has a non-zero diskon, so exactly one Potongan row appears.
    QCOMPARE(joined.count(QStringLiteral("Potongan")), 1);
    QVERIFY(hasRow(text, QStringLiteral("TOTAL"), QStringLiteral("9.500")));
    // KEMBALI is bayar 10000 minus total_harga 9500, which is 500.
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), QStringLiteral("500")));
}

// An empty sale row. With no id the number becomes "-", giving TRX-- in both the job name and the
// No row, and every amount defaults to 0.
void TestNotaPrinter::riwayatWithoutSaleNumber() {
    QVERIFY(printed(NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                                  QStringLiteral("TOKO"), std::nullopt,
                                                  QVariantMap(), {})));
    QCOMPARE(m_sink->jobs().last().name, QStringLiteral("Nota-TRX--"));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    QVERIFY(hasRow(text, QStringLiteral("No:"), QStringLiteral("TRX--")));
    QVERIFY(hasRow(text, QStringLiteral("TOTAL"), QStringLiteral("0")));
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), QStringLiteral("0")));
}

void TestNotaPrinter::riwayatTotalsAddUp_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("kembali");
    // Subtotal 33500 with diterima 30150 and no other figures. The 3350 gap is expected as a
    // Diskon row, and KEMBALI is 40000 - 30150 = 9850.
    QTest::newRow("local percentage discount")
        << QVariantMap{{"total_harga", qlonglong(33500)}, {"diskon", qlonglong(0)},
                       {"promo_nominal", qlonglong(0)},   {"ppn_nominal", qlonglong(0)},
                       {"bayar", qlonglong(40000)},       {"diterima", qlonglong(30150)}}
        << QStringList{"Subtotal 33.500", "Diskon -3.350", "TOTAL 30.150"}
        << QStringLiteral("9.850");
    // 33500 - 3350 - 3015 + 2985 = 30120 matches diterima, and KEMBALI is 40000 - 30120 = 9880.
    QTest::newRow("service figures")
        << QVariantMap{{"total_harga", qlonglong(33500)},  {"diskon", qlonglong(3350)},
                       {"promo_nominal", qlonglong(3015)}, {"ppn_nominal", qlonglong(2985)},
                       {"bayar", qlonglong(40000)},        {"diterima", qlonglong(30120)}}
        << QStringList{"Subtotal 33.500", "Diskon -3.350", "Promo -3.015", "PPN +2.985",
                       "TOTAL 30.120"}
        << QStringLiteral("9.880");
    // Without diterima the total is computed as 20000 - 2000 - 1000 + 1870 = 18870, leaving 20000
    // - 18870 = 1130 as change.
    QTest::newRow("promotion and tax, no total stored")
        << QVariantMap{{"total_harga", qlonglong(20000)},
                       {"diskon", qlonglong(2000)},
                       {"promo_nominal", qlonglong(1000)},
                       {"ppn_nominal", qlonglong(1870)},
                       {"bayar", qlonglong(20000)}}
        << QStringList{"Subtotal 20.000", "Diskon -2.000", "Promo -1.000", "PPN +1.870",
                       "TOTAL 18.870"}
        << QStringLiteral("1.130");
}

void TestNotaPrinter::riwayatTotalsAddUp() {
    QFETCH(QVariantMap, stored);
    QFETCH(QStringList, rows);
    QFETCH(QString, kembali);
    stored.insert(QStringLiteral("id_penjualan"), qlonglong(11));
    QVERIFY(
        printed(NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                              QStringLiteral("TOKO"), std::nullopt, stored, {})));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    QCOMPARE(totalsBlock(text), rows);
    QVERIFY2(hasRow(text, QStringLiteral("KEMBALI"), kembali), qPrintable(text.join('\n')));
}

// Values of types that are refused as numbers: text even when it holds digits, a list, a bool and
// a map. The value is placed in a receipt line, a stored sale row or a stored detail row.
void TestNotaPrinter::wrongTypeThrowsAndPrintsNothing_data() {
    QTest::addColumn<bool>("riwayat");
    QTest::addColumn<QString>("where"); // "line", "row" or "detail"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("qty as text") << false << QStringLiteral("line") << QStringLiteral("qty")
                                 << QVariant(QStringLiteral("3"));
    QTest::newRow("price as list")
        << false << QStringLiteral("line") << QStringLiteral("harga") << QVariant(QVariantList{1});
    QTest::newRow("discount as bool")
        << false << QStringLiteral("line") << QStringLiteral("diskon") << QVariant(true);
    QTest::newRow("subtotal as map")
        << false << QStringLiteral("line") << QStringLiteral("subtotal") << QVariant(QVariantMap());
    QTest::newRow("stored bayar as text")
        << true << QStringLiteral("row") << QStringLiteral("bayar")
        << QVariant(QStringLiteral("10000"));
    QTest::newRow("stored diterima as text")
        << true << QStringLiteral("row") << QStringLiteral("diterima")
        << QVariant(QStringLiteral("9000"));
    QTest::newRow("stored promo_nominal as text")
        << true << QStringLiteral("row") << QStringLiteral("promo_nominal")
        << QVariant(QStringLiteral("500"));
    QTest::newRow("stored ppn_nominal as list")
        << true << QStringLiteral("row") << QStringLiteral("ppn_nominal")
        << QVariant(QVariantList{1});
    QTest::newRow("stored jumlah as text")
        << true << QStringLiteral("detail") << QStringLiteral("jumlah")
        << QVariant(QStringLiteral("2"));
}

void TestNotaPrinter::wrongTypeThrowsAndPrintsNothing() {
    QFETCH(bool, riwayat);
    QFETCH(QString, where);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QString message;
    try {
        if (!riwayat) {
            NotaInput nota = sample();
            nota.items.first().insert(key, value);
            NotaPrinter::cetakNota(*m_registry, nota);
        } else {
            // A minimal valid sale and detail. The bad value then goes into whichever map where
            // names, so only that one key is wrong.
            QVariantMap penjualan = {{QStringLiteral("id_penjualan"), qlonglong(5)},
                                     {QStringLiteral("total_harga"), qlonglong(9000)},
                                     {QStringLiteral("bayar"), qlonglong(10000)}};
            QVariantMap detail = {{QStringLiteral("nama_produk"), QStringLiteral("Roti")},
                                  {QStringLiteral("jumlah"), qlonglong(1)},
                                  {QStringLiteral("harga_jual"), qlonglong(9000)},
                                  {QStringLiteral("subtotal"), qlonglong(9000)}};
            (where == QStringLiteral("row") ? penjualan : detail).insert(key, value);
            NotaPrinter::cetakDariRiwayat(*m_registry, std::nullopt, std::nullopt,
                                          QStringLiteral("TOKO"), std::nullopt, penjualan,
                                          {detail});
        }
        // Reached only if neither call throws.
        QFAIL("no error for a value of the wrong type");
    } catch (const AppError& error) {
        message = error.message();
    }
    // The message must name the offending key. Only its start is compared.
    QVERIFY2(message.startsWith(QStringLiteral("Nilai \"%1\" bukan angka").arg(key)),
             qPrintable(message));
    // No job may reach the sink, so the type check has to happen before any PDF is handed over.
    QVERIFY(m_sink->jobs().isEmpty());
}

void TestNotaPrinter::cancelledPrintReturnsFalse() {
    // The sink refuses the job. The job must still be delivered once with a valid PDF, and the
    // result must be cancelled rather than an exception.
    m_sink->setAccept(false);
    std::optional<PrintResult> result;
    try {
        result = resultOf(NotaPrinter::cetakNota(*m_registry, sample()));
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    QCOMPARE(result, PrintResult::cancelled());
    QCOMPARE(m_sink->jobs().size(), 1);
    QCOMPARE(m_sink->jobs().first().name, QStringLiteral("Nota-TRX-42"));
    QVERIFY(m_sink->jobs().first().pdf.startsWith("%PDF-"));
}

void TestNotaPrinter::paintsOntoAnyPagedDevice_data() {
    QTest::addColumn<QSizeF>("paperMm");
    QTest::addColumn<qreal>("marginMm");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("severalSheets");
    QTest::newRow("A4 at 300 dpi, 10 mm margins") << QSizeF(210, 297) << 10.0 << 300 << false;
    QTest::newRow("58 mm roll at 203 dpi, no margins") << QSizeF(58, 300) << 0.0 << 203 << false;
    // 58 x 40 mm is shorter than the receipt, so this row expects several sheets.
    QTest::newRow("short sheets at 600 dpi") << QSizeF(58, 40) << 1.0 << 600 << true;
}

// A printer keeps the paper, margins and resolution chosen in its dialog: the receipt is drawn
// at its own size from the paper's corner, moved in only where the printer cannot print, and
// goes on over further sheets when the paper is shorter than the receipt.
void TestNotaPrinter::paintsOntoAnyPagedDevice() {
    QFETCH(QSizeF, paperMm);
    QFETCH(qreal, marginMm);
    QFETCH(int, dpi);
    QFETCH(bool, severalSheets);
    NotaInput nota = sample();
    nota.alamat = QStringLiteral("Jl. Merdeka 1");
    nota.namaKasir = QStringLiteral("Andi");
    nota.namaMember = QStringLiteral("Sari");
    nota.promo = 1000;
    nota.total = 20500;
    nota.kembalian = 29500;
    // buildDocument yields the receipt's own fitted PDF, which serves as the reference for the
    // painted one.
    const QString fitted = save(NotaPrinter::buildDocument(nota));

    QByteArray bytes;
    {
        // The inner scope destroys the writer and the buffer before bytes is saved.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QPdfWriter printer(&buffer);
        printer.setResolution(dpi);
        // ExactMatch keeps the custom paper size instead of snapping it to a nearby standard size.
        QVERIFY(printer.setPageLayout(
            QPageLayout(QPageSize(paperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                        QPageLayout::Millimeter)));
        NotaPrinter::paint(printer, nota);
    }
    const QString painted = save(bytes);
    // pdftotext spaces its columns by the page's width; the rows and their words must agree.
    const auto rows = [this](const QString& pdf) {
        QStringList found = lines(pdf);
        for (QString& row : found)
            row = row.simplified();
        return found;
    };
    QCOMPARE(rows(painted), rows(fitted));
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {painted}));
    // pdfinfo must report exactly one page if and only if severalSheets is false.
    QCOMPARE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), !severalSheets);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), painted,
         QDir(outputDir())
             .filePath(
                 QStringLiteral("nota_di_kertas_") +
                 QString::fromLatin1(QTest::currentDataTag())
                     .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")))});

    // Same fonts at any resolution: every word as wide as on the receipt's own PDF. On one
    // sheet every word sits where it does there, moved by the margin the printer needs; over
    // several, every word stays on its sheet.
    const QList<Word> own = words(fitted);
    const QList<Word> onPaper = words(painted);
    // The same word count means nothing is dropped or duplicated on the painted device.
    QCOMPARE(onPaper.size(), own.size());
    if (severalSheets) {
        // Across several sheets, positions cannot be compared with the reference. Instead, each
        // word is matched by its text to its reference width and must end above the paper's bottom
        // margin.
        QMap<QString, qreal> widths;
        for (const Word& word : own)
            widths.insert(word.text, word.box.width());
        for (const Word& word : onPaper) {
            QVERIFY2(widths.contains(word.text), qPrintable(word.text));
            QVERIFY2(qAbs(word.box.width() - widths.value(word.text)) < 0.3, qPrintable(word.text));
            QVERIFY2(word.box.bottom() <= (paperMm.height() - marginMm) * kPointsPerMm,
                     qPrintable(word.text));
        }
        return;
    }
    // The shift is how far the printer's margin exceeds the receipt's own margin, and it is never
    // negative. A larger printer margin moves every word right and down by the difference, while a
    // margin of zero leaves the words in place.
    const QPointF shift(std::max(0.0, marginMm - NotaPrinter::kMarginLeftMm) * kPointsPerMm,
                        std::max(0.0, marginMm - NotaPrinter::kMarginTopMm) * kPointsPerMm);
    for (qsizetype i = 0; i < own.size(); ++i) {
        QCOMPARE(onPaper.at(i).text, own.at(i).text);
        const QPointF moved = onPaper.at(i).box.topLeft() - own.at(i).box.topLeft();
        QVERIFY2(qAbs(moved.x() - shift.x()) < kTolerance &&
                     qAbs(moved.y() - shift.y()) < kTolerance,
                 qPrintable(QStringLiteral("%1 moved by %2, %3")
                                .arg(own.at(i).text)
                                .arg(moved.x())
                                .arg(moved.y())));
        QVERIFY2(qAbs(onPaper.at(i).box.width() - own.at(i).box.width()) < 0.3,
                 qPrintable(own.at(i).text));
    }
}

void TestNotaPrinter::missingPrintSinkThrows() {
    m_registry->remove<PrintSink>();
    // Cleared because the sink it pointed at is no longer in the registry.
    m_sink = nullptr;
    QString message;
    try {
        NotaPrinter::cetakNota(*m_registry, sample());
    } catch (const AppError& error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Layanan cetak tidak tersedia"));
}

void TestNotaPrinter::fromTransaksi() {
    NotaTransaksi transaksi;
    transaksi.idPenjualan = 42;
    transaksi.items = {line(QStringLiteral("Gula"), 2, 15000, 29000, 500)};
    transaksi.subtotal = 29000;
    transaksi.diskon = 1000;
    transaksi.promo = 2000;
    transaksi.ppn = 2640;
    // 29000 - 1000 - 2000 + 2640 = 28640. bayar 27500 falls short, so the stored kembalian is
    // -1140.
    transaksi.total = 28640;
    transaksi.bayar = 27500;
    transaksi.kembalian = -1140;
    transaksi.namaMember = QStringLiteral("Sari");
    transaksi.namaKasir = QStringLiteral("Andi");
    Setting setting;
    setting.nama_perusahaan = QStringLiteral("Warung Bu Tini");
    setting.alamat = QStringLiteral("Jl. Kenanga 3");
    setting.telepon = QStringLiteral("0274-123");
    transaksi.setting = setting;
    const QDateTime waktu(QDate(2024, 3, 5), QTime(14, 7));

    const NotaInput nota = NotaPrinter::fromTransaksi(transaksi, waktu);
    QCOMPARE(nota.namaToko, QStringLiteral("Warung Bu Tini"));
    QCOMPARE(nota.alamat, std::optional<QString>(QStringLiteral("Jl. Kenanga 3")));
    QCOMPARE(nota.telepon, std::optional<QString>(QStringLiteral("0274-123")));
    QCOMPARE(nota.nomor, QStringLiteral("42"));
    QCOMPARE(nota.waktu, waktu);
    QCOMPARE(nota.namaKasir, std::optional<QString>(QStringLiteral("Andi")));
    QCOMPARE(nota.namaMember, std::optional<QString>(QStringLiteral("Sari")));
    QCOMPARE(nota.items, transaksi.items);
    QCOMPARE(nota.subtotal, qint64(29000));
    QCOMPARE(nota.diskon, qint64(1000));
    QCOMPARE(nota.promo, qint64(2000));
    QCOMPARE(nota.ppn, qint64(2640));
    QCOMPARE(nota.total, qint64(28640));
    QCOMPARE(nota.bayar, qint64(27500));
    // A negative change is shown as 0.
    QCOMPARE(nota.kembalian, qint64(0));

    QVERIFY(printed(NotaPrinter::cetakNota(*m_registry, nota)));
    QCOMPARE(m_sink->jobs().last().name, QStringLiteral("Nota-TRX-42"));
    const QStringList text = lines(save(m_sink->jobs().last().pdf));
    // The store name from the setting is printed in capitals as the first line, and the telephone
    // gets the Telp: prefix.
    QVERIFY(text.startsWith(QStringLiteral("WARUNG BU TINI")));
    QVERIFY(text.contains(QStringLiteral("Telp: 0274-123")));
    QCOMPARE(totalsBlock(text), (QStringList{"Subtotal 29.000", "Diskon -1.000", "Promo -2.000",
                                             "PPN +2.640", "TOTAL 28.640"}));
    QVERIFY(hasRow(text, QStringLiteral("KEMBALI"), QStringLiteral("0")));
}

// With no setting, the store name defaults to TOKO and the address and telephone stay unset. A
// positive kembalian passes through unchanged.
void TestNotaPrinter::fromTransaksiWithoutSettings() {
    NotaTransaksi transaksi;
    transaksi.idPenjualan = 3;
    transaksi.kembalian = 1500;
    const NotaInput nota = NotaPrinter::fromTransaksi(transaksi, QDateTime());
    QCOMPARE(nota.namaToko, QStringLiteral("TOKO"));
    QVERIFY(!nota.alamat);
    QVERIFY(!nota.telepon);
    QVERIFY(!nota.namaKasir);
    QVERIFY(!nota.namaMember);
    QCOMPARE(nota.kembalian, qint64(1500));
}

void TestNotaPrinter::formatAngka_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0");
    QTest::newRow("500") << qint64(500) << QStringLiteral("500");
    QTest::newRow("12500") << qint64(12500) << QStringLiteral("12.500");
    QTest::newRow("1000000") << qint64(1000000) << QStringLiteral("1.000.000");
    QTest::newRow("-1500") << qint64(-1500) << QStringLiteral("-1.500");
    QTest::newRow("-500") << qint64(-500) << QStringLiteral("-500");
    // The qint64 minimum has a magnitude that does not fit in qint64, yet it must still be
    // formatted in full with dots every three digits.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                              << QStringLiteral("-9.223.372.036.854.775.808");
}

void TestNotaPrinter::formatAngka() {
    QFETCH(qint64, amount);
    QFETCH(QString, expected);
    QCOMPARE(NotaPrinter::formatAngka(amount), expected);
}

// Integer types of either signedness are taken as they are. Reals are cut toward zero (2.9 to 2,
// -2.9 to -2), and missing or null values give the fallback.
void TestNotaPrinter::angka_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("fallback");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("int") << QVariant(int(3)) << qint64(0) << qint64(3);
    QTest::newRow("qlonglong") << QVariant(qlonglong(9000000000LL)) << qint64(0)
                               << qint64(9000000000LL);
    QTest::newRow("uint") << QVariant(uint(7)) << qint64(0) << qint64(7);
    QTest::newRow("qulonglong") << QVariant(qulonglong(12)) << qint64(0) << qint64(12);
    QTest::newRow("double") << QVariant(2.9) << qint64(0) << qint64(2);
    QTest::newRow("negative double") << QVariant(-2.9) << qint64(0) << qint64(-2);
    QTest::newRow("float") << QVariant(float(5.5)) << qint64(0) << qint64(5);
    QTest::newRow("missing") << QVariant() << qint64(7) << qint64(7);
    // A valid but null LongLong variant also takes the fallback, -1 here.
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::LongLong)) << qint64(-1) << qint64(-1);
}

void TestNotaPrinter::angka() {
    QFETCH(QVariant, value);
    QFETCH(qint64, fallback);
    QFETCH(qint64, expected);
    QCOMPARE(NotaPrinter::angka(value, fallback), expected);
}

// Text, bool and lists are refused by type, with text values quoted in the message. An unsigned
// value above the qint64 maximum, a real beyond its range and NaN each get their own message.
void TestNotaPrinter::angkaRefusesOtherTypes_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("digits as text")
        << QVariant(QStringLiteral("5")) << QStringLiteral("Nilai bukan angka: \"5\"");
    QTest::newRow("bool") << QVariant(false) << QStringLiteral("Nilai bukan angka: bool");
    QTest::newRow("list") << QVariant(QVariantList{1, 2})
                          << QStringLiteral("Nilai bukan angka: QVariantList");
    QTest::newRow("too big unsigned")
        << QVariant(std::numeric_limits<qulonglong>::max())
        << QStringLiteral("Nilai terlalu besar: 18446744073709551615");
    QTest::newRow("huge real") << QVariant(1e30)
                               << QStringLiteral("Nilai di luar jangkauan: 1e+30");
    QTest::newRow("not a number") << QVariant(std::nan(""))
                                  << QStringLiteral("Nilai di luar jangkauan: nan");
}

void TestNotaPrinter::angkaRefusesOtherTypes() {
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    // Stays empty when angka does not throw, so the comparison fails.
    QString thrown;
    try {
        NotaPrinter::angka(value, 0);
    } catch (const AppError& error) {
        thrown = error.message();
    }
    QCOMPARE(thrown, message);
}

// Generates main, which creates the application object QtTest needs and runs every private slot of
// TestNotaPrinter in declaration order.
QTEST_MAIN(TestNotaPrinter)
#include "test_nota_printer.moc"
