/*
 * Keeps two side tables, both created on demand: penjualan_dihapus_sync of sale ids removed for
 * good and penjualan_deleted_lokal of archive rows never pushed. Every function that runs SQL
 * calls ensureTable first, so callers need no set-up order. remember takes the text of a
 * one-column SELECT, such as pushedArchiveIds or pushedReturnedIds, and ids merges the remembered
 * ids with the pushed archive.
 */
#include "core/penjualan/removed_sales.h"

#include "core/database/sql.h"
#include "core/database/sqlite_query.h"

namespace removed_sales {

QString table() {
    return QStringLiteral("penjualan_dihapus_sync");
}

// IF NOT EXISTS makes this harmless to repeat on every call; the first name must stay equal to
// what table() returns.
void ensureTable(const QSqlDatabase& db) {
    sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS penjualan_dihapus_sync "
                                 "(id_penjualan INTEGER PRIMARY KEY)"));
    sql::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS penjualan_deleted_lokal "
                                 "(id_deleted INTEGER PRIMARY KEY)"));
}

void rememberUnpushedArchive(const QSqlDatabase& db, qint64 idDeleted) {
    ensureTable(db);
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO penjualan_deleted_lokal (id_deleted) "
                             "VALUES (?)"),
              {idDeleted});
}

QString pushedArchiveIds() {
    // Refers to penjualan_deleted_lokal, so it may only run after ensureTable; remember and ids
    // both call that first.
    return QStringLiteral("SELECT id_penjualan_asli FROM penjualan_deleted WHERE id_deleted NOT "
                          "IN (SELECT id_deleted FROM penjualan_deleted_lokal)");
}

QString pushedReturnedIds() {
    // A null is_synced counts as unpushed; a returned sale no longer in penjualan is not excluded
    // and so is listed.
    return QStringLiteral("SELECT DISTINCT id_penjualan FROM penjualan_return WHERE id_penjualan "
                          "NOT IN (SELECT id_penjualan FROM penjualan WHERE IFNULL(is_synced, 0) "
                          "= 0)");
}

void remember(const QSqlDatabase& db, const QString& selectIds) {
    ensureTable(db);
    // selectIds is appended as text; INSERT OR IGNORE on the primary key skips ids already
    // remembered.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO penjualan_dihapus_sync (id_penjualan) ") +
                      selectIds);
}

QSet<qint64> ids(const QSqlDatabase& db) {
    ensureTable(db);
    QSet<qint64> result;
    // UNION drops ids found in both sources, so each sale appears once.
    SqliteQuery query(db, QStringLiteral("SELECT id_penjualan FROM penjualan_dihapus_sync UNION ") +
                              pushedArchiveIds());
    while (query.next())
        result.insert(query.integer(0));
    return result;
}

} // namespace removed_sales
