#include "assistant/shop_figures.h"

#include "storage/cloud_database.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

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

// The sales of the period, as `s`, with the report's rule for returns: a sale with any return
// is left out whole, its unreturned lines included, whenever the return was made. Each sale
// costs one probe of the (store, id_penjualan) index of the returns.
const QString periodSales =
    QStringLiteral(" WHERE s.store_id = ? AND s.created_at >= ? AND s.created_at < ?"
                   " AND NOT EXISTS (SELECT 1 FROM store_returns r"
                   " WHERE r.store_id = s.store_id AND r.id_penjualan = s.id)");

// The lines of the period's sales, as `l`.
const QString periodSaleLines =
    QStringLiteral(" FROM store_sales s JOIN store_sale_lines l"
                   " ON l.store_id = s.store_id AND l.parent_id = s.id") +
    periodSales;

// Units sold per product in the period, from the lines of its sales.
const QString periodLines =
    QStringLiteral("SELECT l.id_produk AS id_produk, SUM(l.jumlah) AS terjual,"
                   " SUM(l.subtotal) AS omzet, MAX(l.nama_produk) AS nama_baris") +
    periodSaleLines + QStringLiteral(" GROUP BY l.id_produk");

} // namespace

PeriodTotals ShopFigures::totals(qint64 storeId, const DayRange& days) const {
    PeriodTotals totals;
    const QVariantList range = rangeOf(storeId, days);
    const QString where =
        QStringLiteral(" WHERE store_id = ? AND created_at >= ? AND created_at < ?");

    QSqlQuery sales = m_db.exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(s.diterima), 0) FROM store_sales s") +
            periodSales,
        range);
    if (sales.next()) {
        totals.transaksi = integer(sales, 0);
        totals.penjualan = integer(sales, 1);
    }
    // Lines summed per product first, then one product lookup each (a month holds far fewer
    // products than lines). A product it no longer has costs 70% of the price in double
    // precision, cut toward zero, as the program's report does.
    QSqlQuery cost = m_db.exec(
        QStringLiteral("SELECT COALESCE(SUM(CASE WHEN p.id_produk IS NULL THEN t.tanpa_produk"
                       " ELSE t.terjual * p.harga_beli END), 0) FROM ("
                       "SELECT l.id_produk AS id_produk, SUM(l.jumlah) AS terjual,"
                       " SUM(l.jumlah * %1) AS tanpa_produk")
                .arg(m_db.dialect().wholePart(
                    QStringLiteral("l.harga_jual * CAST(0.7 AS DOUBLE PRECISION)"))) +
            periodSaleLines +
            QStringLiteral(" GROUP BY l.id_produk) t LEFT JOIN store_products p"
                           " ON p.store_id = ? AND p.id_produk = t.id_produk"),
        range + QVariantList{storeId});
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
    // Unsold products are found through the set of products the period's lines name, built
    // once per statement; a year's shop has tens of thousands of them and few sold ones each.
    const QString soldIds = QStringLiteral("SELECT l.id_produk") + periodSaleLines;
    const QString unsoldWhere =
        QStringLiteral(" FROM store_products p WHERE p.store_id = ? AND p.id_produk NOT IN (") +
        soldIds + QLatin1Char(')');
    const QVariantList bound = QVariantList{storeId} + rangeOf(storeId, days);
    QSqlQuery count = m_db.exec(QStringLiteral("SELECT COUNT(*)") + unsoldWhere, bound);
    unsold = count.next() ? integer(count, 0) : 0;

    QList<ProductSales> list;
    QSqlQuery none = m_db.exec(QStringLiteral("SELECT p.id_produk, p.nama_produk") + unsoldWhere +
                                   QStringLiteral(" ORDER BY p.id_produk LIMIT ?"),
                               bound + QVariantList{listLength});
    while (none.next())
        list.append({integer(none, 0), none.value(1).toString(), 0, 0});
    if (list.size() >= listLength)
        return list;

    // Fewer unsold products than the list holds: the least sold of the rest follow.
    QSqlQuery least = m_db.exec(
        QStringLiteral("SELECT t.id_produk, p.nama_produk, t.terjual, t.omzet FROM (") +
            periodLines +
            QStringLiteral(") t JOIN store_products p ON p.store_id = ? AND p.id_produk ="
                           " t.id_produk ORDER BY t.terjual, t.omzet, t.id_produk LIMIT ?"),
        rangeOf(storeId, days) + QVariantList{storeId, listLength - list.size()});
    while (least.next())
        list.append(
            {integer(least, 0), least.value(1).toString(), integer(least, 2), integer(least, 3)});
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

std::optional<ProductInfo> ShopFigures::product(qint64 storeId, qint64 idProduk) const {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT ") + productColumns +
                                QStringLiteral(" WHERE p.store_id = ? AND p.id_produk = ?"),
                            {storeId, idProduk});
    if (!q.next())
        return std::nullopt;
    return productOf(q);
}

QList<ShopFigures::Name> ShopFigures::namesBetween(qint64 storeId, const QString& from,
                                                   const QString& to) const {
    // A range over the (store, lower(name)) index; bounded, for a word many names start with.
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT id_produk, lower(nama_produk)"
                                           " FROM store_products WHERE store_id = ? AND"
                                           " lower(nama_produk) >= ? AND lower(nama_produk) <= ?"
                                           " LIMIT 5000"),
                            {storeId, from, to});
    QList<Name> names;
    while (q.next())
        names.append({integer(q, 0), q.value(1).toString()});
    return names;
}

std::optional<ProductInfo> ShopFigures::productNamedIn(qint64 storeId,
                                                       const QString& question) const {
    // A name that occurs in the question starts at one of its words, and is then a prefix of
    // the question's rest from there: it sorts between that word and that rest.
    const QString text = question.toLower();
    std::optional<Name> best;
    int starts = 0;
    for (qsizetype i = 0; i < text.size() && starts < 40; ++i) {
        if (!text.at(i).isLetterOrNumber() || (i > 0 && text.at(i - 1).isLetterOrNumber()))
            continue;
        ++starts;
        const QString rest = text.mid(i);
        qsizetype wordEnd = 0;
        while (wordEnd < rest.size() && rest.at(wordEnd).isLetterOrNumber())
            ++wordEnd;
        for (const Name& name : namesBetween(storeId, rest.first(wordEnd), rest)) {
            // A name longer than the rest can still sort below it ("kopi susu" < "kopi?"), so
            // the character after the name is only looked at once the rest starts with it.
            const qsizetype size = name.lowered.size();
            if (size < 3 || !rest.startsWith(name.lowered))
                continue;
            const bool wholeWords = size == rest.size() || !rest.at(size).isLetterOrNumber();
            if (wholeWords && (!best || size > best->lowered.size()))
                best = name;
        }
    }
    return best ? product(storeId, best->idProduk) : std::nullopt;
}

std::optional<ProductInfo> ShopFigures::productByName(qint64 storeId, const QString& name) const {
    const QString lowered = name.trimmed().toLower();
    if (lowered.isEmpty())
        return std::nullopt;
    const QList<Name> names = namesBetween(storeId, lowered, lowered + QChar(0xFFFF));
    const auto shortest =
        std::min_element(names.begin(), names.end(), [](const Name& a, const Name& b) {
            return a.lowered.size() < b.lowered.size();
        });
    if (shortest != names.end())
        return product(storeId, shortest->idProduk);
    return productWithWords(storeId, lowered.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

std::optional<ProductInfo> ShopFigures::productWithWords(qint64 storeId,
                                                         const QStringList& words) const {
    // Names that start with one of the words and hold all of them; the shortest wins.
    std::optional<Name> best;
    for (const QString& word : words) {
        const QString lowered = word.toLower();
        if (lowered.size() < 3)
            continue;
        for (const Name& name : namesBetween(storeId, lowered, lowered + QChar(0xFFFF))) {
            const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) {
                return name.lowered.contains(w.toLower());
            });
            if (all && (!best || name.lowered.size() < best->lowered.size()))
                best = name;
        }
    }
    return best ? product(storeId, best->idProduk) : std::nullopt;
}

} // namespace tarvo::cloud
