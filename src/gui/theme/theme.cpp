/*
 * Sets up the program's look. It loads the bundled Inter faces and installs Fusion wrapped in
 * PlainTextStyle. It also sets a palette, the application font and a style sheet whose @tokens
 * css() swaps for theme colours. Helpers mark buttons through a "variant" property and repolish
 * them. They also keep a colour set by setTextColor across later polishes through one shared event
 * filter, and draw SVG icons tinted to one colour, cached by path, colour and size. apply() needs
 * the QApplication, and throws std::runtime_error when a face is missing or fails to load.
 */
#include "gui/theme/theme.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QSvgRenderer>
#include <QTextDocument>

#include <array>
#include <stdexcept>

namespace {

// Each face must exist as :/fonts/<face>.otf and register under fontFamily(); loadFonts checks all
// four.
const char* const kFaces[] = {"Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Bold"};

// HexRgb writes "#rrggbb" and drops alpha, so a token colour's transparency is lost in the style
// sheet.
QString hex(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// The colour Theme::setTextColor gave a widget.
const char* const kTextColorProperty = "_tarvo_textColor";

// Only WindowText changes, the role labels draw their text with; the widget's other roles keep
// what it had.
void applyTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

void restoreTextColor(QWidget* widget) {
    // An invalid property means setTextColor never ran on this widget. Comparing first skips a
    // setPalette when the colour is already right.
    const QVariant color = widget->property(kTextColorProperty);
    if (color.isValid() && widget->palette().color(QPalette::WindowText) != color.value<QColor>())
        applyTextColor(widget, color.value<QColor>());
}

// Polishing a widget again under the style sheet (a style sheet set on one of its parents, a
// change of style) puts back the palette it had when it was first polished, so a colour given
// later, such as a figure turned red, would fall back to the first one. Each such polish ends
// with a style change event; the colour is given again there.
class TextColorKeeper final : public QObject {
public:
    using QObject::QObject;

    // The colour is reapplied on both Polish and StyleChange. The base call's result is returned,
    // so the widget still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
            restoreTextColor(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

// One keeper serves all widgets and is parented to the application, which deletes it; QPointer
// notices that, and the next call makes a new one.
QObject* textColorKeeper() {
    static QPointer<TextColorKeeper> keeper;
    if (!keeper)
        keeper = new TextColorKeeper(QCoreApplication::instance());
    return keeper;
}

} // namespace

void Theme::loadFonts() {
    for (const char* face : kFaces) {
        const QString path = QStringLiteral(":/fonts/%1.otf").arg(QLatin1String(face));
        if (!QFile::exists(path))
            throw std::runtime_error(
                QStringLiteral("Font %1 tidak ada di dalam program").arg(path).toStdString());
        // addApplicationFont gives -1 on failure. The family check also rejects a file that loads
        // under a different family name than fontFamily().
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(fontFamily()))
            throw std::runtime_error(
                QStringLiteral("Font %1 tidak dapat dimuat").arg(path).toStdString());
    }
}

PlainTextStyle::PlainTextStyle(QStyle* base) : QProxyStyle(base) {}

void PlainTextStyle::polish(QWidget* widget) {
    // The base polish runs first, then plain text is forced, so this covers every QLabel polished
    // under this style, including ones built later.
    QProxyStyle::polish(widget);
    // Labels show names and typed texts of the shop; none of this program's labels is markup,
    // so "<b>Budi</b>" is shown as typed instead of in bold.
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setTextFormat(Qt::PlainText);
}

QString Theme::plainToolTip(const QString& text) {
    // Tool tips have no plain-text switch: a text that looks like markup is escaped instead.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// weight is an int holding a QFont::Weight value such as QFont::Normal, cast back here.
QFont Theme::font(int pixelSize, int weight) {
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Theme::apply(QApplication& app) {
    loadFonts();

    // Fusion draws the same on every platform and follows the style sheet fully.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new PlainTextStyle(fusion));

    // The palette gives widgets that the style sheet does not match the same colours. Disabled
    // text in all three text roles uses outline().
    QPalette palette;
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, onSurface());
    palette.setColor(QPalette::Base, surface());
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF9, 0xFC));
    palette.setColor(QPalette::Text, onSurface());
    palette.setColor(QPalette::PlaceholderText, onSurfaceVariant());
    palette.setColor(QPalette::Button, surface());
    palette.setColor(QPalette::ButtonText, onSurface());
    palette.setColor(QPalette::Highlight, seed());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, seed());
    palette.setColor(QPalette::ToolTipBase, QColor(0x32, 0x35, 0x3A));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, outline());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, outline());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, outline());
    app.setPalette(palette);

    app.setFont(font(kBodyPixelSize, QFont::Normal));
    // The sheet is set last; for the widgets its rules match, it takes over from the palette and
    // font above.
    app.setStyleSheet(styleSheet());
}

void Theme::setPrimary(QPushButton* button) {
    // The sheet's [variant="primary"] rules match on this property; Qt does not re-evaluate
    // property selectors by itself, hence the repolish.
    button->setProperty("variant", QStringLiteral("primary"));
    repolish(button);
}

void Theme::setDanger(QPushButton* button) {
    button->setProperty("variant", QStringLiteral("danger"));
    repolish(button);
}

void Theme::repolish(QWidget* widget) {
    // Unpolish and polish re-run the sheet, which puts back the palette the widget was first
    // polished with. restoreTextColor then reapplies any colour set by setTextColor, and update
    // repaints.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    restoreTextColor(widget);
    widget->update();
}

void Theme::setTextColor(QWidget* widget, const QColor& color) {
    // The keeper is installed only on the first call for a widget; later calls just change the
    // stored colour and the palette.
    if (!widget->property(kTextColorProperty).isValid())
        widget->installEventFilter(textColorKeeper());
    widget->setProperty(kTextColorProperty, color);
    applyTextColor(widget, color);
}

QIcon Theme::namedIcon(const QString& name, const QColor& color, int size) {
    // The name maps to :/icons/<name>.svg.
    return tintedIcon(QStringLiteral(":/icons/%1.svg").arg(name), color, size);
}

QIcon Theme::tintedIcon(const QString& svgPath, const QColor& color, int size) {
    // Rows of lists and the till's cart lines ask for the same few icons over and over; reading
    // and drawing the SVG each time cost more than the rest of such a row. Images, not pixmaps,
    // are kept, so nothing here outlives the application's paint device support.
    static QHash<QString, std::array<QImage, 2>> drawn;
    // The key joins the path, the ARGB value in hex and the size. Colours that differ only in
    // alpha get separate entries, while the same icon at sizes 20 and 24 is drawn twice.
    const QString key = svgPath + QLatin1Char('|') + QString::number(color.rgba(), 16) +
                        QLatin1Char('|') + QString::number(size);
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        // A path that does not load draws nothing, and the resulting transparent images are cached
        // as well.
        QSvgRenderer renderer(svgPath);
        std::array<QImage, 2> images;
        // Drawn at twice the size as well so the icon stays sharp on high-density screens.
        for (const int scale : {1, 2}) {
            QImage image(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            // SourceIn keeps only the SVG's coverage. Every drawn pixel takes `color`, scaled by
            // the SVG's alpha: the icon's own colours are lost and its shape stays. An edge pixel
            // at half coverage becomes `color` at half alpha.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
            painter.end();
            // images[0] is `size` pixels square and images[1] twice that.
            images[scale - 1] = std::move(image);
        }
        // Entries are never removed, so the cache grows with each distinct path, colour and size
        // asked for.
        it = drawn.insert(key, images);
    }
    QIcon icon;
    // New pixmaps are made from the cached images on each call. QIcon picks between the two by the
    // requested size and the device pixel ratio.
    for (const QImage& image : *it)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QString Theme::styleSheet() {
    // Theme colours are written as @tokens, resolved by css(); the literal colours in the sheet
    // stay fixed.
    QString css = QStringLiteral(R"(
QMainWindow, QDialog { background: @background; }
QToolTip { background: #32353A; color: white; border: none; border-radius: 4px; padding: 4px 8px; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit,
QTimeEdit, QDateTimeEdit {
    background: @surface;
    color: @onSurface;
    border: 1px solid @outline;
    border-radius: 8px;
    padding: 9px 12px;
    selection-background-color: @seed;
    selection-color: white;
}
QPlainTextEdit, QTextEdit { padding: 5px 8px; }
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QComboBox:hover, QSpinBox:hover,
QDoubleSpinBox:hover, QDateEdit:hover, QTimeEdit:hover, QDateTimeEdit:hover {
    border-color: @onSurface;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus {
    border: 2px solid @seed;
    padding: 8px 11px;
}
QPlainTextEdit:focus, QTextEdit:focus { padding: 4px 7px; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QTextEdit[error="true"],
QComboBox[error="true"] {
    border-color: @error;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled,
QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled, QDateTimeEdit:disabled {
    border-color: @outlineVariant;
    color: @outline;
}
QComboBox::drop-down { border: none; width: 28px; subcontrol-origin: padding;
    subcontrol-position: center right; }
QComboBox::down-arrow { image: url(:/icons/arrow_drop_down.svg); width: 22px; height: 22px; }
QAbstractSpinBox { padding-right: 30px; }
QAbstractSpinBox:focus { padding-right: 29px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border; width: 24px; border: none; background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 3px 4px 0 0; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 4px 3px 0; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: @seedTint;
    border-radius: 4px; }
QAbstractSpinBox::up-arrow { image: url(:/icons/arrow_drop_up.svg); width: 20px; height: 20px; }
QAbstractSpinBox::down-arrow { image: url(:/icons/arrow_drop_down.svg); width: 20px; height: 20px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled { image: none; }
QComboBox QAbstractItemView { background: @surface; border: 1px solid @outlineVariant;
    selection-background-color: @seedContainer; selection-color: @onSurface; outline: none; }

QPushButton {
    background: @surface;
    color: @seed;
    border: 1px solid @outline;
    border-radius: 8px;
    padding: 10px 20px;
    font-weight: 600;
}
QPushButton:hover { background: @seedTint; }
QPushButton:pressed { background: @seedTintPressed; }
QPushButton:disabled { color: @outline; border-color: @outlineVariant; background: @surface; }
QPushButton[variant="primary"] { background: @seed; color: white; border: none; padding: 11px 21px; }
QPushButton[variant="primary"]:hover { background: @seedHover; }
QPushButton[variant="primary"]:pressed { background: @seedPressed; }
QPushButton[variant="primary"]:disabled { background: #BCCFDF; color: @background; }
QPushButton[variant="danger"] { background: @error; color: white; border: none; padding: 11px 21px; }
QPushButton[variant="danger"]:hover { background: #A31616; }
QPushButton[variant="danger"]:disabled { background: #E3B4B4; color: white; }
QPushButton:focus { outline: none; }

Card { background: @surface; border: 1px solid @outlineVariant; border-radius: 12px; }

AppBar { background: @seed; }
AppBar QLabel#appBarTitle { color: white; font-size: 20px; font-weight: 500; }
AppBar QToolButton { background: transparent; border: none; border-radius: 20px; padding: 8px; color: white; }
AppBar QToolButton:hover { background: rgba(255, 255, 255, 30); }
AppBar QToolButton:pressed { background: rgba(255, 255, 255, 50); }

QLabel[role="heading"] { color: @onSurface; font-size: 18px; font-weight: 600; }
QLabel[role="fieldLabel"] { color: @onSurfaceVariant; font-size: 13px; font-weight: 500; }
QLabel[role="errorText"] { color: @error; font-size: 12px; }

QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #C3CAD3; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:vertical:hover { background: #A5AEB9; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: #C3CAD3; border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)");
    return Theme::css(std::move(css));
}

// Replaces each @token with its colour as "#rrggbb".
QString Theme::css(QString sheet) {
    // Longer names first so "@seed" does not eat the start of "@seedHover".
    static const std::pair<QLatin1String, QColor> tokens[] = {
        {QLatin1String("@statusOrangeLight"), statusOrangeLight()},
        {QLatin1String("@onSurfaceVariant"), onSurfaceVariant()},
        {QLatin1String("@surfaceAlternate"), surfaceAlternate()},
        {QLatin1String("@statusGreenLight"), statusGreenLight()},
        {QLatin1String("@seedTintPressed"), seedTintPressed()},
        {QLatin1String("@onSurfaceStrong"), onSurfaceStrong()},
        {QLatin1String("@statusRedLight"), statusRedLight()},
        {QLatin1String("@outlineVariant"), outlineVariant()},
        {QLatin1String("@seedContainer"), seedContainer()},
        {QLatin1String("@statusOrange"), statusOrange()},
        {QLatin1String("@seedPressed"), seedPressed()},
        {QLatin1String("@statusGreen"), statusGreen()},
        {QLatin1String("@background"), background()},
        {QLatin1String("@seedHover"), seedHover()},
        {QLatin1String("@statusRed"), statusRed()},
        {QLatin1String("@onSurface"), onSurface()},
        {QLatin1String("@seedTint"), seedTint()},
        {QLatin1String("@surface"), surface()},
        {QLatin1String("@outline"), outline()},
        {QLatin1String("@divider"), divider()},
        {QLatin1String("@error"), error()},
        {QLatin1String("@seed"), seed()},
    };
    // A sheet without '@' is returned untouched, skipping all the replace passes.
    if (!sheet.contains(QLatin1Char('@')))
        return sheet;
    // Replacement is literal and case-sensitive; an @word missing from the table stays in the
    // sheet as written.
    for (const auto& [token, color] : tokens)
        sheet.replace(token, hex(color));
    return sheet;
}
