#include "core/sync/pull_window.h"

#include "core/database/sql.h"
#include "core/database/sqlite_query.h"
#include "core/exceptions/app_exceptions.h"
#include "core/penjualan/removed_sales.h"
#include "core/sync/sync_tables.h"
#include "core/sync/table_writer.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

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
    // Deletes the pushed rows of the window with their lines.
    void deleteSynced(const TransactionTable& t) const {
        const QString rows =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND IFNULL(is_synced, 0) <> 0")
                .arg(t.key, t.table, condition());
        if (t.hasLines())
            sql::exec(m_db,
                      QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(t.lines, t.key, rows),
                      m_binds);
        sql::exec(m_db, QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(t.table, t.key, rows),
                  m_binds);
    }

private:
    // The text range lets SQLite use the created_at index; DATE() keeps the exact rule for
    // stamps with a zone. A day either side covers every zone offset.
    static QString condition() {
        return QStringLiteral("created_at >= ? AND created_at < ? "
                              "AND DATE(created_at) >= ? AND DATE(created_at) <= ?");
    }
    static QVariantList binds(const QString& dari, const QString& sampai) {
        const QDate from = QDate::fromString(dari, Qt::ISODate);
        const QDate to = QDate::fromString(sampai, Qt::ISODate);
        if (!from.isValid() || !to.isValid())
            throw AppError(
                QStringLiteral("Rentang tanggal tidak valid: %1 - %2").arg(dari, sampai));
        return {from.addDays(-1).toString(Qt::ISODate), to.addDays(2).toString(Qt::ISODate), dari,
                sampai};
    }
    QSet<qint64> idSet(const QString& statement) const {
        QSet<qint64> ids;
        SqliteQuery query(m_db, statement);
        while (query.next())
            ids.insert(query.integer(0));
        return ids;
    }

    QSqlDatabase m_db;
    QVariantList m_binds;
};

// Writes the server's rows of one kind.
class KindWriter final {
public:
    KindWriter(const QSqlDatabase& db, const TransactionTable& t, const Window& window,
               PullSummary& summary)
        : m_t(t), m_summary(summary), m_rows(db, t.table), m_unsynced(window.unsynced(t)) {
        if (t.hasLines()) {
            m_lines = std::make_unique<TableWriter>(db, t.lines);
            m_unsyncedLines = window.unsyncedLines(t);
            m_deleteLines = std::make_unique<SqliteQuery>(
                db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.lines, t.key));
        }
    }

    void setRemoved(QSet<qint64> removed) { m_removed = std::move(removed); }
    void setStatusKeeper(std::function<void(qint64)> keep) { m_keepStatus = std::move(keep); }
    void setRepair(std::function<void(QJsonObject&)> repair) { m_repair = std::move(repair); }

    // Returns whether the row was written.
    bool write(const QJsonObject& server) {
        QJsonObject row = server;
        const QJsonArray detail = row.take(QStringLiteral("detail")).toArray();
        moveId(row, m_t.key);
        row.insert(QStringLiteral("is_synced"), 1);
        const qint64 id = integerOf(row.value(m_t.key));
        if (m_unsynced.contains(id)) {
            ++m_summary.keptLocal;
            return false;
        }
        if (m_removed.contains(id)) {
            ++m_summary.removedHere;
            return false;
        }
        keepOnly(row, m_t.incoming);
        if (m_repair)
            m_repair(row);
        if (m_t.hasLines()) {
            m_deleteLines->rebind({row.value(m_t.key).toVariant()});
            m_deleteLines->next();
        }
        m_rows.write(row);
        if (m_keepStatus)
            m_keepStatus(id);
        for (const QJsonValue& value : detail)
            writeLine(value.toObject(), row.value(m_t.key));
        return true;
    }

private:
    static void moveId(QJsonObject& row, const QString& key) {
        if (!row.contains(key) && row.contains(QStringLiteral("id")))
            row.insert(key, row.take(QStringLiteral("id")));
    }
    static void keepOnly(QJsonObject& row, const QStringList& keys) {
        for (auto it = row.begin(); it != row.end();) {
            if (keys.contains(it.key()))
                ++it;
            else
                it = row.erase(it);
        }
    }

    void writeLine(QJsonObject line, const QJsonValue& id) {
        line.insert(m_t.key, id);
        moveId(line, m_t.lineKey);
        const QJsonValue lineId = line.value(m_t.lineKey);
        // A line of this till's unpushed rows keeps its id; the server's line gets a new one.
        if (isBlank(lineId) || m_unsyncedLines.contains(integerOf(lineId)))
            line.remove(m_t.lineKey);
        line.insert(QStringLiteral("is_synced"), 1);
        keepOnly(line, m_t.lineIncoming);
        m_lines->write(line);
    }

    const TransactionTable& m_t;
    PullSummary& m_summary;
    TableWriter m_rows;
    std::unique_ptr<TableWriter> m_lines;
    std::unique_ptr<SqliteQuery> m_deleteLines;
    QSet<qint64> m_unsynced;
    QSet<qint64> m_unsyncedLines;
    QSet<qint64> m_removed;
    std::function<void(qint64)> m_keepStatus;
    std::function<void(QJsonObject&)> m_repair;
};

void writeAll(KindWriter& writer, const QJsonArray& rows, int& written, PullSummary& summary) {
    for (const QJsonValue& value : rows) {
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
    }
}

} // namespace

void repairMoney(QJsonObject& sale) {
    qint64 bayar = integerOf(sale.value(QStringLiteral("bayar")));
    qint64 diterima = integerOf(sale.value(QStringLiteral("diterima")));
    const qint64 due = integerOf(sale.value(QStringLiteral("total_harga"))) -
                       integerOf(sale.value(QStringLiteral("diskon")));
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
    sale.insert(QStringLiteral("kembalian"), std::clamp(bayar - diterima, qint64(0), bayar));
}

PullSummary replace(const QSqlDatabase& db, const QJsonObject& data, const QString& dari,
                    const QString& sampai) {
    PullSummary summary;
    removed_sales::ensureTable(db);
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
    for (const TransactionTable* t : sync_tables::transactions())
        window.deleteSynced(*t);

    penjualan.setRemoved(removed_sales::ids(db));
    penjualan.setRepair(repairMoney);
    sql::Prepared restoreStatus(
        db, QStringLiteral("UPDATE pembelian SET status_bayar = ? WHERE id_pembelian = ?"));
    pembelian.setStatusKeeper([&status, &restoreStatus](qint64 id) {
        const auto it = status.constFind(id);
        if (it != status.cend())
            restoreStatus.run({*it, id});
    });

    writeAll(penjualan, data.value(QStringLiteral("penjualan")).toArray(), summary.penjualan,
             summary);
    writeAll(pembelian, data.value(QStringLiteral("pembelian")).toArray(), summary.pembelian,
             summary);
    writeAll(pengeluaran, data.value(QStringLiteral("pengeluaran")).toArray(), summary.pengeluaran,
             summary);
    transaction.commit();
    return summary;
}

} // namespace pull_window
