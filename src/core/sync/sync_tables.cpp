/*
 * Defines, once per transaction kind, the description the sync code works from. Each description
 * holds the table and key, an optional lines table, the columns sent on push and those accepted on
 * pull, and the (table, column) pairs that refer to the key. Each kind is built on first use into
 * a function-local static and handed out by reference. transactions() lists the four kinds in a
 * fixed order: sales, purchases, expenses, returns. waitingFilter picks unsynced rows that a kind
 * does not hold back, and pushFilter adds the kind's readiness test; both refer to the kind's
 * table by the alias p. strip, stripAll and bindable convert between database rows and JSON
 * values.
 */
#include "core/sync/sync_tables.h"

#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/penjualan/removed_sales.h"

#include <QJsonValue>

namespace sync_tables {

namespace {

QStringList list(std::initializer_list<const char*> names) {
    QStringList result;
    for (const char* name : names)
        result << QString::fromLatin1(name);
    return result;
}

TransactionTable makePenjualan() {
    TransactionTable t;
    t.table = QStringLiteral("penjualan");
    t.key = QStringLiteral("id_penjualan");
    t.lines = QStringLiteral("penjualan_detail");
    t.lineKey = QStringLiteral("id_penjualan_detail");
    // Outgoing and incoming lists differ. The change amount, updated_at and is_synced only come
    // down from the server, and incoming lines also carry nama_produk, which is never sent up.
    t.outgoing = list({"id_penjualan", "id_member", "total_item", "total_harga", "diskon", "bayar",
                       "diterima", "created_at", "promo_kode", "promo_tipe", "promo_nilai",
                       "promo_nominal", "ppn_nominal"});
    t.lineOutgoing = list({"id_penjualan_detail", "id_penjualan", "id_produk", "harga_jual",
                           "jumlah", "diskon", "subtotal"});
    t.incoming = list({"id_penjualan", "id_member", "total_item", "total_harga", "diskon", "bayar",
                       "diterima", "kembalian", "promo_kode", "promo_tipe", "promo_nilai",
                       "promo_nominal", "ppn_nominal", "created_at", "updated_at", "is_synced"});
    t.lineIncoming =
        list({"id_penjualan_detail", "id_penjualan", "id_produk", "nama_produk", "harga_jual",
              "jumlah", "diskon", "subtotal", "created_at", "updated_at", "is_synced"});
    // These are the places renumbering moves along with a sale: its returns, its deleted-sale
    // records and its removed-sale entries.
    t.references = {{QStringLiteral("penjualan_return"), QStringLiteral("id_penjualan")},
                    {QStringLiteral("penjualan_deleted"), QStringLiteral("id_penjualan_asli")},
                    {removed_sales::table(), QStringLiteral("id_penjualan")}};
    return t;
}

TransactionTable makePembelian() {
    TransactionTable t;
    t.table = QStringLiteral("pembelian");
    t.key = QStringLiteral("id_pembelian");
    t.lines = QStringLiteral("pembelian_detail");
    t.lineKey = QStringLiteral("id_pembelian_detail");
    // The payment status goes up too, so the cloud account knows the debts to suppliers; a
    // debt paid later sends the purchase again.
    t.outgoing = list({"id_pembelian", "id_supplier", "total_item", "total_harga", "diskon",
                       "bayar", "created_at", "status_bayar"});
    t.lineOutgoing = list(
        {"id_pembelian_detail", "id_pembelian", "id_produk", "harga_beli", "jumlah", "subtotal"});
    // status_bayar is sent up but is not among the incoming columns, so pulled purchase rows never
    // carry a payment status.
    t.incoming = list({"id_pembelian", "id_supplier", "total_item", "total_harga", "diskon",
                       "bayar", "created_at", "updated_at", "is_synced"});
    t.lineIncoming = list({"id_pembelian_detail", "id_pembelian", "id_produk", "nama_produk",
                           "harga_beli", "jumlah", "subtotal", "created_at", "is_synced"});
    return t;
}

TransactionTable makePengeluaran() {
    TransactionTable t;
    t.table = QStringLiteral("pengeluaran");
    t.key = QStringLiteral("id_pengeluaran");
    // Expenses have no lines table and no references, so holders() gives only the expense table
    // itself.
    t.outgoing = list({"id_pengeluaran", "deskripsi", "nominal", "created_at"});
    t.incoming =
        list({"id_pengeluaran", "deskripsi", "nominal", "created_at", "updated_at", "is_synced"});
    return t;
}

TransactionTable makePenjualanReturn() {
    TransactionTable t;
    t.table = QStringLiteral("penjualan_return");
    t.key = QStringLiteral("id_return");
    t.lines = QStringLiteral("penjualan_return_detail");
    t.lineKey = QStringLiteral("id_return_detail");
    t.outgoing =
        list({"id_return", "id_penjualan", "alasan", "total_item", "total_refund", "created_at"});
    t.lineOutgoing =
        list({"id_return_detail", "id_return", "id_produk", "jumlah", "harga_jual", "subtotal"});
    t.incoming = list({"id_return", "id_penjualan", "alasan", "total_item", "total_refund",
                       "created_at", "is_synced"});
    // Return lines use the same columns in both directions.
    t.lineIncoming = t.lineOutgoing;
    t.linesSynced = false;
    // The sale goes first, so the return names the cloud account's id of it; a return of a
    // sale removed here before it was ever pushed has no sale there to name.
    t.readyCondition = QStringLiteral("p.id_penjualan NOT IN (SELECT id_penjualan FROM penjualan "
                                      "WHERE IFNULL(is_synced, 0) = 0)");
    // A return whose sale has a deleted-sale record with a local entry is held back from both the
    // waiting count and the push.
    t.keptCondition = QStringLiteral(
        "p.id_penjualan IN (SELECT d.id_penjualan_asli FROM penjualan_deleted d JOIN "
        "penjualan_deleted_lokal l ON l.id_deleted = d.id_deleted)");
    t.added = true;
    return t;
}

} // namespace

const TransactionTable& penjualanReturn() {
    static const TransactionTable table = makePenjualanReturn();
    return table;
}

QString waitingFilter(const TransactionTable& t) {
    // Example: for expenses the filter is just "p.is_synced = 0". For returns it becomes
    // "p.is_synced = 0 AND NOT (...)", wrapping the kept condition.
    QString filter = QStringLiteral("p.is_synced = 0");
    if (!t.keptCondition.isEmpty())
        filter += QStringLiteral(" AND NOT (%1)").arg(t.keptCondition);
    return filter;
}

QString pushFilter(const TransactionTable& t) {
    // Only the push filter adds the readiness test, so a return whose sale is still unpushed is
    // counted as waiting but not sent.
    QString filter = waitingFilter(t);
    if (!t.readyCondition.isEmpty())
        filter += QStringLiteral(" AND ") + t.readyCondition;
    return filter;
}

int waitingCount(const QSqlDatabase& db) {
    // The return filters read penjualan_return.is_synced, so the column must exist before any
    // count runs.
    ensureReturnSyncColumn(db);
    int total = 0;
    for (const TransactionTable* t : transactions()) {
        const auto row = sql::selectOne(
            db,
            QStringLiteral("SELECT COUNT(*) FROM %1 p WHERE %2").arg(t->table, waitingFilter(*t)));
        // A count query that yields no row adds 0.
        total += row ? row->first().toInt() : 0;
    }
    return total;
}

void ensureReturnSyncColumn(const QSqlDatabase& db) {
    removed_sales::ensureTable(db);
    // The column is added only when the table lacks it. DEFAULT 0 marks every existing return as
    // not yet pushed.
    if (!sql::selectOne(db, QStringLiteral("SELECT 1 FROM pragma_table_info('penjualan_return') "
                                           "WHERE name = 'is_synced'")))
        sql::exec(db, QStringLiteral("ALTER TABLE penjualan_return ADD COLUMN is_synced INTEGER "
                                     "DEFAULT 0"));
}

const TransactionTable& penjualan() {
    static const TransactionTable table = makePenjualan();
    return table;
}

const TransactionTable& pembelian() {
    static const TransactionTable table = makePembelian();
    return table;
}

const TransactionTable& pengeluaran() {
    static const TransactionTable table = makePengeluaran();
    return table;
}

const QList<const TransactionTable*>& transactions() {
    // These are the same objects the single accessors return, so pointer comparison identifies a
    // kind.
    static const QList<const TransactionTable*> all{&penjualan(), &pembelian(), &pengeluaran(),
                                                    &penjualanReturn()};
    return all;
}

// Only the listed columns that the row actually has are copied, and a null value becomes JSON
// null. Example: row {a: 1, b: NULL} with columns [a, b, c] gives {"a": 1, "b": null}, and c is
// left out rather than sent as null.
QJsonObject strip(const QVariantMap& row, const QStringList& columns) {
    QJsonObject object;
    for (const QString& column : columns) {
        const auto it = row.constFind(column);
        if (it != row.cend())
            object.insert(column, QJsonValue::fromVariant(it->isNull() ? QVariant() : *it));
    }
    return object;
}

QJsonObject stripAll(const QVariantMap& row) {
    QJsonObject object;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // Every column except is_synced is copied, whatever the table.
        if (it.key() != QLatin1String("is_synced"))
            object.insert(it.key(),
                          QJsonValue::fromVariant(it->isNull() ? QVariant() : it.value()));
    }
    return object;
}

QVariant bindable(const QJsonValue& value, const QString& column) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        // Booleans are bound as 1 or 0, numbers keep the integer or double that toVariant gives,
        // and null or missing values bind as NULL.
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double:
        return value.toVariant();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    // A list or object has no column to go into.
    throw AppError(QStringLiteral("Nilai kolom %1 tidak valid").arg(column));
}

} // namespace sync_tables
