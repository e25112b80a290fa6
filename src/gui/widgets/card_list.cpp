#include "gui/widgets/card_list.h"

#include "gui/theme/theme.h"
#include "gui/widgets/list_item_card.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kSpacing = 8;
// Room kept free at the right of the cards for the scroll bar.
constexpr int kRightMargin = 6;

} // namespace

CardList::CardList(const QString& key, Leading leading, QWidget* parent)
    : ScrollArea(parent), m_key(key), m_leading(std::move(leading)) {
    // The column is sized here, not by the scroll area: its height is that of all rows, most of
    // which have no card.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_offsets.assign(1, 0);
    m_column = new QWidget();
    m_column->setObjectName(key + QStringLiteral("Cards"));
    m_column->installEventFilter(this);
    setWidget(m_column);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CardList::layoutCards);
}

CardList::~CardList() = default;

void CardList::setRows(QList<Row> rows) {
    for (const Built& built : m_built)
        dropCard(built.card);
    m_built.clear();
    m_rows = std::move(rows);
    m_heights.assign(m_rows.size(), 0);
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_heights[i] = estimatedHeight(int(m_rows[i].details.size()));
    recomputeOffsets();
    verticalScrollBar()->setValue(0);
    layoutCards();
}

ListItemCard* CardList::cardAt(int index) const {
    for (const Built& built : m_built) {
        if (built.index == index)
            return built.card;
    }
    return nullptr;
}

void CardList::scrollToRow(int index) {
    if (index < 0 || index >= rowCount())
        return;
    verticalScrollBar()->setValue(m_offsets[index]);
    layoutCards();
    if (ListItemCard* card = cardAt(index))
        ensureWidgetVisible(card, 0, 0);
}

bool CardList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == viewport()) {
        fitColumn();
    } else if (event->type() == QEvent::Resize && watched == m_column) {
        if (m_column->width() != m_width) {
            // Wrapped lines change with the width: forget the measured heights.
            m_width = m_column->width();
            std::fill(m_learned.begin(), m_learned.end(), 0);
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                m_heights[i] = estimatedHeight(int(m_rows[i].details.size()));
            recomputeOffsets();
        }
        layoutCards();
    } else if (event->type() == QEvent::FocusIn) {
        // Tabbing onto a card at the edge of the view brings it (and its neighbours) in.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            ensureWidgetVisible(widget, 0, 0);
    }
    return ScrollArea::eventFilter(watched, event);
}

void CardList::layoutCards() {
    if (m_laying)
        return;
    m_laying = true;
    // A built card that turns out taller or shorter moves the rows below it; a few rounds settle.
    for (int round = 0; round < 4 && buildAround(); ++round) {
    }
    const int width = std::max(0, m_column->width() - kRightMargin);
    for (const Built& built : m_built) {
        built.card->setGeometry(0, m_offsets[built.index], width, m_heights[built.index]);
        built.card->show();
    }
    chainFocus();
    m_laying = false;
}

bool CardList::buildAround() {
    const int top = verticalScrollBar()->value();
    const int height = std::max(viewport()->height(), 1);
    // Half a view above and below, so that a short scroll shows cards already made.
    const int first = rowAt(top - height / 2);
    const int last = rowAt(top + height + height / 2);
    const QWidget* focused = QApplication::focusWidget();

    std::vector<Built> kept;
    for (const Built& built : m_built) {
        const bool holdsFocus = focused && built.card->isAncestorOf(focused);
        if ((built.index >= first && built.index <= last) || holdsFocus)
            kept.push_back(built);
        else
            dropCard(built.card);
    }
    m_built = std::move(kept);
    if (rowCount() > 0) {
        for (int index = first; index <= last; ++index) {
            if (!cardAt(index))
                m_built.push_back({index, makeCard(index)});
        }
    }
    std::sort(m_built.begin(), m_built.end(),
              [](const Built& a, const Built& b) { return a.index < b.index; });

    const int width = std::max(0, m_column->width() - kRightMargin);
    bool changed = false;
    for (const Built& built : m_built) {
        ListItemCard* card = built.card;
        const int measured =
            card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        const int detailCount = int(m_rows[built.index].details.size());
        if (std::size_t(detailCount) >= m_learned.size())
            m_learned.resize(detailCount + 1, 0);
        if (m_learned[detailCount] == 0)
            m_learned[detailCount] = measured;
        if (measured != m_heights[built.index]) {
            m_heights[built.index] = measured;
            changed = true;
        }
    }
    if (changed)
        recomputeOffsets();
    return changed;
}

ListItemCard* CardList::makeCard(int index) {
    const Row& row = m_rows.at(index);
    auto* card = new ListItemCard(m_leading(index), row.title, row.details, m_column);
    card->setObjectName(QStringLiteral("%1Card_%2").arg(m_key).arg(row.id));
    // The index is looked up at click time: cards are made for one row and dropped with it.
    connect(card->editButton(), &QToolButton::clicked, this, [this, card] {
        for (const Built& built : m_built) {
            if (built.card == card)
                emit editRequested(built.index);
        }
    });
    connect(card->deleteButton(), &QToolButton::clicked, this, [this, card] {
        for (const Built& built : m_built) {
            if (built.card == card)
                emit deleteRequested(built.index);
        }
    });
    for (QToolButton* button : {card->editButton(), card->deleteButton()})
        button->installEventFilter(this);
    return card;
}

void CardList::dropCard(ListItemCard* card) {
    // Out of the tree at once (a search of the list no longer finds it), deleted later: the
    // drop may come from a click on the card's own button.
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
}

int CardList::estimatedHeight(int detailCount) const {
    if (std::size_t(detailCount) < m_learned.size() && m_learned[detailCount] > 0)
        return m_learned[detailCount];
    // Margins 12 + 12, the title, and each detail line with 3 pixels above it; the avatar is 44.
    const int title = QFontMetrics(Theme::font(15, QFont::DemiBold)).height();
    const int detail = QFontMetrics(Theme::font(13, QFont::Normal)).height();
    return std::max(24 + 44, 24 + title + detailCount * (3 + detail));
}

void CardList::recomputeOffsets() {
    m_offsets.assign(m_rows.size() + 1, 0);
    int y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_offsets[i] = y;
        y += m_heights[i] + kSpacing;
    }
    m_offsets[m_rows.size()] = std::max(0, y - kSpacing);
    fitColumn();
}

void CardList::fitColumn() {
    const QSize wanted(viewport()->width(), std::max(viewport()->height(), m_offsets.back()));
    if (m_column->size() != wanted)
        m_column->resize(wanted);
}

int CardList::rowAt(int y) const {
    if (m_rows.isEmpty())
        return 0;
    // The last row whose top is at or above y.
    const auto end = m_offsets.begin() + m_rows.size();
    const auto found = std::upper_bound(m_offsets.begin(), end, y);
    return std::clamp(int(found - m_offsets.begin()) - 1, 0, rowCount() - 1);
}

void CardList::chainFocus() {
    // Tab goes through the cards in row order, edit before delete.
    QWidget* previous = nullptr;
    for (const Built& built : m_built) {
        if (previous)
            QWidget::setTabOrder(previous, built.card->editButton());
        QWidget::setTabOrder(built.card->editButton(), built.card->deleteButton());
        previous = built.card->deleteButton();
    }
}
