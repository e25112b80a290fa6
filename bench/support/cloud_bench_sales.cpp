/*
 * Builds the data the cloud benchmarks send: a compact JSON product list for product-add, and
 * single sales made with the till's request helpers. Both use the price rule 1250 × id, so each
 * sale line's price matches the catalogue.
 */
#include "cloud_bench_sales.h"

#include "till/till_requests.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace cloud_bench {

QByteArray productsJson(int count, qint64 stock) {
    QJsonArray products;
    for (int id = 1; id <= count; ++id)
        products.append(QJsonObject{{"id_produk", id},
                                    {"id_kategori", 1 + id % 5},
                                    {"nama_produk", QStringLiteral("Produk %1").arg(id)},
                                    {"harga_beli", 1000 * id},
                                    {"harga_jual", 1250 * id},
                                    {"stok", stock}});
    return QJsonDocument(products).toJson(QJsonDocument::Compact);
}

QJsonObject tillSale(qint64 localId, int lines, int productCount) {
    QJsonArray detail;
    for (int i = 0; i < lines; ++i) {
        // Lines walk the catalogue starting at localId × lines and wrap at productCount. With 3
        // lines and 10 products, sale 4 uses products 3, 4 and 5.
        const qint64 produk = 1 + (localId * lines + i) % productCount;
        detail.append(tarvo::cloud::till::saleLine(produk, 1 + i, 1250 * produk));
    }
    // Sale 100 is 3700 s after the start, at 09:01:40. The "000" after zzz is written as literal
    // zeros, so the time carries six fractional digits.
    const QDateTime at = QDateTime(QDate(2026, 11, 1), QTime(8, 0)).addSecs(localId * 37);
    return tarvo::cloud::till::sale(
        localId, at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000")), detail);
}

} // namespace cloud_bench
