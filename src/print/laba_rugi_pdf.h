#pragma once

#include "core/laporan/laba_rugi.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>

// Everything the profit-and-loss statement prints; the report page fills it from its last load.
struct LabaRugiPdfInput {
    LabaRugiData labaRugi;
    QList<DayRow> dailyRows;
    QList<HutangRow> hutangList;
    QDate startDate, endDate, printDate;
    QString storeName;
    QString storeAddress;
};

// The statement as an A4 portrait PDF: the page header on every page, the executive summary, the
// profit-and-loss computation, the unpaid supplier purchases (only when there are any) and the
// table of days, whose header row starts every page it flows onto; the closing line follows the
// last row. Safe to call on any thread (no widgets, fonts embedded). Throws std::runtime_error
// when the document cannot be produced.
QByteArray buildLabaRugiPdf(const LabaRugiPdfInput& input);

// The same on a worker thread of the global pool, so a year of days never stalls the window.
// The future carries the exception when the build fails.
QFuture<QByteArray> buildLabaRugiPdfInBackground(LabaRugiPdfInput input);

// "LabaRugi_2025-03-01_2025-03-31.pdf".
QString labaRugiPdfFileName(const QDate& start, const QDate& end);

// Geometry of the statement in points (1/72 inch).
namespace laba_rugi_pdf {
constexpr qreal kMarginX = 36;
constexpr qreal kMarginY = 32;
} // namespace laba_rugi_pdf
