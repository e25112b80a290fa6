/*
 * Turns a glyph into tinted pixmaps, icons and icon-only buttons. pixmap caches each rendering by
 * glyph, colour, size and ratio, and calls render on a miss. render takes the picture from the SVG
 * set through Theme::namedIcon when svgName knows the glyph. Otherwise it builds a one-path SVG
 * document from pathData in the colour and paints that. icon bundles the pixmaps at ratios 1 and
 * 2, and toolButton wraps an icon in an auto-raised button.
 */
#include "gui/widgets/glyph_icon.h"

#include "gui/theme/theme.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

namespace {

// Path data on a 24 x 24 grid (Material-style shapes) of the glyphs the SVG set lacks.
const char* pathData(GlyphIcon::Glyph glyph) {
    using G = GlyphIcon::Glyph;
    // Each case returns a string literal, so the pointer stays valid for the program's whole run.
    // Glyphs served by the SVG set fall to the default.
    switch (glyph) {
    case G::AddBusiness:
        return "M15 17h2v-3h1v-2l-1-5H2l-1 5v2h1v6h9v-6h4v3zm-6 1H4v-4h5v4zM2 4h15v2H2z"
               "M20 18v-3h-2v3h-3v2h3v3h2v-3h3v-2z";
    case G::BarcodeScanner:
        return "M3 3h6v2H5v4H3V3zM15 3h6v6h-2V5h-4V3zM3 15h2v4h4v2H3v-6zM19 15h2v6h-6v-2h4v-4z"
               "M7 7h1.5v10H7zM9.5 7h1v10h-1zM11.5 7h2v10h-2zM14.5 7h1v10h-1zM16 7h1v10h-1z";
    case G::CheckBox:
        return "M19 3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.11 0 2-.9 2-2V5c0-1.1-.89-2-2-2z"
               "m-9 14l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case G::CloudDone:
        return "M19.35 10.04C18.67 6.59 15.64 4 12 4 9.11 4 6.6 5.64 5.35 8.04 2.34 8.36 0 10.91 0 "
               "14c0 3.31 2.69 6 6 6h13c2.76 0 5-2.24 5-5 0-2.64-2.05-4.78-4.65-4.96zM10 17l-3.5"
               "-3.5 1.41-1.41L10 14.17 15.18 9l1.41 1.41L10 17z";
    case G::CloudOff:
        return "M24 15c0-2.64-2.05-4.78-4.65-4.96C18.67 6.59 15.64 4 12 4c-1.33 0-2.57.36-3.65.97"
               "l1.49 1.49C10.51 6.17 11.23 6 12 6c3.04 0 5.5 2.46 5.5 5.5v.5H19c1.66 0 3 1.34 3 3"
               " 0 .99-.48 1.85-1.21 2.4l1.41 1.41c1.09-.92 1.8-2.27 1.8-3.81zM4.41 3.86L3 5.27"
               "l2.77 2.77h-.42C2.34 8.36 0 10.91 0 14c0 3.31 2.69 6 6 6h11.73l2 2 1.41-1.41"
               "L4.41 3.86zM6 18c-2.21 0-4-1.79-4-4s1.79-4 4-4h1.73l8 8H6z";
    case G::CloudUpload:
        return "M19.35 10.04C18.67 6.59 15.64 4 12 4 9.11 4 6.6 5.64 5.35 8.04 2.34 8.36 0 10.91 0 "
               "14c0 3.31 2.69 6 6 6h13c2.76 0 5-2.24 5-5 0-2.64-2.05-4.78-4.65-4.96zM14 13v4h-4"
               "v-4H7l5-5 5 5h-3z";
    case G::Info:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-6h2v6z"
               "m0-8h-2V7h2v2z";
    case G::WarningTriangle:
        return "M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z";
    case G::Edit:
        return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41"
               "l-2.34-2.34c-.39-.39-1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case G::PersonAdd:
        return "M15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm-9-2V7H4v3H1v2h3v3h2"
               "v-3h3v-2H6zm9 4c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case G::Refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 "
               "6.84-2.55 7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 "
               "0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case G::Send:
        return "M2.01 21 23 12 2.01 3 2 10l15 2-15 2z";
    case G::SearchOff:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3 6.08 3 "
               "3.28 5.64 3.03 9h2.02C5.3 6.75 7.18 5 9.5 5 11.99 5 14 7.01 14 9.5S11.99 14 9.5 14"
               "c-.17 0-.33-.03-.5-.05v2.02c.17.02.33.03.5.03 1.61 0 3.09-.59 4.23-1.57l.27.28v.79"
               "l5 4.99L20.49 19l-4.99-5zM6.47 10.82L4 13.29l-2.47-2.47-.71.71L3.29 14 .82 16.47"
               "l.71.71L4 14.71l2.47 2.47.71-.71L4.71 14l2.47-2.47z";
    case G::Tag:
        return "M21.41 11.58l-9-9C12.05 2.22 11.55 2 11 2H4c-1.1 0-2 .9-2 2v7c0 .55.22 1.05.59 "
               "1.42l9 9c.36.36.86.58 1.41.58.55 0 1.05-.22 1.41-.59l7-7c.37-.36.59-.86.59-1.41 "
               "0-.55-.23-1.06-.59-1.42zM5.5 7C4.67 7 4 6.33 4 5.5S4.67 4 5.5 4 7 4.67 7 5.5 6.33 "
               "7 5.5 7z";
    // An empty path draws nothing. A glyph found in neither switch would therefore render as a
    // transparent pixmap with no picture.
    default:
        return "";
    }
}

// The icon of the SVG set a glyph is drawn from, or an empty text for a glyph of path data.
QString svgName(GlyphIcon::Glyph glyph) {
    using G = GlyphIcon::Glyph;
    // Each of the 37 glyphs has a case in exactly one of the two switches, so render's choice
    // between the SVG set and path data is never ambiguous.
    switch (glyph) {
    case G::Add:
        return QStringLiteral("add");
    case G::BarChart:
        return QStringLiteral("bar_chart");
    case G::Barcode:
        return QStringLiteral("barcode");
    case G::Camera:
        return QStringLiteral("photo_camera");
    case G::Category:
        return QStringLiteral("category");
    case G::Check:
        return QStringLiteral("check");
    case G::CheckCircle:
        return QStringLiteral("check_circle");
    case G::Close:
        return QStringLiteral("close");
    case G::Delete:
        return QStringLiteral("delete");
    case G::Download:
        return QStringLiteral("cloud_download");
    case G::Inventory:
        return QStringLiteral("inventory_2");
    case G::People:
        return QStringLiteral("people");
    case G::Person:
        return QStringLiteral("person");
    case G::Print:
        return QStringLiteral("print");
    case G::Search:
        return QStringLiteral("search");
    case G::Truck:
        return QStringLiteral("local_shipping");
    case G::MoneyOff:
        return QStringLiteral("money_off");
    case G::Receipt:
        return QStringLiteral("receipt_long");
    case G::Restore:
        return QStringLiteral("restore");
    case G::ShoppingBag:
        return QStringLiteral("shopping_bag");
    case G::Sync:
        return QStringLiteral("sync");
    case G::Visibility:
        return QStringLiteral("visibility");
    case G::Warning:
        return QStringLiteral("error_outline");
    // This empty name is what sends render on to pathData.
    default:
        return {};
    }
}

} // namespace

QPixmap GlyphIcon::pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // Long lists draw the same few glyphs on every row; each is rendered once.
    static QHash<QString, QPixmap> cache;
    // Example: Barcode (value 3) in opaque black at size 24 and ratio 2 gives the key
    // "3/#ff000000/24/2". Colours that differ only in alpha get separate entries, because HexArgb
    // includes the alpha.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(int(glyph))
                            .arg(color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    // On a miss the new rendering is stored under the key, so the next call with the same four
    // values returns this copy.
    const QPixmap rendered = render(glyph, color, size, devicePixelRatio);
    cache.insert(key, rendered);
    return rendered;
}

QPixmap GlyphIcon::render(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // The SVG set's icon is requested at the logical size and the ratio. It is then stamped with
    // the ratio, so it paints at `size` logical pixels.
    if (const QString name = svgName(glyph); !name.isEmpty()) {
        QPixmap pixmap =
            Theme::namedIcon(name, color, size).pixmap(QSize(size, size), devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }
    // The viewBox matches the 24 x 24 grid of pathData, so the path scales to whatever pixmap it
    // is rendered into.
    const QByteArray svg =
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                          "<path fill=\"") +
        color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral("\" d=\"") +
        QByteArray(pathData(glyph)) + QByteArrayLiteral("\"/></svg>");
    QSvgRenderer renderer(svg);
    // The pixmap is sized in device pixels, and the renderer fills the whole device. For example,
    // size 24 at ratio 1.5 gives a 36 x 36 pixmap. Setting the ratio then makes it paint as 24
    // logical pixels.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    if (color.alpha() < 255) {
        // SVG fill ignores the alpha of the hex colour; apply it afterwards.
        QPixmap faded(pixmap.size());
        faded.fill(Qt::transparent);
        QPainter fade(&faded);
        fade.setOpacity(color.alphaF());
        fade.drawPixmap(0, 0, pixmap);
        fade.end();
        faded.setDevicePixelRatio(devicePixelRatio);
        return faded;
    }
    return pixmap;
}

QIcon GlyphIcon::icon(Glyph glyph, const QColor& color, int size) {
    // This cache is separate and holds whole icons. Its key has no ratio, because each icon holds
    // both ratios.
    static QHash<QString, QIcon> cache;
    const QString key =
        QStringLiteral("%1/%2/%3").arg(int(glyph)).arg(color.name(QColor::HexArgb)).arg(size);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QIcon icon;
    // Also at twice the size so the glyph stays sharp on high-density screens.
    icon.addPixmap(pixmap(glyph, color, size, 1.0));
    icon.addPixmap(pixmap(glyph, color, size, 2.0));
    cache.insert(key, icon);
    return icon;
}

QToolButton* GlyphIcon::toolButton(Glyph glyph, const QColor& color, const QString& accessibleName,
                                   const QString& objectName, QWidget* parent, int iconSize,
                                   bool ownStyle) {
    // The glyph overload only makes the icon at the button's icon size and hands it to the QIcon
    // overload.
    return toolButton(icon(glyph, color, iconSize), accessibleName, objectName, parent, iconSize,
                      ownStyle);
}

QToolButton* GlyphIcon::toolButton(const QIcon& icon, const QString& accessibleName,
                                   const QString& objectName, QWidget* parent, int iconSize,
                                   bool ownStyle) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    if (!ownStyle)
        return button;
    // The hover and pressed backgrounds are translucent black. They darken whatever the button
    // sits on rather than painting a fixed colour.
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 6px; padding: 6px; background: transparent; }"
        "QToolButton:hover { background: rgba(0, 0, 0, 18); }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 30); }"));
    return button;
}
