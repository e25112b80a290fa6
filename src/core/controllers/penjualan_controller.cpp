/*
 * Loads three lists for the sales history, each a window of the newest rows: sales without a
 * return, returns, and the archive of deleted sales. readWindow reads every window the same way; a
 * fetch call restarts its list, and a fetchMore call appends the next older window, keyed on the
 * last row loaded. Loading sales also fills m_detailMap with the lines of just those sales. Writes
 * run inside a sql::Transaction, show a toast, then reload the lists they change.
 */
#include "core/controllers/penjualan_controller.h"

#include "core/controllers/produk_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/kasir/transaction_listener.h"
#include "core/penjualan/removed_sales.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <algorithm>

namespace {

constexpr const char* kTag = "[Penjualan]";
// Upper bound for a total worked out from its parts; a larger sum is cut down to it.
constexpr qint64 kTotalCeiling = 2147483648LL;

// A missing key or a value that is not a number reads as 0.
qint64 number(const QVariantMap& row, const char* key) {
    return row.value(QLatin1String(key)).toLongLong();
}

// A LIKE pattern that finds `text` anywhere, with the pattern characters of the text taken
// literally (ESCAPE '\').
QString containsPattern(const QString& text) {
    QString escaped = text;
    // Backslashes are doubled first, so the escapes added for % and _ are not doubled again: 50%_a
    // becomes %50\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Reads one window: at most kWindow rows of `select` (which ends in its WHERE conditions, joined
// by AND to the key condition) older than the last loaded key, newest first.
struct WindowQuery {
    QString select;    // "SELECT … FROM … WHERE <conditions>"
    QString keyColumn; // "p.id_penjualan"
    QString keyName;   // "id_penjualan", the key's name in a result row
    QVariantList binds;
};

// Asks for kWindow + 1 rows, and the extra row only tells that older ones exist: with 201 rows
// back, hasMore is true and 200 are returned. The key condition is joined with AND, so select must
// already end in a WHERE clause.
sql::Rows readWindow(const QSqlDatabase& db, const WindowQuery& query,
                     const PenjualanController::Rows* after, bool& hasMore) {
    QString statement = query.select;
    QVariantList binds = query.binds;
    if (after && !after->isEmpty()) {
        statement += QStringLiteral(" AND ") + query.keyColumn + QStringLiteral(" < ?");
        // The rows are newest first, so the last one has the smallest key and the next window
        // starts just below it.
        binds << after->constLast().value(query.keyName);
    }
    statement += QStringLiteral(" ORDER BY ") + query.keyColumn +
                 QStringLiteral(" DESC LIMIT %1").arg(PenjualanController::kWindow + 1);
    sql::Rows rows = sql::select(db, statement, binds);
    hasMore = rows.size() > PenjualanController::kWindow;
    if (hasMore)
        rows.removeLast();
    return rows;
}

} // namespace

// With no stored diterima: total_harga 100000 + ppn_nominal 11000 - diskon 5000 - promo_nominal 0
// gives a total of 106000. With bayar 110000 and kembalian 0, diterima is 110000 and kembalian
// works out to 4000.
PenjualanAmounts PenjualanAmounts::of(const QVariantMap& penjualan) {
    PenjualanAmounts amounts;
    const qint64 stored = number(penjualan, "diterima");
    // Zero or less counts as not stored, as it does for bayar and kembalian below.
    if (stored >= 1) {
        amounts.total = stored;
    } else {
        const qint64 worked = number(penjualan, "total_harga") + number(penjualan, "ppn_nominal") -
                              number(penjualan, "diskon") - number(penjualan, "promo_nominal");
        amounts.total = std::clamp<qint64>(worked, 0, kTotalCeiling);
    }
    const qint64 bayar = number(penjualan, "bayar");
    amounts.diterima = bayar >= 1 ? bayar : amounts.total;
    const qint64 kembalian = number(penjualan, "kembalian");
    // The clamp keeps the change between 0 and what was handed over, so a bayar below the total
    // gives 0, not a negative change.
    amounts.kembalian =
        kembalian >= 1 ? kembalian
                       : std::clamp<qint64>(amounts.diterima - amounts.total, 0, amounts.diterima);
    return amounts;
}

PenjualanController::PenjualanController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {}

void PenjualanController::onInit() {
    fetchAll();
}

void PenjualanController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void PenjualanController::failed(const char* what, const std::exception& error) {
    notify::error(m_registry, kTag, QString::fromUtf8(what) + errorText(error));
}

void PenjualanController::setSearchQuery(const QString& query) {
    // Trimming and lower-casing first means that " Kopi " after "kopi" reloads nothing; an empty
    // query removes the filter.
    const QString normalised = query.trimmed().toLower();
    if (normalised == m_searchQuery)
        return;
    m_searchQuery = normalised;
    // The sales list restarts from its newest window, so older windows loaded under the previous
    // query are dropped.
    fetchPenjualan();
}

void PenjualanController::fetchAll() {
    // isLoading covers only this call; the single fetches and the fetchMore calls leave it alone.
    // Each load catches its own failure, so a failing list does not stop the other two.
    setLoading(true);
    fetchPenjualan();
    fetchReturn();
    fetchDeleted();
    setLoading(false);
}

void PenjualanController::fetchPenjualan() {
    loadPenjualan(false);
}
void PenjualanController::fetchMorePenjualan() {
    if (m_penjualan.hasMore)
        loadPenjualan(true);
}
void PenjualanController::fetchReturn() {
    loadReturn(false);
}
void PenjualanController::fetchMoreReturn() {
    if (m_return.hasMore)
        loadReturn(true);
}
void PenjualanController::fetchDeleted() {
    loadDeleted(false);
}
void PenjualanController::fetchMoreDeleted() {
    if (m_deleted.hasMore)
        loadDeleted(true);
}

void PenjualanController::loadPenjualan(bool append) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        WindowQuery query;
        // The NOT IN keeps out every sale with even one return row, so a partly returned sale
        // leaves this list whole.
        query.select = QStringLiteral(
            "SELECT p.*, m.nama AS nama_member FROM penjualan p "
            "LEFT JOIN member m ON m.id_member = p.id_member "
            "WHERE p.id_penjualan NOT IN (SELECT DISTINCT id_penjualan FROM penjualan_return)");
        if (!m_searchQuery.isEmpty()) {
            // LIKE ignores the case of ASCII letters; the query is lower case already. The
            // members are matched first, so the scan of the sales needs no join per row.
            query.select += QStringLiteral(
                " AND (('trx-' || p.id_penjualan) LIKE ? ESCAPE '\\' OR p.id_member IN "
                "(SELECT id_member FROM member WHERE nama LIKE ? ESCAPE '\\'))");
            // The same escaped pattern is bound to both placeholders. The query 12 matches trx-12,
            // trx-120 and trx-312, and any member whose name contains 12.
            const QString pattern = containsPattern(m_searchQuery);
            query.binds = {pattern, pattern};
        }
        query.keyColumn = QStringLiteral("p.id_penjualan");
        query.keyName = QStringLiteral("id_penjualan");
        bool hasMore = false;
        const sql::Rows rows = readWindow(db, query, append ? &m_penjualan.rows : nullptr, hasMore);
        // The window is read before anything is cleared, so a failed reload keeps the old list and
        // lines.
        if (!append) {
            m_penjualan.rows.clear();
            // The lines are cleared with the list so the map holds only loaded sales; an append
            // adds just the new window's lines.
            m_detailMap.clear();
        }
        m_penjualan.rows += rows;
        m_penjualan.hasMore = hasMore;
        loadLines(rows);
    } catch (const std::exception& error) {
        failed("Gagal memuat penjualan: ", error);
        return;
    }
    // The signals go out only after a successful load.
    emit penjualanListChanged();
    emit detailMapChanged();
}

// One query with a placeholder per sale fetches the lines of a whole window, at most kWindow
// sales. Lines whose product is gone from produk get the name Produk #<id>; a sale without lines
// gets no entry in the map.
void PenjualanController::loadLines(const Rows& sales) {
    if (sales.isEmpty())
        return;
    QStringList marks;
    QVariantList ids;
    for (const Row& sale : sales) {
        marks << QStringLiteral("?");
        ids << sale.value(QStringLiteral("id_penjualan"));
    }
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    const sql::Rows lines = sql::select(
        db,
        QStringLiteral(
            "SELECT pd.id_penjualan, pd.jumlah, pd.harga_jual, pd.subtotal, "
            "COALESCE(pr.nama_produk, 'Produk #' || pd.id_produk) AS nama_produk "
            "FROM penjualan_detail pd LEFT JOIN produk pr ON pr.id_produk = pd.id_produk "
            "WHERE pd.id_penjualan IN (%1)")
            .arg(marks.join(QLatin1Char(','))),
        ids);
    for (const Row& line : lines)
        m_detailMap[line.value(QStringLiteral("id_penjualan")).toLongLong()].append(line);
}

// WHERE 1 is always true and only gives readWindow a WHERE to append its key condition to. The
// whole-table count and the window are both read before the list is cleared, so a failure leaves
// rows and count as they were.
void PenjualanController::loadReturn(bool append) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        WindowQuery query;
        query.select = QStringLiteral("SELECT r.*, p.created_at AS tgl_penjualan "
                                      "FROM penjualan_return r "
                                      "LEFT JOIN penjualan p ON p.id_penjualan = r.id_penjualan "
                                      "WHERE 1");
        query.keyColumn = QStringLiteral("r.id_return");
        query.keyName = QStringLiteral("id_return");
        bool hasMore = false;
        const sql::Rows rows = readWindow(db, query, append ? &m_return.rows : nullptr, hasMore);
        const auto count =
            sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_return"));
        if (!append)
            m_return.rows.clear();
        m_return.rows += rows;
        m_return.hasMore = hasMore;
        m_return.count = count ? count->value(QStringLiteral("n")).toLongLong() : 0;
    } catch (const std::exception& error) {
        failed("Gagal memuat return: ", error);
        return;
    }
    emit returnListChanged();
}

void PenjualanController::loadDeleted(bool append) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        WindowQuery query;
        query.select = QStringLiteral("SELECT * FROM penjualan_deleted WHERE 1");
        query.keyColumn = QStringLiteral("id_deleted");
        query.keyName = QStringLiteral("id_deleted");
        bool hasMore = false;
        const sql::Rows rows = readWindow(db, query, append ? &m_deleted.rows : nullptr, hasMore);
        const auto count =
            sql::selectOne(db, QStringLiteral("SELECT COUNT(*) AS n FROM penjualan_deleted"));
        if (!append)
            m_deleted.rows.clear();
        m_deleted.rows += rows;
        m_deleted.hasMore = hasMore;
        m_deleted.count = count ? count->value(QStringLiteral("n")).toLongLong() : 0;
    } catch (const std::exception& error) {
        failed("Gagal memuat data dihapus: ", error);
        return;
    }
    emit deletedListChanged();
}

// diskon_efektif takes the line's own discount unless it is 0 or NULL, then the product's current
// discount, then 0: a line with diskon 0 for a product with diskon 500 gives 500. A failure shows
// a toast and returns an empty list.
PenjualanController::Rows PenjualanController::getDetail(qint64 idPenjualan) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        // Selected after the line's own columns, nama_produk is the product's current name.
        return sql::select(
            db,
            QStringLiteral(
                "SELECT pd.*, COALESCE(p.nama_produk, 'Produk #' || pd.id_produk) AS "
                "nama_produk, p.kode_produk, "
                "COALESCE(NULLIF(pd.diskon, 0), p.diskon, 0) AS diskon_efektif "
                "FROM penjualan_detail pd LEFT JOIN produk p ON p.id_produk = pd.id_produk "
                "WHERE pd.id_penjualan = ?"),
            {idPenjualan});
    } catch (const std::exception& error) {
        failed("Gagal memuat detail: ", error);
        return {};
    }
}

PenjualanController::Rows PenjualanController::getReturnDetail(qint64 idReturn) {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        return sql::select(
            db,
            QStringLiteral("SELECT rd.*, p.nama_produk FROM penjualan_return_detail rd "
                           "JOIN produk p ON p.id_produk = rd.id_produk "
                           "WHERE rd.id_return = ?"),
            {idReturn});
    } catch (const std::exception& error) {
        failed("Gagal memuat detail: ", error);
        return {};
    }
}

// Stock is left as it is; the archive row is a summary of the sale, and the sale's lines are
// deleted, not archived.
bool PenjualanController::hapusPenjualan(const Row& penjualan) {
    const qint64 id = penjualan.value(QStringLiteral("id_penjualan")).toLongLong();
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        // IFNULL makes a NULL is_synced count as 0.
        const auto synced = sql::selectOne(
            db,
            QStringLiteral(
                "SELECT IFNULL(is_synced, 0) AS s FROM penjualan WHERE id_penjualan = ?"),
            {id});
        // The archive's values come from the row passed in, not from the table; insert's result,
        // the archive row's id, is what removed_sales remembers.
        const qint64 idDeleted = sql::insert(
            db, QStringLiteral("penjualan_deleted"),
            {{QStringLiteral("id_penjualan_asli"), id},
             {QStringLiteral("nama_member"), penjualan.value(QStringLiteral("nama_member"))},
             {QStringLiteral("total_item"), number(penjualan, "total_item")},
             {QStringLiteral("bayar"), number(penjualan, "bayar")},
             {QStringLiteral("deleted_at"), m_registry.get<Clock>().nowIso()}});
        // The cloud account never saw this sale; its id there may be another till's sale.
        if (synced && synced->value(QStringLiteral("s")).toInt() == 0)
            removed_sales::rememberUnpushedArchive(db, idDeleted);
        // The lines go before the sale; the archive insert and both deletes share one transaction,
        // committed only once every step has passed.
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"), {id});
        sql::exec(db, QStringLiteral("DELETE FROM penjualan WHERE id_penjualan = ?"), {id});
        transaction.commit();
    } catch (const std::exception& error) {
        failed("Gagal hapus: ", error);
        return false;
    }
    notify::sukses(m_registry, QStringLiteral("Penjualan #%1 berhasil dihapus").arg(id));
    fetchAll();
    return true;
}

// total_item and total_refund are summed from the given lines and not checked against the sale:
// lines of jumlah 2, subtotal 20000 and jumlah 1, subtotal 5000 give 3 and 25000.
bool PenjualanController::prosesReturn(const QString& alasan, qint64 idPenjualan,
                                       const Rows& lines) {
    // An empty selection warns and returns false before the database is opened.
    if (lines.isEmpty()) {
        notify::peringatan(m_registry, QStringLiteral("Pilih minimal 1 item untuk di-return"));
        return false;
    }
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        qint64 totalItem = 0;
        qint64 totalRefund = 0;
        for (const Row& line : lines) {
            totalItem += number(line, "jumlah");
            totalRefund += number(line, "subtotal");
        }
        sql::Transaction transaction(db);
        const qint64 idReturn =
            sql::insert(db, QStringLiteral("penjualan_return"),
                        {{QStringLiteral("id_penjualan"), idPenjualan},
                         {QStringLiteral("alasan"), sql::presentText(alasan)},
                         {QStringLiteral("total_item"), totalItem},
                         {QStringLiteral("total_refund"), totalRefund},
                         {QStringLiteral("created_at"), m_registry.get<Clock>().nowIso()}});
        for (const Row& line : lines) {
            const qint64 idProduk = number(line, "id_produk");
            const qint64 jumlah = number(line, "jumlah");
            sql::insert(db, QStringLiteral("penjualan_return_detail"),
                        {{QStringLiteral("id_return"), idReturn},
                         {QStringLiteral("id_produk"), idProduk},
                         {QStringLiteral("jumlah"), jumlah},
                         {QStringLiteral("harga_jual"), number(line, "harga_jual")},
                         {QStringLiteral("subtotal"), number(line, "subtotal")}});
            // Stock goes up by each line's jumlah inside the same transaction as the return rows,
            // so a product in two lines is added to twice.
            sql::exec(db, QStringLiteral("UPDATE produk SET stok = stok + ? WHERE id_produk = ?"),
                      {jumlah, idProduk});
        }
        transaction.commit();
    } catch (const std::exception& error) {
        failed("Gagal proses return: ", error);
        return false;
    }
    notify::sukses(m_registry, QStringLiteral("Return berhasil, stok dikembalikan"));
    // The ids may repeat; refreshStokLater queues a refreshStok on the product controller when one
    // is registered.
    QList<qint64> returned;
    for (const Row& line : lines)
        returned << number(line, "id_produk");
    ProdukController::refreshStokLater(m_registry, returned);
    fetchAll();
    // A return goes up to the cloud account like a sale.
    TransactionListener::notify(m_registry, kTag);
    return true;
}

// The ids are remembered inside the same transaction as the deletes, before them. Both archive
// tables are emptied, and only the archive list is reloaded.
bool PenjualanController::kosongkanDeleted() {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        // The cloud account still has these sales; without the archive only this list keeps
        // the next pull from bringing them back.
        removed_sales::remember(db, removed_sales::pushedArchiveIds());
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_deleted"));
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_deleted_lokal"));
        transaction.commit();
    } catch (const std::exception& error) {
        failed("Gagal mengosongkan riwayat: ", error);
        return false;
    }
    notify::sukses(m_registry, QStringLiteral("Riwayat data dihapus dikosongkan"));
    fetchDeleted();
    return true;
}

bool PenjualanController::kosongkanReturn() {
    try {
        const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
        sql::Transaction transaction(db);
        // Read before the return rows go, since after that the returned sales can no longer be
        // found through them.
        const sql::Rows returned =
            sql::select(db, QStringLiteral("SELECT DISTINCT id_penjualan FROM penjualan_return"));
        removed_sales::remember(db, removed_sales::pushedReturnedIds());
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_return_detail"));
        sql::exec(db, QStringLiteral("DELETE FROM penjualan_return"));
        // Each returned sale loses its lines, then the sale row; stock is not changed.
        for (const Row& sale : returned) {
            const QVariant id = sale.value(QStringLiteral("id_penjualan"));
            sql::exec(db, QStringLiteral("DELETE FROM penjualan_detail WHERE id_penjualan = ?"),
                      {id});
            sql::exec(db, QStringLiteral("DELETE FROM penjualan WHERE id_penjualan = ?"), {id});
        }
        transaction.commit();
    } catch (const std::exception& error) {
        failed("Gagal mengosongkan riwayat return: ", error);
        return false;
    }
    notify::sukses(m_registry, QStringLiteral("Riwayat return & transaksi terkait dikosongkan"));
    fetchAll();
    return true;
}
