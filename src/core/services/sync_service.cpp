/*
 * Moves shop data between the local database and the server. A push reads unsynced transaction
 * rows on a pool thread into an Outgoing set, one Kind per transaction table. That set is cut into
 * Batches of at most kBatchSize rows per kind. Each batch is sent as one request, then marked
 * synced and renumbered from the reply's "ids" in one local transaction. Pulls fetch master data,
 * settings and a date window of transactions, write them on a pool thread against the database
 * file, and then refresh controllers. syncAll chains the pulls before the push, and a restore's
 * reloadRequested triggers the same page reload.
 */
#include "core/services/sync_service.h"

#include "core/catalog/code_generator.h"
#include "core/controllers/kategori_controller.h"
#include "core/controllers/member_controller.h"
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/pengeluaran_controller.h"
#include "core/controllers/penjualan_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/controllers/supplier_controller.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/database_restore.h"
#include "core/sync/master_data.h"
#include "core/sync/renumber.h"
#include "core/sync/reply_rows.h"
#include "core/sync/setting_row.h"
#include "core/sync/sync_tables.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace {

using Access = background_read::Access;

// A missing key or a non-string value gives an empty string, so a numeric "message" counts as
// absent.
QString text(const QJsonObject& reply, const char* key) {
    const QJsonValue value = reply.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Only the exact string "success" passes; a boolean true or any other text fails this stricter
// test used by pulls and push-all.
bool isSuccess(const QJsonObject& reply) {
    return reply.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("success"));
}

// A push counts as accepted on "success" or true.
bool isAccepted(const QJsonObject& reply) {
    // Only pushRound accepts the boolean form. pushAllData and the pulls use isSuccess.
    return isSuccess(reply) || reply.value(QStringLiteral("status")) == QJsonValue(true);
}

// The refusal's own message, else the operation's default text.
AppError refusal(const QJsonObject& reply, const char* fallback) {
    // The text falls back when "message" is missing, empty or not a string.
    const QString message = text(reply, "message");
    return AppError(message.isEmpty() ? QString::fromUtf8(fallback) : message);
}

QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// For example, 5 rows with from 4 and count 3 copy only row 4, and from 6 copies nothing, because
// the bound is clamped to the array size.
QJsonArray slice(const QJsonArray& rows, qsizetype from, qsizetype count) {
    QJsonArray part;
    for (qsizetype i = from; i < std::min(rows.size(), from + count); ++i)
        part.append(rows.at(i));
    return part;
}

// A large sync reply, read row by row; a body that is not a JSON object fails as
// ApiService::decodeBody fails.
ReplyRows readRows(ApiRawReply& raw) {
    // takeBody moves the body out of raw, so each reply can be parsed only once.
    std::optional<ReplyRows> rows = ReplyRows::parse(raw.takeBody());
    if (!rows)
        throw ApiReplyFormatError(ApiService::invalidReplyDescription(raw.httpStatus));
    return std::move(*rows);
}

// The master tables, in the order a push sends them and a pull writes them.
const QStringList& masterTables() {
    // In pushAllData these four occupy batch positions 0 to 3, in this order.
    static const QStringList tables{QStringLiteral("kategori"), QStringLiteral("produk"),
                                    QStringLiteral("member"), QStringLiteral("supplier")};
    return tables;
}

} // namespace

// The unsynced transactions as the server receives them, kind by kind in push order.
struct SyncService::Outgoing {
    // rows and ids run in parallel: ids[i] is the local key of rows[i]. table is null for the
    // master kinds built in pushAllData.
    struct Kind {
        const TransactionTable* table = nullptr;
        QJsonArray rows;
        QList<qint64> ids;
    };
    QList<Kind> kinds;

    // An Outgoing with no kinds at all also counts as empty.
    bool isEmpty() const {
        return std::all_of(kinds.cbegin(), kinds.cend(),
                           [](const Kind& kind) { return kind.rows.isEmpty(); });
    }
    qsizetype batchCount() const {
        qsizetype largest = 0;
        for (const Kind& kind : kinds)
            largest = std::max(largest, kind.rows.size());
        // The count is a ceiling division by the largest kind. With a batch size of 50, a largest
        // kind of 120 rows gives (120 + 49) / 50 = 3 batches, and no rows give 0.
        return (largest + kBatchSize - 1) / kBatchSize;
    }
};

// One request's share of each kind.
struct SyncService::Batch {
    QList<Outgoing::Kind> kinds;

    // Every kind gets a slice, empty once index runs past its rows, so each batch keeps all kinds
    // at the same positions the callers index by.
    static Batch of(const Outgoing& all, qsizetype index) {
        Batch batch;
        for (const Outgoing::Kind& kind : all.kinds)
            batch.kinds.append({kind.table, slice(kind.rows, index * kBatchSize, kBatchSize),
                                kind.ids.mid(index * kBatchSize, kBatchSize)});
        return batch;
    }
    // The kind is picked by position, so callers rely on the kind order of the Outgoing the batch
    // was cut from.
    QJsonArray rows(int kind) const { return kinds.at(kind).rows; }
};

// The connection is made only if DatabaseRestore is already registered when this service is
// constructed.
SyncService::SyncService(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {
    // A restore replaces every table; the pages are rebuilt the same way as after a full sync.
    if (auto* restore = m_registry.find<DatabaseRestore>())
        connect(restore, &DatabaseRestore::reloadRequested, this, &SyncService::_reloadApp);
}

// Completion of the restore reaches _reloadApp through the reloadRequested connection made in the
// constructor.
QCoro::Task<void> SyncService::restoreDatabase(QByteArray text) {
    co_await m_registry.get<DatabaseRestore>().restoreDatabase(std::move(text));
}

// The window is derived from the clock's current date; syncAll pulls transactions between its dari
// and sampai.
SyncWindow SyncService::currentWindow() const {
    return SyncWindow::of(m_registry.get<Clock>().now().date());
}

// The connection returned by database() is discarded; the call only precedes reading filePath(),
// which the pool-thread work opens by path.
QString SyncService::databaseFile() const {
    DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
    helper.database();
    return helper.filePath();
}

// For a push the id goes under "id_<kind>_lokal" and the lines carry no ids; for a push of
// everything the rows keep their ids and each line names its row.
QFuture<SyncService::Outgoing> SyncService::readUnsyncedInBackground(bool withKeys,
                                                                     bool returnsOnly) const {
    // The lambda captures just the two flags and calls the static readUnsynced, so the pool thread
    // touches no member of this object.
    std::function<Outgoing(const QSqlDatabase&)> work = [withKeys,
                                                         returnsOnly](const QSqlDatabase& db) {
        return readUnsynced(db, withKeys, returnsOnly);
    };
    return background_read::run<Outgoing>(databaseFile(), std::move(work));
}

// A Kind is appended for every table, even a skipped one, so the kind positions stay fixed for
// pushRound's indexes.
SyncService::Outgoing SyncService::readUnsynced(const QSqlDatabase& db, bool withKeys,
                                                bool returnsOnly) {
    Outgoing outgoing;
    for (const TransactionTable* t : sync_tables::transactions()) {
        Outgoing::Kind kind;
        kind.table = t;
        // In a returns-only round, every table except the sales-return one contributes an empty
        // Kind.
        if (returnsOnly && t != &sync_tables::penjualanReturn()) {
            outgoing.kinds.append(kind);
            continue;
        }
        // Lines are grouped by parent key. A parent without lines gets an empty "detail" array
        // from value().
        QHash<qint64, QJsonArray> lines;
        const QString filter = sync_tables::pushFilter(*t);
        if (t->hasLines()) {
            // The join applies the parent's push filter, so only lines of parents being sent are
            // read. Ordering by the line key keeps each "detail" in line order.
            const sql::Rows lineRows =
                sql::select(db, QStringLiteral("SELECT d.* FROM %1 d JOIN %2 p ON p.%3 = d.%3 "
                                               "WHERE %5 ORDER BY d.%4")
                                    .arg(t->lines, t->table, t->key, t->lineKey, filter));
            for (const sql::Row& line : lineRows) {
                const qint64 id = line.value(t->key).toLongLong();
                QJsonObject object = sync_tables::strip(line, t->lineOutgoing);
                // With keys, each line names its parent. Without keys, both keys are dropped and
                // the line is identified only by its place in the parent's "detail".
                if (withKeys) {
                    object.insert(t->key, id);
                } else {
                    object.remove(t->lineKey);
                    object.remove(t->key);
                }
                lines[id].append(object);
            }
        }
        const sql::Rows rows =
            sql::select(db, QStringLiteral("SELECT p.* FROM %1 p WHERE %3 ORDER BY p.%2")
                                .arg(t->table, t->key, filter));
        for (const sql::Row& row : rows) {
            const qint64 id = row.value(t->key).toLongLong();
            QJsonObject object = sync_tables::strip(row, t->outgoing);
            // In both cases ids still records the local key, so markSent can address exactly the
            // rows that were sent.
            if (withKeys) {
                object.insert(t->key, id);
            } else {
                object.remove(t->key);
                object.insert(t->localKey(), id);
            }
            if (t->hasLines())
                object.insert(QStringLiteral("detail"), lines.value(id));
            kind.rows.append(object);
            kind.ids.append(id);
        }
        outgoing.kinds.append(kind);
    }
    return outgoing;
}

// Every kind of the batch is updated inside one transaction, committed only after the loop has
// handled all kinds.
void SyncService::markSent(const Batch& batch, const QJsonObject& reply) {
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    const QJsonObject newIds = reply.value(QStringLiteral("ids")).toObject();
    sql::Transaction transaction(db);
    for (const Outgoing::Kind& kind : batch.kinds) {
        // This skips kinds with no rows in this batch, such as a kind already exhausted at a later
        // index.
        if (kind.ids.isEmpty())
            continue;
        const TransactionTable& t = *kind.table;
        // A service that does not keep this kind says nothing of it: the rows wait.
        if (t.added && !newIds.value(t.table).isObject())
            continue;
        // One placeholder is made per id; for example, ids 7 and 9 give "IN (?,?)" bound to [7,
        // 9].
        QVariantList binds;
        QStringList marks;
        for (qint64 id : kind.ids) {
            binds << id;
            marks << QStringLiteral("?");
        }
        const QString in = marks.join(QLatin1Char(','));
        sql::exec(
            db,
            QStringLiteral("UPDATE %1 SET is_synced = 1 WHERE %2 IN (%3)").arg(t.table, t.key, in),
            binds);
        // Line rows are flagged only for tables that declare linesSynced.
        if (t.hasLines() && t.linesSynced)
            sql::exec(db,
                      QStringLiteral("UPDATE %1 SET is_synced = 1 WHERE %2 IN (%3)")
                          .arg(t.lines, t.key, in),
                      binds);
        // A table absent from the reply's "ids" gives an empty object here, which is what renumber
        // receives.
        renumber::apply(db, t, renumber::fromReply(newIds.value(t.table).toObject(), kind.ids));
    }
    transaction.commit();
}

// The return sync column is ensured before any read that filters on it.
QCoro::Task<void> SyncService::pushData() {
    QPointer<SyncService> self(this);
    sync_tables::ensureReturnSyncColumn(m_registry.get<DatabaseHelper>().database());
    // A return waits for its sale: the second round sends those whose sales the first one
    // carried.
    const bool sentSales = co_await pushRound(false);
    // The second round runs only when the first sent sales and this object still exists.
    if (self && sentSales)
        co_await pushRound(true);
}

// Returns true when the sales kind had rows and every batch was accepted. It returns false when
// there was nothing to send, the object went away, or the server refused. A refusal is not thrown:
// batches accepted before it stay marked, and later ones stay unsynced for the next push.
QCoro::Task<bool> SyncService::pushRound(bool returnsOnly) {
    QPointer<SyncService> self(this);
    ApiService& api = m_registry.get<ApiService>();
    QFuture<Outgoing> read = readUnsyncedInBackground(false, returnsOnly);
    const Outgoing outgoing = co_await read;
    if (!self || outgoing.isEmpty())
        co_return false;

    // Indexes 0 to 3 are taken as sales, purchases, expenses and returns, the same order the
    // pushTransaksi arguments receive them.
    qDebug().noquote() << "=== PUSH DATA DEBUG ===";
    qDebug().noquote() << "Penjualan: " << outgoing.kinds.at(0).rows.size() << " transaksi";
    qDebug().noquote() << "Pembelian: " << outgoing.kinds.at(1).rows.size() << " transaksi";
    qDebug().noquote() << "Pengeluaran: " << outgoing.kinds.at(2).rows.size() << " transaksi";
    if (!outgoing.kinds.at(0).rows.isEmpty())
        qDebug().noquote() << "Sample penjualan payload: "
                           << compact(outgoing.kinds.at(0).rows.first().toObject());

    const qsizetype batches = outgoing.batchCount();
    for (qsizetype index = 0; index < batches; ++index) {
        const Batch batch = Batch::of(outgoing, index);
        const QJsonArray penjualan = batch.rows(0);
        const QJsonArray pembelian = batch.rows(1);
        const QJsonArray pengeluaran = batch.rows(2);
        const QJsonArray penjualanReturn = batch.rows(3);
        const QJsonObject reply =
            co_await api.pushTransaksi(penjualan, pembelian, pengeluaran, penjualanReturn);
        qDebug().noquote() << "Response dari server: " << compact(reply);
        // This is checked after each request because the object can be destroyed while waiting,
        // and markSent uses its members.
        if (!self || !isAccepted(reply))
            co_return false;
        markSent(batch, reply);
        emit progressChanged(QStringLiteral("Mengirim transaksi"), int(index + 1), int(batches));
    }
    // This tells pushData whether a returns-only round is worth running.
    co_return !outgoing.kinds.at(0).rows.isEmpty();
}

// Runs on the calling thread and reads the whole table in rowid order, with fields removed by
// stripAll.
QJsonArray SyncService::masterRows(const QString& table) const {
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    const QDate today = m_registry.get<Clock>().now().date();
    QJsonArray rows;
    const sql::Rows stored =
        sql::select(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    for (const sql::Row& row : stored) {
        QJsonObject object = sync_tables::stripAll(row);
        // The server wants every member with a code; the local row keeps its own.
        if (table == QLatin1String("member") &&
            row.value(QStringLiteral("kode_member")).toString().trimmed().isEmpty())
            object.insert(QStringLiteral("kode_member"),
                          CodeGenerator::memberCodeFor(
                              row.value(QStringLiteral("created_at")),
                              row.value(QStringLiteral("id_member")).toLongLong(), today));
        rows.append(object);
    }
    return rows;
}

// The transactions are read with keys, so each row and line carries its local key; the master
// tables are read after the await on this thread.
QCoro::Task<void> SyncService::pushAllData() {
    QPointer<SyncService> self(this);
    sync_tables::ensureReturnSyncColumn(m_registry.get<DatabaseHelper>().database());
    ApiService& api = m_registry.get<ApiService>();
    QFuture<Outgoing> read = readUnsyncedInBackground(true);
    Outgoing all = co_await read;
    if (!self)
        co_return;
    QList<Outgoing::Kind> master;
    for (const QString& table : masterTables())
        master.append({nullptr, masterRows(table), {}});
    // With no master row and no unsynced transaction, no request is sent.
    const bool empty = all.isEmpty() && std::all_of(master.cbegin(), master.cend(),
                                                    [](const auto& k) { return k.rows.isEmpty(); });
    if (empty)
        co_return;

    Outgoing everything;
    // Masters come first, so batch positions 0 to 3 are masters and 4 to 7 are the transaction
    // kinds.
    everything.kinds = master + all.kinds;
    const qsizetype batches = everything.batchCount();
    for (qsizetype index = 0; index < batches; ++index) {
        const Batch batch = Batch::of(everything, index);
        const QJsonArray kategori = batch.rows(0);
        const QJsonArray produk = batch.rows(1);
        const QJsonArray member = batch.rows(2);
        const QJsonArray supplier = batch.rows(3);
        const QJsonArray penjualan = batch.rows(4);
        const QJsonArray pembelian = batch.rows(5);
        const QJsonArray pengeluaran = batch.rows(6);
        const QJsonArray penjualanReturn = batch.rows(7);
        const QJsonObject reply = co_await api.pushAllData(
            kategori, produk, member, supplier, penjualan, pembelian, pengeluaran, penjualanReturn);
        // Unlike pushRound, a refusal throws; batches accepted earlier are already marked and stay
        // so.
        if (!isSuccess(reply))
            throw refusal(reply, "Push semua data gagal");
        if (!self)
            co_return;
        Batch transactions;
        // The master kinds are dropped so markSent sees only transaction kinds with a table to
        // update.
        transactions.kinds = batch.kinds.mid(master.size());
        markSent(transactions, reply);
        emit progressChanged(QStringLiteral("Mengirim semua data"), int(index + 1), int(batches));
    }
    // The returns of the sales just sent.
    if (self && !all.kinds.at(0).rows.isEmpty())
        co_await pushRound(true);
}

// Throws on a refused reply. The file path is taken before the request suspends.
QCoro::Task<void> SyncService::pullData() {
    ApiService& api = m_registry.get<ApiService>();
    const QString file = databaseFile();
    const QJsonObject reply = co_await api.pullMasterData();
    if (!isSuccess(reply))
        throw refusal(reply, "Pull data gagal");
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    emit progressChanged(QStringLiteral("Menyimpan data master"), 0, 1);
    // Built before the co_await: g++ 12 destroys temporaries inside one twice.
    std::function<bool(const QSqlDatabase&)> work = [data](const QSqlDatabase& db) {
        master_data::replace(db, data);
        return true;
    };
    // The write needs ReadWrite access. The reply's data was copied into the lambda, so the pool
    // thread works from its own copy.
    QFuture<bool> written = background_read::run<bool>(file, std::move(work), Access::ReadWrite);
    co_await written;
}

// The checks run synchronously on this thread. A single row in any master table means no pull, and
// the result is false.
QCoro::Task<bool> SyncService::pullMasterDataIfEmpty() {
    const QSqlDatabase db = m_registry.get<DatabaseHelper>().database();
    for (const QString& table : masterTables()) {
        if (sql::selectOne(db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table)))
            co_return false;
    }
    QPointer<SyncService> self(this);
    co_await pullData();
    // The lists are reloaded only if the object still exists, but true is returned whenever the
    // pull ran; a failing pull throws to the caller.
    if (self)
        reloadMasterLists();
    co_return true;
}

// Any failure is logged and swallowed, leaving stock as it was.
QCoro::Task<void> SyncService::pullStokProduk() {
    QPointer<SyncService> self(this);
    // Code after the awaits reaches services through this local reference, not through members.
    ServiceRegistry& registry = m_registry;
    QList<qint64> changed;
    try {
        ApiService& api = registry.get<ApiService>();
        const QString file = databaseFile();
        ApiRawReply raw = co_await api.pullMasterDataBody();
        // The catalogue is read and written on the pool thread: decoding it alone takes seconds
        // on a large shop. It is read one product at a time, so that the pull holds the text and
        // not also a document of it, four times its size.
        std::function<QList<qint64>(const QSqlDatabase&)> work =
            [raw = std::move(raw)](const QSqlDatabase& db) mutable {
                const ReplyRows reply = readRows(raw);
                // A refused reply yields no changed products, so nothing is refreshed and no error
                // is raised.
                if (!isSuccess(reply.head()))
                    return QList<qint64>();
                return master_data::updateStok(
                    db, [&reply](const std::function<void(const QJsonValue&)>& row) {
                        reply.forEachRow(QStringLiteral("produk"), row);
                    });
            };
        QFuture<QList<qint64>> written =
            background_read::run<QList<qint64>>(file, std::move(work), Access::ReadWrite);
        changed = co_await written;
    } catch (const std::exception& error) {
        qDebug().noquote() << tag() << "pullStokProduk gagal: " + errorText(error);
        co_return;
    }
    // Only what the pull changed is shown anew: a few products in place, as after a sale; many
    // by a list read off this thread. A whole reload here held the window for a second on a
    // large shop.
    auto* produk = registry.find<ProdukController>();
    if (changed.isEmpty() || !produk)
        co_return;
    // Up to kRefreshInPlaceMost changed products are patched in place; more trigger a full list
    // reload off the window thread.
    if (changed.size() <= kRefreshInPlaceMost)
        produk->refreshStok(changed);
    else
        co_await produk->reloadInBackground();
}

// Every failure, including a non-success reply or an unusable row, returns quietly with the stored
// settings unchanged.
QCoro::Task<void> SyncService::pullSetting() {
    ServiceRegistry& registry = m_registry;
    try {
        ApiService& api = registry.get<ApiService>();
        const QJsonObject reply = co_await api.pullSetting();
        if (!isSuccess(reply))
            co_return;
        const std::optional<QVariantMap> row =
            setting_row::fromServer(reply.value(QStringLiteral("data")).toObject());
        // When the server data gives no setting row, nothing is written and the controller is not
        // reloaded.
        if (!row)
            co_return;
        setting_row::store(registry.get<DatabaseHelper>().database(), *row);
        // This is done after the store, so the controller reads the new row.
        if (auto* setting = registry.find<SettingController>())
            setting->load();
    } catch (const std::exception& error) {
        // Quiet by design: the settings stay as they were.
        Q_UNUSED(error);
    }
}

// Unlike the master and stock pulls, a refusal here is thrown from the pool-thread work rather
// than returned.
QCoro::Task<PullSummary> SyncService::pullTransaksi(QString dari, QString sampai) {
    ApiService& api = m_registry.get<ApiService>();
    const QString file = databaseFile();
    ApiRawReply raw = co_await api.pullTransaksiBody(dari, sampai);
    // This reports 0 of 1 before the slow write starts; no later step of this pull reports
    // progress.
    emit progressChanged(QStringLiteral("Menyimpan transaksi"), 0, 1);
    // Put together, read and written on the pool thread: each takes long enough to freeze the
    // window. The pieces move there, so they are released there too; the rows are decoded one
    // at a time as they are written.
    std::function<PullSummary(const QSqlDatabase&)> work =
        [raw = std::move(raw), dari, sampai](const QSqlDatabase& db) mutable {
            const ReplyRows reply = readRows(raw);
            if (!isSuccess(reply.head()))
                throw refusal(reply.head(), "Pull transaksi gagal");
            // The replacement is limited to the window from dari to sampai. Its summary counts
            // what was written, kept, removed or failed.
            return pull_window::replace(db, pull_window::rowsOf(reply), dari, sampai);
        };
    QFuture<PullSummary> written =
        background_read::run<PullSummary>(file, std::move(work), Access::ReadWrite);
    const PullSummary summary = co_await written;
    qDebug().noquote() << tag()
                       << QStringLiteral("pullTransaksi %1..%2: %3 penjualan, %4 pembelian, "
                                         "%5 pengeluaran, %9 return; %6 menunggu push, %7 "
                                         "dihapus di sini, %8 gagal")
                              .arg(dari, sampai)
                              .arg(summary.penjualan)
                              .arg(summary.pembelian)
                              .arg(summary.pengeluaran)
                              .arg(summary.keptLocal)
                              .arg(summary.removedHere)
                              .arg(summary.failed)
                              .arg(summary.penjualanReturn);
    // Each skipped row is logged separately after the summary line.
    for (const QString& error : summary.errors)
        qDebug().noquote() << tag() << "baris dilewati:" << error;
    co_return summary;
}

// The steps run in order: master data, settings, the current window's transactions, then the push.
// The first failure stops the rest and ends with an error notification without a reload.
QCoro::Task<void> SyncService::syncAll() {
    QPointer<SyncService> self(this);
    ServiceRegistry& registry = m_registry;
    notify::info(registry, QStringLiteral("Memulai sinkronisasi data dengan server..."));
    try {
        co_await pullData();
        co_await pullSetting();
        const SyncWindow window = currentWindow();
        co_await pullTransaksi(window.dari, window.sampai);
        co_await pushData();
    } catch (const std::exception& error) {
        notify::error(registry, "[SyncService]", errorText(error));
        co_return;
    }
    // The success notice is shown even if the object was destroyed meanwhile; only the reload
    // needs it alive.
    notify::sukses(registry, QStringLiteral("Sinkronisasi berhasil diselesaikan"));
    if (self)
        _reloadApp(QStringLiteral("Sinkronisasi berhasil. Halaman akan dimuat ulang."));
}

// Each controller is optional; one that is not registered is skipped.
void SyncService::reloadMasterLists() {
    if (auto* c = m_registry.find<KategoriController>())
        c->fetchKategori();
    if (auto* c = m_registry.find<ProdukController>())
        c->fetchProduk();
    if (auto* c = m_registry.find<MemberController>())
        c->fetchMember();
    if (auto* c = m_registry.find<SupplierController>())
        c->fetchSupplier();
}

// Master lists, transaction lists and settings are refreshed before reloadRequested is emitted.
void SyncService::_reloadApp(const QString& message) {
    reloadMasterLists();
    if (auto* c = m_registry.find<PenjualanController>())
        c->fetchAll();
    if (auto* c = m_registry.find<PembelianController>())
        c->fetch();
    if (auto* c = m_registry.find<PengeluaranController>())
        c->fetch();
    if (auto* c = m_registry.find<SettingController>())
        c->load();
    emit reloadRequested(message);
}
