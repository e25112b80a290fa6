/*
 * Turns the push reply's id map into local-to-new pairs and moves each pushed row, with its lines
 * and every column that points at it, to its new id. apply parks every local id at its negative,
 * then takes a fresh ceiling above every id held in any place and every target. For each pair it
 * first moves whatever already holds the target up to the next fresh id, then moves the parked row
 * in. Every step is a plain UPDATE over the same list of places, so the caller's transaction is
 * what keeps the kind consistent if a step throws.
 */
#include "core/sync/renumber.h"

#include "core/database/sql.h"
#include "core/penjualan/removed_sales.h"
#include "core/sync/sync_tables.h"

#include <QJsonValue>
#include <QSet>

#include <algorithm>

namespace renumber {

namespace {

// Every place that holds this kind's id: the row itself, its lines, the references.
QList<QPair<QString, QString>> holders(const TransactionTable& t) {
    // The kind's own table under its key comes first; the lines table is added only when the kind
    // has one, then each (table, column) pair that refers to this kind's id.
    QList<QPair<QString, QString>> places{{t.table, t.key}};
    if (t.hasLines())
        places.append({t.lines, t.key});
    places.append(t.references);
    return places;
}

// One UPDATE per place rewrites `from` to `to`; a place that does not hold `from` is left as it
// is.
void move(const QSqlDatabase& db, const QList<QPair<QString, QString>>& places, qint64 from,
          qint64 to) {
    for (const auto& [table, column] : places)
        sql::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column),
                  {to, from});
}

// Places are checked in order and the first hit ends the search.
bool isHeld(const QSqlDatabase& db, const QList<QPair<QString, QString>>& places, qint64 id) {
    for (const auto& [table, column] : places) {
        if (sql::selectOne(
                db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, column),
                {id}))
            return true;
    }
    return false;
}

// IFNULL turns the MAX of an empty table into 0, so an empty kind gives 0 and parked negative ids
// never raise the result.
qint64 largestHeld(const QSqlDatabase& db, const QList<QPair<QString, QString>>& places) {
    qint64 largest = 0;
    for (const auto& [table, column] : places) {
        const auto row = sql::selectOne(
            db, QStringLiteral("SELECT IFNULL(MAX(%2), 0) AS m FROM %1").arg(table, column));
        largest = std::max(largest, row->value(QStringLiteral("m")).toLongLong());
    }
    return largest;
}

} // namespace

// Keys are local ids written as decimal text. Example: {"7": 12, "8": 7, "9": 9, "x": 3} with sent
// [7, 9] gives only 7 -> 12, because 8 was not sent, 9 keeps its id and "x" does not parse. A
// value that does not decode to a 64-bit integer, such as a string, is skipped.
QHash<qint64, qint64> fromReply(const QJsonObject& ids, const QList<qint64>& sent) {
    const QSet<qint64> carried(sent.cbegin(), sent.cend());
    QHash<qint64, qint64> pairs;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
        bool ok = false;
        const qint64 local = it.key().toLongLong(&ok);
        const QVariant target = it.value().toVariant();
        if (!ok || !carried.contains(local) || target.typeId() != QMetaType::LongLong)
            continue;
        const qint64 id = target.toLongLong();
        if (id > 0 && id != local)
            pairs.insert(local, id);
    }
    return pairs;
}

void apply(const QSqlDatabase& db, const TransactionTable& t, const QHash<qint64, qint64>& ids) {
    if (ids.isEmpty())
        return;
    // The removed-sales table is one of the sale's reference places, so it must exist before the
    // UPDATEs below name it.
    if (t.references.contains({removed_sales::table(), t.key}))
        removed_sales::ensureTable(db);
    const auto places = holders(t);
    // Out of the way first (ids are positive), so pairs may swap or chain.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        move(db, places, it.key(), -it.key());
    // Starting at the larger of every held id and every target means each ++fresh lands on an id
    // nothing holds and no later pair will move into.
    qint64 fresh = largestHeld(db, places);
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        fresh = std::max(fresh, it.value());
    // Example: pairs {1 -> 2, 2 -> 1} are parked at -1 and -2, neither 1 nor 2 is held any more,
    // and they swap cleanly. With a later row at 5 and the pair 3 -> 5, where the largest id is 5,
    // the row at 5 moves to 6 first, then -3 moves to 5.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (isHeld(db, places, it.value()))
            move(db, places, it.value(), ++fresh);
        move(db, places, -it.key(), it.value());
    }
}

} // namespace renumber
