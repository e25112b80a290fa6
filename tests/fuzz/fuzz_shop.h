#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class DatabaseHelper;
class QTemporaryDir;

namespace fuzz {

// The shop's database in a temporary folder, opened once by DatabaseHelper (schema and all) and
// put back to the same few rows before each input: two products in a category, a member, a
// supplier, one sale pushed and one not yet pushed inside the sync window, a purchase and an
// expense. Writes skip the disk sync; a crash loses nothing that matters here.
class ShopDatabase final {
public:
    // The sync window the rows above fall in.
    static QString dari() { return QStringLiteral("2026-10-01"); }
    static QString sampai() { return QStringLiteral("2026-12-15"); }
    static constexpr qint64 unsyncedSale = 7;

    ShopDatabase();
    ~ShopDatabase();

    QSqlDatabase db() const;
    // Puts the rows back as described.
    void reset();
    // A fingerprint of every row of every table: equal fingerprints, equal data.
    QByteArray digest() const;
    // Aborts unless SQLite finds the file sound.
    void expectSound() const;
    // Aborts unless the unsynced sale is still there with its one line.
    void expectUnsyncedSaleKept() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseHelper> m_helper;
};

} // namespace fuzz
