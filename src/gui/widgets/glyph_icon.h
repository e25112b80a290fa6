#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QToolButton;
class QWidget;

// The small set of pictograms the pages use, tinted in one colour, so no icon theme has to be
// installed: drawn from the program's SVG icon set (the icons of Theme::namedIcon) where it has
// the picture, and from path data kept here (24 x 24 grid) for the few it lacks.
class GlyphIcon final {
public:
    enum class Glyph {
        Add,
        AddBusiness,
        BarChart,
        Barcode,
        BarcodeScanner,
        Camera,
        Category,
        Check,
        CheckBox,
        CheckCircle,
        Close,
        CloudDone,
        CloudOff,
        CloudUpload,
        Delete,
        Download,
        Edit,
        Info,
        Inventory,
        People,
        Person,
        PersonAdd,
        Print,
        Refresh,
        Search,
        SearchOff,
        Send,
        Tag,
        Truck,
        MoneyOff,
        Receipt,
        Restore,
        ShoppingBag,
        Sync,
        Visibility,
        Warning,
        WarningTriangle,
    };

    GlyphIcon() = delete;

    static QIcon icon(Glyph glyph, const QColor& color, int size = 24);
    static QPixmap pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);

    // An icon-only button: `accessibleName` is also its tooltip. Without `ownStyle` the button
    // takes its look from a style sheet further up (for long lists, where one sheet per button
    // costs too much).
    static QToolButton* toolButton(Glyph glyph, const QColor& color, const QString& accessibleName,
                                   const QString& objectName, QWidget* parent, int iconSize = 20,
                                   bool ownStyle = true);
    static QToolButton* toolButton(const QIcon& icon, const QString& accessibleName,
                                   const QString& objectName, QWidget* parent, int iconSize = 20,
                                   bool ownStyle = true);

private:
    static QPixmap render(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio);
};
