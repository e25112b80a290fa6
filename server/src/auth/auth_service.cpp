#include "auth/auth_service.h"

#include "auth/password_hasher.h"
#include "auth/session_tokens.h"
#include "common/clock.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

namespace tarvo::cloud {

AuthService::AuthService(AccountStore& accounts, const PasswordHasher& hasher, const Clock& clock)
    : m_accounts(accounts), m_hasher(hasher), m_clock(clock) {}

LoginResult AuthService::login(const QString& emailInput, const QString& password) {
    const QDateTime now = m_clock.now();
    const QString email = emailInput.trimmed();
    const QString key = throttleKey(email);
    const QDateTime windowStart = now.addSecs(-failureWindowSeconds);

    // Refused before the password is looked at: a guesser learns nothing more for 15 minutes.
    m_accounts.deleteLoginFailuresBefore(windowStart);
    if (m_accounts.countLoginFailuresSince(key, windowStart) >= maxFailedLogins)
        return {ApiError::tooManyLoginAttempts(), {}, {}};

    const std::optional<UserRecord> user = m_accounts.findUserByEmail(email);
    bool passwordMatches = false;
    if (user)
        passwordMatches = m_hasher.verify(user->passwordHash, password);
    else
        m_hasher.verifyWithoutAccount(password);
    if (!passwordMatches) {
        m_accounts.recordLoginFailure(key, now);
        return {ApiError::invalidCredentials(), {}, {}};
    }

    StoreRecord store;
    if (auto refusal = refusalFor(*user, store))
        return {std::move(refusal), {}, {}};

    m_accounts.clearLoginFailures(key);
    m_accounts.deleteSessionsExpiredBy(now);
    const QString token = session_tokens::generate();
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

QString AuthService::throttleKey(const QString& email) {
    return email.trimmed().toLower();
}

std::optional<SessionRecord> AuthService::liveSession(const QString& token) {
    if (!session_tokens::isWellFormed(token))
        return std::nullopt;
    std::optional<SessionRecord> session =
        m_accounts.findSession(session_tokens::storageHash(token));
    if (!session)
        return std::nullopt;
    if (session->expiresAt <= CloudDatabase::timestamp(m_clock.now())) {
        m_accounts.deleteSession(session->tokenHash);
        return std::nullopt;
    }
    return session;
}

std::optional<ApiError> AuthService::refusalFor(const UserRecord& user, StoreRecord& store) const {
    switch (user.state) {
    case AccountState::Active:
        break;
    case AccountState::Inactive:
        return ApiError::accountInactive();
    case AccountState::Blocked:
        return ApiError::accountBlocked();
    }
    if (!user.storeId)
        return ApiError::noStore();
    std::optional<StoreRecord> found = m_accounts.findStore(*user.storeId);
    if (!found)
        return ApiError::storeNotFound();
    store = std::move(*found);
    return std::nullopt;
}

} // namespace tarvo::cloud
