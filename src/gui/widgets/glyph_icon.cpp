#include "gui/widgets/glyph_icon.h"

#include "gui/theme/theme.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

namespace {

// Path data on a 24 x 24 grid (Material-style shapes).
const char* pathData(GlyphIcon::Glyph glyph) {
    using G = GlyphIcon::Glyph;
    switch (glyph) {
    case G::Add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case G::AddBusiness:
        return "M15 17h2v-3h1v-2l-1-5H2l-1 5v2h1v6h9v-6h4v3zm-6 1H4v-4h5v4zM2 4h15v2H2z"
               "M20 18v-3h-2v3h-3v2h3v3h2v-3h3v-2z";
    case G::Barcode:
        return "M2 5h2v14H2zM5 5h1v14H5zM7 5h3v14H7zM11 5h1v14h-1zM13 5h2v14h-2zM16 5h1v14h-1z"
               "M18 5h1v14h-1zM20 5h2v14h-2z";
    case G::BarcodeScanner:
        return "M3 3h6v2H5v4H3V3zM15 3h6v6h-2V5h-4V3zM3 15h2v4h4v2H3v-6zM19 15h2v6h-6v-2h4v-4z"
               "M7 7h1.5v10H7zM9.5 7h1v10h-1zM11.5 7h2v10h-2zM14.5 7h1v10h-1zM16 7h1v10h-1z";
    case G::Camera:
        return "M12 15.2a3.2 3.2 0 1 0 0-6.4 3.2 3.2 0 0 0 0 6.4zM9 2L7.17 4H4c-1.1 0-2 .9-2 2v12"
               "c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2h-3.17L15 2H9zm3 15c-2.76 0-5-2.24"
               "-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5z";
    case G::Category:
        return "M12 2l-5.5 9h11L12 2zm5.5 11c-2.49 0-4.5 2.01-4.5 4.5s2.01 4.5 4.5 4.5 4.5-2.01 "
               "4.5-4.5-2.01-4.5-4.5-4.5zM3 21.5h8v-8H3v8z";
    case G::Check:
        return "M9 16.17L4.83 12l-1.42 1.42L9 19 21 7l-1.41-1.41z";
    case G::CheckBox:
        return "M19 3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.11 0 2-.9 2-2V5c0-1.1-.89-2-2-2z"
               "m-9 14l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case G::Close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 "
               "19 19 17.59 13.41 12z";
    case G::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case G::Edit:
        return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41"
               "l-2.34-2.34c-.39-.39-1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case G::Inventory:
        return "M20 2H4c-1 0-2 .9-2 2v3.01c0 .72.43 1.34 1 1.69V20c0 1.1 1.1 2 2 2h14c.9 0 2-.9 "
               "2-2V8.7c.57-.35 1-.97 1-1.69V4c0-1.1-1-2-2-2zm-5 12H9v-2h6v2zm5-7H4V4h16v3z";
    case G::People:
        return "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0"
               "c1.66 0 2.99-1.34 2.99-3S9.66 5 8 5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 "
               "1.17-7 3.5V19h14v-2.5c0-2.33-4.67-3.5-7-3.5zm8 0c-.29 0-.62.02-.97.05 1.16.84 "
               "1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-4.67-3.5-7-3.5z";
    case G::Person:
        return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 "
               "4v2h16v-2c0-2.66-5.33-4-8-4z";
    case G::PersonAdd:
        return "M15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm-9-2V7H4v3H1v2h3v3h2"
               "v-3h3v-2H6zm9 4c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case G::Print:
        return "M19 8H5c-1.66 0-3 1.34-3 3v6h4v4h12v-4h4v-6c0-1.66-1.34-3-3-3zm-3 11H8v-5h8v5z"
               "m3-7c-.55 0-1-.45-1-1s.45-1 1-1 1 .45 1 1-.45 1-1 1zm-1-9H6v4h12V3z";
    case G::Refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 "
               "6.84-2.55 7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 "
               "0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case G::Search:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 "
               "3 9.5 5.91 16 9.5 16c1.61 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5z"
               "m-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 7.01 14 9.5 11.99 14 9.5 14z";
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
    case G::Truck:
        return "M20 8h-3V4H3c-1.1 0-2 .9-2 2v11h2c0 1.66 1.34 3 3 3s3-1.34 3-3h6c0 1.66 1.34 3 3 "
               "3s3-1.34 3-3h2v-5l-3-4zM6 18.5c-.83 0-1.5-.67-1.5-1.5s.67-1.5 1.5-1.5 1.5.67 1.5 "
               "1.5-.67 1.5-1.5 1.5zm13.5-9l1.96 2.5H17V9.5h2.5zm-1.5 9c-.83 0-1.5-.67-1.5-1.5s.67"
               "-1.5 1.5-1.5 1.5.67 1.5 1.5-.67 1.5-1.5 1.5z";
    default:
        return "";
    }
}

// The icon of the SVG set a glyph is drawn from, or an empty text for a glyph of path data.
QString svgName(GlyphIcon::Glyph glyph) {
    using G = GlyphIcon::Glyph;
    switch (glyph) {
    case G::MoneyOff:
        return QStringLiteral("money_off");
    case G::Receipt:
        return QStringLiteral("receipt_long");
    case G::Restore:
        return QStringLiteral("restore");
    case G::ShoppingBag:
        return QStringLiteral("shopping_bag");
    case G::Visibility:
        return QStringLiteral("visibility");
    default:
        return {};
    }
}

} // namespace

QPixmap GlyphIcon::pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // Long lists draw the same few glyphs on every row; each is rendered once.
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(int(glyph))
                            .arg(color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QPixmap rendered = render(glyph, color, size, devicePixelRatio);
    cache.insert(key, rendered);
    return rendered;
}

QPixmap GlyphIcon::render(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    if (const QString name = svgName(glyph); !name.isEmpty()) {
        QPixmap pixmap =
            Theme::namedIcon(name, color, size).pixmap(QSize(size, size), devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        return pixmap;
    }
    const QByteArray svg =
        QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                          "<path fill=\"") +
        color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral("\" d=\"") +
        QByteArray(pathData(glyph)) + QByteArrayLiteral("\"/></svg>");
    QSvgRenderer renderer(svg);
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
    button->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 6px; padding: 6px; background: transparent; }"
        "QToolButton:hover { background: rgba(0, 0, 0, 18); }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 30); }"));
    return button;
}
