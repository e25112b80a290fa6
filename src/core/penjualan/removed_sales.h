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
// The sales a pull must leave out: the remembered ones and those in the archive.
QSet<qint64> ids(const QSqlDatabase& db);

} // namespace removed_sales
