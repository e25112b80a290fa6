/*
 * Builds a clickable tile as a QPushButton with its own row layout: a tinted symbol square, a
 * title over a wrapping description, and a chevron. The labels let mouse events pass through, so a
 * click anywhere on the tile presses the button. The tile's colour sets the hover border and the
 * symbol's tint.
 */
#include "gui/widgets/data_tile.h"

#include "gui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DataTile::DataTile(const QIcon& icon, const QColor& color, const QString& title,
                   const QString& description, QWidget* parent)
    : QPushButton(parent) {
    // The button has no text of its own, so screen readers are given the title.
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // %1 is the tile's colour for the hover border; Theme::css fills in the @outlineVariant token.
    setStyleSheet(Theme::css(
        QStringLiteral("QPushButton { background: white; border: 1px solid @outlineVariant; "
                       "border-radius: 12px; padding: 0; text-align: left; } "
                       "QPushButton:hover { background: #F3F7FB; border-color: %1; }")
            .arg(color.name())));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(14);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("tileSymbol"));
    symbol->setFixedSize(44, 44);
    symbol->setAlignment(Qt::AlignCenter);
    // The tile's colour at alpha 30 of 255: #1E88E5 gives rgba(30, 136, 229, 30), a faint tint
    // behind the icon.
    symbol->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 30); border-radius: 10px;")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue()));
    symbol->setPixmap(icon.pixmap(24, 24));
    row->addWidget(symbol);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    // Stretches above and below centre the two texts vertically within the row.
    texts->addStretch(1);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_title->setFont(Theme::font(15, QFont::DemiBold));
    // Called only after m_title exists, since setTitleColor styles that label.
    setTitleColor(Theme::onSurface());
    texts->addWidget(m_title);
    m_description = new QLabel(description, this);
    m_description->setObjectName(QStringLiteral("tileDescription"));
    m_description->setWordWrap(true);
    m_description->setFont(Theme::font(13, QFont::Normal));
    m_description->setStyleSheet(
        Theme::css(QStringLiteral("color: @onSurfaceVariant; background: transparent;")));
    texts->addWidget(m_description);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto* chevron = new QLabel(this);
    chevron->setPixmap(
        Theme::tintedIcon(QStringLiteral(":/icons/chevron_right.svg"), Theme::outline(), 22)
            .pixmap(22, 22));
    row->addWidget(chevron);
    // Clicks on the labels fall through to the button, so the whole tile reacts and shows the
    // pointing cursor.
    for (QLabel* label : {symbol, m_title, m_description, chevron})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Room for the title and one line of description; the button's own size hint knows
    // nothing of the row inside it.
    setMinimumHeight(72);
}

QString DataTile::title() const {
    return m_title->text();
}

QString DataTile::description() const {
    return m_description->text();
}

void DataTile::setTitleColor(const QColor& color) {
    // A transparent background keeps the label from painting over the tile's white or hover
    // background.
    m_title->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}
