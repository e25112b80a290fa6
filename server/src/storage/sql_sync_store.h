#pragma once

#include "storage/sync_store.h"

namespace tarvo::cloud {

class CloudDatabase;
struct SyncTable;

// SyncStore on the service's SQL database. Statements stay within what SQLite and PostgreSQL
// share (ON CONFLICT upserts, COALESCE(MAX(...)) for new ids), with every value bound.
class SqlSyncStore final : public SyncStore {
public:
    explicit SqlSyncStore(CloudDatabase& database);

    SyncPushResult store(qint64 storeId, const SyncPush& push, const QDateTime& now) override;
    QJsonObject masterData(qint64 storeId) const override;
    QJsonObject transactions(qint64 storeId, const QDate& dari, const QDate& sampai) const override;

private:
    void saveMaster(const SyncTable& table, qint64 storeId, const QList<QVariantList>& rows,
                    const QString& now);

    CloudDatabase& m_db;
};

} // namespace tarvo::cloud
