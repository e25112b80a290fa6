/*
 * Renders a profit-and-loss statement into A4 PDF bytes. Statement owns the page: the running y
 * position, the bottom limit, and page turns that restore the painter's transform and redraw the
 * header. Table splits the page width into columns and redraws its header row when a row turns the
 * page. LabaRugiDocument draws the sections in a fixed order: summary box, computation box, the
 * optional supplier-debt table, the daily table, and a closing line. Pages turn only inside
 * need(), so the framed boxes depend on sectionTitle reserving their full height in advance.
 */
#include "print/laba_rugi_pdf.h"

#include "core/utils/format_helper.h"
#include "print/paper_painter.h"
#include "print/pdf_fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace laba_rugi_pdf;

namespace {

// The statement's palette: ink and grey for text, a light rule, green and red for signed results
// with tints for their boxes, and header colours for the two tables.
const QColor kInk(0x2C, 0x3E, 0x50);
const QColor kGrey(0x7F, 0x8C, 0x8D);
const QColor kRule(0xD5, 0xD8, 0xDC);
const QColor kGreen(0x1E, 0x84, 0x49);
const QColor kRed(0xC0, 0x39, 0x2B);
const QColor kGreenTint(0xEA, 0xF6, 0xEE);
const QColor kRedTint(0xFB, 0xEA, 0xE8);
const QColor kBand(0xEE, 0xF2, 0xF6);
const QColor kOrange(0xE6, 0x7E, 0x22);
const QColor kOrangeTint(0xFD, 0xEB, 0xD0);
const QColor kBlueGrey(0x34, 0x49, 0x5E);
const QColor kStripe(0xF4, 0xF6, 0xF7);
const QColor kTotalBand(0xE5, 0xE8, 0xEC);

// Spacing in points between the page header, sections, titles and the contents of boxes and cells.
constexpr qreal kHeaderRule = 1.5;
constexpr qreal kAfterHeader = 14;
constexpr qreal kBeforeSection = 16;
constexpr qreal kAfterSectionTitle = 6;
constexpr qreal kBoxPadding = 10;
constexpr qreal kLinePadding = 5;
constexpr qreal kCellPaddingX = 4;
constexpr qreal kCellPaddingY = 3.5;
// The debt table's number column and the day table's.
constexpr qreal kDebtNoWidth = 20;
constexpr qreal kDayNoWidth = 22;
// A table's title does not stand at the foot of a page without its header row and a few rows.
constexpr int kRowsWithTitle = 3;

// Zero counts as a gain and is drawn green.
QColor signColour(qint64 amount) {
    return amount < 0 ? kRed : kGreen;
}

// For the deduction lines: the given amount is prefixed with "- ".
QString minusRupiah(qint64 amount) {
    return QStringLiteral("- ") + formatRupiah(amount);
}

// The period the statement covers, as the header and the closing line print it.
QString dateLabel(const QDate& date) {
    return fmtDateLabel(fmtDate(date));
}

// A column is either fixed in points or takes a share by weight. Table's constructor works out the
// actual widths.
struct Column {
    qreal fixed = 0; // points; 0 for a share of what the fixed columns leave
    qreal weight = 0;
    Qt::Alignment align = Qt::AlignLeft;
    // Names may lose their end to an ellipsis; numbers and amounts are drawn smaller instead.
    bool mayCut = false;
};

// The defaults are ink and not bold. A cell with empty text is skipped when its row is drawn.
struct Cell {
    QString text;
    QColor colour = kInk;
    bool bold = false;
};

// The statement's pages: a painter drawing in points, the running position down the page and
// the page header that every page starts with.
class Statement final {
public:
    // The page rect is the full paper, since the writer has no margins; the statement's own
    // margins are applied here. The painter must already be begun, because its current transform
    // is captured as the point system for every page.
    Statement(QPdfWriter& writer, QPainter& painter, const LabaRugiPdfInput& input)
        : m_writer(writer), m_painter(painter), m_input(input),
          m_pageRect(writer.pageLayout().fullRectPoints()), m_left(kMarginX),
          m_width(m_pageRect.width() - 2 * kMarginX), m_bottom(m_pageRect.height() - kMarginY),
          m_points(painter.transform()) {}

    qreal left() const { return m_left; }
    qreal right() const { return m_left + m_width; }
    qreal width() const { return m_width; }
    qreal y() const { return m_y; }
    void down(qreal points) { m_y += points; }

    QFont font(qreal points, bool bold = false) const {
        return PdfFonts::sans(points, bold, m_writer.logicalDpiY());
    }
    // Metrics are taken on the writer, the same device the painter draws on.
    qreal lineHeight(const QFont& font) const { return QFontMetricsF(font, &m_writer).height(); }
    qreal advance(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, &m_writer).horizontalAdvance(text);
    }

    // "1 Mar 2025 - 31 Mar 2025".
    QString periodLabel() const {
        return dateLabel(m_input.startDate) + QStringLiteral(" - ") + dateLabel(m_input.endDate);
    }

    // Starts the first page with its header.
    void begin() { drawPageHeader(); }

    // Turns the page unless `height` more points fit above the bottom margin. True when it
    // turned.
    bool need(qreal height) {
        // A block fits when it ends exactly on the bottom limit. need() never moves y itself,
        // except through the page header on a turn.
        if (m_y + height <= m_bottom)
            return false;
        if (!m_writer.newPage())
            throw std::runtime_error("cannot add a page to the profit-and-loss PDF");
        // The captured transform is set again on the new page, then the header resets m_y below
        // itself.
        m_painter.setTransform(m_points);
        drawPageHeader();
        return true;
    }

    void text(const QRectF& box, Qt::Alignment align, const QFont& font, const QColor& colour,
              const QString& text) {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        // TextSingleLine keeps every box to one line. Anything too long is handled by fittedText
        // or elidedText, never by wrapping.
        m_painter.drawText(box, int(align) | Qt::TextSingleLine, text);
    }

    // Text that must be read whole (amounts): drawn smaller when the box is too narrow.
    void fittedText(const QRectF& box, Qt::Alignment align, QFont font, const QColor& colour,
                    const QString& value) {
        // For example, a value 120 points wide in an 80-point box is drawn at two thirds of the
        // font size. The wide > 0 check keeps an empty value from dividing by zero.
        const qreal wide = advance(font, value);
        if (wide > box.width() && wide > 0)
            font.setPointSizeF(font.pointSizeF() * box.width() / wide);
        text(box, align, font, colour, value);
    }

    // Text that may lose its end (names): cut with an ellipsis when the box is too narrow.
    void elidedText(const QRectF& box, Qt::Alignment align, const QFont& font, const QColor& colour,
                    const QString& value) {
        text(box, align, font, colour,
             QFontMetricsF(font, &m_writer).elidedText(value, Qt::ElideRight, box.width()));
    }

    void rule(qreal y, qreal thickness, const QColor& colour) {
        // A rule is a filled strip `thickness` tall, starting at y and spanning the content width.
        fill(QRectF(m_left, y, m_width, thickness), colour);
    }

    void fill(const QRectF& box, const QColor& colour) { m_painter.fillRect(box, colour); }

    // A box with rounded corners; what `contents` draws is kept inside them, under the border.
    void frame(const QRectF& box, const QColor& border, const QColor& background,
               const std::function<void()>& contents = {}) {
        constexpr qreal kRadius = 4;
        // Half a point is taken off each side, so the 1-point border stays inside `box`.
        const QRectF outline = box.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath rounded;
        rounded.addRoundedRect(outline, kRadius, kRadius);
        m_painter.fillPath(rounded, background);
        if (contents) {
            m_painter.save();
            // The clip keeps fills drawn by `contents` inside the rounded corners. save and
            // restore confine the clip to this call.
            m_painter.setClipPath(rounded, Qt::IntersectClip);
            contents();
            m_painter.restore();
        }
        // The border is drawn last, over whatever `contents` filled.
        m_painter.setPen(QPen(border, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(rounded);
    }

private:
    // Two columns, each half the width minus 6, leave a 12-point gutter. The store's name and
    // optional address go on the left; the title, period and print date go on the right.
    void drawPageHeader() {
        const qreal top = kMarginY;
        const qreal half = m_width / 2 - 6;

        const QFont storeFont = font(14, true);
        const QFont addressFont = font(8);
        qreal leftBottom = top + lineHeight(storeFont);
        elidedText(QRectF(m_left, top, half, lineHeight(storeFont)), Qt::AlignLeft | Qt::AlignTop,
                   storeFont, kInk, m_input.storeName);
        if (!m_input.storeAddress.isEmpty()) {
            elidedText(QRectF(m_left, leftBottom, half, lineHeight(addressFont)),
                       Qt::AlignLeft | Qt::AlignTop, addressFont, kGrey, m_input.storeAddress);
            leftBottom += lineHeight(addressFont);
        }

        const QFont titleFont = font(13, true);
        const QFont infoFont = font(8);
        const qreal rightLeft = right() - half;
        qreal rightBottom = top;
        const auto rightLine = [&](const QFont& f, const QColor& colour, const QString& value) {
            text(QRectF(rightLeft, rightBottom, half, lineHeight(f)), Qt::AlignRight | Qt::AlignTop,
                 f, colour, value);
            rightBottom += lineHeight(f);
        };
        rightLine(titleFont, kInk, QStringLiteral("LAPORAN LABA RUGI"));
        rightLine(infoFont, kInk, QStringLiteral("Periode: ") + periodLabel());
        rightLine(infoFont, kGrey, QStringLiteral("Dicetak: ") + dateLabel(m_input.printDate));

        // Content starts 4 points below the taller of the two columns, under a rule and a gap.
        m_y = std::max(leftBottom, rightBottom) + 4;
        rule(m_y, kHeaderRule, kInk);
        m_y += kHeaderRule + kAfterHeader;
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    const LabaRugiPdfInput& m_input;
    QRectF m_pageRect;
    qreal m_left;
    qreal m_width;
    qreal m_bottom;
    QTransform m_points;
    qreal m_y = 0;
};

// A table that flows over pages: its header row starts it and every page it continues on. Rows
// are told apart by their backgrounds, or by a hairline under each when `ruled`.
class Table final {
public:
    // Every row, the header included, is as tall as a bold 8-point line plus padding above and
    // below.
    Table(Statement& page, QList<Column> columns, QStringList headings, const QColor& headBack,
          bool ruled)
        : m_page(page), m_columns(std::move(columns)), m_headings(std::move(headings)),
          m_headBack(headBack), m_ruled(ruled), m_font(page.font(8)),
          m_boldFont(page.font(8, true)),
          m_rowHeight(page.lineHeight(m_boldFont) + 2 * kCellPaddingY) {
        // Fixed columns take their width first, and the rest is split by weight. In the debt table
        // on a 500-point width, each weight gets (500 - 20) / 7 ≈ 68.6. That makes Supplier about
        // 205.7 wide and the other two about 137.1 each.
        qreal fixed = 0;
        qreal weights = 0;
        for (const Column& column : m_columns) {
            fixed += column.fixed;
            weights += column.weight;
        }
        // With no weights at all, weighted columns get no width.
        const qreal perWeight = weights > 0 ? (page.width() - fixed) / weights : 0;
        qreal x = page.left();
        for (const Column& column : m_columns) {
            const qreal width = column.fixed > 0 ? column.fixed : column.weight * perWeight;
            m_lefts.append(x);
            m_widths.append(width);
            x += width;
        }
    }

    qreal rowHeight() const { return m_rowHeight; }

    // head() draws at the current y without checking for room. Callers reserve that room through
    // sectionTitle, and row() calls it right after a turn.
    void head() {
        drawRow(m_page.y(), m_headBack, [&](qsizetype i) {
            return Cell{m_headings.at(i), Qt::white, true};
        });
        m_page.down(m_rowHeight);
    }

    // On a page turn the table's header row follows the page header before the row itself.
    void row(const QList<Cell>& cells, const QColor& background) {
        if (m_page.need(m_rowHeight))
            head();
        // cells.value(i) returns an empty Cell for a missing index, so a short list leaves the
        // remaining columns blank.
        drawRow(m_page.y(), background, [&](qsizetype i) { return cells.value(i); });
        m_page.down(m_rowHeight);
    }

private:
    template <class CellOf> void drawRow(qreal y, const QColor& background, CellOf cellOf) {
        // An invalid colour, such as a default QColor, means no fill.
        if (background.isValid())
            m_page.fill(QRectF(m_page.left(), y, m_page.width(), m_rowHeight), background);
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const Cell cell = cellOf(i);
            if (cell.text.isEmpty())
                continue;
            const Column& column = m_columns.at(i);
            // The narrow number columns keep less room at their sides.
            const qreal padding = column.fixed > 0 ? kCellPaddingX / 2 : kCellPaddingX;
            const QRectF box(m_lefts.at(i) + padding, y, m_widths.at(i) - 2 * padding, m_rowHeight);
            const Qt::Alignment align = column.align | Qt::AlignVCenter;
            const QFont& font = cell.bold ? m_boldFont : m_font;
            // mayCut columns lose their end to an ellipsis; all other columns shrink their text to
            // fit.
            if (column.mayCut)
                m_page.elidedText(box, align, font, cell.colour, cell.text);
            else
                m_page.fittedText(box, align, font, cell.colour, cell.text);
        }
        // The hairline sits inside the row's bottom edge, so it does not push the next row down.
        if (m_ruled)
            m_page.rule(y + m_rowHeight - 0.5, 0.5, kRule);
    }

    Statement& m_page;
    QList<Column> m_columns;
    QStringList m_headings;
    QColor m_headBack;
    bool m_ruled;
    QFont m_font;
    QFont m_boldFont;
    qreal m_rowHeight;
    QList<qreal> m_lefts;
    QList<qreal> m_widths;
};

class LabaRugiDocument final {
public:
    LabaRugiDocument(Statement& page, const LabaRugiPdfInput& input)
        : m_page(page), m_input(input), m_data(input.labaRugi) {}

    // Sections are numbered in drawing order. The debt section takes a number only when there are
    // debts, so the daily table always follows with the next number.
    void draw() {
        m_page.begin();
        int section = 1;
        sectionTitle(section++, QStringLiteral("Ringkasan Eksekutif"), summaryHeight());
        summary();
        sectionTitle(section++, QStringLiteral("Perhitungan Laba Rugi"), computationHeight());
        computation();
        if (!m_input.hutangList.isEmpty())
            debts(section++);
        days(section);
        closingLine();
    }

private:
    // The section's title, kept on one page with the first `keepWith` points of its content.
    void sectionTitle(int number, const QString& title, qreal keepWith) {
        const QFont font = m_page.font(11, true);
        const qreal height = m_page.lineHeight(font);
        m_page.need(height + kAfterSectionTitle + keepWith);
        m_page.text(QRectF(m_page.left(), m_page.y(), m_page.width(), height),
                    Qt::AlignLeft | Qt::AlignTop, font, kInk,
                    QString::number(number) + QStringLiteral(". ") + title);
        m_page.down(height + kAfterSectionTitle);
    }

    void endSection() { m_page.down(kBeforeSection); }

    // This must match summary()'s layout: the taller of the stacked result and detail lines and
    // the 18-point amount, plus padding above and below.
    qreal summaryHeight() const {
        const qreal textHeight =
            m_page.lineHeight(m_page.font(12, true)) + 2 + m_page.lineHeight(m_page.font(8.5));
        return std::max(textHeight, m_page.lineHeight(m_page.font(18, true))) + 2 * kBoxPadding;
    }

    void summary() {
        const qint64 net = m_data.labaBersih();
        // A net of zero counts as profit and shows "UNTUNG BERSIH" in green.
        const bool profit = net >= 0;
        const QColor colour = profit ? kGreen : kRed;
        const QRectF box(m_page.left(), m_page.y(), m_page.width(), summaryHeight());
        // The frame is drawn without a contents callback; the text goes on top of it afterwards,
        // unclipped.
        m_page.frame(box, colour, profit ? kGreenTint : kRedTint);

        // The text sits 4 points further in from the sides than from the top and bottom.
        const QRectF inner =
            box.adjusted(kBoxPadding + 4, kBoxPadding, -kBoxPadding - 4, -kBoxPadding);
        const QFont resultFont = m_page.font(12, true);
        const QFont detailFont = m_page.font(8.5);
        const qreal resultHeight = m_page.lineHeight(resultFont);
        // The two left-hand lines are centred together, with the same 2-point gap summaryHeight
        // counts.
        const qreal textTop =
            inner.top() + (inner.height() - resultHeight - 2 - m_page.lineHeight(detailFont)) / 2;
        m_page.text(QRectF(inner.left(), textTop, inner.width(), resultHeight),
                    Qt::AlignLeft | Qt::AlignTop, resultFont, colour,
                    profit ? QStringLiteral("UNTUNG BERSIH") : QStringLiteral("RUGI BERSIH"));
        m_page.text(QRectF(inner.left(), textTop + resultHeight + 2, inner.width(),
                           m_page.lineHeight(detailFont)),
                    Qt::AlignLeft | Qt::AlignTop, detailFont, kGrey,
                    QStringLiteral("%1 transaksi penjualan | Margin bersih %2%")
                        .arg(m_data.totalTransaksi)
                        .arg(m_data.netMarginText()));
        // The sign is in the words at the left; the amount stands alone.
        m_page.fittedText(QRectF(inner.left() + inner.width() / 2, inner.top(), inner.width() / 2,
                                 inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, m_page.font(18, true), colour,
                          formatRupiah(net < 0 ? -net : net));
        m_page.down(box.height());
        endSection();
    }

    struct Line {
        QString title;
        QString subtitle;
        QString amount;
        QColor amountColour;
        bool band; // a result line: a thin rule above it, a tinted band, bold
    };

    // Five lines in a fixed order: sales, cost of goods, gross profit, expenses, net profit. Only
    // the two result lines are banded and coloured by sign.
    QList<Line> computationLines() const {
        const qint64 gross = m_data.labaKotor();
        const qint64 net = m_data.labaBersih();
        return {
            {QStringLiteral("Penjualan Bersih"),
             QStringLiteral("Omzet setelah diskon, exclude return (%1 trx)")
                 .arg(m_data.totalTransaksi),
             formatRupiah(m_data.totalPenjualan), kInk, false},
            {QStringLiteral("(-) HPP / Modal Barang Terjual"),
             QStringLiteral("Harga Beli x Jumlah per produk yang terjual"),
             minusRupiah(m_data.totalHpp), kInk, false},
            {QStringLiteral("LABA KOTOR"),
             QStringLiteral("Margin kotor %1%").arg(m_data.grossMarginText()), formatRupiah(gross),
             signColour(gross), true},
            {QStringLiteral("(-) Pengeluaran Operasional"),
             QStringLiteral("Listrik, gaji, sewa, transport, dll"),
             minusRupiah(m_data.totalPengeluaran), kInk, false},
            {QStringLiteral("LABA BERSIH"),
             QStringLiteral("Penjualan - HPP - Pengeluaran | Margin %1%")
                 .arg(m_data.netMarginText()),
             formatRupiah(net), signColour(net), true},
        };
    }

    // Every computation line has the same height: a 10-point title, 1 point, a 7.5-point subtitle,
    // and padding. computation() and computationHeight() both rely on it, so the box fits its
    // lines exactly.
    qreal lineHeight() const {
        return m_page.lineHeight(m_page.font(10, true)) + 1 + m_page.lineHeight(m_page.font(7.5)) +
               2 * kLinePadding;
    }

    // The list is built only to count its lines. The height is reserved by sectionTitle before the
    // box is drawn, since the box itself never calls need().
    qreal computationHeight() const { return qreal(computationLines().size()) * lineHeight(); }

    void computation() {
        const QRectF box(m_page.left(), m_page.y(), m_page.width(), computationHeight());
        // The lines are drawn inside the frame's clip, so the banded rows stop at the rounded
        // corners.
        m_page.frame(box, kRule, Qt::white, [&] {
            qreal y = box.top();
            for (const Line& line : computationLines()) {
                computationLine(QRectF(box.left(), y, box.width(), lineHeight()), line);
                y += lineHeight();
            }
        });
        m_page.down(box.height());
        endSection();
    }

    void computationLine(const QRectF& row, const Line& line) {
        // A result line gets a tinted band with a half-point rule along its top.
        if (line.band) {
            m_page.fill(row, kBand);
            m_page.fill(QRectF(row.left(), row.top(), row.width(), 0.5), kRule);
        }
        const QFont titleFont = m_page.font(10, line.band);
        const QFont subtitleFont = m_page.font(7.5);
        const qreal titleHeight = m_page.lineHeight(titleFont);
        const QRectF inner = row.adjusted(kBoxPadding, kLinePadding, -kBoxPadding, -kLinePadding);
        m_page.text(QRectF(inner.left(), inner.top(), inner.width(), titleHeight),
                    Qt::AlignLeft | Qt::AlignTop, titleFont, kInk, line.title);
        m_page.text(QRectF(inner.left(), inner.top() + titleHeight + 1, inner.width(),
                           m_page.lineHeight(subtitleFont)),
                    Qt::AlignLeft | Qt::AlignTop, subtitleFont, kGrey, line.subtitle);
        // The amount takes the right half of the inner row, centred vertically over both text
        // lines, and shrinks if it is too wide.
        m_page.fittedText(QRectF(inner.left() + inner.width() / 2, inner.top(), inner.width() / 2,
                                 inner.height()),
                          Qt::AlignRight | Qt::AlignVCenter, m_page.font(10, line.band),
                          line.amountColour, line.amount);
    }

    void debts(int section) {
        // The table is built before its title because its row height goes into the space kept with
        // the title. That space covers the note, the header row and three rows.
        Table table(m_page,
                    {{kDebtNoWidth, 0, Qt::AlignHCenter},
                     {0, 3, Qt::AlignLeft, true},
                     {0, 2, Qt::AlignLeft},
                     {0, 2, Qt::AlignRight}},
                    {QStringLiteral("No"), QStringLiteral("Supplier"), QStringLiteral("Tanggal"),
                     QStringLiteral("Jumlah Hutang")},
                    kOrange, true);
        const QFont noteFont = m_page.font(8);
        const qreal noteHeight = m_page.lineHeight(noteFont) + 4;
        sectionTitle(section, QStringLiteral("Hutang Supplier (Belum Dibayar)"),
                     noteHeight + (1 + kRowsWithTitle) * table.rowHeight());
        m_page.text(QRectF(m_page.left(), m_page.y(), m_page.width(), noteHeight),
                    Qt::AlignLeft | Qt::AlignTop, noteFont, kGrey,
                    QStringLiteral("Catatan: Hutang tidak mengurangi laba. Ini adalah kewajiban "
                                   "yang harus dibayar terpisah."));
        m_page.down(noteHeight);
        table.head();
        qint64 total = 0;
        int number = 1;
        for (const HutangRow& row : m_input.hutangList) {
            const QString day = row.tanggal();
            // A missing amount counts as 0, both in its row and in the total.
            const qint64 amount = row.totalHarga.value_or(0);
            total += amount;
            table.row({{QString::number(number++)},
                       {row.namaSupplier.value_or(QStringLiteral("-"))},
                       {day.isEmpty() ? QStringLiteral("-") : fmtDateLabel(day)},
                       {formatRupiah(amount)}},
                      QColor());
        }
        // The total row leaves the number and date columns empty and sits on an orange tint.
        table.row({{},
                   {QStringLiteral("TOTAL HUTANG"), kInk, true},
                   {},
                   {formatRupiah(total), kInk, true}},
                  kOrangeTint);
        endSection();
    }

    void days(int section) {
        // The daily table is not ruled; its rows alternate backgrounds instead.
        Table table(m_page,
                    {{kDayNoWidth, 0, Qt::AlignHCenter},
                     {0, 2.5, Qt::AlignLeft},
                     {0, 2, Qt::AlignRight},
                     {0, 2, Qt::AlignRight},
                     {0, 2, Qt::AlignRight},
                     {0, 2, Qt::AlignRight},
                     {0, 2, Qt::AlignRight}},
                    {QStringLiteral("No"), QStringLiteral("Tanggal"), QStringLiteral("Trx"),
                     QStringLiteral("Penjualan"), QStringLiteral("HPP"),
                     QStringLiteral("Pengeluaran"), QStringLiteral("Laba Bersih")},
                    kBlueGrey, false);
        sectionTitle(section, QStringLiteral("Detail Per Hari"),
                     (1 + kRowsWithTitle) * table.rowHeight());
        table.head();
        int number = 1;
        for (const DayRow& day : m_input.dailyRows) {
            const qint64 net = day.labaBersih();
            table.row({{QString::number(number)},
                       {fmtDateLabel(day.tanggal)},
                       {QString::number(day.jmlTrx)},
                       {formatRupiah(day.penjualan)},
                       {formatRupiah(day.hpp)},
                       {formatRupiah(day.pengeluaran)},
                       {formatRupiah(net), signColour(net), true}},
                      number % 2 == 0 ? kStripe : Qt::white);
            ++number;
        }
        // The totals row takes its figures from the statement data, not from summing dailyRows.
        const qint64 net = m_data.labaBersih();
        table.row({{},
                   {QStringLiteral("TOTAL"), kInk, true},
                   {QString::number(m_data.totalTransaksi), kInk, true},
                   {formatRupiah(m_data.totalPenjualan), kInk, true},
                   {formatRupiah(m_data.totalHpp), kInk, true},
                   {formatRupiah(m_data.totalPengeluaran), kInk, true},
                   {formatRupiah(net), signColour(net), true}},
                  kTotalBand);
    }

    void closingLine() {
        const QFont font = m_page.font(7);
        const qreal height = m_page.lineHeight(font);
        constexpr qreal kGap = 12;
        // The whole footer is reserved at once, so the rule and its text never split across pages.
        m_page.need(kGap + 0.5 + 4 + height);
        m_page.down(kGap);
        m_page.rule(m_page.y(), 0.5, kRule);
        m_page.down(0.5 + 4);
        const QRectF box(m_page.left(), m_page.y(), m_page.width(), height);
        const QString printed = QStringLiteral("Dicetak: ") + dateLabel(m_input.printDate);
        const qreal printedWidth = m_page.advance(font, printed);
        // The left text is elided so it ends 12 points before the print date on the right.
        m_page.elidedText(
            box.adjusted(0, 0, -printedWidth - 12, 0), Qt::AlignLeft | Qt::AlignTop, font, kGrey,
            m_input.storeName + QStringLiteral(" - Laporan Laba Rugi ") + m_page.periodLabel());
        m_page.text(box, Qt::AlignRight | Qt::AlignTop, font, kGrey, printed);
        m_page.down(height);
    }

    Statement& m_page;
    const LabaRugiPdfInput& m_input;
    const LabaRugiData& m_data;
};

} // namespace

QByteArray buildLabaRugiPdf(const LabaRugiPdfInput& input) {
    QByteArray bytes;
    {
        // As in the label sheet, this scope ends the painter, the writer and the buffer before the
        // bytes are checked.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tarvo POS"));
        writer.setTitle(QStringLiteral("Laporan Laba Rugi"));
        writer.setResolution(PdfFonts::kResolution);
        // The statement keeps its own margins; the writer draws to the paper's edge.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        if (!PaperPainter::begin(painter, writer))
            throw std::runtime_error("cannot start the profit-and-loss PDF");
        // The Statement is built after begin, so it captures the painter's point transform.
        Statement page(writer, painter, input);
        LabaRugiDocument(page, input).draw();
        if (!painter.end())
            throw std::runtime_error("cannot finish the profit-and-loss PDF");
    }
    // A finished painter that produced no bytes is still treated as a failure.
    if (bytes.isEmpty())
        throw std::runtime_error("the profit-and-loss PDF is empty");
    return bytes;
}

QFuture<QByteArray> buildLabaRugiPdfInBackground(LabaRugiPdfInput input) {
    // The input is moved into the task, so it outlives the caller's copy while the PDF is built on
    // QtConcurrent's thread pool.
    return QtConcurrent::run([input = std::move(input)] { return buildLabaRugiPdf(input); });
}

// The name has the form "LabaRugi_<start>_<end>.pdf", with both dates in fmtDate's form.
QString labaRugiPdfFileName(const QDate& start, const QDate& end) {
    return QStringLiteral("LabaRugi_") + fmtDate(start) + QLatin1Char('_') + fmtDate(end) +
           QStringLiteral(".pdf");
}
