#pragma once

#include "shop_plan.h"

#include <QList>
#include <QPair>
#include <QString>

#include <string>
#include <vector>

class ShopRandom;
class SqliteStatement;
struct sqlite3;

// Writes a large, made-up shop straight into a database file, the same file for the same plan.
// A version-12 file is created by DatabaseHelper, so its schema is the program's own; a
// version-1 file holds the six tables of the oldest layout, for measuring the upgrade.
class ShopGenerator final {
public:
    // Raised whenever the generated content changes, so that cached data files are not reused.
    static constexpr int kFormat = 1;

    struct Summary {
        QList<QPair<QString, qint64>> rows; // every table with its row count, in creation order
        double seconds = 0;
        qint64 fileBytes = 0;
    };

    explicit ShopGenerator(ShopPlan plan);

    // Why the plan cannot be generated, or an empty text when it can.
    static QString validate(const ShopPlan& plan);
    // Writes the shop into a new file and removes what it wrote when it fails. An existing file
    // is refused. Throws std::runtime_error (or DatabaseError when DatabaseHelper cannot create
    // the file).
    Summary write(const QString& filePath);
    // Removes a database file together with its journal, WAL and shared-memory files.
    static void removeDatabaseFiles(const QString& filePath);

private:
    struct Product {
        std::string name;
        qint64 hargaBeli = 0;
        qint64 hargaJual = 0;
        qint64 diskon = 0;
    };

    Summary writeVersion12(const QString& filePath);
    Summary writeVersion1(const QString& filePath);
    void writeRows(sqlite3* db);
    void writeCategories(sqlite3* db);
    void writeProducts(sqlite3* db);
    void writeBangunanProducts(SqliteStatement& insert, ShopRandom& random);
    void writeMembers(sqlite3* db);
    void writeSuppliers(sqlite3* db);
    void writeSales(sqlite3* db);
    void writePurchases(sqlite3* db);
    void writeExpenses(sqlite3* db);
    static QList<QPair<QString, qint64>> countRows(sqlite3* db);

    bool current() const { return m_plan.schemaVersion == 12; }
    bool bangunan() const { return m_plan.style == ShopStyle::Bangunan; }
    QDate firstDay() const { return m_plan.lastDay.addDays(1 - m_plan.days); }
    // Rows of the last day are still waiting for the sync; everything older has been pushed.
    int syncedOn(const QDate& day) const { return day == m_plan.lastDay ? 0 : 1; }

    ShopPlan m_plan;
    std::vector<Product> m_products;
};
