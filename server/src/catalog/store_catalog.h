#pragma once

#include "catalog/store_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

namespace tarvo::cloud {

class CloudDatabase;

// The store-scoped tables: settings, categories and products. Plain bound-value statements;
// every failure throws DatabaseError.
class StoreCatalog final {
public:
    explicit StoreCatalog(CloudDatabase& database);

    CloudDatabase& database() const { return m_db; }

    // The store's settings; a store without a row has the defaults (no tax, no promotion).
    StoreSettings settings(qint64 storeId) const;
    bool hasSettings(qint64 storeId) const;
    void saveSettings(qint64 storeId, const StoreSettings& settings, const QDateTime& now);

    // Insert, or replace the row with the same id.
    void saveCategory(qint64 storeId, const CategoryRecord& category, const QDateTime& now);
    void saveProduct(qint64 storeId, const ProductRecord& product, const QDateTime& now);
    // Insert only when the id is free; true when inserted.
    bool addProductIfMissing(qint64 storeId, const ProductRecord& product, const QDateTime& now);
    bool addCategoryIfMissing(qint64 storeId, const CategoryRecord& category, const QDateTime& now);

    std::optional<ProductRecord> findProduct(qint64 storeId, qint64 idProduk) const;
    // The products with these ids that exist, by id, in one query (ids: at most a cart's
    // limit, PricingRequest::maxItems).
    QHash<qint64, ProductRecord> findProducts(qint64 storeId, const QList<qint64>& ids) const;
    QList<ProductRecord> products(qint64 storeId) const;
    QList<CategoryRecord> categories(qint64 storeId) const;

private:
    CloudDatabase& m_db;
};

} // namespace tarvo::cloud
