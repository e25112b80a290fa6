/*
 * Loads the embedded Liberation faces from the program's resources and builds the fonts the
 * printed documents draw with. Each family is registered once, on the first call that needs it,
 * and its name is kept for every later call. The fonts are sized for a painter that has already
 * been scaled from device pixels to points. They are set so that glyph widths follow the embedded
 * files exactly.
 */
#include "print/pdf_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace {

// Registers the regular face and then the bold face, so that a bold weight of the family resolves
// to the bold file. Returns the family name reported for the last face, the bold one. Throws if
// either face does not register.
QString loadFamily(const QString& regular, const QString& bold) {
    QString family;
    for (const QString& face : {regular, bold}) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/pdf-fonts/") + face);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A negative id means the resource could not be added; an empty family list means it was
        // added but has no usable family name.
        if (id < 0 || families.isEmpty())
            throw std::runtime_error("cannot load the embedded font " + face.toStdString());
        family = families.first();
    }
    return family;
}

} // namespace

const QString& PdfFonts::monoFamily() {
    // The static is set on the first call only; if loadFamily throws, it stays unset and the next
    // call tries again.
    static const QString family = loadFamily(QStringLiteral("LiberationMono-Regular.ttf"),
                                             QStringLiteral("LiberationMono-Bold.ttf"));
    return family;
}

const QString& PdfFonts::sansFamily() {
    static const QString family = loadFamily(QStringLiteral("LiberationSans-Regular.ttf"),
                                             QStringLiteral("LiberationSans-Bold.ttf"));
    return family;
}

QFont PdfFonts::make(const QString& family, qreal points, bool bold, int dpi) {
    QFont font(family);
    // A point size turns into pixels at the device's resolution before the painter's scale
    // (dpi / 72) applies, so divide the scale out once here.
    font.setPointSizeF(points / (qreal(dpi) / 72.0));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // No hinting, no kerning and no borrowing glyphs from other installed fonts, so advances come
    // only from the embedded face's metrics.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    return font;
}

QFont PdfFonts::mono(qreal points, bool bold, int dpi) {
    return make(monoFamily(), points, bold, dpi);
}

QFont PdfFonts::sans(qreal points, bool bold, int dpi) {
    return make(sansFamily(), points, bold, dpi);
}
