#include "print/paper_painter.h"

#include "core/exceptions/app_exceptions.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Logical pixels per point on `device`, across and down.
QPointF pointScale(const QPagedPaintDevice& device) {
    return {qreal(device.logicalDpiX()) / 72.0, qreal(device.logicalDpiY()) / 72.0};
}

} // namespace

bool PaperPainter::begin(QPainter& painter, QPagedPaintDevice& device) {
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF scale = pointScale(device);
    painter.scale(scale.x(), scale.y());
    return true;
}

bool PaperPainter::beginOnPaper(QPainter& painter, QPagedPaintDevice& device,
                                const QPointF& ownMargins) {
    if (!begin(painter, device))
        return false;
    const QPageLayout layout = device.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    // The painter's origin is the corner of the printable area; the paper's corner lies
    // `margins` above and to the left of it.
    const QPointF moveIn(std::max(0.0, margins.left() - ownMargins.x()),
                         std::max(0.0, margins.top() - ownMargins.y()));
    painter.translate(moveIn.x() - margins.left(), moveIn.y() - margins.top());
    m_base = painter.transform();
    m_pageBottom = layout.paintRect(QPageLayout::Point).bottom() - moveIn.y();
    return true;
}

void PaperPainter::newPage(QPainter& painter, QPagedPaintDevice& device, qreal offset) const {
    if (!device.newPage())
        throw AppError(QStringLiteral("Halaman berikutnya tidak dapat dimulai"));
    painter.setTransform(m_base);
    painter.translate(0, -offset);
}
