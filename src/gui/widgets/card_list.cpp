/*
 * Supplies LazyColumn with the rows, the cards and the height estimates it asks for, so cards
 * exist only for rows in view. Each card is built for one row, and its edit and delete clicks
 * report that row's current index by looking the card up at click time.
 */
#include "gui/widgets/card_list.h"

#include "gui/theme/theme.h"
#include "gui/widgets/list_item_card.h"

#include <QFontMetrics>
#include <QToolButton>

#include <algorithm>

CardList::CardList(const QString& key, Leading leading, QWidget* parent,
                   ListItemCard::Action primary)
    : LazyColumn(key + QStringLiteral("Cards"), parent), m_key(key), m_leading(std::move(leading)),
      m_primary(std::move(primary)),
      m_titleHeight(QFontMetrics(Theme::font(15, QFont::DemiBold)).height()),
      m_detailHeight(QFontMetrics(Theme::font(13, QFont::Normal)).height()) {}

CardList::~CardList() = default;

void CardList::setRows(QList<Row> rows) {
    m_rows = std::move(rows);
    // m_rows is replaced before rowsReset, so anything rebuilt from it reads the new rows.
    rowsReset();
}

ListItemCard* CardList::cardAt(int index) const {
    // The cast holds because makeWidget only ever creates ListItemCards.
    return static_cast<ListItemCard*>(widgetAt(index));
}

QWidget* CardList::makeWidget(int index, QWidget* column) {
    const Row& row = m_rows.at(index);
    auto* card =
        new ListItemCard(m_leading(index), row.title, row.details, column, row.trailing, m_primary);
    card->setObjectName(QStringLiteral("%1Card_%2").arg(m_key).arg(row.id));
    // The row is looked up at click time: cards are made for one row and dropped with it.
    connect(card->editButton(), &QToolButton::clicked, this, [this, card] {
        if (const int at = indexOf(card); at >= 0)
            emit editRequested(at);
    });
    connect(card->deleteButton(), &QToolButton::clicked, this, [this, card] {
        if (const int at = indexOf(card); at >= 0)
            emit deleteRequested(at);
    });
    return card;
}

int CardList::heightKind(int index) const {
    // The kind is the number of detail lines, so rows with equal counts share one estimate.
    return int(m_rows.at(index).details.size());
}

int CardList::estimatedHeight(int detailCount) const {
    // Margins 12 + 12, the title, and each detail line with 3 pixels above it; the avatar is 44.
    return std::max(24 + 44, 24 + m_titleHeight + detailCount * (3 + m_detailHeight));
}

QList<QWidget*> CardList::focusChain(QWidget* widget) const {
    // Edit before delete.
    const auto* card = static_cast<const ListItemCard*>(widget);
    // Tab order within a card.
    return {card->editButton(), card->deleteButton()};
}
