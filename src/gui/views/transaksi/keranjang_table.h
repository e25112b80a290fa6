#pragma once

#include "core/models/cart_item.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The till's cart: one table row per line (number, name, price, per-unit discount, quantity
// controls, line amount and a remove button) with a footer counting lines and pieces and the
// "Kosongkan" button; an empty cart shows a hint instead. It only shows the lines and asks: the
// page changes the cart through the controller. With the keyboard on a line, minus, plus, Delete
// and Enter do what the line's buttons do.
class KeranjangTable final : public QWidget {
    Q_OBJECT
public:
    enum Column {
        NomorColumn,
        ItemColumn,
        HargaColumn,
        DiskonColumn,
        QtyColumn,
        SubtotalColumn,
        HapusColumn,
        ColumnCount
    };
    static constexpr int kRowHeight = 50;

    explicit KeranjangTable(QWidget* parent = nullptr);

    void setCart(const QList<CartItem>& cart, qint64 totalItem);

    QTableWidget* table() const { return m_table; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* kosongkanButton() const { return m_kosongkan; }
    bool showsEmptyState() const;

signals:
    void kurangRequested(const Produk& produk);
    void tambahRequested(const Produk& produk);
    void jumlahRequested(const Produk& produk, qint64 jumlah);
    void hapusRequested(const Produk& produk);
    void kosongkanRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildEmptyState();
    QWidget* buildCartPage();
    // Puts `line` into table row `row`, making the row's items and controls if it has none yet.
    void showLine(int row, const CartItem& line);
    // On a narrow till the line number, price and discount columns go, so the name, the
    // quantity and the line amount stay in sight; the line amount still says what it costs.
    void fitColumns();
    QWidget* qtyCell();
    QWidget* hapusCell();
    // The line whose control cell in `column` is `cell`, or null.
    const CartItem* lineOf(const QWidget* cell, Column column) const;

    QList<CartItem> m_cart;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_cartPage = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_kosongkan = nullptr;
};
