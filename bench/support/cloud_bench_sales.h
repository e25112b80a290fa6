#pragma once

#include <QByteArray>
#include <QJsonObject>

// What the tarvo-cloud benchmarks' tills sell: a small catalogue and sales as the program
// pushes them.
namespace cloud_bench {

// Products 1..count in product-add's format: product n costs Rp 1.000 × n, sells for
// Rp 1.250 × n and has `stock` in store.
QByteArray productsJson(int count, qint64 stock = 1000000);

// The sale with the till's local id `localId`: `lines` lines over products 1..productCount
// with quantities 1, 2, 3..., 37 s after the sale before it from 1 November 2026, 08:00.
QJsonObject tillSale(qint64 localId, int lines, int productCount);

} // namespace cloud_bench
