#pragma once

#include "core/models/produk.h"
#include "core/platform/print_sink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPaintDevice;
class QRectF;
class ServiceRegistry;

// Sheets of adhesive barcode labels: one label per product, in the order given, 3 to a row and
// 15 to an A4 page. Each label holds the product's name, its label value as Code 128 bars (drawn
// as vector rectangles) with the value under them, the value again and the selling price.
class BarcodePrinter final {
public:
    BarcodePrinter() = delete;

    // Geometry in points (1/72 inch).
    static constexpr qreal kPageMargin = 28.35;
    static constexpr qreal kLabelWidth = 170.08;
    static constexpr qreal kLabelHeight = 90.71;
    static constexpr qreal kLabelMarginX = 5.67;
    static constexpr qreal kLabelMarginY = 4.25;
    static constexpr qreal kLabelPaddingX = 4;
    static constexpr qreal kLabelPaddingY = 3;
    static constexpr qreal kFrameWidth = 0.5;
    static constexpr qreal kFrameRadius = 3;
    static constexpr qreal kRowGap = 2;
    static constexpr qreal kBarcodeBoxWidth = kLabelWidth - 16;
    static constexpr qreal kBarcodeBoxHeight = 36;
    // The barcode is laid out in these units (bars, then a gap, then the text under them) and
    // scaled into the box without distortion.
    static constexpr qreal kBarcodeAreaWidth = 150;
    static constexpr qreal kBarcodeAreaHeight = 50;
    static constexpr qreal kBarcodeTextHeight = 10;
    static constexpr qreal kBarcodeTextGap = 2.5;

    static constexpr int kLabelsPerRow = 3;
    static constexpr int kLabelsPerPage = 15;

    // Builds the sheet and hands it to the registry's PrintSink under jobName(); runs on
    // without being waited for. A printer that fails is reported as an error toast; a failure
    // to build the sheet is written to the debug console, a cancelled dialog is not an error,
    // and an empty list prints nothing.
    static QCoro::Task<void> cetakBarcode(ServiceRegistry& registry, QList<Produk> produkList);

    // The PDF bytes of the sheet; empty for an empty list. Throws std::runtime_error when the
    // document cannot be produced.
    static QByteArray buildDocument(const QList<Produk>& produkList);

    // The sheets on a printer's paper (any QPagedPaintDevice: its page size, margins and
    // resolution stay as chosen), the label grid where it is on the PDF unless the device's
    // margins are wider. Throws AppError when the device refuses.
    static void paint(QPagedPaintDevice& device, const QList<Produk>& produkList);

    // "Label-Barcode-<n>-produk".
    static QString jobName(qsizetype count);

    // What the label encodes: the barcode, else the product code, else the id in decimal.
    static QString labelValue(const Produk& produk);

    // The value's Code 128 symbol as modules from left to right (true for a bar), without quiet
    // zones; nullopt when Code 128 cannot carry the value (empty, beyond ASCII, too long).
    static std::optional<std::vector<bool>> code128Modules(const QString& value);

    // The amount with "." between groups of three digits: 1500 -> "1.500".
    static QString _formatHarga(qint64 amount);

private:
    // The labels, 15 to a sheet; `newPage` turns the sheet.
    static void drawSheets(QPainter& painter, QPagedPaintDevice& device,
                           const QList<Produk>& produkList, const std::function<void()>& newPage);
    static void drawLabel(QPainter& painter, QPaintDevice& device, const QRectF& box,
                          const Produk& produk);
    static void drawBarcode(QPainter& painter, QPaintDevice& device, const QRectF& box,
                            const QString& value);
};
