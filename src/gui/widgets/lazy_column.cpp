#include "gui/widgets/lazy_column.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kSpacing = 8;
// Room kept free at the right of the rows for the scroll bar.
constexpr int kRightMargin = 6;

} // namespace

LazyColumn::LazyColumn(const QString& columnName, QWidget* parent) : ScrollArea(parent) {
    // The column is sized here, not by the scroll area: its height is that of all rows, most of
    // which have no widget.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_offsets.assign(1, 0);
    m_column = new QWidget();
    m_column->setObjectName(columnName);
    m_column->installEventFilter(this);
    setWidget(m_column);
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::layoutRows);
}

LazyColumn::~LazyColumn() = default;

int LazyColumn::heightKind(int) const {
    return 0;
}

QList<QWidget*> LazyColumn::focusChain(QWidget*) const {
    return {};
}

void LazyColumn::rowsReset() {
    for (const Built& built : m_built)
        dropWidget(built.widget);
    m_built.clear();
    m_heights.assign(std::size_t(rowCount()), 0);
    for (int i = 0; i < rowCount(); ++i)
        m_heights[std::size_t(i)] = guessHeight(i);
    m_endSignalled = false;
    recomputeOffsets();
    verticalScrollBar()->setValue(0);
    layoutRows();
}

void LazyColumn::rowsAppended() {
    const std::size_t before = m_heights.size();
    m_heights.resize(std::size_t(rowCount()), 0);
    for (std::size_t i = before; i < m_heights.size(); ++i)
        m_heights[i] = guessHeight(int(i));
    m_endSignalled = false;
    recomputeOffsets();
    layoutRows();
}

QWidget* LazyColumn::widgetAt(int index) const {
    for (const Built& built : m_built) {
        if (built.index == index)
            return built.widget;
    }
    return nullptr;
}

int LazyColumn::indexOf(const QWidget* widget) const {
    for (const Built& built : m_built) {
        if (built.widget == widget || built.widget->isAncestorOf(widget))
            return built.index;
    }
    return -1;
}

QList<int> LazyColumn::builtRows() const {
    QList<int> rows;
    for (const Built& built : m_built)
        rows << built.index;
    return rows;
}

void LazyColumn::scrollToRow(int index) {
    if (index < 0 || index >= rowCount())
        return;
    verticalScrollBar()->setValue(m_offsets[std::size_t(index)]);
    layoutRows();
    if (QWidget* widget = widgetAt(index))
        ensureWidgetVisible(widget, 0, 0);
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == viewport()) {
        fitColumn();
    } else if (event->type() == QEvent::Resize && watched == m_column) {
        if (m_column->width() != m_width) {
            // Wrapped lines change with the width: forget the measured heights.
            m_width = m_column->width();
            std::fill(m_learned.begin(), m_learned.end(), 0);
            for (int i = 0; i < rowCount(); ++i)
                m_heights[std::size_t(i)] = guessHeight(i);
            recomputeOffsets();
        }
        layoutRows();
    } else if (event->type() == QEvent::FocusIn) {
        // Tabbing onto a row at the edge of the view brings it (and its neighbours) in.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            ensureWidgetVisible(widget, 0, 0);
    }
    return ScrollArea::eventFilter(watched, event);
}

void LazyColumn::layoutRows() {
    if (m_laying)
        return;
    m_laying = true;
    // A built row that turns out taller or shorter moves the rows below it; a few rounds settle.
    for (int round = 0; round < 4 && buildAround(); ++round) {
    }
    const int width = std::max(0, m_column->width() - kRightMargin);
    for (const Built& built : m_built) {
        built.widget->setGeometry(0, m_offsets[std::size_t(built.index)], width,
                                  m_heights[std::size_t(built.index)]);
        built.widget->show();
    }
    chainFocus();
    m_laying = false;
    if (!m_endSignalled && rowCount() > 0 && widgetAt(rowCount() - 1)) {
        m_endSignalled = true;
        emit endReached();
    }
}

bool LazyColumn::buildAround() {
    const int top = verticalScrollBar()->value();
    const int height = std::max(viewport()->height(), 1);
    // Half a view above and below, so that a short scroll shows rows already made.
    const int first = rowAt(top - height / 2);
    const int last = rowAt(top + height + height / 2);
    const QWidget* focused = QApplication::focusWidget();

    std::vector<Built> kept;
    for (const Built& built : m_built) {
        const bool holdsFocus = focused && built.widget->isAncestorOf(focused);
        if ((built.index >= first && built.index <= last && built.index < rowCount()) || holdsFocus)
            kept.push_back(built);
        else
            dropWidget(built.widget);
    }
    m_built = std::move(kept);
    if (rowCount() > 0) {
        for (int index = first; index <= last; ++index) {
            if (!widgetAt(index)) {
                QWidget* widget = makeWidget(index, m_column);
                for (QWidget* part : focusChain(widget))
                    part->installEventFilter(this);
                m_built.push_back({index, widget});
            }
        }
    }
    std::sort(m_built.begin(), m_built.end(),
              [](const Built& a, const Built& b) { return a.index < b.index; });

    const int width = std::max(0, m_column->width() - kRightMargin);
    bool changed = false;
    for (const Built& built : m_built) {
        QWidget* widget = built.widget;
        const int measured = widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                         : widget->sizeHint().height();
        const int kind = heightKind(built.index);
        if (kind >= 0) {
            if (std::size_t(kind) >= m_learned.size())
                m_learned.resize(std::size_t(kind) + 1, 0);
            if (m_learned[std::size_t(kind)] == 0)
                m_learned[std::size_t(kind)] = measured;
        }
        if (measured != m_heights[std::size_t(built.index)]) {
            m_heights[std::size_t(built.index)] = measured;
            changed = true;
        }
    }
    if (changed)
        recomputeOffsets();
    return changed;
}

void LazyColumn::dropWidget(QWidget* widget) {
    // Out of the tree at once (a search of the list no longer finds it), deleted later: the
    // drop may come from a click on the row's own button.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

int LazyColumn::guessHeight(int index) const {
    const int kind = heightKind(index);
    if (kind >= 0 && std::size_t(kind) < m_learned.size() && m_learned[std::size_t(kind)] > 0)
        return m_learned[std::size_t(kind)];
    return estimatedHeight(kind);
}

void LazyColumn::recomputeOffsets() {
    const std::size_t count = std::size_t(rowCount());
    m_offsets.assign(count + 1, 0);
    int y = 0;
    for (std::size_t i = 0; i < count; ++i) {
        m_offsets[i] = y;
        y += m_heights[i] + kSpacing;
    }
    m_offsets[count] = std::max(0, y - kSpacing);
    fitColumn();
}

void LazyColumn::fitColumn() {
    const QSize wanted(viewport()->width(), std::max(viewport()->height(), m_offsets.back()));
    if (m_column->size() != wanted)
        m_column->resize(wanted);
}

int LazyColumn::rowAt(int y) const {
    if (rowCount() == 0)
        return 0;
    // The last row whose top is at or above y.
    const auto end = m_offsets.begin() + rowCount();
    const auto found = std::upper_bound(m_offsets.begin(), end, y);
    return std::clamp(int(found - m_offsets.begin()) - 1, 0, rowCount() - 1);
}

void LazyColumn::chainFocus() {
    // Tab goes through the rows in order, and through each row's parts in its own order.
    QWidget* previous = nullptr;
    for (const Built& built : m_built) {
        for (QWidget* part : focusChain(built.widget)) {
            if (previous)
                QWidget::setTabOrder(previous, part);
            previous = part;
        }
    }
}
