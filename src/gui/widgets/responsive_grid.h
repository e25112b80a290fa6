#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;

// Lays its widgets out in rows of `wideColumns` while it is at least `breakpoint` logical pixels
// wide, else in rows of `narrowColumns`; the widgets keep their order and share each row
// equally. The rows are only rearranged when the number of columns changes.
class ResponsiveGrid final : public QWidget {
    Q_OBJECT
public:
    ResponsiveGrid(int breakpoint, int wideColumns, int narrowColumns, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void setSpacing(int spacing);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_items;
    int m_breakpoint;
    int m_wideColumns;
    int m_narrowColumns;
    int m_columns = 0;
};
