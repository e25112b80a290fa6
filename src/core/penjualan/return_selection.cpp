/*
 * Holds a sale's lines as maps beside a parallel list of chosen quantities, all starting at 0.
 * increase and decrease keep each quantity from 0 up to the quantity sold, and every price is read
 * from the line's map on each call, so totals always follow the current choice.
 */
#include "core/penjualan/return_selection.h"

#include "core/utils/format_helper.h"

namespace {

// A missing or non-numeric key gives 0.
qint64 number(const QVariantMap& row, const char* key) {
    return row.value(QLatin1String(key)).toLongLong();
}

} // namespace

ReturnSelection::ReturnSelection(QList<QVariantMap> lines)
    : m_lines(std::move(lines)), m_chosen(m_lines.size(), 0) {}

QString ReturnSelection::namaProduk(int index) const {
    return m_lines.at(index).value(QStringLiteral("nama_produk")).toString();
}

qint64 ReturnSelection::jumlahTerjual(int index) const {
    return number(m_lines.at(index), "jumlah");
}

qint64 ReturnSelection::diskonEfektif(int index) const {
    return number(m_lines.at(index), "diskon_efektif");
}

// The unit refund: harga_jual 8000 with diskon_efektif 1000 gives 7000.
qint64 ReturnSelection::hargaBersih(int index) const {
    return number(m_lines.at(index), "harga_jual") - diskonEfektif(index);
}

bool ReturnSelection::increase(int index) {
    if (!canIncrease(index))
        return false;
    ++m_chosen[index];
    return true;
}

bool ReturnSelection::decrease(int index) {
    if (!canDecrease(index))
        return false;
    --m_chosen[index];
    return true;
}

QString ReturnSelection::keterangan(int index) const {
    // Zero or a negative discount uses the plain form, e.g. 2 sold at 5000 gives "Dibeli: 2 × Rp
    // 5.000".
    if (diskonEfektif(index) < 1)
        return QStringLiteral("Dibeli: %1 × %2")
            .arg(jumlahTerjual(index))
            .arg(formatRupiah(hargaBersih(index)));
    return QStringLiteral("Harga: %1 - diskon %2 = %3")
        .arg(formatRupiah(number(m_lines.at(index), "harga_jual")),
             formatRupiah(diskonEfektif(index)), formatRupiah(hargaBersih(index)));
}

qint64 ReturnSelection::totalRefund() const {
    qint64 total = 0;
    for (int i = 0; i < count(); ++i)
        total += m_chosen.at(i) * hargaBersih(i);
    return total;
}

QList<QVariantMap> ReturnSelection::returnLines() const {
    QList<QVariantMap> lines;
    for (int i = 0; i < count(); ++i) {
        if (m_chosen.at(i) <= 0)
            continue;
        // harga_jual is the undiscounted price while subtotal uses the net one, so subtotal can be
        // less than jumlah × harga_jual.
        lines.append({{QStringLiteral("id_produk"), number(m_lines.at(i), "id_produk")},
                      {QStringLiteral("jumlah"), m_chosen.at(i)},
                      {QStringLiteral("harga_jual"), number(m_lines.at(i), "harga_jual")},
                      {QStringLiteral("subtotal"), m_chosen.at(i) * hargaBersih(i)}});
    }
    return lines;
}
