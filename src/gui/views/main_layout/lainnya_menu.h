#pragma once

#include <QMenu>

class QPushButton;

// The drop-down of "Lainnya": Member, Supplier, Pembelian Stok, Pengeluaran and Pengaturan,
// each with its icon in its own colour. The entry of the page on view is bold, in its colour,
// with a check mark. Choosing an entry emits `chosen` with its page index; closing the menu
// without a choice emits nothing.
class LainnyaMenu final : public QMenu {
    Q_OBJECT
public:
    LainnyaMenu(int currentIndex, QWidget* parent);

    QPushButton* entryButton(int index) const;

signals:
    void chosen(int index);
};
