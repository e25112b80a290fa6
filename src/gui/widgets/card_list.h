#pragma once

#include "gui/widgets/scroll_area.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ListItemCard;

// A scrolling column of ListItemCards, one per row, that builds cards only for the rows in view
// and a little around them: a page of 10,000 rows holds a dozen cards. Rows that have no card
// yet take the height of the last card built with as many detail lines; a card's real height
// (a long address wraps) replaces that estimate when it is built.
// Object names: the list's own, "<key>Cards" for the column and "<key>Card_<id>" for each card.
class CardList final : public ScrollArea {
    Q_OBJECT
public:
    struct Row {
        qint64 id = 0;
        QString title;
        QStringList details;
    };
    // The round badge at the left of the card of row `index`.
    using Leading = std::function<QWidget*(int index)>;

    CardList(const QString& key, Leading leading, QWidget* parent = nullptr);
    ~CardList() override;

    // Replaces the rows and scrolls back to the top.
    void setRows(QList<Row> rows);
    int rowCount() const { return int(m_rows.size()); }
    const Row& row(int index) const { return m_rows.at(index); }
    // The card of row `index`, or null while the row is out of view.
    ListItemCard* cardAt(int index) const;
    // Scrolls until row `index` is in view; its card exists afterwards.
    void scrollToRow(int index);

signals:
    void editRequested(int index);
    void deleteRequested(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built {
        int index = 0;
        ListItemCard* card = nullptr;
    };

    void layoutCards();
    // Builds and drops cards for the rows around the view; true when a height changed.
    bool buildAround();
    ListItemCard* makeCard(int index);
    void dropCard(ListItemCard* card);
    int estimatedHeight(int detailCount) const;
    void recomputeOffsets();
    void fitColumn();
    int rowAt(int y) const;
    void chainFocus();

    QString m_key;
    Leading m_leading;
    QWidget* m_column = nullptr;
    QList<Row> m_rows;
    std::vector<int> m_heights;
    std::vector<int> m_offsets; // top of each row; the last entry is the column's height
    std::vector<int> m_learned; // a built card's height by number of detail lines, 0 if none yet
    std::vector<Built> m_built;
    int m_width = -1;
    bool m_laying = false;
};
