#pragma once

#include <QFont>

class QPaintDevice;

// The typefaces of the printed documents: Liberation Mono and Liberation Sans, the metric twins of
// Courier and Helvetica, embedded in the program. Never the screen font: Inter's contextual
// alternates turn "2 x 3" into "2 × 3".
class PdfFonts final {
public:
    PdfFonts() = delete;

    // A font of `points` typographic points for a painter on a device of `dpi` dots per inch
    // (its logical vertical resolution) that has been scaled to draw in points, so that sizes
    // and coordinates both read in points. Throws std::runtime_error when the embedded faces
    // cannot be loaded.
    static QFont mono(qreal points, bool bold = false, int dpi = kResolution);
    static QFont sans(qreal points, bool bold = false, int dpi = kResolution);

    // Dots per inch of the PDF writers: fine enough that glyph advances are not rounded.
    static constexpr int kResolution = 1200;

private:
    static QFont make(const QString& family, qreal points, bool bold, int dpi);
    static const QString& monoFamily();
    static const QString& sansFamily();
};
