#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>

// Sales this till removed for good (the archive emptied, the return history emptied). A sync
// pull must not bring them back from the cloud account, which still holds them; sales still in
// the archive are known by penjualan_deleted.id_penjualan_asli.
namespace removed_sales {

// "penjualan_dihapus_sync": one column, id_penjualan. Created on first use, so the schema and its
// version stay as they are.
QString table();
void ensureTable(const QSqlDatabase& db);
// Remembers the ids that `selectIds` (a statement giving one column of sale ids) returns.
void remember(const QSqlDatabase& db, const QString& selectIds);
// The sales a pull must leave out: the remembered ones and those in the archive, except archive
// rows of sales that never reached the cloud account (their id may be another till's sale
// there).
QSet<qint64> ids(const QSqlDatabase& db);

// Archive rows (penjualan_deleted.id_deleted) of sales removed before they were pushed, in
// "penjualan_deleted_lokal", created on first use like table().
void rememberUnpushedArchive(const QSqlDatabase& db, qint64 idDeleted);
// The statement giving the archive's sale ids that the cloud account holds.
QString pushedArchiveIds();
// The statement giving the sale ids of the return history that the cloud account may hold:
// every returned sale but those this till has not pushed yet.
QString pushedReturnedIds();

} // namespace removed_sales
