#pragma once

#include "http/http_request.h"
#include "http/http_response.h"
#include "storage/sync_store.h"

#include <QDate>
#include <QJsonObject>

#include <optional>
#include <utility>
#include <variant>

namespace tarvo::cloud {

class Clock;
class CloudServer;
class StoreCatalog;

// The tills' synchronisation under /api/v1/sync, for the store of the bearer token:
// POST push (transactions), POST push-all (master data and transactions), GET pull (master
// data), GET setting (the store's settings) and GET pull-transaksi?dari=&sampai= (the
// transactions of those days). Refusals: 400 (not a JSON object, a malformed
// X-Tarvo-Installation), 401/403 as every endpoint behind a login, 413 past the body limit,
// 422 with a message naming the first bad row (nothing of that push is stored).
class SyncEndpoints final {
public:
    enum class PushKind { Transactions, Everything };

    SyncEndpoints(CloudServer& server, StoreCatalog& catalog, SyncStore& store, const Clock& clock);

    void install();

    // The body of a push, checked row by row; the message of the first problem otherwise.
    static std::variant<SyncPush, QString> readPush(const QJsonObject& body, PushKind kind);
    // The days of a pull-transaksi request: "dari" and "sampai" of its query, each a date
    // written yyyy-MM-dd; nothing when either is missing or malformed.
    static std::optional<std::pair<QDate, QDate>> readWindow(const HttpRequest& request);

private:
    HttpResponse push(const HttpRequest& request, PushKind kind);
    HttpResponse pull(const HttpRequest& request);
    HttpResponse setting(const HttpRequest& request);
    HttpResponse pullTransaksi(const HttpRequest& request);

    CloudServer& m_server;
    StoreCatalog& m_catalog;
    SyncStore& m_store;
    const Clock& m_clock;
};

} // namespace tarvo::cloud
