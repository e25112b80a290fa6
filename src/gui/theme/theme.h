#pragma once

#include <QColor>
#include <QIcon>
#include <QProxyStyle>
#include <QString>

class QApplication;
class QFont;
class QPushButton;
class QWidget;

// The program's one light theme: seed colour #528BB8, screen background #F4F6F9, app bars in the
// seed colour with white titles and icons, Inter for every text, outlined inputs with 8 px
// corners, primary buttons in the seed colour and white rounded cards.
// The program's style: Fusion, with every label showing its text as plain text.
class PlainTextStyle final : public QProxyStyle {
    Q_OBJECT
public:
    explicit PlainTextStyle(QStyle* base);
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
};

class Theme final {
public:
    Theme() = delete;

    static QColor seed() { return QColor(0x52, 0x8B, 0xB8); }
    static QColor seedHover() { return QColor(0x47, 0x7C, 0xA7); }
    static QColor seedPressed() { return QColor(0x3D, 0x6E, 0x95); }
    static QColor background() { return QColor(0xF4, 0xF6, 0xF9); }
    static QColor surface() { return QColor(Qt::white); }
    static QColor onSurface() { return QColor(0x1B, 0x1C, 0x1F); }
    static QColor onSurfaceVariant() { return QColor(0x5F, 0x63, 0x6B); }
    static QColor outline() { return QColor(0x8C, 0x92, 0x9B); }
    static QColor outlineVariant() { return QColor(0xD7, 0xDC, 0xE3); }
    static QColor error() { return QColor(0xBA, 0x1A, 0x1A); }
    // Status colours of badges, amounts and action icons, each with its light background.
    static QColor statusRed() { return QColor(0xC0, 0x39, 0x2B); }
    static QColor statusRedLight() { return QColor(0xFD, 0xEC, 0xEA); }
    static QColor statusOrange() { return QColor(0xD3, 0x54, 0x00); }
    static QColor statusOrangeLight() { return QColor(0xFE, 0xF0, 0xE1); }
    static QColor statusGreen() { return QColor(0x1E, 0x84, 0x49); }
    static QColor statusGreenLight() { return QColor(0xE3, 0xF4, 0xEA); }
    // Light tints of the seed colour: hover of a flat control, a selected or highlighted row,
    // a pressed flat control.
    static QColor seedTint() { return QColor(0xEE, 0xF3, 0xF8); }
    static QColor seedContainer() { return QColor(0xE3, 0xED, 0xF6); }
    static QColor seedTintPressed() { return QColor(0xE1, 0xEA, 0xF3); }
    // Text a shade lighter than onSurface, for chips and bars.
    static QColor onSurfaceStrong() { return QColor(0x3F, 0x43, 0x4A); }
    // Every other row of a table, and the thin lines between rows.
    static QColor surfaceAlternate() { return QColor(0xF7, 0xF9, 0xFC); }
    static QColor divider() { return QColor(0xEE, 0xF1, 0xF5); }

    static QString fontFamily() { return QStringLiteral("Inter"); }
    // Sizes are logical pixels, as the design gives them, so text keeps its size on screens
    // whose dots-per-inch setting differs.
    static constexpr int kBodyPixelSize = 14;
    static constexpr int kTitlePixelSize = 20;
    static constexpr int kRadius = 8;
    static constexpr int kCardRadius = 12;

    // Loads the embedded Inter faces, sets the application font, palette, style and style
    // sheet. Throws std::runtime_error naming the face when a font cannot be loaded.
    static void apply(QApplication& app);
    // A tool tip that shows `text` as typed, even when it looks like markup.
    static QString plainToolTip(const QString& text);

    // Inter at the given pixel size and weight.
    static QFont font(int pixelSize, int weight);

    // Marks a button as the screen's main action (filled in the seed colour).
    static void setPrimary(QPushButton* button);
    // Marks a button as a destructive confirm (filled red).
    static void setDanger(QPushButton* button);

    // Text colour by palette: a style sheet per label would cost too much on long lists. The
    // colour stays when the widget is polished again under the style sheet.
    static void setTextColor(QWidget* widget, const QColor& color);

    // Re-evaluates the style sheet of a widget after one of its dynamic properties changed.
    static void repolish(QWidget* widget);

    // An SVG (resource path) drawn in one colour, for app-bar and toolbar icons.
    static QIcon tintedIcon(const QString& svgPath, const QColor& color, int size = 24);
    // The same for one of the program's icons by name ("print" is :/icons/print.svg).
    static QIcon namedIcon(const QString& name, const QColor& color, int size = 24);

    static QString styleSheet();
    // A style sheet with its colours named by theme tokens: "@" and the name of one of the
    // colours above ("color: @onSurfaceVariant; border: 1px solid @outlineVariant;"). Every
    // style sheet of the program goes through here, so a colour is written once, in this class.
    static QString css(QString sheet);

private:
    static void loadFonts();
};
