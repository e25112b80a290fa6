#pragma once

#include "common/api_error.h"
#include "storage/account_records.h"

#include <optional>

namespace tarvo::cloud {

class AccountStore;
class Clock;
class PasswordHasher;

// The account behind a good bearer token, with the store it works for.
struct AccountContext {
    UserRecord user;
    StoreRecord store;
    QString tokenHash;
};

struct LoginResult {
    std::optional<ApiError> error; // set when the login was refused
    QString token;                 // the new bearer token, handed out only here
    UserRecord user;
};

struct Authentication {
    std::optional<AccountContext> account; // set when the request may go ahead
    ApiError error;                        // otherwise the 401 or 403 to send back
};

// Logins, bearer tokens and their sessions, and the throttle on password guessing.
class AuthService final {
public:
    static constexpr int maxFailedLogins = 5;
    static constexpr qint64 failureWindowSeconds = 15 * 60;
    static constexpr qint64 sessionLifetimeDays = 30;

    AuthService(AccountStore& accounts, const PasswordHasher& hasher, const Clock& clock);

    // Checks the password first and only then the account's state and store, so the state
    // of an account is never told to someone who does not know its password.
    LoginResult login(const QString& email, const QString& password);

    // The check every endpoint behind a login runs: token -> active account with a store.
    Authentication authenticate(const QString& token);

    // Ends the session of this token. False when the token is not a live session.
    bool logout(const QString& token);

    // Failed logins are counted per e-mail whatever its letter case or surrounding spaces.
    static QString throttleKey(const QString& email);

private:
    std::optional<SessionRecord> liveSession(const QString& token);
    std::optional<ApiError> refusalFor(const UserRecord& user, StoreRecord& store) const;

    AccountStore& m_accounts;
    const PasswordHasher& m_hasher;
    const Clock& m_clock;
};

} // namespace tarvo::cloud
