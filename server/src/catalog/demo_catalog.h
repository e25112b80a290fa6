#pragma once

#include "catalog/store_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tarvo::cloud {

class StoreCatalog;

// The goods of "Toko Demo": 30 everyday products of an Indonesian shop in 5 categories, with
// EAN-13 barcodes, PPN off and one promotion code, "HEMAT10" (10 % from Rp 50.000).
class DemoCatalog final {
public:
    static QList<CategoryRecord> categories();
    static QList<ProductRecord> products();
    static StoreSettings settings();

    // Gives the store the demo settings when it has none, and every demo category, product,
    // member (3) and supplier (3) whose id is still free. What a store already has is left
    // alone.
    static void ensure(StoreCatalog& catalog, qint64 storeId, const QDateTime& now);

    // {"kategori": [...], "produk": [...]} with the program's column names.
    static QJsonObject toJson();
    // INSERT OR IGNORE statements that put the same categories, products, members and
    // suppliers into the program's local database (tables `kategori`, `produk`, `member` and
    // `supplier`), in one transaction.
    static QString toLocalSql();

    // The EAN-13 check digit of a 12-digit stem.
    static int ean13CheckDigit(const QString& stem);
};

} // namespace tarvo::cloud
