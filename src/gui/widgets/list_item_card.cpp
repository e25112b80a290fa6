/*
 * Builds one card row in a single horizontal layout: a leading badge, a title over wrapped detail
 * lines, an optional trailing amount, and two tool buttons. A detail line that begins with a
 * two-unit symbol and a space shows that symbol as a pixmap from a cache shared by all cards,
 * keyed by symbol and pixel ratio, so the glyph is drawn once. The static helpers make the round
 * badges that callers pass as the leading widget.
 */
#include "gui/widgets/list_item_card.h"

#include "gui/theme/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarSize = 44;

QFont detailFont() {
    return Theme::font(13, QFont::Normal);
}

// The symbol that starts a detail line ("📞 0812..."), or an empty text. Colour emoji are
// stored as compressed bitmaps that the font library unpacks every time a label measures or
// draws one; a list of cards would unpack them dozens of times a card.
QString leadingSymbol(const QString& line) {
    // The symbol must be exactly one surrogate pair followed by a space at index 2. A line whose
    // first unit is a plain character gives an empty text, and a symbol followed by a variation
    // selector also gives one, since index 2 is then not a space.
    if (line.size() < 3 || !line.at(0).isHighSurrogate() || line.at(2) != QLatin1Char(' '))
        return {};
    return line.left(2);
}

// The symbol drawn once per screen density and reused by every card.
QPixmap symbolPixmap(const QString& symbol, qreal ratio) {
    static QHash<QString, QPixmap> drawn;
    // The ratio is part of the key, so a symbol drawn at 1 and at 2 gives two entries; the static
    // hash is never emptied.
    const QString key = symbol + QString::number(ratio);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    const QFontMetrics metrics(detailFont());
    // The pixmap is sized in device pixels. For example, an advance of 18 and a height of 17 at
    // ratio 2 give 36x34, which setDevicePixelRatio then lays out as 18x17.
    QPixmap pixmap(QSize(metrics.horizontalAdvance(symbol), metrics.height()) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(detailFont());
    painter.setPen(Theme::onSurfaceVariant());
    // The rectangle is in logical units because the painter already scales by the pixmap's ratio.
    painter.drawText(QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()),
                     Qt::AlignLeft | Qt::AlignVCenter, symbol);
    painter.end();
    drawn.insert(key, pixmap);
    return pixmap;
}

} // namespace

ListItemCard::Action ListItemCard::editAction() {
    return {GlyphIcon::icon(GlyphIcon::Glyph::Edit, Theme::seed(), 20), QStringLiteral("Edit"),
            QStringLiteral("editButton")};
}

ListItemCard::ListItemCard(QWidget* leading, const QString& title, const QStringList& details,
                           QWidget* parent, const QString& trailing, const Action& primary)
    : QFrame(parent), m_details(details) {
    // Lets the class-selected style sheet background and border paint on this widget.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(Theme::css(
        QStringLiteral("ListItemCard { background: white; border: 1px solid @outlineVariant; "
                       "border-radius: 12px; }"
                       "ListItemCard:hover { border-color: #B9C8D8; }")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(14);

    // The card becomes the owner of `leading`, so deleting the card deletes the badge.
    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(Theme::font(15, QFont::DemiBold));
    m_title->setStyleSheet(Theme::css(QStringLiteral("color: @onSurface;")));
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_title);
    for (const QString& detail : details)
        texts->addLayout(detailLine(detail));
    row->addLayout(texts, 1);

    // With no amount, m_trailing stays null, and trailing() checks for that.
    if (!trailing.isEmpty()) {
        m_trailing = new QLabel(trailing, this);
        m_trailing->setObjectName(QStringLiteral("cardTrailing"));
        m_trailing->setFont(Theme::font(15, QFont::Bold));
        m_trailing->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    m_edit = GlyphIcon::toolButton(primary.icon, primary.name, primary.objectName, this);
    m_delete = GlyphIcon::toolButton(GlyphIcon::Glyph::Delete, Theme::error(),
                                     QStringLiteral("Hapus"), QStringLiteral("hapusButton"), this);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
}

QHBoxLayout* ListItemCard::detailLine(const QString& detail) {
    auto* line = new QHBoxLayout();
    line->setContentsMargins(0, 0, 0, 0);
    const QString symbol = leadingSymbol(detail);
    // The gap equals one space of the detail font, standing in for the space cut from the text. It
    // is zero when there is no symbol.
    line->setSpacing(symbol.isEmpty() ? 0 : QFontMetrics(detailFont()).horizontalAdvance(' '));
    if (!symbol.isEmpty()) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("cardDetailSymbol"));
        icon->setPixmap(symbolPixmap(symbol, devicePixelRatioF()));
        // Top alignment keeps the symbol beside the first line when the text wraps.
        line->addWidget(icon, 0, Qt::AlignTop);
    }
    // mid(3) drops the two symbol units and the space. The accessible name below keeps the whole
    // line, symbol included.
    auto* text = new QLabel(symbol.isEmpty() ? detail : detail.mid(3), this);
    text->setObjectName(QStringLiteral("cardDetail"));
    text->setAccessibleName(detail);
    text->setFont(detailFont());
    Theme::setTextColor(text, Theme::onSurfaceVariant());
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return line;
}

QString ListItemCard::title() const {
    return m_title->text();
}

QString ListItemCard::trailing() const {
    return m_trailing ? m_trailing->text() : QString();
}

QLabel* ListItemCard::glyphAvatar(GlyphIcon::Glyph glyph, const QColor& foreground,
                                  const QColor& background, QWidget* parent) {
    auto* avatar = new QLabel(parent);
    avatar->setObjectName(QStringLiteral("cardAvatar"));
    avatar->setFixedSize(kAvatarSize, kAvatarSize);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(GlyphIcon::pixmap(glyph, foreground, 24, avatar->devicePixelRatioF()));
    // A radius of half of 44, that is 22, turns the fixed 44x44 label into a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(background.name(QColor::HexRgb))
                              .arg(kAvatarSize / 2));
    return avatar;
}

QLabel* ListItemCard::numberAvatar(int number, QWidget* parent) {
    auto* avatar = new QLabel(QString::number(number), parent);
    avatar->setObjectName(QStringLiteral("cardNumber"));
    // The number badge is 38x38 with a radius of 19, so it is round and a little smaller than the
    // pictogram badge.
    avatar->setFixedSize(kAvatarSize - 6, kAvatarSize - 6);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(Theme::font(14, QFont::Bold));
    avatar->setStyleSheet(
        Theme::css(QStringLiteral("background: @seedContainer; color: @seed; border-radius: %1px;")
                       .arg((kAvatarSize - 6) / 2)));
    return avatar;
}
