#pragma once

#include "storage/account_records.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

class QSqlQuery;

namespace tarvo::cloud {

class CloudDatabase;

// The account tables: stores, users, sessions and the record of failed logins.
// Every method runs plain bound-value statements and throws DatabaseError on failure.
class AccountStore final {
public:
    explicit AccountStore(CloudDatabase& database);

    CloudDatabase& database() const { return m_db; }

    std::optional<StoreRecord> findStore(qint64 id) const;
    std::optional<StoreRecord> findStoreByName(const QString& name) const;
    // The id of the store with this exact name, created when there is none yet.
    qint64 ensureStore(const QString& name, const QDateTime& now);

    std::optional<UserRecord> findUser(qint64 id) const;
    // Looks the e-mail up regardless of letter case.
    std::optional<UserRecord> findUserByEmail(const QString& email) const;
    // Adds the user and returns the new id; nothing when the e-mail is taken (any letter case).
    std::optional<qint64> insertUser(const UserRecord& user, const QDateTime& now);
    // Overwrites every field of the user with this id.
    void updateUser(const UserRecord& user);

    void insertSession(const SessionRecord& session);
    std::optional<SessionRecord> findSession(const QString& tokenHash) const;
    void deleteSession(const QString& tokenHash);
    void deleteSessionsExpiredBy(const QDateTime& now);
    // Ends every session of the account (its password changed).
    void deleteSessionsOfUser(qint64 userId);

    // Failed logins are kept under a keyed hash of the e-mail or address (ThrottleKeys),
    // never its text. recordLoginFailure returns the row, for deleteLoginFailure.
    qint64 recordLoginFailure(const QString& throttleKey, const QDateTime& at);
    void deleteLoginFailure(qint64 row);
    int countLoginFailuresSince(const QString& throttleKey, const QDateTime& since) const;
    void clearLoginFailures(const QString& throttleKey);
    void deleteLoginFailuresBefore(const QDateTime& cutoff);

    // The secret kept under `name` for all service processes on this database: `candidate`
    // when none was kept yet.
    QByteArray sharedSecret(const QString& name, const QByteArray& candidate);

private:
    static StoreRecord storeFromRow(const QSqlQuery& query);
    static UserRecord userFromRow(const QSqlQuery& query);

    CloudDatabase& m_db;
};

} // namespace tarvo::cloud
