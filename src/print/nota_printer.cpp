/*
 * Turns a sale into a printed receipt, either as a narrow PDF or painted straight onto a printer.
 * layOut feeds each part of the receipt through NotaLayout, which measures text with the target
 * device's font metrics and records draw commands instead of drawing. renderPdf then sizes a
 * single page to the measured height and replays the commands. paint replays them on a paged
 * printer and breaks pages where the paper ends. cetakNota hands both forms to the registry's
 * PrintSink; cetakDariRiwayat rebuilds the input from stored sale maps and fromTransaksi builds it
 * from a finished transaction, and every number read passes through toAngka, which raises AppError
 * on values it cannot use.
 */
#include "print/nota_printer.h"

#include "core/exceptions/app_exceptions.h"
#include "core/models/map_reader.h"
#include "core/platform/clock.h"
#include "core/platform/print_sink.h"
#include "core/registry/service_registry.h"
#include "core/utils/rupiah_input_formatter.h"
#include "print/paper_painter.h"
#include "print/pdf_fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835; a 10 mm margin becomes about 28.35 pt.
constexpr qreal kPointsPerMm = 72.0 / 25.4;

// Font sizes in points; the totals block prints one point larger than item lines, and the store
// name is the largest.
constexpr qreal kStoreNamePoints = 11;
constexpr qreal kHeaderPoints = 9;
constexpr qreal kInfoPoints = 9;
constexpr qreal kItemPoints = 9;
constexpr qreal kTotalsPoints = 10;
constexpr qreal kThanksPoints = 9;

// Vertical gaps in points, added to the layout cursor by space() and divider().
constexpr qreal kTopSpace = 6;
constexpr qreal kAfterStoreName = 2;
constexpr qreal kAroundDivider = 4;
constexpr qreal kDividerWidth = 0.5;
constexpr qreal kDash = 3;
constexpr qreal kAfterInfoRow = 1;
constexpr qreal kAfterItem = 4;
constexpr qreal kBeforeTotal = 2;
constexpr qreal kBeforeThanks = 4;
constexpr qreal kBottomSpace = 10;
// Room kept between a label and its value, and the indent of a line's discount row.
constexpr qreal kColumnGap = 4;
// Used only for the "Potongan" row under an item line.
constexpr qreal kDiscountIndent = 8;

// Shared by the receipt's number row and the print job name, so both read "TRX-" followed by the
// sale number.
const QString kTrxPrefix = QStringLiteral("TRX-");

// Used only in error text: a string value is shown in quotes, any other value only by its type
// name.
QString described(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QString::fromLatin1(value.typeName());
}

// A key missing from a QVariantMap gives an invalid variant and a database NULL gives a null one;
// both count as absent.
bool present(const QVariant& value) {
    return value.isValid() && !value.isNull();
}

// The receipt's reading of a number; `subject` names the value in the error text.
qint64 toAngka(const QVariant& value, qint64 fallback, const QString& subject) {
    // Absent values take the fallback silently; only values that are present but unusable throw.
    if (!present(value))
        return fallback;
    const int type = value.typeId();
    // Unsigned values are checked first because converting one above the qint64 maximum would wrap
    // to a negative number.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        const qulonglong whole = value.toULongLong();
        if (whole > qulonglong(std::numeric_limits<qint64>::max()))
            throw AppError(QStringLiteral("%1 terlalu besar: %2").arg(subject).arg(whole));
        return qint64(whole);
    }
    // Any other type that MapReader accepts as an integer is converted directly.
    if (MapReader::isInteger(value))
        return value.toLongLong();
    // Floating values are truncated toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double truncated = std::trunc(value.toDouble());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // The negated comparison also rejects NaN, because every comparison with NaN is false;
        // -2^63 itself is rejected as well.
        if (!(truncated > -limit && truncated < limit))
            throw AppError(
                QStringLiteral("%1 di luar jangkauan: %2").arg(subject).arg(value.toDouble()));
        return qint64(truncated);
    }
    // Every other type throws, with the value described in the message.
    throw AppError(QStringLiteral("%1 bukan angka: %2").arg(subject, described(value)));
}

// A missing key reads as 0, and the error text names the key, for example Nilai "qty".
qint64 angkaOf(const QVariantMap& map, const QString& key) {
    return toAngka(map.value(key), 0, QStringLiteral("Nilai \"%1\"").arg(key));
}

// The stored created_at as a local date-time; invalid when missing or unreadable.
QDateTime waktuTersimpan(const QVariant& createdAt) {
    if (!present(createdAt))
        return {};
    // A stored QDateTime is used as it is, converted to local time.
    if (createdAt.typeId() == QMetaType::QDateTime)
        return createdAt.toDateTime().toLocalTime();
    const QString text = createdAt.toString().trimmed();
    // The ISO form is tried first; it accepts optional milliseconds.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        // Also the "date time" form with a space, as SQLite's own datetime() writes it.
        QString withT = text;
        // Only the first space is replaced, which turns the date, a space and the time into ISO
        // form; the text is already trimmed, so a space is never at index 0.
        const qsizetype space = withT.indexOf(QLatin1Char(' '));
        if (space > 0)
            withT[space] = QLatin1Char('T');
        parsed = QDateTime::fromString(withT, Qt::ISODateWithMs);
    }
    // An unreadable value gives an invalid QDateTime, which the caller replaces with the current
    // time.
    return parsed.isValid() ? parsed.toLocalTime() : QDateTime();
}

// Treats an empty address or phone number like a missing one, so no blank centred line and no bare
// "Telp: " are printed.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// Draw commands gathered while the receipt is measured and replayed on the page, so the page
// can be exactly as tall as what is on it.
class NotaLayout final {
public:
    // m_y is the running cursor; m_top is kept so a new page can start its first command at the
    // same height as the receipt's top.
    NotaLayout(QPaintDevice& device, qreal left, qreal width, qreal top)
        : m_device(device), m_left(left), m_width(width), m_top(top), m_y(top) {}

    // After layOut, this is the receipt's height from the paper's top edge, margins excluded.
    qreal bottom() const { return m_y; }
    // A receipt font sized for this device.
    QFont sans(qreal points, bool bold = false) const {
        // The device's logical DPI is passed so the metrics used for measuring match what the
        // painter draws on that device.
        return PdfFonts::sans(points, bold, m_device.logicalDpiY());
    }
    void space(qreal points) { m_y += points; }

    // Each wrapped line gets its own box, one font line height tall, centred across the full
    // width.
    void centred(const QString& text, const QFont& font) {
        const qreal height = lineHeight(font);
        for (const QString& line : wrap(text, font, m_width)) {
            addText(QRectF(m_left, m_y, m_width, height), Qt::AlignHCenter, font, line);
            m_y += height;
        }
    }

    void leftLines(const QString& text, const QFont& font) {
        const qreal height = lineHeight(font);
        for (const QString& line : wrap(text, font, m_width)) {
            addText(QRectF(m_left, m_y, m_width, height), Qt::AlignLeft, font, line);
            m_y += height;
        }
    }

    // A label at the left and its value at the right edge. When both do not fit on one line,
    // the value wraps in the room beside the label if its words fit there, else it goes under
    // the label, still right-aligned; nothing ever overlaps.
    void row(const QString& label, const QFont& labelFont, const QString& value,
             const QFont& valueFont, qreal indent = 0) {
        const qreal left = m_left + indent;
        const qreal width = m_width - indent;
        const qreal labelHeight = lineHeight(labelFont);
        const qreal valueHeight = lineHeight(valueFont);
        const qreal labelWidth = advance(label, labelFont);
        const qreal valueWidth = advance(value, valueFont);

        // Everything fits on one line, for example width 120, label 20 and value 60: 20 + 4 + 60 =
        // 84. Both texts share one box as tall as the taller font.
        if (labelWidth + kColumnGap + valueWidth <= width) {
            const qreal height = std::max(labelHeight, valueHeight);
            addText(QRectF(left, m_y, width, height), Qt::AlignLeft, labelFont, label);
            addText(QRectF(left, m_y, width, height), Qt::AlignRight, valueFont, value);
            m_y += height;
            return;
        }

        // The room right of the label is used only if it is at least a third of the width and
        // every word of the value fits there, so the wrap never splits a word. For example, width
        // 120 and label 50 give 66, which is at least 40.
        const qreal beside = width - labelWidth - kColumnGap;
        if (beside >= width / 3 && wordsFit(value, valueFont, beside)) {
            addText(QRectF(left, m_y, labelWidth, labelHeight), Qt::AlignLeft, labelFont, label);
            qreal y = m_y;
            for (const QString& line : wrap(value, valueFont, beside)) {
                // Starting at left + width - beside keeps the value column flush with the right
                // edge.
                addText(QRectF(left + width - beside, y, beside, valueHeight), Qt::AlignRight,
                        valueFont, line);
                y += valueHeight;
            }
            // The cursor goes below whichever column ended lower, the single label line or the
            // wrapped value.
            m_y = std::max(m_y + labelHeight, y);
            return;
        }

        // Last resort: the label wraps at full width, then the value wraps underneath it,
        // right-aligned.
        for (const QString& line : wrap(label, labelFont, width)) {
            addText(QRectF(left, m_y, width, labelHeight), Qt::AlignLeft, labelFont, line);
            m_y += labelHeight;
        }
        for (const QString& line : wrap(value, valueFont, width)) {
            addText(QRectF(left, m_y, width, valueHeight), Qt::AlignRight, valueFont, line);
            m_y += valueHeight;
        }
    }

    // The divider's box is kDividerWidth tall with kAroundDivider above and below, so it advances
    // the cursor by 4 + 0.5 + 4 = 8.5 pt.
    void divider() {
        m_y += kAroundDivider;
        m_commands.push_back(
            {Command::Divider, QRectF(m_left, m_y, m_width, kDividerWidth), 0, QFont(), QString()});
        m_y += kDividerWidth + kAroundDivider;
    }

    // Replays the receipt. A page holds the receipt down to `pageBottom` (in the receipt's
    // points); what goes below starts a new page through `newPage`, given how far down the
    // receipt that page begins.
    void paint(QPainter& painter, qreal pageBottom = qInf(),
               const std::function<void(qreal offset)>& newPage = {}) const {
        // The paint pass reads only the recorded commands, so this is the point where measuring
        // ends and drawing begins.
        QPen dashed(Qt::black, kDividerWidth);
        // Dash lengths count in pen widths; flat caps keep each dash exactly kDash long.
        dashed.setDashPattern({kDash / kDividerWidth, kDash / kDividerWidth});
        dashed.setCapStyle(Qt::FlatCap);
        qreal offset = 0;
        for (const Command& command : m_commands) {
            // A command breaks to a new page when its bottom passes pageBottom, unless it already
            // starts at the page top; that keeps a command taller than a page from forcing endless
            // breaks. For example, with m_top 10, pageBottom 200 and a box from 195 to 207 at
            // offset 0, the offset becomes 185 and that command begins the next page. With the
            // default infinite pageBottom the test is never true, so the empty newPage is never
            // called.
            if (command.box.bottom() - offset > pageBottom && command.box.top() - offset > m_top) {
                offset = command.box.top() - m_top;
                newPage(offset);
            }
            if (command.kind == Command::Divider) {
                const qreal y = command.box.center().y();
                painter.setPen(dashed);
                painter.drawLine(QPointF(command.box.left(), y), QPointF(command.box.right(), y));
                continue;
            }
            painter.setPen(Qt::black);
            painter.setFont(command.font);
            // The text has already been wrapped, so each box draws exactly one line aligned to its
            // top.
            painter.drawText(command.box, command.flags | Qt::AlignTop | Qt::TextSingleLine,
                             command.text);
        }
    }

private:
    // A Divider command uses only its box; flags, font and text are left empty.
    struct Command {
        enum Kind { Text, Divider } kind;
        QRectF box;
        int flags;
        QFont font;
        QString text;
    };

    void addText(const QRectF& box, int flags, const QFont& font, const QString& text) {
        m_commands.push_back({Command::Text, box, flags, font, text});
    }

    qreal lineHeight(const QFont& font) const { return QFontMetricsF(font, &m_device).height(); }

    qreal advance(const QString& text, const QFont& font) const {
        return QFontMetricsF(font, &m_device).horizontalAdvance(text);
    }

    // Words are split on spaces only, matching where wrap prefers to break.
    bool wordsFit(const QString& text, const QFont& font, qreal width) const {
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return std::all_of(words.cbegin(), words.cend(),
                           [&](const QString& word) { return advance(word, font) <= width; });
    }

    // The lines `text` breaks into at `width`: at spaces where it can, inside a word that is
    // wider than the whole line. An empty text still takes one (empty) line.
    QStringList wrap(const QString& text, const QFont& font, qreal width) const {
        // An empty text still returns one empty line, so an empty value keeps its row height.
        if (text.isEmpty())
            return {QString()};
        QTextLayout layout(text, font, &m_device);
        QTextOption option;
        // A line breaks inside a word only when that word alone is wider than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Trimming drops the space left at each break, which would otherwise push
            // right-aligned text off the edge.
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    }

    QPaintDevice& m_device;
    qreal m_left;
    qreal m_width;
    qreal m_top;
    qreal m_y;
    std::vector<Command> m_commands;
};

// The amounts between the subtotal and the total, chosen so that Subtotal - Diskon - Promo + PPN
// + Penyesuaian = TOTAL on every receipt. A percentage discount priced at the till is stored
// only inside the total, and figures read back from elsewhere may not agree with each other:
// what of the subtotal was not paid and promotion and tax do not explain is a discount; a total
// above what the figures give is shown as an adjustment rather than hidden.
struct Rincian {
    // The derived discount; nota.diskon is not read here.
    qint64 diskon = 0;
    qint64 promo = 0;
    qint64 ppn = 0;
    qint64 penyesuaian = 0;
};

Rincian rincianOf(const NotaInput& nota) {
    Rincian rincian;
    // Negative promo or tax amounts are treated as 0.
    rincian.promo = std::max<qint64>(nota.promo, 0);
    rincian.ppn = std::max<qint64>(nota.ppn, 0);
    qint64 rest = 0;
    // rest = subtotal - promo + ppn - total, with every step checked for overflow; the minimum is
    // refused because negating it below would overflow.
    if (qSubOverflow(nota.subtotal, rincian.promo, &rest) ||
        qAddOverflow(rest, rincian.ppn, &rest) || qSubOverflow(rest, nota.total, &rest) ||
        rest == std::numeric_limits<qint64>::min())
        throw AppError(QStringLiteral("Total nota di luar jangkauan: %1").arg(nota.total));
    // For example, subtotal 100000, promo 5000, ppn 10000 and total 95000 give rest 10000, which
    // becomes Diskon. A total of 110000 instead gives rest -5000, which becomes Penyesuaian 5000.
    if (rest >= 0)
        rincian.diskon = rest;
    else
        rincian.penyesuaian = -rest;
    return rincian;
}

// Fonts are made once from the layout, so they carry the target device's DPI.
void layOut(NotaLayout& layout, const NotaInput& nota) {
    const QFont info = layout.sans(kInfoPoints);
    const QFont infoBold = layout.sans(kInfoPoints, true);
    const QFont item = layout.sans(kItemPoints, true);
    const QFont totals = layout.sans(kTotalsPoints, true);
    const QFont header = layout.sans(kHeaderPoints, true);

    layout.space(kTopSpace);
    // The store name is printed in capitals at the largest size.
    layout.centred(nota.namaToko.toUpper(), layout.sans(kStoreNamePoints, true));
    layout.space(kAfterStoreName);
    if (const auto alamat = nonEmpty(nota.alamat))
        layout.centred(*alamat, header);
    if (const auto telepon = nonEmpty(nota.telepon))
        layout.centred(QStringLiteral("Telp: ") + *telepon, header);
    layout.divider();

    // The header rows go in a fixed order: number, then date and time, then cashier and member
    // only when they are set.
    layout.row(QStringLiteral("No:"), info, kTrxPrefix + nota.nomor, info);
    layout.space(kAfterInfoRow);
    layout.row(QStringLiteral("Tgl:"), info,
               nota.waktu.toString(QStringLiteral("dd/MM/yyyy HH:mm")), info);
    layout.space(kAfterInfoRow);
    if (nota.namaKasir) {
        layout.row(QStringLiteral("Kasir:"), info, *nota.namaKasir, info);
        layout.space(kAfterInfoRow);
    }
    if (nota.namaMember) {
        layout.row(QStringLiteral("Member:"), info, *nota.namaMember, infoBold);
        layout.space(kAfterInfoRow);
    }
    layout.divider();

    // Each item is read from a map by key; missing numbers read as 0 through angkaOf.
    for (const QVariantMap& line : nota.items) {
        const QVariant nama = line.value(QStringLiteral("nama"));
        const qint64 qty = angkaOf(line, QStringLiteral("qty"));
        const qint64 harga = angkaOf(line, QStringLiteral("harga"));
        const qint64 diskon = angkaOf(line, QStringLiteral("diskon"));
        qint64 subtotal = 0;
        // A stored subtotal wins; qty × harga is computed only when it is absent, and an overflow
        // throws instead of printing a wrapped amount.
        if (present(line.value(QStringLiteral("subtotal")))) {
            subtotal = angkaOf(line, QStringLiteral("subtotal"));
        } else if (qMulOverflow(qty, harga, &subtotal)) {
            throw AppError(QStringLiteral("Subtotal terlalu besar: %1 x %2").arg(qty).arg(harga));
        }

        // A missing name prints "-" so the item still has a heading line.
        layout.leftLines(present(nama) ? nama.toString() : QStringLiteral("-"), item);
        layout.row(QStringLiteral("%1 x %2").arg(qty).arg(NotaPrinter::formatAngka(harga)), item,
                   NotaPrinter::formatAngka(subtotal), item);
        // A discount row appears only for a positive discount and is indented beneath its item.
        if (diskon > 0) {
            layout.row(QStringLiteral("Potongan"), item,
                       QLatin1Char('-') + NotaPrinter::formatAngka(diskon), item, kDiscountIndent);
        }
        layout.space(kAfterItem);
    }
    layout.divider();

    const Rincian rincian = rincianOf(nota);
    layout.row(QStringLiteral("Subtotal"), totals, NotaPrinter::formatAngka(nota.subtotal), totals);
    // Each adjustment row is printed only when its amount is positive, with its sign in front.
    for (const auto& [label, sign, amount] :
         {std::tuple{QStringLiteral("Diskon"), QLatin1Char('-'), rincian.diskon},
          std::tuple{QStringLiteral("Promo"), QLatin1Char('-'), rincian.promo},
          std::tuple{QStringLiteral("PPN"), QLatin1Char('+'), rincian.ppn},
          std::tuple{QStringLiteral("Penyesuaian"), QLatin1Char('+'), rincian.penyesuaian}}) {
        if (amount > 0)
            layout.row(label, totals, sign + NotaPrinter::formatAngka(amount), totals);
    }
    layout.space(kBeforeTotal);
    // These three rows are always printed, and formatAngka makes a zero amount show as "0".
    layout.row(QStringLiteral("TOTAL"), totals, NotaPrinter::formatAngka(nota.total), totals);
    layout.row(QStringLiteral("BAYAR"), totals, NotaPrinter::formatAngka(nota.bayar), totals);
    layout.row(QStringLiteral("KEMBALI"), totals, NotaPrinter::formatAngka(nota.kembalian), totals);

    layout.divider();
    layout.space(kBeforeThanks);
    layout.centred(QStringLiteral("Terima kasih atas kunjungan Anda"),
                   layout.sans(kThanksPoints, true));
    layout.space(kBottomSpace);
}

// The receipt measured with `device`'s metrics, from the paper's top-left corner: 46 mm wide
// whatever the paper, as the writer keeps page sizes in whole points (130 pt) the right margin
// is measured from the width a PDF page really gets.
NotaLayout measure(QPaintDevice& device, const NotaInput& nota) {
    // The margins are converted from mm to points; the right edge is measured from the page width
    // in whole points.
    const qreal left = NotaPrinter::kMarginLeftMm * kPointsPerMm;
    const qreal right = NotaPrinter::pageWidthPoints() - NotaPrinter::kMarginRightMm * kPointsPerMm;
    NotaLayout layout(device, left, right - left, NotaPrinter::kMarginTopMm * kPointsPerMm);
    layOut(layout, nota);
    return layout;
}

QByteArray renderPdf(const NotaInput& nota) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PDF is written into the byte array in memory.
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Tarvo POS"));
    writer.setTitle(NotaPrinter::jobName(nota.nomor));
    writer.setResolution(PdfFonts::kResolution);

    // Measuring with the writer itself gives the same font metrics that painting uses.
    const NotaLayout layout = measure(writer, nota);
    // Rounding the height up to a whole point keeps the last line from being clipped.
    const qreal height = std::ceil(layout.bottom() + NotaPrinter::kMarginBottomMm * kPointsPerMm);

    // Margins stay zero: the layout places everything from the paper's edge itself.
    const QPageSize pageSize(QSizeF(NotaPrinter::pageWidthPoints(), height), QPageSize::Point,
                             QString(), QPageSize::ExactMatch);
    // A page layout the writer refuses throws instead of producing a page of the wrong size.
    if (!writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point)))
        throw AppError(QStringLiteral("Ukuran halaman nota tidak dapat diatur"));

    QPainter painter;
    if (!PaperPainter::begin(painter, writer))
        throw AppError(QStringLiteral("Dokumen nota tidak dapat dibuat"));
    // The default infinite page bottom puts the whole receipt on one page.
    layout.paint(painter);
    if (!painter.end())
        throw AppError(QStringLiteral("Dokumen nota tidak dapat diselesaikan"));
    // The buffer is closed before the bytes are returned.
    buffer.close();
    return bytes;
}

} // namespace

// The width comes from a square page of kPageWidthMm; sizePoints returns whole points, so this is
// the rounded width a PDF page really gets.
qreal NotaPrinter::pageWidthPoints() {
    return QPageSize(QSizeF(kPageWidthMm, kPageWidthMm), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch)
        .sizePoints()
        .width();
}

// For example, sale number 15 gives "Nota-TRX-15".
QString NotaPrinter::jobName(const QString& nomor) {
    return QStringLiteral("Nota-") + kTrxPrefix + nomor;
}

QString NotaPrinter::formatAngka(qint64 amount) {
    // The money-field text leaves 0 empty; a receipt prints the digit.
    return amount == 0 ? QStringLiteral("0") : toRupiahText(amount);
}

// The public form of toAngka, with the generic subject "Nilai" in its error text.
qint64 NotaPrinter::angka(const QVariant& value, qint64 fallback) {
    return toAngka(value, fallback, QStringLiteral("Nilai"));
}

// An AppError passes through unchanged; any other std::exception is wrapped in an AppError
// carrying its message.
QByteArray NotaPrinter::buildDocument(const NotaInput& nota) {
    QByteArray bytes;
    try {
        bytes = renderPdf(nota);
    } catch (const AppError&) {
        throw;
    } catch (const std::exception& error) {
        // The embedded fonts failed to load.
        throw AppError(QStringLiteral("Dokumen nota tidak dapat dibuat: ") +
                       QString::fromUtf8(error.what()));
    }
    // An empty result counts as a failure even when nothing threw.
    if (bytes.isEmpty())
        throw AppError(QStringLiteral("Dokumen nota kosong"));
    return bytes;
}

// The layout is measured again with the printer's own metrics, because they can differ from the
// PDF writer's.
void NotaPrinter::paint(QPagedPaintDevice& device, const NotaInput& nota) {
    const NotaLayout layout = measure(device, nota);
    QPainter painter;
    PaperPainter paper;
    if (!paper.beginOnPaper(painter, device,
                            QPointF(kMarginLeftMm * kPointsPerMm, kMarginTopMm * kPointsPerMm)))
        throw AppError(QStringLiteral("Printer tidak dapat dipakai"));
    // Page breaks follow PaperPainter's page bottom, and each new page is given the receipt offset
    // it starts at.
    layout.paint(painter, paper.pageBottom(),
                 [&](qreal offset) { paper.newPage(painter, device, offset); });
    if (!painter.end())
        throw AppError(QStringLiteral("Printer tidak menyelesaikan nota"));
}

QCoro::Task<PrintResult> NotaPrinter::cetakNota(ServiceRegistry& registry, const NotaInput& nota) {
    // The PDF is built before the sink lookup, so a build error throws first. The paint callback
    // captures a copy of nota, so the job does not depend on the caller's input staying alive.
    PrintJob job{jobName(nota.nomor), buildDocument(nota),
                 [nota](QPagedPaintDevice& device) { paint(device, nota); }};
    PrintSink* sink = registry.find<PrintSink>();
    // Without a registered PrintSink, nothing is printed.
    if (!sink)
        throw AppError(QStringLiteral("Layanan cetak tidak tersedia"));
    return sink->print(std::move(job));
}

QCoro::Task<PrintResult>
NotaPrinter::cetakDariRiwayat(ServiceRegistry& registry, const std::optional<QString>& alamat,
                              const std::optional<QString>& telepon, const QString& namaToko,
                              const std::optional<QString>& namaKasir, const QVariantMap& penjualan,
                              const QList<QVariantMap>& details) {
    NotaInput nota;
    nota.namaToko = namaToko;
    nota.alamat = alamat;
    nota.telepon = telepon;
    nota.namaKasir = namaKasir;

    // A missing or unreadable created_at falls back to the registry's Clock, or to the system time
    // when no Clock is registered.
    nota.waktu = waktuTersimpan(penjualan.value(QStringLiteral("created_at")));
    if (!nota.waktu.isValid()) {
        const Clock* clock = registry.find<Clock>();
        nota.waktu = clock ? clock->now() : QDateTime::currentDateTime();
    }

    nota.subtotal = angkaOf(penjualan, QStringLiteral("total_harga"));
    nota.diskon = angkaOf(penjualan, QStringLiteral("diskon"));
    nota.promo = angkaOf(penjualan, QStringLiteral("promo_nominal"));
    nota.ppn = angkaOf(penjualan, QStringLiteral("ppn_nominal"));
    nota.bayar = angkaOf(penjualan, QStringLiteral("bayar"));
    // The stored received amount is preferred; without it the total is computed from the other
    // stored figures.
    nota.total = present(penjualan.value(QStringLiteral("diterima")))
                     ? angkaOf(penjualan, QStringLiteral("diterima"))
                     : nota.subtotal - nota.diskon - nota.promo + nota.ppn;

    const QVariant id = penjualan.value(QStringLiteral("id_penjualan"));
    // A missing sale id prints as "TRX--".
    nota.nomor = present(id) ? id.toString() : QStringLiteral("-");
    const QVariant member = penjualan.value(QStringLiteral("nama_member"));
    if (present(member))
        nota.namaMember = member.toString();

    for (const QVariantMap& detail : details) {
        const QVariant namaProduk = detail.value(QStringLiteral("nama_produk"));
        const QVariant nama = detail.value(QStringLiteral("nama"));
        QVariantMap line;
        // The product name is preferred, then the detail's own name, then "-".
        line.insert(QStringLiteral("nama"), present(namaProduk) ? namaProduk.toString()
                                            : present(nama)     ? nama.toString()
                                                                : QStringLiteral("-"));
        line.insert(QStringLiteral("qty"), angkaOf(detail, QStringLiteral("jumlah")));
        line.insert(QStringLiteral("harga"), angkaOf(detail, QStringLiteral("harga_jual")));
        line.insert(QStringLiteral("subtotal"), angkaOf(detail, QStringLiteral("subtotal")));
        line.insert(QStringLiteral("diskon"), angkaOf(detail, QStringLiteral("diskon")));
        nota.items.append(line);
    }

    // A stored sale paid short shows what was missing as a negative change.
    nota.kembalian = nota.bayar - nota.total;
    return cetakNota(registry, nota);
}

NotaInput NotaPrinter::fromTransaksi(const NotaTransaksi& nota, const QDateTime& waktu) {
    NotaInput input;
    input.namaToko = nota.namaToko();
    // Without a setting, the address and phone stay unset and their lines are left out of the
    // receipt.
    if (nota.setting) {
        input.alamat = nota.setting->alamat;
        input.telepon = nota.setting->telepon;
    }
    input.nomor = QString::number(nota.idPenjualan);
    input.waktu = waktu;
    input.namaKasir = nota.namaKasir;
    input.namaMember = nota.namaMember;
    input.items = nota.items;
    input.subtotal = nota.subtotal;
    input.diskon = nota.diskon;
    input.promo = nota.promo;
    input.ppn = nota.ppn;
    input.total = nota.total;
    input.bayar = nota.bayar;
    // The change shown comes from kembalianDitampilkan rather than being recomputed from bayar and
    // total.
    input.kembalian = nota.kembalianDitampilkan();
    return input;
}
