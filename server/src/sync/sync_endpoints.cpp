/*
 * Registers the tills' sync routes on the CloudServer and turns each request into a call on the
 * SyncStore or StoreCatalog for the store of the authenticated account. Every handler
 * authenticates first and passes the authentication error back unchanged when there is no account.
 * A push is handled in order: installation header check, JSON parsing, then readPush. readPush
 * reads the body list by list and stops at the first bad row with a message naming it, so
 * m_store.store only ever sees a fully read SyncPush. The push answer maps the till's transaction
 * ids to the store's, listing only the ids that changed.
 */
#include "sync/sync_endpoints.h"

#include "catalog/store_catalog.h"
#include "common/clock.h"
#include "http/cloud_server.h"
#include "http/json_http.h"
#include "storage/sync_schema.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QUuid>

namespace tarvo::cloud {

namespace {

const QString syncBase = QStringLiteral("/api/v1/sync");
const QByteArray installationHeader = QByteArrayLiteral("x-tarvo-installation");
// Tills send at most 500 rows of a table at a time; these bound what one request can make the
// service write in one transaction, whatever fits in its body.
constexpr qsizetype maxRowsPerList = 5000;
// Caps the "detail" list of one transaction. A single transaction list can therefore bring at most
// 5000 transactions of 1000 lines each, or 5,000,000 lines.
constexpr qsizetype maxLinesPerTransaction = 1000;

// The refusal for a body that is JSON but not acceptable sync data. The message is passed through
// as given.
ApiError unprocessable(const QString& message) {
    return {422, {}, message};
}

// Puts `value` under `key` next to "status": "success", the shape every GET answer here shares.
HttpResponse success(const QString& key, const QJsonValue& value) {
    return jsonResponse(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {key, value}});
}

// The till that sent the request: a UUID in any of its usual spellings, kept in one; none
// for a till that does not say.
std::optional<QString> installationOf(const HttpRequest& request) {
    // Whitespace around the header value is ignored. A missing header and an empty one both give
    // empty text.
    const QByteArray text = request.header(installationHeader).trimmed();
    if (text.isEmpty())
        return QStringLiteral(""); // an empty text, never NULL: it is part of the stored key
    // Unparseable text gives a null QUuid, and push answers that with a 400.
    const QUuid id = QUuid::fromString(QLatin1String(text));
    if (id.isNull())
        return std::nullopt;
    // Braced and unbraced spellings of one UUID both end up as the same brace-less string, so they
    // key the same installation.
    return id.toString(QUuid::WithoutBraces);
}

QString rowLabel(const QString& list, qsizetype index) {
    // Counts rows from 1 for the message. For example, index 0 of "produk" gives "produk ke-1".
    return QStringLiteral("%1 ke-%2").arg(list).arg(index + 1);
}

// Gives either every element of body[key] as an object or the first problem. The key must hold an
// array of at most maxRows elements, each one an object.
std::variant<QList<QJsonObject>, QString> objectList(const QJsonObject& body, const QString& key,
                                                     qsizetype maxRows) {
    const QJsonValue value = body.value(key);
    if (!value.isArray())
        return QStringLiteral("\"%1\" wajib berupa daftar").arg(key);
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    // The size is checked before reserve(), so an oversized array never causes a large allocation.
    if (array.size() > maxRows)
        return QStringLiteral("\"%1\" paling banyak %2 baris").arg(key).arg(maxRows);
    objects.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return rowLabel(key, i) + QStringLiteral(": harus berupa objek");
        objects.append(array.at(i).toObject());
    }
    return objects;
}

// Rows of a master table, all or nothing.
std::optional<QString> readRows(const QJsonObject& body, const SyncTable& table,
                                QList<QVariantList>& rows) {
    // A missing or non-array list is a problem here, so push-all requires all four master lists.
    auto objects = objectList(body, table.wireName, maxRowsPerList);
    if (const QString* problem = std::get_if<QString>(&objects))
        return *problem;
    const auto& list = std::get<QList<QJsonObject>>(objects);
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto row = table.read(list.at(i));
        if (const QString* problem = std::get_if<QString>(&row))
            return rowLabel(table.wireName, i) + QStringLiteral(": ") + *problem;
        // Rows read before a later failure stay in `rows`. readPush then drops the whole SyncPush,
        // so none of them is stored.
        rows.append(std::get<QVariantList>(std::move(row)));
    }
    return std::nullopt;
}

// Describes one kind of transaction list: its table, its line table (null for a list without
// lines, such as pengeluaran) and the name of its id. `table` is a reference, so a shape must not
// outlive the SyncTable it names.
struct TransactionShape {
    const SyncTable& table;
    const SyncTable* lines;
    QString idKey; // "id_penjualan", ...
};

// Transactions with their id at the till (under "<id>_lokal" in a push, "<id>" in a push-all)
// and their lines under "detail".
std::optional<QString> readTransactions(const QJsonObject& body, const TransactionShape& shape,
                                        SyncEndpoints::PushKind kind,
                                        QList<PushedTransaction>& transactions) {
    // With idKey "id_penjualan", a push reads the till's id from "id_penjualan_lokal" and a
    // push-all reads it from "id_penjualan".
    const QString localKey = kind == SyncEndpoints::PushKind::Transactions
                                 ? shape.idKey + QStringLiteral("_lokal")
                                 : shape.idKey;
    // The local id, and "detail" for a table with lines, are named to table.read as extra keys of
    // the object. Both are read separately below.
    QStringList allowed{localKey};
    if (shape.lines)
        allowed.append(QStringLiteral("detail"));
    // A one-field table that reads the local id as an integer with the same rules as any schema
    // field. It reuses SyncTable::read instead of parsing the id by hand.
    const SyncField localId{localKey, localKey, SyncField::Type::Integer, true, {}, 1, 0};
    const SyncTable idTable{shape.table.wireName, {}, {localId}};

    auto objects = objectList(body, shape.table.wireName, maxRowsPerList);
    if (const QString* problem = std::get_if<QString>(&objects))
        return *problem;
    const auto& list = std::get<QList<QJsonObject>>(objects);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject& object = list.at(i);
        const QString label = rowLabel(shape.table.wireName, i) + QStringLiteral(": ");
        auto row = shape.table.read(object, allowed);
        if (const QString* problem = std::get_if<QString>(&row))
            return label + *problem;
        // Only the id key is handed to idTable, so the other keys of the transaction play no part
        // in this check.
        QJsonObject idOnly{{localKey, object.value(localKey)}};
        auto id = idTable.read(idOnly);
        if (const QString* problem = std::get_if<QString>(&id))
            return label + *problem;

        PushedTransaction transaction;
        // The single field of idTable, so constFirst() is the local id.
        transaction.localId = std::get<QVariantList>(id).constFirst().toLongLong();
        transaction.values = std::get<QVariantList>(std::move(row));
        if (shape.lines) {
            auto lines = objectList(object, QStringLiteral("detail"), maxLinesPerTransaction);
            if (const QString* problem = std::get_if<QString>(&lines))
                return label + *problem;
            const auto& lineObjects = std::get<QList<QJsonObject>>(lines);
            for (qsizetype j = 0; j < lineObjects.size(); ++j) {
                const QJsonObject& lineObject = lineObjects.at(j);
                const QString lineLabel =
                    label + rowLabel(QStringLiteral("detail"), j) + QStringLiteral(": ");
                // A push-all line names its transaction; it must be the one it is listed in.
                const QJsonValue parent = lineObject.value(shape.idKey);
                // Any value that is not an integer converts to localId + 1 and is refused. For a
                // transaction with local id 7, a line giving 7 passes, while 8 or the string "7"
                // is refused. A line without the key passes.
                if (!parent.isUndefined() &&
                    parent.toInteger(transaction.localId + 1) != transaction.localId)
                    return lineLabel +
                           QStringLiteral("\"%1\" tidak sama dengan transaksinya").arg(shape.idKey);
                // A push-all line also carries its own id at the till, which the service
                // does not keep: lines are numbered here.
                QStringList lineKeys{shape.idKey};
                if (kind == SyncEndpoints::PushKind::Everything)
                    lineKeys.append(shape.idKey + QStringLiteral("_detail"));
                auto line = shape.lines->read(lineObject, lineKeys);
                if (const QString* problem = std::get_if<QString>(&line))
                    return lineLabel + *problem;
                transaction.lines.append(std::get<QVariantList>(std::move(line)));
            }
        }
        // A transaction is kept only after all of its lines have been read.
        transactions.append(std::move(transaction));
    }
    return std::nullopt;
}

// Lists only the ids the store renumbered, with the till's id written as a decimal string because
// JSON object keys are strings. For example, {5→5, 6→12} gives {"6": 12}.
QJsonObject idMapping(const QHash<qint64, qint64>& ids) {
    QJsonObject changed;
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        if (it.key() != it.value())
            changed.insert(QString::number(it.key()), it.value());
    }
    return changed;
}

std::optional<QDate> dateParameter(const QUrlQuery& query, const QString& name) {
    const QString text = query.queryItemValue(name);
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // Anything other than exactly ten characters is refused, so only the yyyy-MM-dd form counts. A
    // missing parameter gives empty text and so no date.
    if (text.size() != 10 || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

// Keeps references only, so the server, catalog, store and clock must all outlive this object.
SyncEndpoints::SyncEndpoints(CloudServer& server, StoreCatalog& catalog, SyncStore& store,
                             const Clock& clock)
    : m_server(server), m_catalog(catalog), m_store(store), m_clock(clock) {}

// The two push routes accept bulk-sized bodies, while the GET routes use the server's default.
// Each handler captures `this`, so this object must outlive the routes.
void SyncEndpoints::install() {
    m_server.addRoute(
        syncBase + QStringLiteral("/push"), HttpRequest::Method::Post,
        [this](const HttpRequest& request) { return push(request, PushKind::Transactions); },
        CloudServer::BodySize::Bulk);
    m_server.addRoute(
        syncBase + QStringLiteral("/push-all"), HttpRequest::Method::Post,
        [this](const HttpRequest& request) { return push(request, PushKind::Everything); },
        CloudServer::BodySize::Bulk);
    m_server.addRoute(syncBase + QStringLiteral("/pull"), HttpRequest::Method::Get,
                      [this](const HttpRequest& request) { return pull(request); });
    m_server.addRoute(syncBase + QStringLiteral("/setting"), HttpRequest::Method::Get,
                      [this](const HttpRequest& request) { return setting(request); });
    m_server.addRoute(syncBase + QStringLiteral("/pull-transaksi"), HttpRequest::Method::Get,
                      [this](const HttpRequest& request) { return pullTransaksi(request); });
}

std::variant<SyncPush, QString> SyncEndpoints::readPush(const QJsonObject& body, PushKind kind) {
    SyncPush push;
    if (kind == PushKind::Everything) {
        // Only push-all carries master data. These lists are read first, so a problem in them is
        // reported before any problem in the transactions.
        for (const auto& [table, rows] : {std::pair{&sync_schema::kategori(), &push.kategori},
                                          std::pair{&sync_schema::produk(), &push.produk},
                                          std::pair{&sync_schema::member(), &push.member},
                                          std::pair{&sync_schema::supplier(), &push.supplier}}) {
            if (auto problem = readRows(body, *table, *rows))
                return *problem;
        }
    }
    // Both kinds of push must carry all three of these lists.
    const TransactionShape shapes[] = {
        {sync_schema::penjualan(), &sync_schema::penjualanDetail(), QStringLiteral("id_penjualan")},
        {sync_schema::pembelian(), &sync_schema::pembelianDetail(), QStringLiteral("id_pembelian")},
        {sync_schema::pengeluaran(), nullptr, QStringLiteral("id_pengeluaran")},
    };
    QList<PushedTransaction>* lists[] = {&push.penjualan, &push.pembelian, &push.pengeluaran};
    for (int i = 0; i < 3; ++i) {
        if (auto problem = readTransactions(body, shapes[i], kind, *lists[i]))
            return *problem;
    }
    // Returns are an added list: a till that does not send it pushes none. Their
    // "id_penjualan" is the store's id of the sale, which the till has pushed before.
    const TransactionShape returns{sync_schema::penjualanReturn(),
                                   &sync_schema::penjualanReturnDetail(),
                                   QStringLiteral("id_return")};
    // A returns key whose value is not an array is still refused by objectList; only a missing key
    // means no returns.
    if (body.contains(returns.table.wireName)) {
        if (auto problem = readTransactions(body, returns, kind, push.penjualanReturn))
            return *problem;
    }
    return push;
}

std::optional<std::pair<QDate, QDate>> SyncEndpoints::readWindow(const HttpRequest& request) {
    const QUrlQuery query(request.url);
    const std::optional<QDate> dari = dateParameter(query, QStringLiteral("dari"));
    const std::optional<QDate> sampai = dateParameter(query, QStringLiteral("sampai"));
    if (!dari || !sampai)
        return std::nullopt;
    return std::pair{*dari, *sampai};
}

HttpResponse SyncEndpoints::push(const HttpRequest& request, PushKind kind) {
    const Authentication auth = m_server.authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    const std::optional<QString> installation = installationOf(request);
    if (!installation)
        return errorResponse(
            {400, {}, QStringLiteral("Header X-Tarvo-Installation harus berupa UUID")});
    const std::optional<QJsonObject> body = readJsonObject(request);
    if (!body)
        return errorResponse(ApiError::invalidJson());

    auto parsed = readPush(*body, kind);
    if (const QString* problem = std::get_if<QString>(&parsed))
        return errorResponse(unprocessable(QStringLiteral("Data tidak valid: ") + *problem));
    SyncPush& push = std::get<SyncPush>(parsed);
    // readPush is static and never sees the request, so the installation is added only after
    // parsing succeeds.
    push.installation = *installation;

    // The store id comes from the token, never from the body. The push is stamped with the clock's
    // current time.
    const SyncPushResult stored = m_store.store(auth.account->store.id, push, m_clock.now());
    QJsonObject ids{{QStringLiteral("penjualan"), idMapping(stored.penjualan)},
                    {QStringLiteral("pembelian"), idMapping(stored.pembelian)},
                    {QStringLiteral("pengeluaran"), idMapping(stored.pengeluaran)}};
    // Present exactly when the till sent returns: it tells the till they were kept.
    const QString returnsKey = sync_schema::penjualanReturn().wireName;
    if (body->contains(returnsKey))
        ids.insert(returnsKey, idMapping(stored.penjualanReturn));
    return jsonResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("message"), QStringLiteral("Data berhasil disinkronkan")},
        {QStringLiteral("ids"), ids},
    });
}

HttpResponse SyncEndpoints::pull(const HttpRequest& request) {
    const Authentication auth = m_server.authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    return success(QStringLiteral("data"), m_store.masterData(auth.account->store.id));
}

HttpResponse SyncEndpoints::setting(const HttpRequest& request) {
    const Authentication auth = m_server.authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    // The two inserts overwrite any keys of the same name in the settings. "tipe_nota" is always 1
    // whatever the settings hold.
    QJsonObject data = m_catalog.settings(auth.account->store.id).toJson();
    data.insert(QStringLiteral("nama_perusahaan"), auth.account->store.name);
    data.insert(QStringLiteral("tipe_nota"), 1);
    return success(QStringLiteral("data"), data);
}

HttpResponse SyncEndpoints::pullTransaksi(const HttpRequest& request) {
    const Authentication auth = m_server.authenticate(request);
    if (!auth.account)
        return errorResponse(auth.error);
    // A missing or malformed date is refused with 422 before the store is queried.
    const auto window = readWindow(request);
    if (!window)
        return errorResponse(unprocessable(
            QStringLiteral("Parameter \"dari\" dan \"sampai\" harus tanggal yyyy-MM-dd")));
    return success(QStringLiteral("data"),
                   m_store.transactions(auth.account->store.id, window->first, window->second));
}

} // namespace tarvo::cloud
