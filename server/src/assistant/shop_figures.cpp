#include "assistant/shop_figures.h"

#include "storage/cloud_database.h"

#include <QSqlQuery>
#include <QVariant>

namespace tarvo::cloud {

namespace {

// Time stamps start with their local date, so the days of a range are a range of texts that
// the (store, created_at) indexes serve: from the first day up to the day after the last.
QVariantList rangeOf(qint64 storeId, const DayRange& days) {
    return {storeId, days.from.toString(Qt::ISODate), days.to.addDays(1).toString(Qt::ISODate)};
}

qint64 integer(const QSqlQuery& q, int column) {
    return q.value(column).toLongLong();
}

// LIKE pattern of a literal text, with its wildcard characters escaped by "\".
QString containing(const QString& text) {
    QString escaped = text.toLower();
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

const QString productColumns = QStringLiteral(
    "p.id_produk, p.nama_produk, p.kode_produk, p.barcode, p.merk, k.nama_kategori,"
    " p.harga_beli, p.harga_jual, p.diskon, p.stok FROM store_products p"
    " LEFT JOIN store_categories k ON k.store_id = p.store_id AND k.id_kategori = p.id_kategori");

ProductInfo productOf(const QSqlQuery& q) {
    ProductInfo info;
    info.idProduk = integer(q, 0);
    info.nama = q.value(1).toString();
    info.kode = q.value(2).toString();
    info.barcode = q.value(3).toString();
    info.merk = q.value(4).toString();
    info.kategori = q.value(5).toString();
    info.hargaBeli = integer(q, 6);
    info.hargaJual = integer(q, 7);
    info.diskon = integer(q, 8);
    info.stok = integer(q, 9);
    return info;
}

// Units sold per product in the period, from the lines of its sales.
const QString periodLines =
    QStringLiteral("SELECT l.id_produk AS id_produk, SUM(l.jumlah) AS terjual,"
                   " SUM(l.subtotal) AS omzet, MAX(l.nama_produk) AS nama_baris"
                   " FROM store_sales s JOIN store_sale_lines l"
                   " ON l.store_id = s.store_id AND l.parent_id = s.id"
                   " WHERE s.store_id = ? AND s.created_at >= ? AND s.created_at < ?"
                   " GROUP BY l.id_produk");

} // namespace

PeriodTotals ShopFigures::totals(qint64 storeId, const DayRange& days) const {
    PeriodTotals totals;
    const QVariantList range = rangeOf(storeId, days);
    const QString where =
        QStringLiteral(" WHERE store_id = ? AND created_at >= ? AND created_at < ?");

    QSqlQuery sales = m_db.exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(diterima), 0) FROM store_sales") + where,
        range);
    if (sales.next()) {
        totals.transaksi = integer(sales, 0);
        totals.penjualan = integer(sales, 1);
    }
    // CAST(... AS INTEGER) cuts toward zero, as the program's report does for a product it no
    // longer has.
    QSqlQuery cost = m_db.exec(
        QStringLiteral("SELECT COALESCE(SUM(l.jumlah * COALESCE(p.harga_beli,"
                       " CAST(l.harga_jual * 0.7 AS INTEGER))), 0)"
                       " FROM store_sales s JOIN store_sale_lines l"
                       " ON l.store_id = s.store_id AND l.parent_id = s.id"
                       " LEFT JOIN store_products p"
                       " ON p.store_id = l.store_id AND p.id_produk = l.id_produk"
                       " WHERE s.store_id = ? AND s.created_at >= ? AND s.created_at < ?"),
        range);
    if (cost.next())
        totals.hpp = integer(cost, 0);
    QSqlQuery expenses = m_db.exec(
        QStringLiteral("SELECT COALESCE(SUM(nominal), 0) FROM store_expenses") + where, range);
    if (expenses.next())
        totals.pengeluaran = integer(expenses, 0);
    QSqlQuery purchases = m_db.exec(
        QStringLiteral("SELECT COALESCE(SUM(total_harga), 0) FROM store_purchases") + where, range);
    if (purchases.next())
        totals.pembelian = integer(purchases, 0);
    return totals;
}

QList<ProductSales> ShopFigures::bestSellers(qint64 storeId, const DayRange& days) const {
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT t.id_produk, COALESCE(p.nama_produk, t.nama_baris), t.terjual,"
                       " t.omzet FROM (") +
            periodLines +
            QStringLiteral(") t LEFT JOIN store_products p"
                           " ON p.store_id = ? AND p.id_produk = t.id_produk"
                           " ORDER BY t.terjual DESC, t.omzet DESC, t.id_produk LIMIT ?"),
        rangeOf(storeId, days) + QVariantList{storeId, listLength});
    QList<ProductSales> list;
    while (q.next())
        list.append({integer(q, 0), q.value(1).toString(), integer(q, 2), integer(q, 3)});
    return list;
}

QList<ProductSales> ShopFigures::slowSellers(qint64 storeId, const DayRange& days,
                                             qint64& unsold) const {
    const QString joined = QStringLiteral(" FROM store_products p LEFT JOIN (") + periodLines +
                           QStringLiteral(") t ON t.id_produk = p.id_produk WHERE p.store_id = ?");
    // The store id is bound twice: once inside the period's lines, once for the products.
    const QVariantList bound = rangeOf(storeId, days) + QVariantList{storeId};
    QSqlQuery count = m_db.exec(QStringLiteral("SELECT COUNT(*)") + joined +
                                    QStringLiteral(" AND t.terjual IS NULL"),
                                bound);
    unsold = count.next() ? integer(count, 0) : 0;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT p.id_produk, p.nama_produk,"
                                           " COALESCE(t.terjual, 0), COALESCE(t.omzet, 0)") +
                                joined +
                                QStringLiteral(" ORDER BY COALESCE(t.terjual, 0), p.id_produk"
                                               " LIMIT ?"),
                            bound + QVariantList{listLength});
    QList<ProductSales> list;
    while (q.next())
        list.append({integer(q, 0), q.value(1).toString(), integer(q, 2), integer(q, 3)});
    return list;
}

StockLevels ShopFigures::stockLevels(qint64 storeId) const {
    StockLevels levels;
    QSqlQuery counts =
        m_db.exec(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN stok <= 0 THEN 1 ELSE 0 END), 0),"
                                 " COALESCE(SUM(CASE WHEN stok > 0 THEN 1 ELSE 0 END), 0)"
                                 " FROM store_products WHERE store_id = ? AND stok <= ?"),
                  {storeId, lowStockLimit});
    if (counts.next()) {
        levels.habis = integer(counts, 0);
        levels.menipis = integer(counts, 1);
    }
    QSqlQuery empty = m_db.exec(QStringLiteral("SELECT ") + productColumns +
                                    QStringLiteral(" WHERE p.store_id = ? AND p.stok <= 0"
                                                   " ORDER BY p.stok, p.id_produk LIMIT ?"),
                                {storeId, listLength});
    while (empty.next())
        levels.habisList.append(productOf(empty));
    QSqlQuery low = m_db.exec(QStringLiteral("SELECT ") + productColumns +
                                  QStringLiteral(" WHERE p.store_id = ? AND p.stok > 0"
                                                 " AND p.stok <= ? ORDER BY p.stok, p.id_produk"
                                                 " LIMIT ?"),
                              {storeId, lowStockLimit, listLength});
    while (low.next())
        levels.menipisList.append(productOf(low));
    return levels;
}

QList<SupplierDebt> ShopFigures::supplierDebts(qint64 storeId) const {
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT MAX(s.nama), COUNT(*), SUM(pm.total_harga) FROM store_purchases pm"
                       " LEFT JOIN store_suppliers s"
                       " ON s.store_id = pm.store_id AND s.id_supplier = pm.id_supplier"
                       " WHERE pm.store_id = ? AND pm.status_bayar = 'hutang'"
                       " GROUP BY pm.id_supplier ORDER BY SUM(pm.total_harga) DESC,"
                       " pm.id_supplier"),
        {storeId});
    QList<SupplierDebt> debts;
    while (q.next())
        debts.append({q.value(0).toString(), integer(q, 1), integer(q, 2)});
    return debts;
}

std::optional<ProductInfo> ShopFigures::firstProduct(const QString& where,
                                                     const QVariantList& values) const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + productColumns + QStringLiteral(" WHERE ") +
                                where + QStringLiteral(" LIMIT 1"),
                            values);
    if (!q.next())
        return std::nullopt;
    return productOf(q);
}

std::optional<ProductInfo> ShopFigures::productNamedIn(qint64 storeId,
                                                       const QString& question) const {
    // The names are the pattern here, with their own wildcard characters escaped.
    return firstProduct(
        QStringLiteral("p.store_id = ? AND length(p.nama_produk) >= 3 AND ? LIKE '%' ||"
                       " replace(replace(replace(lower(p.nama_produk), '\\', '\\\\'),"
                       " '%', '\\%'), '_', '\\_') || '%' ESCAPE '\\'"
                       " ORDER BY length(p.nama_produk) DESC, p.id_produk"),
        {storeId, question.toLower()});
}

std::optional<ProductInfo> ShopFigures::productByName(qint64 storeId, const QString& name) const {
    if (auto exact = firstProduct(
            QStringLiteral("p.store_id = ? AND lower(p.nama_produk) = ? ORDER BY p.id_produk"),
            {storeId, name.toLower()}))
        return exact;
    return productWithWords(storeId, {name});
}

std::optional<ProductInfo> ShopFigures::productWithWords(qint64 storeId,
                                                         const QStringList& words) const {
    if (words.isEmpty())
        return std::nullopt;
    QString where = QStringLiteral("p.store_id = ?");
    QVariantList values{storeId};
    for (const QString& word : words) {
        where += QStringLiteral(" AND lower(p.nama_produk) LIKE ? ESCAPE '\\'");
        values.append(containing(word));
    }
    return firstProduct(where + QStringLiteral(" ORDER BY length(p.nama_produk), p.id_produk"),
                        values);
}

} // namespace tarvo::cloud
