#pragma once

#include "gui/widgets/scroll_area.h"

#include <QList>

#include <functional>

#include <vector>

// A scrolling column of row widgets that builds widgets only for the rows in view and a little
// around them, so a list of 10,000 rows holds a dozen widgets. A row without a widget takes the
// height last measured for a row of its kind (see heightKind); a built widget's real height
// replaces that estimate. Subclasses say how many rows there are and make a row's widget.
class LazyColumn : public ScrollArea {
    Q_OBJECT
public:
    explicit LazyColumn(const QString& columnName, QWidget* parent = nullptr);
    ~LazyColumn() override;

    // The widget of row `index`, or null while the row is out of view.
    QWidget* widgetAt(int index) const;
    // The row of a built widget (or of a widget inside it), -1 for none.
    int indexOf(const QWidget* widget) const;
    // Scrolls until row `index` is in view; its widget exists afterwards.
    void scrollToRow(int index);
    // The built rows, in row order.
    QList<int> builtRows() const;

signals:
    // The last row has been built: a list that loads in windows fetches the next one.
    void endReached();

protected:
    virtual int rowCount() const = 0;
    virtual QWidget* makeWidget(int index, QWidget* column) = 0;
    // Rows of one kind are expected to be equally tall (for cards: the number of detail lines).
    virtual int heightKind(int index) const;
    // The height assumed for a row of this kind before any has been measured.
    virtual int estimatedHeight(int kind) const = 0;
    // The focusable parts of a row widget in tab order.
    virtual QList<QWidget*> focusChain(QWidget* widget) const;

    // After the rows were replaced: drops every widget and scrolls back to the top.
    void rowsReset();
    // After rows were added at the end: keeps what is built and where the view stands.
    void rowsAppended();
    // The column the widgets live on.
    QWidget* column() const { return m_column; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built {
        int index = 0;
        QWidget* widget = nullptr;
    };

    void layoutRows();
    // Builds and drops widgets for the rows around the view; true when a height changed.
    bool buildAround();
    void dropWidget(QWidget* widget);
    int guessHeight(int index) const;
    void recomputeOffsets();
    void fitColumn();
    int rowAt(int y) const;
    void chainFocus();

    QWidget* m_column = nullptr;
    std::vector<int> m_heights;
    std::vector<int> m_offsets; // top of each row; the last entry is the column's height
    std::vector<int> m_learned; // a built row's height by kind, 0 if none measured yet
    std::vector<Built> m_built;
    int m_width = -1;
    bool m_laying = false;
    bool m_endSignalled = false;
};

// A lazy column whose rows are described by functions: for pages whose rows are their own kind
// of card. Call reset() after the rows were replaced and appended() after rows were added.
class LazyList final : public LazyColumn {
    Q_OBJECT
public:
    struct Rows {
        std::function<int()> count;
        std::function<QWidget*(int index, QWidget* column)> make;
        std::function<int(int index)> heightKind = [](int) { return 0; };
        std::function<int(int kind)> estimate = [](int) { return 80; };
        std::function<QList<QWidget*>(QWidget* widget)> focusChain = [](QWidget*) {
            return QList<QWidget*>();
        };
    };
    LazyList(const QString& columnName, Rows rows, QWidget* parent = nullptr)
        : LazyColumn(columnName, parent), m_rows(std::move(rows)) {}

    int rowCount() const override { return m_rows.count(); }
    void reset() { rowsReset(); }
    void appended() { rowsAppended(); }

protected:
    QWidget* makeWidget(int index, QWidget* column) override { return m_rows.make(index, column); }
    int heightKind(int index) const override { return m_rows.heightKind(index); }
    int estimatedHeight(int kind) const override { return m_rows.estimate(kind); }
    QList<QWidget*> focusChain(QWidget* widget) const override { return m_rows.focusChain(widget); }

private:
    Rows m_rows;
};
