#include "core/sync/pull_window.h"

#include "core/database/day_period.h"
#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/penjualan/removed_sales.h"
#include "core/sync/reply_rows.h"
#include "core/sync/sync_tables.h"
#include "core/sync/table_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <bit>

SyncWindow SyncWindow::of(const QDate& today) {
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-2);
    return {first.toString(Qt::ISODate), today.toString(Qt::ISODate)};
}

namespace pull_window {

namespace {

constexpr int kMaxErrors = 5;

qint64 integerOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return 0;
    return value.toVariant().toLongLong();
}

bool isBlank(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// a - b of two amounts of a server sale; a difference beyond a 64-bit amount makes the sale
// bad data.
qint64 difference(qint64 a, qint64 b) {
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw AppError(QStringLiteral("Nilai uang di luar batas"));
    return result;
}

// The rows of the window, their ids and what must survive the replacement, read inside the
// replacement's transaction.
class Window final {
public:
    Window(const QSqlDatabase& db, const QString& dari, const QString& sampai)
        : m_db(db), m_binds(binds(dari, sampai)) {}

    // Rows this till has not pushed yet: their ids, whatever their date.
    QSet<qint64> unsynced(const TransactionTable& t) const {
        return idSet(
            QStringLiteral("SELECT %1 FROM %2 WHERE IFNULL(is_synced, 0) = 0").arg(t.key, t.table));
    }
    // Line ids of those rows: a server line must not take one of them over.
    QSet<qint64> unsyncedLines(const TransactionTable& t) const {
        return idSet(QStringLiteral("SELECT d.%1 FROM %2 d JOIN %3 p ON p.%4 = d.%4 "
                                    "WHERE IFNULL(p.is_synced, 0) = 0")
                         .arg(t.lineKey, t.lines, t.table, t.key));
    }
    // The pushed rows of the window: the server's copy replaces them.
    QSet<qint64> synced(const TransactionTable& t) const {
        return idSet(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND IFNULL(is_synced, 0) <> 0")
                         .arg(t.key, t.table, DayPeriod::filter()),
                     m_binds);
    }

private:
    static QVariantList binds(const QString& dari, const QString& sampai) {
        const QDate from = QDate::fromString(dari, Qt::ISODate);
        const QDate to = QDate::fromString(sampai, Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            throw AppError(
                QStringLiteral("Rentang tanggal tidak valid: %1 - %2").arg(dari, sampai));
        return DayPeriod{from, to}.binds();
    }
    QSet<qint64> idSet(const QString& statement, const QVariantList& binds = {}) const {
        QSet<qint64> ids;
        SqliteQuery query(m_db, statement, binds);
        while (query.next())
            ids.insert(query.integer(0));
        return ids;
    }

    QSqlDatabase m_db;
    QVariantList m_binds;
};

// One row of a server list, reduced to the incoming columns of its table: a bit per column
// present (the shape of its INSERT) and the values to bind.
struct IncomingRow {
    quint64 shape = 0;
    QVariantList values;
};

// The value of `column` in `server`; the table's key may come as "id".
QJsonValue incoming(const QJsonObject& server, const QString& column, const QString& key) {
    QJsonValue value = server.value(column);
    if (value.isUndefined() && column == key)
        value = server.value(QStringLiteral("id"));
    return value;
}

// Whether a row, as a write would store it, is stored so already: every column the row gives
// holds the same value by SQLite's own comparison (which converts a value by the column's
// affinity, as storing it would), and every other column holds NULL, as the write would leave
// it. A column with another default never matches; the `free` column needs no match (a line's
// id, which the write would hand out anew and nothing refers to). One statement per shape.
class StoredMatch final {
public:
    StoredMatch(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                const QString& key, const QString& free = {})
        : m_db(db), m_table(table), m_columns(columns), m_key(key), m_free(free) {
        SqliteQuery query(
            db, QStringLiteral("SELECT name, dflt_value IS NULL FROM pragma_table_info(?)"),
            {table});
        while (query.next())
            m_nullDefault.insert(query.value(0).toString(), query.integer(1) != 0);
    }

    bool matches(qint64 storedId, const IncomingRow& row) {
        SqliteQuery* statement = statementFor(row.shape);
        if (!statement)
            return false;
        QVariantList binds;
        binds.reserve(row.values.size() + 1);
        binds << storedId;
        binds += row.values;
        statement->rebind(binds);
        return statement->next();
    }

private:
    SqliteQuery* statementFor(quint64 shape) {
        const auto it = m_statements.constFind(shape);
        if (it != m_statements.cend())
            return it->get();
        QStringList conditions{QStringLiteral("\"%1\" = ?").arg(m_key)};
        QStringList absent;
        for (auto column = m_nullDefault.cbegin(); column != m_nullDefault.cend(); ++column) {
            if (!m_columns.contains(column.key()))
                absent << column.key();
        }
        bool possible = true;
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            const QString& column = m_columns.at(i);
            if (shape & (quint64(1) << i)) {
                possible = possible && m_nullDefault.contains(column);
                conditions << QStringLiteral("\"%1\" IS ?").arg(column);
            } else {
                absent << column;
            }
        }
        for (const QString& column : absent) {
            if (column == m_free)
                continue;
            possible = possible && m_nullDefault.value(column, false);
            conditions << QStringLiteral("\"%1\" IS NULL").arg(column);
        }
        std::shared_ptr<SqliteQuery> statement;
        if (possible)
            statement = std::make_shared<SqliteQuery>(
                m_db, QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2")
                          .arg(m_table, conditions.join(QStringLiteral(" AND "))));
        m_statements.insert(shape, statement);
        return statement.get();
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QString m_key;
    QString m_free;
    // Every column of the table, and whether its default is NULL.
    QHash<QString, bool> m_nullDefault;
    QHash<quint64, std::shared_ptr<SqliteQuery>> m_statements;
};

// Writes the server's rows of one kind. Only the incoming columns are read, so any other key of
// the server's objects never comes near the SQL.
class KindWriter final {
public:
    KindWriter(const QSqlDatabase& db, const TransactionTable& t, const Window& window,
               PullSummary& summary)
        : m_t(t), m_summary(summary), m_rows(db, t.table), m_unsynced(window.unsynced(t)),
          m_storedRow(db, t.table, t.incoming, t.key),
          m_deleteRow(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.key)) {
        if (t.hasLines()) {
            m_lines = std::make_unique<TableWriter>(db, t.lines);
            m_unsyncedLines = window.unsyncedLines(t);
            m_deleteLines = std::make_unique<SqliteQuery>(
                db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.lines, t.key));
            m_storedLine =
                std::make_unique<StoredMatch>(db, t.lines, t.lineIncoming, t.lineKey, t.lineKey);
            m_storedLineIds = std::make_unique<SqliteQuery>(
                db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1")
                        .arg(t.lineKey, t.lines, t.key));
        }
    }

    // The pushed rows of the window: each one the server's copy does not write again is
    // deleted with its lines by deleteStale().
    void setStale(QSet<qint64> ids) { m_stale = std::move(ids); }
    void deleteStale() {
        for (qint64 id : std::as_const(m_stale)) {
            if (m_deleteLines) {
                m_deleteLines->rebind({id});
                m_deleteLines->next();
            }
            m_deleteRow.rebind({id});
            m_deleteRow.next();
        }
        m_stale.clear();
    }

    // Rows whose `column` (the row's own id when empty) holds one of `removed` are left out.
    void setRemoved(QSet<qint64> removed, QString column = {}) {
        m_removed = std::move(removed);
        m_removedColumn = std::move(column);
    }
    const TransactionTable& table() const { return m_t; }
    void setStatusKeeper(std::function<void(qint64)> keep) { m_keepStatus = std::move(keep); }
    void setRepair(std::function<void(QJsonObject&)> repair) { m_repair = std::move(repair); }

    // Returns whether the row was written.
    bool write(const QJsonObject& server) {
        const QJsonValue idValue = incoming(server, m_t.key, m_t.key);
        const qint64 id = integerOf(idValue);
        if (m_unsynced.contains(id)) {
            ++m_summary.keptLocal;
            return false;
        }
        const qint64 removedBy =
            m_removedColumn.isEmpty() ? id : integerOf(server.value(m_removedColumn));
        if (m_removed.contains(removedBy)) {
            ++m_summary.removedHere;
            return false;
        }
        IncomingRow row;
        if (m_repair) {
            QJsonObject repaired = server;
            m_repair(repaired);
            row = reduce(repaired, m_t.incoming, m_t.key, {});
        } else {
            row = reduce(server, m_t.incoming, m_t.key, {});
        }
        const QVariant saleId = idValue.isUndefined() ? QVariant() : idValue.toVariant();
        const QJsonArray detail =
            m_t.hasLines() ? server.value(QStringLiteral("detail")).toArray() : QJsonArray();
        // Most of a window comes back as this till has it: such a row and its lines stay as
        // they are, which spares deleting and writing them again with every index.
        if (isStored(id, row, detail, saleId)) {
            m_stale.remove(id);
            return true;
        }
        if (m_t.hasLines()) {
            m_deleteLines->rebind({saleId});
            m_deleteLines->next();
        }
        insert(m_rows, m_rowStatements, m_t.incoming, row);
        // Written: it no longer goes with the stale rows, even if one of its lines fails.
        m_stale.remove(id);
        if (m_keepStatus)
            m_keepStatus(id);
        for (const QJsonValue& value : detail)
            writeLine(value.toObject(), saleId);
        return true;
    }

private:
    // The incoming columns of `server`, is_synced set to 1 and `fixed` (the line's sale id)
    // taking its column's place.
    static IncomingRow reduce(const QJsonObject& server, const QStringList& columns,
                              const QString& key, const std::pair<QString, QVariant>& fixed) {
        IncomingRow row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString& column = columns.at(i);
            QVariant value;
            if (column == QLatin1String("is_synced")) {
                value = 1;
            } else if (column == fixed.first) {
                value = fixed.second;
            } else {
                const QJsonValue given = incoming(server, column, key);
                if (given.isUndefined())
                    continue;
                value = sync_tables::bindable(given, column);
            }
            row.shape |= quint64(1) << i;
            row.values << value;
        }
        return row;
    }

    static void insert(TableWriter& writer, QHash<quint64, SqliteQuery*>& statements,
                       const QStringList& columns, const IncomingRow& row) {
        SqliteQuery*& statement = statements[row.shape];
        if (!statement) {
            QStringList present;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                if (row.shape & (quint64(1) << i))
                    present << columns.at(i);
            }
            statement = &writer.statementFor(present);
        }
        statement->rebind(row.values);
        statement->next();
    }

    // Whether the row with its lines, as write() would store them, is stored so already. The
    // lines are compared in the order of their ids, which is the order the server's were
    // written in.
    bool isStored(qint64 id, const IncomingRow& row, const QJsonArray& detail,
                  const QVariant& saleId) {
        if (!m_storedRow.matches(id, row))
            return false;
        if (!m_t.hasLines())
            return true;
        QList<qint64> storedIds;
        m_storedLineIds->rebind({id});
        while (m_storedLineIds->next())
            storedIds << m_storedLineIds->integer(0);
        if (storedIds.size() != detail.size())
            return false;
        for (qsizetype i = 0; i < detail.size(); ++i) {
            IncomingRow line;
            try {
                line = lineRow(detail.at(i).toObject(), saleId);
            } catch (const AppError&) {
                // A bad line: the write reports it.
                return false;
            }
            if (!m_storedLine->matches(storedIds.at(i), line))
                return false;
        }
        return true;
    }

    // A line as it is written under `saleId`.
    IncomingRow lineRow(const QJsonObject& line, const QVariant& saleId) const {
        IncomingRow row = reduce(line, m_t.lineIncoming, m_t.lineKey, {m_t.key, saleId});
        // A line id that is missing or null, or that one of this till's unpushed lines holds,
        // is left to the database: the server's line gets a new one.
        const qsizetype idColumn = m_t.lineIncoming.indexOf(m_t.lineKey);
        const quint64 idBit = quint64(1) << idColumn;
        if (row.shape & idBit) {
            const qsizetype at = std::popcount(row.shape & (idBit - 1));
            const QVariant id = row.values.at(at);
            if (id.isNull() || m_unsyncedLines.contains(id.toLongLong())) {
                row.shape &= ~idBit;
                row.values.removeAt(at);
            }
        }
        return row;
    }

    void writeLine(const QJsonObject& line, const QVariant& saleId) {
        insert(*m_lines, m_lineStatements, m_t.lineIncoming, lineRow(line, saleId));
    }

    const TransactionTable& m_t;
    PullSummary& m_summary;
    TableWriter m_rows;
    std::unique_ptr<TableWriter> m_lines;
    std::unique_ptr<SqliteQuery> m_deleteLines;
    QHash<quint64, SqliteQuery*> m_rowStatements;
    QHash<quint64, SqliteQuery*> m_lineStatements;
    QSet<qint64> m_unsynced;
    QSet<qint64> m_unsyncedLines;
    QSet<qint64> m_stale;
    StoredMatch m_storedRow;
    SqliteQuery m_deleteRow;
    std::unique_ptr<StoredMatch> m_storedLine;
    std::unique_ptr<SqliteQuery> m_storedLineIds;
    QSet<qint64> m_removed;
    QString m_removedColumn;
    std::function<void(qint64)> m_keepStatus;
    std::function<void(QJsonObject&)> m_repair;
};

void writeAll(KindWriter& writer, const PulledRows& rows, int& written, PullSummary& summary) {
    rows.forEach(writer.table().table, [&](const QJsonValue& value) {
        try {
            if (!value.isObject())
                throw AppError(QStringLiteral("Baris bukan objek"));
            if (writer.write(value.toObject()))
                ++written;
        } catch (const std::exception& error) {
            ++summary.failed;
            if (summary.errors.size() < kMaxErrors)
                summary.errors << errorText(error);
        }
    });
}

} // namespace

void repairMoney(QJsonObject& sale) {
    qint64 bayar = integerOf(sale.value(QStringLiteral("bayar")));
    qint64 diterima = integerOf(sale.value(QStringLiteral("diterima")));
    const qint64 due = difference(integerOf(sale.value(QStringLiteral("total_harga"))),
                                  integerOf(sale.value(QStringLiteral("diskon"))));
    if (bayar > 0 && diterima > 0 && bayar < diterima) {
        std::swap(bayar, diterima);
        sale.insert(QStringLiteral("bayar"), bayar);
        sale.insert(QStringLiteral("diterima"), diterima);
    } else if (bayar == 0 && diterima > 0) {
        bayar = diterima;
        diterima = due;
        sale.insert(QStringLiteral("bayar"), bayar);
        sale.insert(QStringLiteral("diterima"), diterima);
    }
    const QJsonValue kembalian = sale.value(QStringLiteral("kembalian"));
    if (!isBlank(kembalian) && integerOf(kembalian) != 0)
        return;
    if (bayar < 0)
        throw AppError(QStringLiteral("Nilai bayar negatif"));
    if (isBlank(sale.value(QStringLiteral("diterima"))))
        diterima = due;
    sale.insert(QStringLiteral("kembalian"),
                std::clamp(difference(bayar, diterima), qint64(0), bayar));
}

PulledRows rowsOf(const QJsonObject& data) {
    return {[data](const QString& kind) { return data.contains(kind); },
            [data](const QString& kind, const std::function<void(const QJsonValue&)>& row) {
                for (const QJsonValue& value : data.value(kind).toArray())
                    row(value);
            }};
}

PulledRows rowsOf(const ReplyRows& reply) {
    return {[&reply](const QString& kind) { return reply.hasData(kind); },
            [&reply](const QString& kind, const std::function<void(const QJsonValue&)>& row) {
                reply.forEachRow(kind, row);
            }};
}

PullSummary replace(const QSqlDatabase& db, const QJsonObject& data, const QString& dari,
                    const QString& sampai) {
    return replace(db, rowsOf(data), dari, sampai);
}

PullSummary replace(const QSqlDatabase& db, const PulledRows& rows, const QString& dari,
                    const QString& sampai) {
    PullSummary summary;
    sync_tables::ensureReturnSyncColumn(db);
    sql::Transaction transaction(db, sql::Transaction::Mode::Immediate);
    const Window window(db, dari, sampai);

    // The payment status is not part of the server's copy: a purchase still owed stays owed.
    QHash<qint64, QString> status;
    for (const sql::Row& row :
         sql::select(db, QStringLiteral("SELECT id_pembelian, status_bayar FROM pembelian "
                                        "WHERE status_bayar <> 'lunas'")))
        status.insert(row.value(QStringLiteral("id_pembelian")).toLongLong(),
                      row.value(QStringLiteral("status_bayar")).toString());

    KindWriter penjualan(db, sync_tables::penjualan(), window, summary);
    KindWriter pembelian(db, sync_tables::pembelian(), window, summary);
    KindWriter pengeluaran(db, sync_tables::pengeluaran(), window, summary);
    KindWriter penjualanReturn(db, sync_tables::penjualanReturn(), window, summary);
    // Sales removed here whose returns are still here (an archived sale keeps its returns):
    // their returns come back with the pull.
    QSet<qint64> removedWithReturns = removed_sales::ids(db);
    SqliteQuery returned(db, QStringLiteral("SELECT DISTINCT id_penjualan FROM penjualan_return"));
    while (returned.next())
        removedWithReturns.remove(returned.integer(0));
    // A service that does not keep a kind added to the plain bodies leaves this till's copy
    // alone.
    const QList<KindWriter*> writers{&penjualan, &pembelian, &pengeluaran, &penjualanReturn};
    for (KindWriter* writer : writers) {
        const TransactionTable& t = writer->table();
        if (!t.added || rows.has(t.table))
            writer->setStale(window.synced(t));
    }

    penjualan.setRemoved(removed_sales::ids(db));
    // The returns of a sale removed here with them (the return history emptied) stay away.
    penjualanReturn.setRemoved(removedWithReturns, sync_tables::penjualan().key);
    penjualan.setRepair(repairMoney);
    sql::Prepared restoreStatus(
        db, QStringLiteral("UPDATE pembelian SET status_bayar = ? WHERE id_pembelian = ?"));
    pembelian.setStatusKeeper([&status, &restoreStatus](qint64 id) {
        const auto it = status.constFind(id);
        if (it != status.cend())
            restoreStatus.run({*it, id});
    });

    const std::pair<KindWriter*, int*> counted[] = {{&penjualan, &summary.penjualan},
                                                    {&pembelian, &summary.pembelian},
                                                    {&pengeluaran, &summary.pengeluaran},
                                                    {&penjualanReturn, &summary.penjualanReturn}};
    for (const auto& [writer, written] : counted)
        writeAll(*writer, rows, *written, summary);
    for (KindWriter* writer : writers)
        writer->deleteStale();
    transaction.commit();
    return summary;
}

} // namespace pull_window
