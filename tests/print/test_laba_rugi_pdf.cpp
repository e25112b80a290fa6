/*
 * Checks the profit-and-loss report PDF that buildLabaRugiPdf builds from a LabaRugiPdfInput.
 * Helpers assemble a three-day period (with or without supplier debts, optionally pushed into a
 * loss) and a full year of days. Each document is saved to a numbered file in a per-test temporary
 * directory, and poppler tools read back page sizes, fonts, laid-out text lines and word boxes.
 * Most checks match whole lines with row(), which allows any run of spaces between words, because
 * pdftotext -layout pads columns. The helpers recompute LabaRugiData with LabaRugiData::of after
 * every change to rows or debts.
 */
#include "core/utils/format_helper.h"
#include "pdf_probe.h"
#include "print/laba_rugi_pdf.h"
#include "test_output.h"

#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using pdf_probe::run;

// pdftotext's word boxes are a fraction of a point off the drawn glyphs.
constexpr qreal kTolerance = 1;

// Fills the row in parameter order: tanggal as text, trx, penjualan, hpp, pembelian, pengeluaran.
DayRow day(const QString& tanggal, qint64 trx, qint64 penjualan, qint64 hpp, qint64 pembelian,
           qint64 pengeluaran) {
    return {tanggal, trx, penjualan, hpp, pembelian, pengeluaran};
}

// Fills a debt row with the id, the creation date, the total passed for two fields in a row, the
// fixed string "hutang" and the supplier. nullopt stands for a missing date, amount or supplier.
HutangRow hutang(qint64 id, std::optional<QString> createdAt, std::optional<qint64> total,
                 std::optional<QString> supplier) {
    return {id,    std::move(createdAt),     std::move(total),
            total, QStringLiteral("hutang"), std::move(supplier)};
}

// Three days of March 2025: revenue 2.000.000, cost 1.200.000, expenses 600.000 (net 200.000,
// margins 40.0 and 10.0 %), a purchase-only day in between; `extraExpense` on the first day
// turns the period into a loss.
LabaRugiPdfInput shortPeriod(bool withDebts, qint64 extraExpense = 0) {
    LabaRugiPdfInput input;
    // Day 3 on its own loses 1.000.000 - 600.000 - 550.000 = 150.000. extraExpense 400.000 makes
    // the period's net -200.000, and 200.000 makes it exactly 0.
    input.dailyRows = {
        day(QStringLiteral("2025-03-01"), 5, 1000000, 600000, 0, 50000 + extraExpense),
        day(QStringLiteral("2025-03-02"), 0, 0, 0, 2000000, 0),
        day(QStringLiteral("2025-03-03"), 7, 1000000, 600000, 0, 550000)};
    if (withDebts)
        input.hutangList = {
            hutang(7, QStringLiteral("2025-03-02T10:15:00.000000"), 1500000,
                   QStringLiteral("PT Sumber Rejeki")),
            hutang(9, std::nullopt, 250000, std::nullopt),
            hutang(11, QStringLiteral("2025-3"), std::nullopt, QStringLiteral("CV Maju")),
        };
    // LabaRugiData is derived from the rows and debts, so it is built after both are set; building
    // it earlier would leave stale totals.
    input.labaRugi = LabaRugiData::of(input.dailyRows, input.hutangList);
    input.startDate = QDate(2025, 3, 1);
    input.endDate = QDate(2025, 3, 3);
    input.printDate = QDate(2025, 3, 4);
    input.storeName = QStringLiteral("Toko Maju Jaya");
    input.storeAddress = QStringLiteral("Jl. Merdeka No. 1, Bandung");
    return input;
}

// Every day of 2025, each with sales and some with a loss.
LabaRugiPdfInput wholeYear() {
    // Keeps shortPeriod's store, address and three debts, and replaces only the days.
    LabaRugiPdfInput input = shortPeriod(true);
    input.dailyRows.clear();
    for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1)) {
        const qint64 n = d.dayOfYear();
        // For day n: 250 + n % 100 transactions, sales of 80.000.000 + n * 1000 against a fixed
        // cost of 60.000.000, purchases of 5.000.000 when n is a multiple of 3, and expenses of
        // 30.000.000 when n is a multiple of 7. Day 7 thus nets 80.007.000 - 60.000.000 -
        // 30.000.000 = -9.993.000.
        input.dailyRows.append(day(fmtDate(d), 250 + n % 100, 80000000 + n * 1000, 60000000,
                                   n % 3 ? 0 : 5000000, n % 7 ? 100000 : 30000000));
    }
    // A name far wider than its column.
    input.hutangList.append(hutang(12, QStringLiteral("2025-03-05T09:00:00.000000"), 1000,
                                   QStringLiteral("PT Sumber Rejeki Nusantara ").repeated(6)));
    input.labaRugi = LabaRugiData::of(input.dailyRows, input.hutangList);
    input.startDate = QDate(2025, 1, 1);
    input.endDate = QDate(2025, 12, 31);
    // The print date falls in the next year, so the footer shows both years.
    input.printDate = QDate(2026, 1, 2);
    return input;
}

// A line of the laid-out text made of these words with any spacing between them.
QRegularExpression row(const QStringList& words) {
    QStringList escaped;
    for (const QString& word : words)
        escaped.append(QRegularExpression::escape(word));
    // For {"TOTAL", "HUTANG"} this gives ^TOTAL\s+HUTANG$. Escaping keeps dots and parentheses in
    // words like "1.500.000" or "(-)" literal, and the anchors make the pattern cover the whole
    // trimmed line rather than a part of it.
    return QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral("\\s+")) +
                              QStringLiteral("$"));
}

bool hasLine(const QStringList& lines, const QRegularExpression& pattern) {
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const QString& l) { return pattern.match(l).hasMatch(); });
}

QStringList layoutLines(const QString& text) {
    // Trims each line and drops blank ones, so the anchored row patterns see lines without the
    // layout's leading padding.
    QStringList found;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QString trimmed = l.trimmed();
        if (!trimmed.isEmpty())
            found.append(trimmed);
    }
    return found;
}

} // namespace

class TestLabaRugiPdf final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // First, so that the embedded fonts are loaded on the worker thread.
    void backgroundBuildGivesTheSameDocument();
    void everyPageIsA4Portrait();
    void usesTheEmbeddedSansFont();
    void pageHeader_data();
    void pageHeader();
    void sectionsAreNumbered_data();
    void sectionsAreNumbered();
    void computationLines_data();
    void computationLines();
    void summaryShowsTheNetWithoutSign_data();
    void summaryShowsTheNetWithoutSign();
    void debtRows_data();
    void debtRows();
    void dayRowsAndTotal();
    void yearFlowsOverPagesWithHeadersOnEach();
    void manyDebtsFlowUnderTheirHeaderRow();
    void contentStaysInsideTheMargins();
    void fileName();
    void pagesAsPictures();

private:
    QString save(const QByteArray& pdf);
    int pageCount(const QString& pdf);
    QStringList pageLines(const QString& pdf, int page);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Numbers every save, so several documents within one test get distinct file names.
    int m_files = 0;
};

// Stops the suite early when a poppler tool the checks shell out to is absent.
void TestLabaRugiPdf::initTestCase() {
    QVERIFY2(pdf_probe::missingTools({"pdfinfo", "pdftotext", "pdftoppm", "pdffonts"}).isEmpty(),
             "poppler-utils is needed (scripts/setup.sh installs it)");
}

void TestLabaRugiPdf::init() {
    // A fresh temporary directory for each test slot.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestLabaRugiPdf::save(const QByteArray& pdf) {
    const QString path = m_dir->filePath(QStringLiteral("laba-rugi-%1.pdf").arg(m_files++));
    // An empty path signals a failed write.
    return pdf_probe::write(path, pdf) ? path : QString();
}

int TestLabaRugiPdf::pageCount(const QString& pdf) {
    // Gives 0 when pdfinfo prints no page count, because toInt on an empty capture returns 0.
    static const QRegularExpression pattern(QStringLiteral("Pages:\\s+(\\d+)"));
    return pattern.match(QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf})))
        .captured(1)
        .toInt();
}

QStringList TestLabaRugiPdf::pageLines(const QString& pdf, int page) {
    // -layout keeps each table row on one line. -f and -l limit the output to one page, and "-"
    // sends the text to standard output.
    return layoutLines(QString::fromUtf8(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")})));
}

void TestLabaRugiPdf::everyPageIsA4Portrait() {
    // The whole year is used so the check spans several pages.
    const QString pdf = save(buildLabaRugiPdf(wholeYear()));
    const int pages = pageCount(pdf);
    QVERIFY(pages > 1);
    // With -f and -l, pdfinfo prints a size and a rotation line for every page in the range, not
    // just the first.
    const QString info = QString::fromUtf8(
        run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QString::number(pages), pdf}));
    // Qt keeps page sizes in whole points: A4 (595.28 x 841.89) is written as 595 x 842.
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+595 x 842 pts"));
    // Exactly one A4 size line and one zero-rotation line per page.
    QCOMPARE(info.count(size), pages);
    QCOMPARE(info.count(QRegularExpression(QStringLiteral("Page\\s+\\d+ rot:\\s+0\\n"))), pages);
}

void TestLabaRugiPdf::usesTheEmbeddedSansFont() {
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(true)));
    const QString fonts = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdf}));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(fonts));
    // pdffonts prints two header lines, then one row per font.
    const QStringList rows = fonts.split(QLatin1Char('\n')).mid(2);
    for (const QString& l : rows) {
        if (l.trimmed().isEmpty())
            continue;
        QVERIFY2(l.startsWith(QStringLiteral("LiberationSans")),
                 qPrintable(QStringLiteral("another font: ") + l));
        // The pattern finds "yes" in the emb column followed by the sub and uni columns, so every
        // font must be embedded.
        QVERIFY2(
            l.contains(QRegularExpression(QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s"))),
            qPrintable(QStringLiteral("not embedded: ") + l));
    }
}

void TestLabaRugiPdf::pageHeader_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("with address") << QStringLiteral("Jl. Merdeka No. 1, Bandung");
    QTest::newRow("without address") << QString();
}

void TestLabaRugiPdf::pageHeader() {
    QFETCH(QString, address);
    LabaRugiPdfInput input = shortPeriod(false);
    input.storeAddress = address;
    const QString pdf = save(buildLabaRugiPdf(input));
    const QStringList lines = pageLines(pdf, 1);
    QVERIFY2(lines.size() > 3, qPrintable(lines.join('\n')));
    // The store name and the report title share one line.
    QVERIFY2(hasLine(lines, row({"Toko", "Maju", "Jaya", "LAPORAN", "LABA", "RUGI"})),
             qPrintable(lines.join('\n')));
    const QString periode = QStringLiteral("Periode: 1 Mar 2025 - 3 Mar 2025");
    const QString dicetak = QStringLiteral("Dicetak: 4 Mar 2025");
    // Without an address, the period stands alone on its line and no trace of the address remains.
    // With one, the address and the period share a line.
    if (address.isEmpty()) {
        QVERIFY2(lines.contains(periode), qPrintable(lines.join('\n')));
        QVERIFY(!lines.join('\n').contains(QStringLiteral("Merdeka")));
    } else {
        QVERIFY2(hasLine(lines, row(address.split(' ') + periode.split(' '))),
                 qPrintable(lines.join('\n')));
    }
    QVERIFY2(lines.contains(dicetak), qPrintable(lines.join('\n')));
}

void TestLabaRugiPdf::sectionsAreNumbered_data() {
    QTest::addColumn<bool>("withDebts");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("absent");
    // With debts, the debt section takes number 3 and the day detail moves to 4.
    QTest::newRow("with debts") << true
                                << QStringList{"1. Ringkasan Eksekutif", "2. Perhitungan Laba Rugi",
                                               "3. Hutang Supplier (Belum Dibayar)",
                                               "4. Detail Per Hari"}
                                << QStringList{"3. Detail Per Hari"};
    QTest::newRow("without debts")
        << false
        << QStringList{"1. Ringkasan Eksekutif", "2. Perhitungan Laba Rugi", "3. Detail Per Hari"}
        << QStringList{"Hutang Supplier", "TOTAL HUTANG", "Catatan:", "4. Detail Per Hari"};
}

void TestLabaRugiPdf::sectionsAreNumbered() {
    QFETCH(bool, withDebts);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, absent);
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(withDebts)));
    const QStringList lines = pdf_probe::lines(pdf);
    // In this order, each on a line of its own.
    qsizetype at = -1;
    for (const QString& title : titles) {
        const qsizetype found = lines.indexOf(title, at + 1);
        QVERIFY2(found > at, qPrintable(title + QStringLiteral(" in\n") + lines.join('\n')));
        at = found;
    }
    for (const QString& text : absent)
        QVERIFY2(!lines.join('\n').contains(text), qPrintable(text));
}

void TestLabaRugiPdf::computationLines_data() {
    QTest::addColumn<qint64>("extraExpense");
    QTest::addColumn<QStringList>("expected");
    // Revenue 2.000.000, cost 1.200.000: gross 800.000 (40.0 %).
    QTest::newRow("profit") << qint64(0)
                            << QStringList{
                                   "Penjualan Bersih Rp 2.000.000",
                                   "Omzet setelah diskon, exclude return (12 trx)",
                                   "(-) HPP / Modal Barang Terjual - Rp 1.200.000",
                                   "Harga Beli x Jumlah per produk yang terjual",
                                   "LABA KOTOR Rp 800.000",
                                   "Margin kotor 40.0%",
                                   "(-) Pengeluaran Operasional - Rp 600.000",
                                   "Listrik, gaji, sewa, transport, dll",
                                   "LABA BERSIH Rp 200.000",
                                   "Penjualan - HPP - Pengeluaran | Margin 10.0%",
                               };
    // Expenses 1.000.000: net -200.000 (-10.0 %).
    QTest::newRow("loss") << qint64(400000)
                          << QStringList{
                                 "(-) Pengeluaran Operasional - Rp 1.000.000",
                                 "LABA BERSIH -Rp 200.000",
                                 "Penjualan - HPP - Pengeluaran | Margin -10.0%",
                             };
}

void TestLabaRugiPdf::computationLines() {
    QFETCH(qint64, extraExpense);
    QFETCH(QStringList, expected);
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(false, extraExpense)));
    const QStringList lines = pdf_probe::lines(pdf);
    // Searching starts at the section title and each expected line must come after the previous
    // match, so text from earlier sections cannot satisfy it.
    qsizetype at = lines.indexOf(QStringLiteral("2. Perhitungan Laba Rugi"));
    QVERIFY(at >= 0);
    for (const QString& text : expected) {
        // Splitting on spaces lets "(-)", "-" and "Rp" sit any distance apart in the laid-out
        // line.
        const QRegularExpression pattern = row(text.split(' '));
        const auto found =
            std::find_if(lines.cbegin() + at + 1, lines.cend(),
                         [&](const QString& l) { return pattern.match(l).hasMatch(); });
        QVERIFY2(found != lines.cend(),
                 qPrintable(text + QStringLiteral(" in\n") + lines.join('\n')));
        at = found - lines.cbegin();
    }
}

void TestLabaRugiPdf::summaryShowsTheNetWithoutSign_data() {
    QTest::addColumn<qint64>("extraExpense");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // The amount is shown without its sign: "UNTUNG" or "RUGI" carries the direction, a net of 0
    // counts as UNTUNG, and the margin keeps its sign.
    QTest::newRow("profit") << qint64(0)
                            << "UNTUNG BERSIH 12 transaksi penjualan | Margin bersih 10.0%"
                            << "Rp 200.000";
    QTest::newRow("loss") << qint64(400000)
                          << "RUGI BERSIH 12 transaksi penjualan | Margin bersih -10.0%"
                          << "Rp 200.000";
    QTest::newRow("break-even") << qint64(200000)
                                << "UNTUNG BERSIH 12 transaksi penjualan | Margin bersih 0.0%"
                                << "Rp 0";
}

void TestLabaRugiPdf::summaryShowsTheNetWithoutSign() {
    QFETCH(qint64, extraExpense);
    QFETCH(QString, left);
    QFETCH(QString, right);
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(false, extraExpense)));
    const QList<pdf_probe::Word> words = pdf_probe::words(pdf, 1);
    // Finds a heading by its first two words and returns its top, or -1 when absent, which fails
    // the check below.
    const auto topOf = [&](const QString& first, const QString& second) {
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (words.at(i).text == first && words.at(i + 1).text == second)
                return words.at(i).box.top();
        }
        return -1.0;
    };
    const qreal from = topOf(QStringLiteral("1."), QStringLiteral("Ringkasan"));
    const qreal to = topOf(QStringLiteral("2."), QStringLiteral("Perhitungan"));
    QVERIFY(from > 0 && to > from);
    // The box's words at the left half and at the right half of the page, top to bottom.
    QStringList atLeft, atRight;
    for (const pdf_probe::Word& word : words) {
        // Words strictly between the two headings are kept; from + 1 excludes the first heading's
        // own words. They are split at x = 297, half of 595 in integer arithmetic, keeping
        // pdftotext's word order.
        if (word.box.top() > from + 1 && word.box.bottom() < to)
            (word.box.center().x() < 595 / 2 ? atLeft : atRight).append(word.text);
    }
    QCOMPARE(atLeft.join(' '), left);
    QCOMPARE(atRight.join(' '), right);
}

void TestLabaRugiPdf::debtRows_data() {
    QTest::addColumn<QString>("expected");
    QTest::newRow("supplier and date")
        << QStringLiteral("1 PT Sumber Rejeki 2 Mar 2025 Rp 1.500.000");
    // A missing supplier and a missing date each print "-".
    QTest::newRow("deleted supplier, no date") << QStringLiteral("2 - - Rp 250.000");
    // The date "2025-3" prints "-" and the missing amount prints Rp 0.
    QTest::newRow("short date, no amount") << QStringLiteral("3 CV Maju - Rp 0");
    QTest::newRow("total") << QStringLiteral("TOTAL HUTANG Rp 1.750.000");
    QTest::newRow("note") << QStringLiteral("Catatan: Hutang tidak mengurangi laba. Ini adalah "
                                            "kewajiban yang harus dibayar terpisah.");
    QTest::newRow("header row") << QStringLiteral("No Supplier Tanggal Jumlah Hutang");
}

void TestLabaRugiPdf::debtRows() {
    QFETCH(QString, expected);
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(true)));
    const QStringList lines = pdf_probe::lines(pdf);
    // Limits the search to the debt section, from its title up to the next section's title.
    const qsizetype from = lines.indexOf(QStringLiteral("3. Hutang Supplier (Belum Dibayar)"));
    const qsizetype to = lines.indexOf(QStringLiteral("4. Detail Per Hari"));
    QVERIFY(from >= 0 && to > from);
    QVERIFY2(hasLine(lines.mid(from, to - from), row(expected.split(' '))),
             qPrintable(lines.mid(from, to - from).join('\n')));
}

void TestLabaRugiPdf::dayRowsAndTotal() {
    const QString pdf = save(buildLabaRugiPdf(shortPeriod(false)));
    const QStringList lines = pdf_probe::lines(pdf);
    const qsizetype at = lines.indexOf(QStringLiteral("3. Detail Per Hari"));
    QVERIFY(at >= 0);
    // Day 1 nets 1.000.000 - 600.000 - 50.000 = 350.000 and day 3 nets -150.000. The purchase-only
    // day shows zeros, since its 2.000.000 purchase appears in none of these columns.
    const QStringList expected{
        "No Tanggal Trx Penjualan HPP Pengeluaran Laba Bersih",
        "1 1 Mar 2025 5 Rp 1.000.000 Rp 600.000 Rp 50.000 Rp 350.000",
        "2 2 Mar 2025 0 Rp 0 Rp 0 Rp 0 Rp 0",
        "3 3 Mar 2025 7 Rp 1.000.000 Rp 600.000 Rp 550.000 -Rp 150.000",
        "TOTAL 12 Rp 2.000.000 Rp 1.200.000 Rp 600.000 Rp 200.000",
    };
    // Rows must follow the title immediately, one per line. lines.value returns an empty string
    // past the end, so a short table fails the match instead of reading out of range.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(row(expected.at(i).split(' ')).match(lines.value(at + 1 + i)).hasMatch(),
                 qPrintable(expected.at(i) + QStringLiteral(" vs ") + lines.value(at + 1 + i)));
    // A footer line with store, title, period and print date.
    QVERIFY2(hasLine(lines, row({"Toko", "Maju", "Jaya", "-", "Laporan", "Laba", "Rugi", "1", "Mar",
                                 "2025", "-", "3", "Mar", "2025", "Dicetak:", "4", "Mar", "2025"})),
             qPrintable(lines.join('\n')));
}

void TestLabaRugiPdf::yearFlowsOverPagesWithHeadersOnEach() {
    const LabaRugiPdfInput input = wholeYear();
    // 2025 has 365 days.
    QCOMPARE(input.dailyRows.size(), 365);
    const QString pdf = save(buildLabaRugiPdf(input));
    const int pages = pageCount(pdf);
    QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));

    // Captures a day row's number and its date label.
    const QRegularExpression dayRow(QStringLiteral("^(\\d+)\\s+(\\d+ \\w+ 2025)\\s+\\d+\\s+Rp"));
    const QRegularExpression closing =
        row({"Toko", "Maju", "Jaya", "-", "Laporan", "Laba", "Rugi", "1", "Jan", "2025", "-", "31",
             "Des", "2025", "Dicetak:", "2", "Jan", "2026"});
    const QRegularExpression tableHead =
        row({"No", "Tanggal", "Trx", "Penjualan", "HPP", "Pengeluaran", "Laba", "Bersih"});
    int nextDay = 1;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pageLines(pdf, page);
        const QString where = QStringLiteral("page %1:\n").arg(page) + lines.join('\n');
        QVERIFY2(hasLine(lines, row({"Toko", "Maju", "Jaya", "LAPORAN", "LABA", "RUGI"})),
                 qPrintable(where));
        QVERIFY2(hasLine(lines, row({"Jl.", "Merdeka", "No.", "1,", "Bandung", "Periode:", "1",
                                     "Jan", "2025", "-", "31", "Des", "2025"})),
                 qPrintable(where));
        QVERIFY2(lines.contains(QStringLiteral("Dicetak: 2 Jan 2026")), qPrintable(where));
        // The footer line appears only on the last page.
        QCOMPARE(hasLine(lines, closing), page == pages);

        // Day rows continue in order; a page holding any starts with the table's header row.
        qsizetype firstDay = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = dayRow.match(lines.at(i));
            if (!m.hasMatch())
                continue;
            if (firstDay < 0)
                firstDay = i;
            // Numbers run on from page to page without gap or repeat, and each date label equals
            // fmtDateLabel of that row's date.
            QCOMPARE(m.captured(1).toInt(), nextDay);
            QCOMPARE(m.captured(2), fmtDateLabel(input.dailyRows.at(nextDay - 1).tanggal));
            ++nextDay;
        }
        // A page holding day rows must repeat the table header above the first of them.
        if (firstDay >= 0)
            QVERIFY2(lines.indexOf(tableHead) >= 0 && lines.indexOf(tableHead) < firstDay,
                     qPrintable(where));
    }
    // 366 after the loop means all 365 rows appeared, once each.
    QCOMPARE(nextDay, 366);
    QVERIFY(hasLine(pageLines(pdf, pages), QRegularExpression(QStringLiteral("^TOTAL\\s+\\d+"))));
}

void TestLabaRugiPdf::manyDebtsFlowUnderTheirHeaderRow() {
    LabaRugiPdfInput input = shortPeriod(false);
    qint64 total = 0;
    // 150 debts of i * 1000 sum to 1000 * 150 * 151 / 2 = 11.325.000, the expected TOTAL HUTANG.
    for (int i = 1; i <= 150; ++i) {
        input.hutangList.append(hutang(i, QStringLiteral("2025-02-14T08:00:00.000000"), i * 1000,
                                       QStringLiteral("CV Pemasok %1").arg(i)));
        total += i * 1000;
    }
    input.labaRugi = LabaRugiData::of(input.dailyRows, input.hutangList);
    const QString pdf = save(buildLabaRugiPdf(input));
    const int pages = pageCount(pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

    const QRegularExpression debtRow(
        QStringLiteral("^(\\d+)\\s+CV Pemasok (\\d+)\\s+14 Feb 2025\\s+Rp ([\\d.]+)$"));
    const QRegularExpression tableHead = row({"No", "Supplier", "Tanggal", "Jumlah", "Hutang"});
    int next = 1;
    for (int page = 1; page <= pages; ++page) {
        const QStringList lines = pageLines(pdf, page);
        qsizetype first = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = debtRow.match(lines.at(i));
            if (!m.hasMatch())
                continue;
            first = first < 0 ? i : first;
            // Numbers of three digits stay whole in the narrow first column.
            QCOMPARE(m.captured(1).toInt(), next);
            QCOMPARE(m.captured(2).toInt(), next);
            QCOMPARE(QString(m.captured(3)).remove('.').toLongLong(), qint64(next) * 1000);
            ++next;
        }
        if (first >= 0) {
            const qsizetype head = lines.indexOf(tableHead);
            // The debt table's header row sits above the first debt row on every page that has
            // debts.
            QVERIFY2(head >= 0 && head < first, qPrintable(lines.join('\n')));
        }
    }
    // 151 means all 150 rows appeared in order.
    QCOMPARE(next, 151);
    QVERIFY(hasLine(pdf_probe::lines(pdf), row({"TOTAL", "HUTANG", formatRupiah(total)})));
}

void TestLabaRugiPdf::contentStaysInsideTheMargins() {
    const QString pdf = save(buildLabaRugiPdf(wholeYear()));
    // Without a page number, words reads every page of the document.
    const QList<pdf_probe::Word> words = pdf_probe::words(pdf);
    QVERIFY(words.size() > 1000);
    // The long supplier name is cut short before the date column.
    const auto cut = std::find_if(words.cbegin(), words.cend(), [](const pdf_probe::Word& w) {
        // U+2026 is the ellipsis that ends the cut supplier name.
        return w.text.endsWith(QChar(0x2026));
    });
    QVERIFY(cut != words.cend());
    // The search starts at the cut word, so "5" is the day of its date "5 Mar 2025". That day must
    // begin to the right of where the name ends.
    const auto date = std::find_if(
        cut, words.cend(), [](const pdf_probe::Word& w) { return w.text == QStringLiteral("5"); });
    QVERIFY(date != words.cend() && cut->box.right() < date->box.left());
    // The content area is the A4 page, 595 x 842 pt, less kMarginX at each side and kMarginY at
    // top and bottom. Every word of the document must lie inside it, give or take kTolerance.
    const QRectF content(laba_rugi_pdf::kMarginX, laba_rugi_pdf::kMarginY,
                         595 - 2 * laba_rugi_pdf::kMarginX, 842 - 2 * laba_rugi_pdf::kMarginY);
    const QRectF allowed = content.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance);
    for (const pdf_probe::Word& word : words)
        QVERIFY2(allowed.contains(word.box), qPrintable(QStringLiteral("%1 at %2,%3-%4,%5")
                                                            .arg(word.text)
                                                            .arg(word.box.left())
                                                            .arg(word.box.top())
                                                            .arg(word.box.right())
                                                            .arg(word.box.bottom())));
}

void TestLabaRugiPdf::backgroundBuildGivesTheSameDocument() {
    const LabaRugiPdfInput input = wholeYear();
    QFutureWatcher<QByteArray> watcher;
    // The spy records the signal, and its wait runs an event loop for up to 60 s so the watcher
    // can deliver it.
    QSignalSpy finished(&watcher, &QFutureWatcher<QByteArray>::finished);
    watcher.setFuture(buildLabaRugiPdfInBackground(input));
    // The window's thread stays free while the worker builds the pages.
    QVERIFY(finished.wait(60000));
    const QString inBackground = save(watcher.result());
    // The same input built on this thread, compared to the background result by extracted text.
    const QString here = save(buildLabaRugiPdf(input));
    QCOMPARE(pdf_probe::text(inBackground), pdf_probe::text(here));
    // Non-empty, so two empty texts cannot pass as equal.
    QVERIFY(!pdf_probe::text(here).isEmpty());
}

void TestLabaRugiPdf::fileName() {
    // Dates are written as yyyy-MM-dd, start first. The second case spans a change of year.
    QCOMPARE(labaRugiPdfFileName(QDate(2025, 3, 1), QDate(2025, 3, 31)),
             QStringLiteral("LabaRugi_2025-03-01_2025-03-31.pdf"));
    QCOMPARE(labaRugiPdfFileName(QDate(2024, 12, 9), QDate(2025, 1, 5)),
             QStringLiteral("LabaRugi_2024-12-09_2025-01-05.pdf"));
}

void TestLabaRugiPdf::pagesAsPictures() {
    PICTURES_ONLY();
    // Files go to the output directory rather than the temporary one, so they remain after the
    // run.
    const QString folder = outputDir();
    const struct {
        const char* name;
        LabaRugiPdfInput input;
    } documents[] = {{"laba-rugi-short-debts", shortPeriod(true)},
                     {"laba-rugi-short-loss", shortPeriod(false, 400000)},
                     {"laba-rugi-year", wholeYear()}};
    for (const auto& document : documents) {
        const QString pdf = QDir(folder).filePath(QString::fromLatin1(document.name) + ".pdf");
        QVERIFY(pdf_probe::write(pdf, buildLabaRugiPdf(document.input)));
        const int pages = pageCount(pdf);
        // Renders the first and last page at 110 dpi. For a one-page document, page 1 is rendered
        // twice under the same name.
        for (int page : {1, pages}) {
            const QString prefix =
                QDir(folder).filePath(QStringLiteral("%1-page%2").arg(document.name).arg(page));
            QVERIFY(!pdf_probe::render(pdf, prefix, 110, page).isNull());
        }
    }
}

QTEST_MAIN(TestLabaRugiPdf)
#include "test_laba_rugi_pdf.moc"
