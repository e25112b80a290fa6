#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>

// The master data a pull brings (categories, products, members, suppliers) written over the
// local tables.
namespace master_data {

// Replaces the four tables by the server's rows in `data` ("kategori", "produk", "member",
// "supplier"), in one transaction: a row that is not an object, a key that is no column or a
// value that fits none throws and leaves every table as it was.
void replace(const QSqlDatabase& db, const QJsonObject& data);

// Applies the server's stock, and any purchase or sale price it gives, to the local products by
// id, in one transaction. Rows without an id or a stock are passed over; a value that fits no
// column throws and changes nothing.
void updateStok(const QSqlDatabase& db, const QJsonArray& produk);

} // namespace master_data
