/*
 * Keeps a column of equally tall product rows in which only some rows exist as widgets. setRows()
 * stores the row count, a factory and an optional footer. sizeHint() reports count × kRowHeight
 * plus the footer height, so the scroll area scrolls the whole list. showRange() then builds the
 * rows that meet a given span and releases all others. Built rows sit in an index-keyed map, so
 * resizeEvent() can lay them and the footer out again at the new width. setRows() builds nothing,
 * so a showRange() call must follow it.
 */
#include "gui/views/produk/produk_row_list.h"

#include "gui/views/produk/produk_row.h"

#include <QResizeEvent>

ProdukRowList::ProdukRowList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("produkRows"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProdukRowList::release(QWidget* widget) {
    // The widget may hold the button whose click led here: hide it now, delete it later.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Every built row and the old footer are released before the new factory is stored, so no row from
// the previous list stays on screen.
void ProdukRowList::setRows(int count, RowFactory factory, QWidget* footer) {
    for (const auto& [index, row] : m_rows)
        release(row);
    m_rows.clear();
    if (m_footer)
        release(m_footer);
    m_count = count;
    m_factory = std::move(factory);
    m_footer = footer;
    if (footer) {
        footer->setParent(this);
        placeFooter();
        footer->show();
    }
    updateGeometry();
    // Pins the widget to the full list height; for example, 250 rows give 250 × 92 = 23,000 px
    // plus the footer, which a resizable scroll area cannot shrink.
    setMinimumHeight(sizeHint().height());
}

QSize ProdukRowList::sizeHint() const {
    const int footerHeight = m_footer ? m_footer->sizeHint().height() : 0;
    return {200, m_count * kRowHeight + footerHeight};
}

QRect ProdukRowList::rowRect(int index) const {
    return {0, index * kRowHeight, width(), kRowHeight};
}

ProdukRow* ProdukRowList::builtRow(int index) const {
    const auto it = m_rows.find(index);
    return it == m_rows.end() ? nullptr : it->second;
}

QList<ProdukRow*> ProdukRowList::builtRows() const {
    QList<ProdukRow*> rows;
    for (const auto& [index, row] : m_rows)
        rows.append(row);
    return rows;
}

void ProdukRowList::showRange(int top, int height) {
    if (m_count == 0 || !m_factory)
        return;
    // Example: top = -184 and height = 700 with 50 rows give first = qBound(0, -2, 49) = 0 and
    // last = (−184 + 700 − 1) / 92 = 5, so rows 0 to 5 are kept.
    const int first = qBound(0, top / kRowHeight, m_count - 1);
    const int last = qBound(0, (top + qMax(0, height) - 1) / kRowHeight, m_count - 1);
    // Rows outside [first, last] are dropped before building, so the map never holds more than the
    // span's rows.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->first < first || it->first > last) {
            release(it->second);
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        // A row already built keeps its widget and state; only the missing indexes go to the
        // factory.
        if (m_rows.count(index))
            continue;
        ProdukRow* row = m_factory(index, this);
        row->setGeometry(rowRect(index));
        row->show();
        m_rows.emplace(index, row);
    }
}

void ProdukRowList::placeFooter() {
    if (!m_footer)
        return;
    // The footer sits directly under the last row, at the same offset that sizeHint() counts.
    m_footer->setGeometry(0, m_count * kRowHeight, width(), m_footer->sizeHint().height());
}

void ProdukRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& [index, row] : m_rows)
        row->setGeometry(rowRect(index));
    placeFooter();
}
