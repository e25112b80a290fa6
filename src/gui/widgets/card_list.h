#pragma once

#include "gui/widgets/lazy_column.h"
#include "gui/widgets/list_item_card.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A scrolling column of ListItemCards, one per row, built only for the rows in view (see
// LazyColumn): a page of 10,000 rows holds a dozen cards. Rows with as many detail lines are
// expected to be equally tall; a card's real height (a long address wraps) replaces that.
// Object names: the list's own, "<key>Cards" for the column and "<key>Card_<id>" for each card.
class CardList final : public LazyColumn {
    Q_OBJECT
public:
    struct Row {
        qint64 id = 0;
        QString title;
        QStringList details;
        QString trailing; // an amount at the right, or nothing
    };
    // The round badge at the left of the card of row `index`.
    using Leading = std::function<QWidget*(int index)>;

    CardList(const QString& key, Leading leading, QWidget* parent = nullptr,
             ListItemCard::Action primary = ListItemCard::editAction());
    ~CardList() override;

    // Replaces the rows and scrolls back to the top.
    void setRows(QList<Row> rows);
    int rowCount() const override { return int(m_rows.size()); }
    const Row& row(int index) const { return m_rows.at(index); }
    // The card of row `index`, or null while the row is out of view.
    ListItemCard* cardAt(int index) const;

signals:
    // The first button of a card (edit, unless another action was given).
    void editRequested(int index);
    void deleteRequested(int index);

protected:
    QWidget* makeWidget(int index, QWidget* column) override;
    int heightKind(int index) const override;
    int estimatedHeight(int kind) const override;
    QList<QWidget*> focusChain(QWidget* widget) const override;

private:
    QString m_key;
    Leading m_leading;
    ListItemCard::Action m_primary;
    QList<Row> m_rows;
    int m_titleHeight = 0;
    int m_detailHeight = 0;
};
