#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Request bodies as the program's till sends them, for the service's tests and benchmarks.
// Not part of the service: it only ever reads such bodies.
namespace tarvo::cloud::till {

// A sale line under "detail": quantity times price, without a discount.
QJsonObject saleLine(qint64 idProduk, qint64 jumlah, qint64 hargaJual);

// A sale under "penjualan" of "/sync/push": the columns the till sends, its local id and its
// lines. The total and the item count are the lines' sums; the customer paid
// `kembalianTill` more than the total.
QJsonObject sale(qint64 localId, const QString& createdAt, const QJsonArray& detail);

constexpr qint64 kembalianTill = 1500;

// The body of "/sync/push": the transactions the till has not synchronised yet.
QJsonObject pushBody(const QJsonArray& penjualan, const QJsonArray& pembelian = {},
                     const QJsonArray& pengeluaran = {});

} // namespace tarvo::cloud::till
