/*
 * Guards logins and bearer tokens against the account store. A login runs in two halves:
 * startLogin throttles by the e-mail's key and the address's key and records a failure for each
 * before the password is checked elsewhere; finishLogin then removes those rows on a match,
 * rereads the account, checks its state and store, and issues a session. authenticate and logout
 * both resolve a token through liveSession, which also deletes an expired session it finds.
 * refusalFor is shared by finishLogin and authenticate, so an account blocked or moved after login
 * is refused as it would be at login.
 */
#include "auth/auth_service.h"

#include "auth/session_tokens.h"
#include "common/clock.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

namespace tarvo::cloud {

AuthService::AuthService(AccountStore& accounts, const Clock& clock, ThrottleKeys keys,
                         int maxFailedLoginsPerAddress)
    : m_accounts(accounts), m_clock(clock), m_keys(std::move(keys)),
      m_maxFailedLoginsPerAddress(maxFailedLoginsPerAddress) {}

std::variant<LoginResult, LoginAttempt>
AuthService::startLogin(const QString& email, const QString& password, const QHostAddress& from) {
    const QDateTime now = m_clock.now();
    const QDateTime windowStart = now.addSecs(-failureWindowSeconds);
    const QString emailKey = m_keys.forEmail(email);
    const QString addressKey = m_keys.forAddress(from);

    // Refused before the password is looked at: a guesser learns nothing more for 15 minutes.
    m_accounts.deleteLoginFailuresBefore(windowStart);
    // The address limit is set per service (30 by default), the e-mail limit is fixed at 5: with 5
    // failures for one e-mail in the last 15 minutes, 5 >= 5 refuses the sixth attempt, and no new
    // failure row is written for it.
    if (m_accounts.countLoginFailuresSince(addressKey, windowStart) >=
            m_maxFailedLoginsPerAddress ||
        m_accounts.countLoginFailuresSince(emailKey, windowStart) >= maxFailedLogins)
        return LoginResult{ApiError::tooManyLoginAttempts(), {}, {}};

    // An unknown e-mail still yields an attempt, with no user, so it is throttled and checked like
    // a known one.
    LoginAttempt attempt{password, m_accounts.findUserByEmail(email), emailKey, {}};
    // Both rows are written in one transaction and their ids kept, so that finishLogin deletes
    // exactly this attempt's two rows and leaves those of other attempts under way.
    attempt.failureRows = m_accounts.database().inTransaction([&] {
        return std::vector<qint64>{m_accounts.recordLoginFailure(emailKey, now),
                                   m_accounts.recordLoginFailure(addressKey, now)};
    });
    return attempt;
}

LoginResult AuthService::finishLogin(const LoginAttempt& attempt, bool passwordMatches) {
    // A missing account and a wrong password give the same refusal, and the failure rows stay
    // counted.
    if (!passwordMatches || !attempt.user)
        return {ApiError::invalidCredentials(), {}, {}};
    // The right password is no failure, whatever the account's state.
    for (const qint64 row : attempt.failureRows)
        m_accounts.deleteLoginFailure(row);

    // The account as it is now: it may have changed while the password was being checked.
    const std::optional<UserRecord> user = m_accounts.findUser(attempt.user->id);
    // A changed hash means the password was checked against an old one, so the match no longer
    // counts.
    if (!user || user->passwordHash != attempt.user->passwordHash)
        return {ApiError::invalidCredentials(), {}, {}};
    StoreRecord store;
    // store is filled only when no refusal comes back.
    if (auto refusal = refusalFor(*user, store))
        return {std::move(refusal), {}, {}};

    const QDateTime now = m_clock.now();
    // Clears the e-mail's earlier failures as well; failures under the address key from other
    // attempts remain.
    m_accounts.clearLoginFailures(attempt.emailKey);
    // Expired sessions are purged at each login, including ones no client presents again.
    m_accounts.deleteSessionsExpiredBy(now);
    const QString token = session_tokens::generate();
    // Only the token's storage hash is kept; the raw token leaves through the result alone, valid
    // for 30 days from now.
    m_accounts.insertSession({session_tokens::storageHash(token), user->id,
                              CloudDatabase::timestamp(now),
                              CloudDatabase::timestamp(now.addDays(sessionLifetimeDays))});
    return {std::nullopt, token, *user};
}

Authentication AuthService::authenticate(const QString& token) {
    const std::optional<SessionRecord> session = liveSession(token);
    if (!session)
        return {std::nullopt, ApiError::sessionExpired()};
    const std::optional<UserRecord> user = m_accounts.findUser(session->userId);
    if (!user)
        return {std::nullopt, ApiError::sessionExpired()};

    // A token stays a token, but an account blocked or moved off its store after the login
    // gets the same refusal as at login.
    StoreRecord store;
    if (auto refusal = refusalFor(*user, store))
        return {std::nullopt, *refusal};
    return {AccountContext{*user, store, session->tokenHash}, {}};
}

bool AuthService::logout(const QString& token) {
    const std::optional<SessionRecord> session = liveSession(token);
    if (!session)
        return false;
    m_accounts.deleteSession(session->tokenHash);
    return true;
}

std::optional<SessionRecord> AuthService::liveSession(const QString& token) {
    // A malformed token is refused before any lookup.
    if (!session_tokens::isWellFormed(token))
        return std::nullopt;
    std::optional<SessionRecord> session =
        m_accounts.findSession(session_tokens::storageHash(token));
    if (!session)
        return std::nullopt;
    // A session whose expiry equals now is already dead, and it is deleted on first sight.
    if (session->expiresAt <= CloudDatabase::timestamp(m_clock.now())) {
        m_accounts.deleteSession(session->tokenHash);
        return std::nullopt;
    }
    return session;
}

std::optional<ApiError> AuthService::refusalFor(const UserRecord& user, StoreRecord& store) const {
    // Only an Active account goes on to the store checks.
    switch (user.state) {
    case AccountState::Active:
        break;
    case AccountState::Inactive:
        return ApiError::accountInactive();
    case AccountState::Blocked:
        return ApiError::accountBlocked();
    }
    // An active account without a store id is refused before any store lookup.
    if (!user.storeId)
        return ApiError::noStore();
    std::optional<StoreRecord> found = m_accounts.findStore(*user.storeId);
    if (!found)
        return ApiError::storeNotFound();
    store = std::move(*found);
    return std::nullopt;
}

} // namespace tarvo::cloud
