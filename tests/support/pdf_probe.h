#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads printed documents back with poppler-utils (pdfinfo, pdftotext, pdftoppm, pdfimages,
// pdffonts; scripts/setup.sh installs them), so the print tests check what a printer would get.
namespace pdf_probe {

struct Word {
    QString text;
    QRectF box; // in points, from the top left of the page
};

// The tool's path, empty when it is not installed.
QString tool(const QString& name);
// The tools of `names` that are not installed.
QStringList missingTools(const QStringList& names);
// The tool's standard output; empty (with a warning) when it fails.
QByteArray run(const QString& name, const QStringList& arguments);
// Writes the document to `path`; false when that fails.
bool write(const QString& path, const QByteArray& pdf);

// The text of one page, or of every page when `page` is 0.
QString text(const QString& pdf, int page = 0);
// The non-empty lines of the text laid out as on the page, trimmed.
QStringList lines(const QString& pdf);
// Every word with its box, on one page or on every page.
QList<Word> words(const QString& pdf, int page = 0);
// The size of a one-page document; empty for any other number of pages.
QSizeF pageSize(const QString& pdf);
// The page rendered at `dpi` into `prefix`.png (grey when asked) and read back.
QImage render(const QString& pdf, const QString& prefix, int dpi, int page = 0, bool grey = false);

} // namespace pdf_probe
