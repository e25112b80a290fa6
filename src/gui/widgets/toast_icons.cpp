/*
 * Paints each toast kind's glyph in white onto a transparent square image and punches the inner
 * marks out with cutOut, so those marks end up transparent. toastIcon sizes the image in device
 * pixels and scales the painter so the helpers draw on the 24-unit grid. The pixmap it returns
 * carries the device pixel ratio.
 */
#include "gui/widgets/toast_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Glyphs are drawn on a 24-unit grid and scaled to the requested size.
constexpr qreal kGrid = 24.0;

// DestinationOut erases whatever the path covers from pixels already painted. save and restore
// keep this mode from affecting later drawing.
void cutOut(QPainter& painter, const QPainterPath& path) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.restore();
}

QPainterPath bar(qreal x, qreal top, qreal bottom) {
    QPainterPath path;
    // A corner radius of half the width gives the bar round ends.
    path.addRoundedRect(QRectF(x - 1.1, top, 2.2, bottom - top), 1.1, 1.1);
    return path;
}

QPainterPath dot(qreal x, qreal y) {
    QPainterPath path;
    path.addEllipse(QPointF(x, y), 1.3, 1.3);
    return path;
}

void drawDisc(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(12, 12), 10, 10);
}

void drawCheckCircle(QPainter& painter) {
    drawDisc(painter);
    QPainterPath check;
    check.moveTo(7.3, 12.3);
    check.lineTo(10.5, 15.5);
    check.lineTo(16.8, 9.2);
    QPainterPathStroker stroker;
    stroker.setWidth(2.3);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    cutOut(painter, stroker.createStroke(check));
}

void drawError(QPainter& painter) {
    drawDisc(painter);
    cutOut(painter, bar(12, 6.6, 13.4));
    cutOut(painter, dot(12, 16.6));
}

void drawInfo(QPainter& painter) {
    drawDisc(painter);
    cutOut(painter, dot(12, 7.4));
    cutOut(painter, bar(12, 10.4, 17.4));
}

void drawWarning(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(12, 3.6);
    triangle.lineTo(21.4, 19.8);
    triangle.lineTo(2.6, 19.8);
    triangle.closeSubpath();
    // A thick round-joined outline around the filled triangle rounds its corners.
    painter.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::white);
    painter.drawPath(triangle);
    cutOut(painter, bar(12, 8.8, 14.4));
    cutOut(painter, dot(12, 17.0));
}

} // namespace

QPixmap toastIcon(Notifier::Kind kind, int size, qreal devicePixelRatio) {
    // Example: size 20 at a ratio of 1.5 gives a 30-pixel image and a scale of 30 / 24 = 1.25;
    // once the ratio is set, the pixmap shows at 20 logical pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // The image is cleared to transparent first, because cut-outs only remove paint and everything
    // outside the glyph must stay clear.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / kGrid, pixels / kGrid);
    switch (kind) {
    case Notifier::Kind::Sukses:
        drawCheckCircle(painter);
        break;
    case Notifier::Kind::Error:
        drawError(painter);
        break;
    case Notifier::Kind::Info:
        drawInfo(painter);
        break;
    case Notifier::Kind::Peringatan:
        drawWarning(painter);
        break;
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
