#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>

struct TransactionTable;

// New ids the cloud service gave pushed rows because another till of the shop already held
// theirs ("ids": {"penjualan": {"<local>": <new>}, ...} in the push reply).
namespace renumber {

// The local -> new pairs of one kind, limited to the ids the request carried; entries that are
// not whole positive numbers, or that keep the id, are left out.
QHash<qint64, qint64> fromReply(const QJsonObject& ids, const QList<qint64>& sent);

// Moves each row to its new id with its lines and the local rows that point at it. Anything
// stored here under a new id (a row pushed later, an archived sale) first moves to a fresh id
// above every id in use, so nothing is overwritten. Runs inside the caller's transaction.
void apply(const QSqlDatabase& db, const TransactionTable& t, const QHash<qint64, qint64>& ids);

} // namespace renumber
