/*
 * Runs AccountStore's SQL through the shared CloudDatabase, binding every value positionally to
 * "?" marks. Single-row lookups map their row through storeFromRow or userFromRow, whose column
 * indexes must match the SELECT lists. Inserts that may collide with another process use ON
 * CONFLICT DO NOTHING and then either get the RETURNING id or reread the existing row. Times are
 * written through CloudDatabase::timestamp as UTC ISO strings with milliseconds, so the text
 * comparisons on expires_at and at follow time order, provided callers store session times in that
 * format too.
 */
#include "storage/account_store.h"

#include "storage/cloud_database.h"

#include <QSqlQuery>
#include <QVariant>

namespace tarvo::cloud {

namespace {

// The order here fixes the indexes 0 to 7 that userFromRow reads.
const QString userColumns =
    QStringLiteral("id, email, name, level, member_pos_id, state, store_id, password_hash");

QVariant optionalId(const std::optional<qint64>& id) {
    // A missing store binds a NULL typed as a 64-bit integer, so store_id is stored as NULL rather
    // than 0.
    return id ? QVariant(*id) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

AccountStore::AccountStore(CloudDatabase& database) : m_db(database) {}

std::optional<StoreRecord> AccountStore::findStore(qint64 id) const {
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT id, name, created_at FROM stores WHERE id = ?"), {id});
    if (!query.next())
        return std::nullopt;
    return storeFromRow(query);
}

std::optional<StoreRecord> AccountStore::findStoreByName(const QString& name) const {
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT id, name, created_at FROM stores WHERE name = ?"), {name});
    if (!query.next())
        return std::nullopt;
    return storeFromRow(query);
}

// Example: when "Toko A" exists with id 3, 3 is returned at once. When it does not, the insert
// returns the new id. When another process adds it first, the conflict leaves RETURNING with no
// row, and the reread below finds that process's row.
qint64 AccountStore::ensureStore(const QString& name, const QDateTime& now) {
    if (const auto existing = findStoreByName(name))
        return existing->id;
    // Another process may add the same store in between: then it is that one.
    if (const auto added = m_db.insertReturningId(
            QStringLiteral("INSERT INTO stores (name, created_at) VALUES (?, ?)"
                           " ON CONFLICT (name) DO NOTHING"),
            {name, CloudDatabase::timestamp(now)}))
        return *added;
    const auto existing = findStoreByName(name);
    // This throws only if the row vanished again between the conflicting insert and this lookup.
    if (!existing)
        throw DatabaseError("a store neither added nor found");
    return existing->id;
}

std::optional<UserRecord> AccountStore::findUser(qint64 id) const {
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(userColumns), {id});
    if (!query.next())
        return std::nullopt;
    return userFromRow(query);
}

std::optional<UserRecord> AccountStore::findUserByEmail(const QString& email) const {
    // The column's NOCASE collation makes this comparison ignore letter case.
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT %1 FROM users WHERE email = ?").arg(userColumns), {email});
    if (!query.next())
        return std::nullopt;
    return userFromRow(query);
}

// A conflict on any unique constraint skips the row, RETURNING then yields nothing, and the caller
// gets no id.
std::optional<qint64> AccountStore::insertUser(const UserRecord& user, const QDateTime& now) {
    // The e-mail's unique constraint decides, also between two processes adding it at once.
    return m_db.insertReturningId(
        QStringLiteral("INSERT INTO users (email, name, level, member_pos_id, state, store_id,"
                       " password_hash, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                       " ON CONFLICT DO NOTHING"),
        {user.email, user.name, user.level, user.memberPosId, accountStateName(user.state),
         optionalId(user.storeId), user.passwordHash, CloudDatabase::timestamp(now)});
}

// When no row has user.id, the statement still succeeds and changes nothing.
void AccountStore::updateUser(const UserRecord& user) {
    m_db.exec(QStringLiteral("UPDATE users SET email = ?, name = ?, level = ?, member_pos_id = ?,"
                             " state = ?, store_id = ?, password_hash = ? WHERE id = ?"),
              {user.email, user.name, user.level, user.memberPosId, accountStateName(user.state),
               optionalId(user.storeId), user.passwordHash, user.id});
}

// A token hash already present breaks the primary key, and exec throws DatabaseError.
void AccountStore::insertSession(const SessionRecord& session) {
    m_db.exec(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at)"
                             " VALUES (?, ?, ?, ?)"),
              {session.tokenHash, session.userId, session.createdAt, session.expiresAt});
}

std::optional<SessionRecord> AccountStore::findSession(const QString& tokenHash) const {
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT token_hash, user_id, created_at, expires_at"
                                               " FROM sessions WHERE token_hash = ?"),
                                {tokenHash});
    if (!query.next())
        return std::nullopt;
    return SessionRecord{query.value(0).toString(), query.value(1).toLongLong(),
                         query.value(2).toString(), query.value(3).toString()};
}

void AccountStore::deleteSession(const QString& tokenHash) {
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {tokenHash});
}

// Because the test is "<=", a session whose expiry equals now is already removed.
void AccountStore::deleteSessionsExpiredBy(const QDateTime& now) {
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"),
              {CloudDatabase::timestamp(now)});
}

void AccountStore::deleteSessionsOfUser(qint64 userId) {
    m_db.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
}

// 0 stands for "no id returned". AUTOINCREMENT ids start at 1, so deleteLoginFailure(0) removes
// nothing.
qint64 AccountStore::recordLoginFailure(const QString& throttleKey, const QDateTime& at) {
    return m_db
        .insertReturningId(
            QStringLiteral("INSERT INTO login_failures (throttle_key, at) VALUES (?, ?)"),
            {throttleKey, CloudDatabase::timestamp(at)})
        .value_or(0);
}

void AccountStore::deleteLoginFailure(qint64 row) {
    m_db.exec(QStringLiteral("DELETE FROM login_failures WHERE id = ?"), {row});
}

// The strict ">" leaves out a failure stamped exactly at since.
int AccountStore::countLoginFailuresSince(const QString& throttleKey,
                                          const QDateTime& since) const {
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE throttle_key = ? AND at > ?"),
        {throttleKey, CloudDatabase::timestamp(since)});
    return query.next() ? query.value(0).toInt() : 0;
}

void AccountStore::clearLoginFailures(const QString& throttleKey) {
    m_db.exec(QStringLiteral("DELETE FROM login_failures WHERE throttle_key = ?"), {throttleKey});
}

void AccountStore::deleteLoginFailuresBefore(const QDateTime& cutoff) {
    m_db.exec(QStringLiteral("DELETE FROM login_failures WHERE at <= ?"),
              {CloudDatabase::timestamp(cutoff)});
}

// The secret is kept as hex text, so a 32-byte candidate becomes 64 characters. A candidate that
// loses the race is discarded.
QByteArray AccountStore::sharedSecret(const QString& name, const QByteArray& candidate) {
    // The first process to get here stores its candidate; every other one reads that.
    m_db.exec(QStringLiteral("INSERT INTO service_secrets (name, secret) VALUES (?, ?)"
                             " ON CONFLICT (name) DO NOTHING"),
              {name, QString::fromLatin1(candidate.toHex())});
    QSqlQuery query =
        m_db.exec(QStringLiteral("SELECT secret FROM service_secrets WHERE name = ?"), {name});
    if (!query.next())
        throw DatabaseError("a shared secret neither stored nor found");
    // The hex text is decoded back to the bytes of whichever candidate was stored first.
    return QByteArray::fromHex(query.value(0).toString().toLatin1());
}

StoreRecord AccountStore::storeFromRow(const QSqlQuery& query) {
    return StoreRecord{query.value(0).toLongLong(), query.value(1).toString(),
                       query.value(2).toString()};
}

UserRecord AccountStore::userFromRow(const QSqlQuery& query) {
    UserRecord user;
    user.id = query.value(0).toLongLong();
    user.email = query.value(1).toString();
    user.name = query.value(2).toString();
    user.level = query.value(3).toLongLong();
    user.memberPosId = query.value(4).toLongLong();
    // The CHECK constraint admits only the three names; anything else is treated as blocked
    // rather than letting an unreadable row log in.
    user.state = parseAccountState(query.value(5).toString()).value_or(AccountState::Blocked);
    // A NULL store_id leaves storeId empty instead of setting it to 0.
    const QVariant storeId = query.value(6);
    if (!storeId.isNull())
        user.storeId = storeId.toLongLong();
    user.passwordHash = query.value(7).toString();
    return user;
}

} // namespace tarvo::cloud
