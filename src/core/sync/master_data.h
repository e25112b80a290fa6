#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>

#include <functional>

// The master data a pull brings (categories, products, members, suppliers) written over the
// local tables.
namespace master_data {

// Replaces the four tables by the server's rows in `data` ("kategori", "produk", "member",
// "supplier"), in one transaction: a row that is not an object, a key that is no column or a
// value that fits none throws and leaves every table as it was.
void replace(const QSqlDatabase& db, const QJsonObject& data);

// Applies the server's stock, and any purchase or sale price it gives, to the local products by
// id, in one transaction. Rows without an id or a stock are passed over, and so are ids this
// till does not have (the pull adds and removes no product); a value that fits no column throws
// and changes nothing. Returns the ids of the products whose stored values changed.
QList<qint64> updateStok(const QSqlDatabase& db, const QJsonArray& produk);

// Hands each row of a pull to its argument, one at a time (ReplyRows::forEachRow).
using RowSource = std::function<void(const std::function<void(const QJsonValue&)>& row)>;
// updateStok with the rows read one at a time, so that a pull need not hold all of them.
QList<qint64> updateStok(const QSqlDatabase& db, const RowSource& produk);

} // namespace master_data
