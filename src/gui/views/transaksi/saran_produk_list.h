#pragma once

#include "core/models/produk.h"

#include <QFrame>
#include <QList>

class BadgeLabel;
class ElidedLabel;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The suggestions under the till's search field: one row per product with its name, code,
// stock badge and price. It floats over the cart, at most kMaxHeight pixels high and scrolling
// within. A product with no stock is greyed out, badged "HABIS" and cannot be chosen. The list
// never takes the keyboard focus, so the search field keeps it while a row is tapped.
class SaranProdukList final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 320;
    static constexpr int kRowHeight = 58;

    explicit SaranProdukList(QWidget* parent = nullptr);

    void setProduk(const QList<Produk>& produk);
    // Makes and styles `count` rows ahead, so that the first list shown does not wait for them.
    void prepareRows(int count);
    const QList<Produk>& produk() const { return m_produk; }
    // The row of the product at `index`, or null.
    QWidget* row(int index) const;
    // True from the press on a row until its release.
    bool isTapping() const { return m_tapping; }
    // The height the list wants: all rows, up to kMaxHeight.
    int preferredHeight() const;

signals:
    // The pointer went down on a row.
    void tapStarted();
    // A row of a product in stock was tapped.
    void chosen(const Produk& produk);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row's widgets. Rows are made once and filled again for each list, since the list
    // changes with every key a person types.
    struct Row {
        QFrame* frame = nullptr;
        ElidedLabel* nama = nullptr;
        QHBoxLayout* detail = nullptr;
        QLabel* kode = nullptr;
        BadgeLabel* stok = nullptr;
        BadgeLabel* habis = nullptr;
        QLabel* harga = nullptr;
    };

    Row makeRow(int index);
    void fillRow(Row& row, const Produk& produk, bool last);
    int rowIndex(const QObject* frame) const;

    QList<Produk> m_produk;
    QList<Row> m_rows;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_pressedRow = nullptr;
    bool m_tapping = false;
};
