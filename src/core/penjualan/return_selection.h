#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// What the return dialog is choosing: a quantity per line of a sale (as getDetail reads the
// lines, each with diskon_efektif), from 0 up to the quantity sold. A sale holds one line per
// product, so the product id names the line. Refunds are at the unit price less the effective
// discount.
class ReturnSelection final {
public:
    explicit ReturnSelection(QList<QVariantMap> lines);

    int count() const { return int(m_lines.size()); }
    const QVariantMap& line(int index) const { return m_lines.at(index); }
    QString namaProduk(int index) const;
    qint64 jumlahTerjual(int index) const;
    qint64 dipilih(int index) const { return m_chosen.at(index); }

    bool canIncrease(int index) const { return dipilih(index) < jumlahTerjual(index); }
    bool canDecrease(int index) const { return dipilih(index) >= 1; }
    // Each does nothing past its limit; returns whether the quantity changed.
    bool increase(int index);
    bool decrease(int index);

    // The tile's second line: "Dibeli: 2 × Rp 5.000" for a line without discount, else
    // "Harga: Rp 8.000 - diskon Rp 1.000 = Rp 7.000".
    QString keterangan(int index) const;
    qint64 totalRefund() const;
    // One return line (id_produk, jumlah, harga_jual, subtotal) per line with a quantity chosen,
    // in line order.
    QList<QVariantMap> returnLines() const;

private:
    qint64 diskonEfektif(int index) const;
    qint64 hargaBersih(int index) const;

    QList<QVariantMap> m_lines;
    QList<qint64> m_chosen;
};
