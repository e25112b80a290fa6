#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::cloud {

class CloudDatabase;

// A span of calendar days, both ends included, as the store's tills date their rows.
struct DayRange {
    QDate from;
    QDate to;
};

// The figures of a period with the report's definitions: revenue is the sales' `diterima`; the
// cost of a sold line is the product's current `harga_beli` times the quantity, or 70 % of the
// line's price (cut to whole Rupiah) for a product the store no longer has; net profit is
// revenue less that cost less the expenses. Purchases are shown but never enter profit. A sale
// with any return is left out of every figure whole, as the report leaves it out.
struct PeriodTotals {
    qint64 penjualan = 0;
    qint64 transaksi = 0;
    qint64 hpp = 0;
    qint64 pengeluaran = 0;
    qint64 pembelian = 0;

    qint64 labaKotor() const { return penjualan - hpp; }
    qint64 labaBersih() const { return penjualan - hpp - pengeluaran; }
};

struct ProductSales {
    qint64 idProduk = 0;
    QString nama;
    qint64 terjual = 0; // units
    qint64 omzet = 0;   // the lines' subtotals
};

struct ProductInfo {
    qint64 idProduk = 0;
    QString nama;
    QString kode;
    QString barcode;
    QString merk;
    QString kategori; // empty when the category is unknown
    qint64 hargaBeli = 0;
    qint64 hargaJual = 0;
    qint64 diskon = 0;
    qint64 stok = 0;
};

struct StockLevels {
    qint64 menipis = 0; // 1 to lowStockLimit units
    qint64 habis = 0;   // none or fewer
    QList<ProductInfo> menipisList;
    QList<ProductInfo> habisList;
};

struct SupplierDebt {
    QString supplier; // empty when the supplier row is unknown
    qint64 pembelian = 0;
    qint64 total = 0;
};

// The read-only questions the assistant asks of one store's synchronised data. Every query is
// bounded by the store and, for transactions, by a range over the (store, created_at) index.
class ShopFigures final {
public:
    static constexpr qint64 lowStockLimit = 5;
    static constexpr int listLength = 5;

    explicit ShopFigures(const CloudDatabase& db) : m_db(db) {}

    PeriodTotals totals(qint64 storeId, const DayRange& days) const;
    QList<ProductSales> bestSellers(qint64 storeId, const DayRange& days) const;
    // The products that sold fewest units in the period, unsold ones first; `unsold` receives
    // how many of the store's products sold nothing at all.
    QList<ProductSales> slowSellers(qint64 storeId, const DayRange& days, qint64& unsold) const;
    StockLevels stockLevels(qint64 storeId) const;
    QList<SupplierDebt> supplierDebts(qint64 storeId) const;

    // Names are compared in lower case, through an index on it.
    // The product whose whole name occurs in `question` as whole words (the longest), if any.
    std::optional<ProductInfo> productNamedIn(qint64 storeId, const QString& question) const;
    // The product with the shortest name that starts with `name`, or else the one that
    // productWithWords() finds for its words.
    std::optional<ProductInfo> productByName(qint64 storeId, const QString& name) const;
    // The product with the shortest name that starts with one of `words` and contains all.
    std::optional<ProductInfo> productWithWords(qint64 storeId, const QStringList& words) const;

private:
    struct Name {
        qint64 idProduk = 0;
        QString lowered;
    };
    std::optional<ProductInfo> product(qint64 storeId, qint64 idProduk) const;
    QList<Name> namesBetween(qint64 storeId, const QString& from, const QString& to) const;

    const CloudDatabase& m_db;
};

} // namespace tarvo::cloud
