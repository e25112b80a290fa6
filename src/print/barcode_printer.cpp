/*
 * Draws sheets of product labels and delivers them two ways: as PDF bytes through buildDocument,
 * and painted straight onto a printer's paged device through paint. Both go through drawSheets,
 * which places each label on the grid and calls drawLabel, which calls drawBarcode for the bars or
 * for fallback text. drawSheets leaves page turning to a callback, so each caller can restore its
 * own painter setup after a turn. cetakBarcode builds the PDF, wraps paint in a PrintJob, and
 * awaits the registry's PrintSink. All text is measured against the target device, so line heights
 * follow its resolution.
 */
#include "print/barcode_printer.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/notify.h"
#include "core/platform/print_sink.h"
#include "core/registry/service_registry.h"
#include "core/utils/format_helper.h"
#include "print/paper_painter.h"
#include "print/pdf_fonts.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QBuffer>
#include <QDebug>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// Font sizes in points for the product name, the text drawn in place of bars, the value line and
// the price.
constexpr qreal kNamePoints = 7;
constexpr qreal kFallbackPoints = 8;
constexpr qreal kValuePoints = 6.5;
constexpr qreal kPricePoints = 8;
// Vertical gaps in points, under the name lines and under the value lines.
constexpr qreal kGapAfterName = 2;
constexpr qreal kGapAfterValue = 1;
// The product name wraps onto at most two lines.
constexpr int kNameMaxLines = 2;
// Longer values would not fit the label anyway; they wrap once and are cut there.
constexpr int kValueMaxLines = 2;
// Light grey for the thin rounded frame around each label.
const QColor kFrameColour(0xCC, 0xCC, 0xCC);

// The lines `text` breaks into at `width`, at most `maxLines` of them; what does not fit on the
// last one is cut off.
QStringList wrapLines(const QString& text, const QFont& font, QPaintDevice& device, qreal width,
                      int maxLines) {
    // An empty text gives no lines, so callers reserve no height for it.
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // The layout measures with the device's metrics, so line breaks match what the painter will
    // draw on that device.
    QTextLayout layout(text, font, &device);
    QTextOption option;
    // A word wider than the line is broken inside the word instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    // The loop stops at maxLines even if text remains; whatever follows the last line is dropped,
    // with no ellipsis.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Trimming removes the space left at a break, so centred lines are not shifted by it.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Line height for the font as measured on the device; used as the step between stacked lines.
qreal lineHeight(const QFont& font, QPaintDevice& device) {
    return QFontMetricsF(font, &device).height();
}

// Draws the lines centred under each other from `top`; returns the y under the last one.
qreal drawCentredLines(QPainter& painter, const QStringList& lines, const QFont& font, qreal height,
                       qreal left, qreal width, qreal top) {
    // Each line gets its own box `height` tall, so lines stack at a fixed pitch whatever glyphs
    // they hold.
    painter.setFont(font);
    for (const QString& line : lines) {
        painter.drawText(QRectF(left, top, width, height), Qt::AlignHCenter | Qt::AlignTop, line);
        top += height;
    }
    return top;
}

} // namespace

// The count goes into the name as is; for example, 4 gives "Label-Barcode-4-produk".
QString BarcodePrinter::jobName(qsizetype count) {
    return QStringLiteral("Label-Barcode-%1-produk").arg(count);
}

// Empty strings are skipped as if absent. A product with none of the three gives an empty value,
// which code128Modules refuses, so the label shows neither bars nor value.
QString BarcodePrinter::labelValue(const Produk& produk) {
    if (produk.barcode && !produk.barcode->isEmpty())
        return *produk.barcode;
    if (produk.kode_produk && !produk.kode_produk->isEmpty())
        return *produk.kode_produk;
    return produk.id_produk ? QString::number(*produk.id_produk) : QString();
}

QString BarcodePrinter::_formatHarga(qint64 amount) {
    // The sign stays outside the grouping, so -150 reads "-150" and not "-.150".
    const quint64 magnitude = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
    const QString grouped = groupThousands(magnitude);
    return amount < 0 ? QLatin1Char('-') + grouped : grouped;
}

std::optional<std::vector<bool>> BarcodePrinter::code128Modules(const QString& value) {
    // ZXing reads a few characters above ASCII as function codes (FNC1 to FNC4); a product's
    // code must never turn into one, so anything beyond ASCII is refused before the encoder.
    if (value.isEmpty() ||
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() > 0x7F; }))
        return std::nullopt;
    try {
        // Width 0 and height 1 request the smallest symbol, one row high, and margin 0 drops the
        // quiet zones. Each column of that row is then one module.
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                            .setMargin(0)
                                            .encode(value.toStdString(), 0, 1);
        // An empty matrix is treated like a value the encoder cannot carry.
        if (matrix.width() <= 0 || matrix.height() <= 0)
            return std::nullopt;
        std::vector<bool> modules(std::size_t(matrix.width()), false);
        for (int x = 0; x < matrix.width(); ++x)
            modules[std::size_t(x)] = matrix.get(x, 0);
        return modules;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void BarcodePrinter::drawBarcode(QPainter& painter, QPaintDevice& device, const QRectF& box,
                                 const QString& value) {
    const std::optional<std::vector<bool>> modules = code128Modules(value);
    // Without a symbol, the value is printed as monospace text, with as many lines as the box
    // height holds and at least one, centred vertically.
    if (!modules) {
        const QFont font = PdfFonts::mono(kFallbackPoints, false, device.logicalDpiY());
        const qreal height = lineHeight(font, device);
        // For example, a 36-point box with 10-point lines holds 3 lines. Two lines would then
        // start (36 - 20) / 2 = 8 points below the top.
        const int maxLines = std::max(1, int(box.height() / height));
        const QStringList lines = wrapLines(value, font, device, box.width(), maxLines);
        const qreal top = box.top() + (box.height() - height * qreal(lines.size())) / 2;
        drawCentredLines(painter, lines, font, height, box.left(), box.width(), top);
        return;
    }

    // Lay the symbol out in its own units, then scale that area into the box, centred.
    const qreal scale =
        std::min(box.width() / kBarcodeAreaWidth, box.height() / kBarcodeAreaHeight);
    const QRectF area(box.left() + (box.width() - kBarcodeAreaWidth * scale) / 2,
                      box.top() + (box.height() - kBarcodeAreaHeight * scale) / 2,
                      kBarcodeAreaWidth * scale, kBarcodeAreaHeight * scale);
    // The modules share the area's width equally, so a longer value gives thinner bars rather than
    // a wider symbol.
    const qreal module = area.width() / qreal(modules->size());
    // With scale 0.72, the bars are (50 - 10 - 2.5) × 0.72 = 27 points tall. The text band and the
    // gap take the rest.
    const qreal barHeight = (kBarcodeAreaHeight - kBarcodeTextHeight - kBarcodeTextGap) * scale;

    // One rectangle per run of dark modules.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Runs of consecutive dark modules are each drawn as one rectangle spanning the run.
    std::size_t x = 0;
    while (x < modules->size()) {
        if (!(*modules)[x]) {
            ++x;
            continue;
        }
        std::size_t end = x;
        while (end < modules->size() && (*modules)[end])
            ++end;
        painter.drawRect(QRectF(area.left() + module * qreal(x), area.top(),
                                module * qreal(end - x), barHeight));
        x = end;
    }

    const int dpi = device.logicalDpiY();
    // The human-readable value is sized to the text band. If it is wider than the bars, it shrinks
    // in proportion: an advance of 150 over a 108-wide area scales the size by 0.72.
    QFont font = PdfFonts::mono(kBarcodeTextHeight * scale, false, dpi);
    const qreal advance = QFontMetricsF(font, &device).horizontalAdvance(value);
    if (advance > area.width())
        font = PdfFonts::mono(kBarcodeTextHeight * scale * area.width() / advance, false, dpi);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(font);
    const qreal textTop = area.top() + barHeight + kBarcodeTextGap * scale;
    painter.drawText(QRectF(area.left(), textTop, area.width(), kBarcodeTextHeight * scale),
                     Qt::AlignHCenter | Qt::AlignVCenter, value);
}

void BarcodePrinter::drawLabel(QPainter& painter, QPaintDevice& device, const QRectF& box,
                               const Produk& produk) {
    // The frame is drawn on the box's own edge before any content. The padding below keeps the
    // content clear of it.
    painter.setPen(QPen(kFrameColour, kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, kFrameRadius, kFrameRadius);

    const QRectF content =
        box.adjusted(kLabelPaddingX, kLabelPaddingY, -kLabelPaddingX, -kLabelPaddingY);
    const QString value = labelValue(produk);
    // The price always carries the "Rp " prefix before the grouped amount.
    const QString price = QStringLiteral("Rp ") + _formatHarga(produk.harga_jual);

    const int dpi = device.logicalDpiY();
    const QFont nameFont = PdfFonts::mono(kNamePoints, true, dpi);
    const QFont valueFont = PdfFonts::mono(kValuePoints, false, dpi);
    const QFont priceFont = PdfFonts::mono(kPricePoints, true, dpi);
    const qreal nameHeight = lineHeight(nameFont, device);
    const qreal valueHeight = lineHeight(valueFont, device);
    const qreal priceHeight = lineHeight(priceFont, device);
    const QStringList nameLines =
        wrapLines(produk.nama_produk, nameFont, device, content.width(), kNameMaxLines);
    const QStringList valueLines =
        wrapLines(value, valueFont, device, content.width(), kValueMaxLines);

    // The total height of all stacked parts. It is used only to centre the stack vertically inside
    // the padded content.
    const qreal total = nameHeight * qreal(nameLines.size()) + kGapAfterName + kBarcodeBoxHeight +
                        valueHeight * qreal(valueLines.size()) + kGapAfterValue + priceHeight;
    // If the parts are taller than the content, this offset is negative and the stack starts above
    // the content's top.
    qreal y = content.top() + (content.height() - total) / 2;

    painter.setPen(Qt::black);
    y = drawCentredLines(painter, nameLines, nameFont, nameHeight, content.left(), content.width(),
                         y);
    y += kGapAfterName;
    // The barcode box has a fixed width and is centred horizontally within the content.
    const QRectF barcodeBox(content.left() + (content.width() - kBarcodeBoxWidth) / 2, y,
                            kBarcodeBoxWidth, kBarcodeBoxHeight);
    drawBarcode(painter, device, barcodeBox, value);
    y += kBarcodeBoxHeight;
    // drawBarcode leaves its own pen and brush behind, so the text colour is set again before the
    // value lines.
    painter.setPen(Qt::black);
    y = drawCentredLines(painter, valueLines, valueFont, valueHeight, content.left(),
                         content.width(), y);
    y += kGapAfterValue;
    // The price is always a single line and is never wrapped.
    drawCentredLines(painter, {price}, priceFont, priceHeight, content.left(), content.width(), y);
}

void BarcodePrinter::drawSheets(QPainter& painter, QPagedPaintDevice& device,
                                const QList<Produk>& produkList,
                                const std::function<void()>& newPage) {
    // Each cell is 5.67 + 170.08 + 5.67 = 181.42 points wide, and each row is 101.21 points tall
    // including the 2-point gap. Three cells from the 28.35 margin end at 572.61, past A4's right
    // margin at 566.93.
    const qreal cellWidth = kLabelMarginX + kLabelWidth + kLabelMarginX;
    const qreal rowHeight = kLabelMarginY + kLabelHeight + kLabelMarginY + kRowGap;
    // The first page needs no turn; newPage is called once before each later group of 15.
    for (qsizetype first = 0; first < produkList.size(); first += kLabelsPerPage) {
        if (first > 0)
            newPage();
        const qsizetype last = std::min(produkList.size(), first + kLabelsPerPage);
        for (qsizetype i = first; i < last; ++i) {
            // For example, slot 7 sits in column 1 of row 2. Its left is 28.35 + 181.42 + 5.67 =
            // 215.44 and its top is 28.35 + 202.42 + 4.25 = 235.02.
            const qsizetype slot = i - first;
            const qreal left =
                kPageMargin + cellWidth * qreal(slot % kLabelsPerRow) + kLabelMarginX;
            const qreal top = kPageMargin + rowHeight * qreal(slot / kLabelsPerRow) + kLabelMarginY;
            drawLabel(painter, device, QRectF(left, top, kLabelWidth, kLabelHeight),
                      produkList.at(i));
        }
    }
}

QByteArray BarcodePrinter::buildDocument(const QList<Produk>& produkList) {
    // An empty list returns empty bytes without creating a writer.
    if (produkList.isEmpty())
        return {};
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tarvo POS"));
        writer.setTitle(jobName(produkList.size()));
        // The writer's resolution matches PdfFonts, whose fonts are built for the device's DPI.
        writer.setResolution(PdfFonts::kResolution);
        // The page margins are part of the label grid, which starts at the left margin and may
        // reach into the right one; the writer itself draws to the paper's edge.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));

        QPainter painter;
        if (!PaperPainter::begin(painter, writer))
            throw std::runtime_error("cannot start the label sheet PDF");
        // The transform after begin is saved and set again after each new page, so later pages are
        // drawn in the same units as the first.
        const QTransform points = painter.transform();
        drawSheets(painter, writer, produkList, [&] {
            // Thrown inside the callback, this leaves drawSheets and buildDocument together.
            if (!writer.newPage())
                throw std::runtime_error("cannot add a page to the label sheet PDF");
            painter.setTransform(points);
        });
        if (!painter.end())
            throw std::runtime_error("cannot finish the label sheet PDF");
    }
    // A finished painter that produced no bytes is still treated as a failure.
    if (bytes.isEmpty())
        throw std::runtime_error("the label sheet PDF is empty");
    return bytes;
}

void BarcodePrinter::paint(QPagedPaintDevice& device, const QList<Produk>& produkList) {
    QPainter painter;
    PaperPainter paper;
    // The sheet is painted onto the printer's own device, offset by the page margin. A device that
    // refuses raises AppError with a user-facing message.
    if (!paper.beginOnPaper(painter, device, QPointF(kPageMargin, kPageMargin)))
        throw AppError(QStringLiteral("Printer tidak dapat dipakai"));
    drawSheets(painter, device, produkList, [&] { paper.newPage(painter, device, 0); });
    if (!painter.end())
        throw AppError(QStringLiteral("Printer tidak menyelesaikan label barcode"));
}

QCoro::Task<void> BarcodePrinter::cetakBarcode(ServiceRegistry& registry,
                                               QList<Produk> produkList) {
    // An empty list only logs and returns, before any document is built.
    if (produkList.isEmpty()) {
        qDebug().noquote() << "[BarcodePrinter] no products, nothing to print";
        co_return;
    }
    // Nobody waits for this task, so nothing may escape it.
    const QString name = jobName(produkList.size());
    PrintResult result;
    try {
        // The job carries both the PDF bytes and a paint callback. The lambda holds its own copy
        // of the list, so the callback does not depend on this coroutine's frame.
        PrintJob job{name, buildDocument(produkList),
                     [produkList](QPagedPaintDevice& device) { paint(device, produkList); }};
        // Exceptions from buildDocument, from building the job or from the print call are caught
        // below and only logged.
        result = co_await registry.get<PrintSink>().print(std::move(job));
    } catch (const std::exception& error) {
        qDebug().noquote() << "[BarcodePrinter] printing failed:" << error.what();
        co_return;
    }
    // Only Failed reaches the user as an error toast. Cancelled is logged, and any other status
    // ends silently.
    if (result.status == PrintResult::Status::Cancelled)
        qDebug().noquote() << "[BarcodePrinter]" << name << "was not printed";
    else if (result.status == PrintResult::Status::Failed)
        notify::error(registry, "[BarcodePrinter]",
                      QStringLiteral("Gagal mencetak label barcode: ") + result.error);
}
