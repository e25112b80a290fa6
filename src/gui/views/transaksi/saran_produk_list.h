#pragma once

#include "core/models/produk.h"
#include "gui/widgets/laid_out_text.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QSize>

class QScrollArea;
class SaranRows;

// The suggestions under the till's search field: one row per product with its name, code,
// stock badge and price. It floats over the cart, at most kMaxHeight pixels high and scrolling
// within. A product with no stock is greyed out, badged "HABIS" and cannot be chosen. The list
// never takes the keyboard focus, so the search field keeps it while a row is tapped.
//
// The rows are painted by one widget rather than made of labels: the list changes with every key
// a person types, and a widget per text meant a layout pass and a repaint of every label each
// time. A new list now lays out its few texts once and repaints the rows in view.
class SaranProdukList final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 320;
    static constexpr int kRowHeight = 58;

    // What one row shows, as painted.
    struct Baris {
        QString nama;
        // The code followed by " · ", or empty when the product has none.
        QString kode;
        QString stok;
        QColor stokForeground;
        QColor stokBackground;
        bool habis = false;
        QString harga;
    };

    explicit SaranProdukList(QWidget* parent = nullptr);
    ~SaranProdukList() override;

    void setProduk(const QList<Produk>& produk);
    const QList<Produk>& produk() const { return m_produk; }
    // The row of the product at `index`; an empty row past the end.
    Baris baris(int index) const;
    // The widget the rows are painted on, and where row `index` lies in it (empty past the end).
    QWidget* rowsWidget() const;
    QRect rowRect(int index) const;
    // The row at height `y` of the rows widget, or -1.
    int rowAt(int y) const;
    // True from the press on a row until its release.
    bool isTapping() const { return m_tapping; }
    // The height the list wants: all rows, up to kMaxHeight.
    int preferredHeight() const;

signals:
    // The pointer went down on a row.
    void tapStarted();
    // A row of a product in stock was tapped.
    void chosen(const Produk& produk);

private:
    friend class SaranRows;

    // A row's texts laid out, with the room each takes.
    struct Row {
        Baris baris;
        QStaticText kode;
        QStaticText stok;
        QStaticText harga;
        QSize kodeSize;
        qreal stokWidth = 0;
        QSize stokSize;
        QSize hargaSize;
    };

    Row measure(const Produk& produk);
    qreal badgeTextWidth(const QString& text);
    void paintRows(QPainter& painter, const QRect& exposed) const;
    void paintRow(QPainter& painter, int index, int width) const;
    void setHovered(int index);
    void press(const QPoint& pos);
    void release(const QPoint& pos);

    QList<Produk> m_produk;
    QList<Row> m_rows;
    QScrollArea* m_scroll = nullptr;
    SaranRows* m_rowsWidget = nullptr;
    int m_hovered = -1;
    int m_pressed = -1;
    bool m_tapping = false;

    QFont m_namaFont;
    QFont m_kodeFont;
    QFont m_badgeFont;
    QFont m_hargaFont;
    QFontMetrics m_namaMetrics;
    QFontMetrics m_badgeMetrics;
    // Products come back as a person types on; their texts are laid out once.
    mutable LaidOutTexts m_texts;
    QHash<QString, qreal> m_badgeWidths;
    QStaticText m_habis;
    qreal m_habisWidth = 0;
    QSize m_habisSize;
};
