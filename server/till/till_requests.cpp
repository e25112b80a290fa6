/*
 * Builds JSON request bodies the way the till sends them. saleLine makes one line, sale sums lines
 * into a sale record, and pushBody gathers sales, purchases and expenses into one body.
 */
#include "till/till_requests.h"

#include <QJsonValue>

namespace tarvo::cloud::till {

QJsonObject saleLine(qint64 idProduk, qint64 jumlah, qint64 hargaJual) {
    return {{"id_produk", idProduk},
            {"harga_jual", hargaJual},
            {"jumlah", jumlah},
            {"diskon", 0},
            {"subtotal", hargaJual * jumlah}};
}

QJsonObject sale(qint64 localId, const QString& createdAt, const QJsonArray& detail) {
    qint64 items = 0;
    qint64 total = 0;
    // The sums read each line's "jumlah" and "subtotal" keys, so a line without them adds 0. For
    // example, lines of 2 × 5000 and 1 × 3000 give 3 items and 13000.
    for (const QJsonValue& line : detail) {
        items += line[QStringLiteral("jumlah")].toInteger();
        total += line[QStringLiteral("subtotal")].toInteger();
    }
    // "bayar" is the total plus kembalianTill, so a 13000 sale records bayar 14500 and diterima
    // 13000.
    return {{"id_member", QJsonValue::Null},
            {"total_item", items},
            {"total_harga", total},
            {"diskon", 0},
            {"bayar", total + kembalianTill},
            {"diterima", total},
            {"created_at", createdAt},
            {"promo_kode", QJsonValue::Null},
            {"promo_tipe", QJsonValue::Null},
            {"promo_nilai", 0},
            {"promo_nominal", 0},
            {"ppn_nominal", 0},
            {"id_penjualan_lokal", localId},
            {"detail", detail}};
}

QJsonObject pushBody(const QJsonArray& penjualan, const QJsonArray& pembelian,
                     const QJsonArray& pengeluaran) {
    return {{"penjualan", penjualan}, {"pembelian", pembelian}, {"pengeluaran", pengeluaran}};
}

} // namespace tarvo::cloud::till
