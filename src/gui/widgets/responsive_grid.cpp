/*
 * Places widgets in a grid in row-major order and switches between two column counts as its width
 * crosses a breakpoint. arrange re-adds every stored widget whenever the count changes.
 */
#include "gui/widgets/responsive_grid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

ResponsiveGrid::ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, QWidget* parent)
    : QWidget(parent), m_breakpoint(breakpoint), m_wideColumns(wideColumns),
      m_narrowColumns(narrowColumns) {
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    arrange(m_narrowColumns);
}

void ResponsiveGrid::addWidget(QWidget* widget) {
    m_items.append(widget);
    const int index = int(m_items.size()) - 1;
    // With 3 columns, the fifth widget (index 4) goes to row 1, column 1.
    m_grid->addWidget(widget, index / m_columns, index % m_columns);
}

void ResponsiveGrid::setSpacing(int spacing) {
    m_grid->setSpacing(spacing);
}

void ResponsiveGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width equal to the breakpoint counts as wide.
    arrange(event->size().width() >= m_breakpoint ? m_wideColumns : m_narrowColumns);
}

void ResponsiveGrid::arrange(int columns) {
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* widget : std::as_const(m_items))
        m_grid->removeWidget(widget);
    for (int i = 0; i < m_items.size(); ++i)
        m_grid->addWidget(m_items.at(i), i / columns, i % columns);
    // Columns in use stretch equally, and leftover columns get 0. For example, with 4 wide and 2
    // narrow columns, going narrow zeroes columns 2 and 3.
    const int used = std::max(m_wideColumns, m_narrowColumns);
    for (int column = 0; column < used; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
}
