#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class ProdukRow;

// The body of the product table: a column of equally tall rows with an optional footer under
// them. Only the rows in and near the visible part are built, so showing every product of a
// large shop ("Semua") costs no more than showing a page; rows are built again when scrolled
// back into view.
class ProdukRowList final : public QWidget {
    Q_OBJECT
public:
    using RowFactory = std::function<ProdukRow*(int index, QWidget* parent)>;

    static constexpr int kRowHeight = 92;

    explicit ProdukRowList(QWidget* parent = nullptr);

    // Replaces the rows: `count` rows made on demand by `factory`, then `footer` (owned; may be
    // null). Nothing is built until showRange() is called.
    void setRows(int count, RowFactory factory, QWidget* footer);
    // Builds the rows that meet [top, top + height) in this widget's coordinates, and releases
    // the others.
    void showRange(int top, int height);

    int rowCount() const { return m_count; }
    QRect rowRect(int index) const;
    // The built row at `index`, or null.
    ProdukRow* builtRow(int index) const;
    // The built rows, top to bottom.
    QList<ProdukRow*> builtRows() const;
    QWidget* footer() const { return m_footer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void release(QWidget* widget);
    void placeFooter();

    int m_count = 0;
    RowFactory m_factory;
    std::map<int, ProdukRow*> m_rows;
    QPointer<QWidget> m_footer;
};
