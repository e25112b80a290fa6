#pragma once

#include <QPointF>
#include <QTransform>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Starts a painter on a document's device so that the document draws in points (1/72 inch)
// from the paper's top-left corner, whatever the device's resolution, and turns its pages.
class PaperPainter final {
public:
    // For a device whose page is the document's own (the PDF writers, margins zero).
    // Returns false when the device refuses the painter.
    static bool begin(QPainter& painter, QPagedPaintDevice& device);

    // For paper chosen elsewhere (a printer): the device's page layout keeps its size and
    // margins. Those margins are where the device cannot (or was told not to) print, and the
    // painter's origin sits inside them; the document, laid out with margins of its own
    // (`ownMargins`, left and top, in points), stays where it is on the paper as long as its
    // margins cover the device's, and moves in only as far as it must. Returns false when the
    // device refuses the painter.
    bool beginOnPaper(QPainter& painter, QPagedPaintDevice& device, const QPointF& ownMargins);

    // How far down the paper the page reaches, in the document's points (valid after
    // beginOnPaper).
    qreal pageBottom() const { return m_pageBottom; }

    // Starts the next sheet and keeps drawing in the document's points, `offset` points of the
    // document further down. Throws AppError when the device cannot add a page.
    void newPage(QPainter& painter, QPagedPaintDevice& device, qreal offset) const;

private:
    QTransform m_base;
    qreal m_pageBottom = 0;
};
