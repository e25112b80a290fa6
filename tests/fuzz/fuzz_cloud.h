#pragma once

#include "http/http_request.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

namespace tarvo::cloud {
class CloudDatabase;
class SqlSyncStore;
} // namespace tarvo::cloud

namespace fuzz {

// A request as the connection hands it to an endpoint, with a JSON body.
tarvo::cloud::HttpRequest jsonRequest(tarvo::cloud::HttpRequest::Method method,
                                      const QByteArray& target, const QByteArray& body);

// The cloud service's store of the tills' data in a temporary file, with one store (id 1) and
// nothing of it synchronised before each input.
class CloudShop final {
public:
    static constexpr qint64 storeId = 1;

    CloudShop();
    ~CloudShop();

    tarvo::cloud::SqlSyncStore& store() { return *m_store; }
    // Removes every row the tills sent.
    void reset();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<tarvo::cloud::CloudDatabase> m_database;
    std::unique_ptr<tarvo::cloud::SqlSyncStore> m_store;
};

// What each endpoint does with a request before it needs an account: the checks of its body (or
// query) and, for a body that passes, the work it is for, with the answer the endpoint would
// build from it. Aborts when a body that passed the checks still makes the work fail.
void serve(CloudShop& shop, const tarvo::cloud::HttpRequest& request);

} // namespace fuzz
