#pragma once

#include "core/models/produk.h"

#include <QFrame>

#include <optional>

class QCheckBox;
class QToolButton;

// One row of the product table: number, name with its stock badge, category and brand chips,
// code and barcode lines, the two prices, the stock pill and the row actions (or, in selection
// mode, a check box first and no actions). The rows container styles it by its "alternate" and
// "selected" properties.
class ProdukRow final : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool alternate READ isAlternate)
    Q_PROPERTY(bool selected READ isSelected)
public:
    // Column widths shared with the table header.
    static constexpr int kCheckWidth = 32;
    static constexpr int kNumberWidth = 36;
    static constexpr int kPriceWidth = 130;
    static constexpr int kStokWidth = 90;
    static constexpr int kActionsWidth = 120;
    static constexpr int kSideMargin = 16;

    // The sales tag of the "Terlaris" and "Kurang Laris" lists.
    struct SoldTag {
        qint64 units = 0;
        bool terlaris = true;
    };

    ProdukRow(const Produk& produk, int number, const std::optional<QString>& kategoriName,
              const std::optional<SoldTag>& soldTag, bool selectMode, bool selected, bool alternate,
              QWidget* parent = nullptr);

    qint64 idProduk() const { return m_id; }
    bool isAlternate() const { return m_alternate; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The header row of the table, with the same column widths.
    static QWidget* header(bool selectMode, QWidget* parent = nullptr);
    // Moves the header's right end in by the width of the rows' scroll bar (0 when none).
    static void setHeaderInset(QWidget* header, int scrollBarWidth);

    // The stock badge text: "HABIS" for 0, "TIPIS" for any other stock of 5 or less, else "".
    static QString stokBadgeText(qint64 stok);

signals:
    // In selection mode: the check box or a tap on the row.
    void toggleRequested(qint64 idProduk);
    void editRequested();
    void deleteRequested();
    void cetakRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildNameCell(const Produk& produk, const std::optional<QString>& kategoriName,
                           const std::optional<SoldTag>& soldTag);

    qint64 m_id = 0;
    bool m_selectMode = false;
    bool m_selected = false;
    bool m_alternate = false;
    QCheckBox* m_check = nullptr;
};
