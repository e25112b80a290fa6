#pragma once

#include "auth/throttle_keys.h"
#include "common/api_error.h"
#include "storage/account_records.h"

#include <QHostAddress>

#include <optional>
#include <variant>
#include <vector>

namespace tarvo::cloud {

class AccountStore;
class Clock;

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

// A login whose password still has to be checked (on a worker thread). Until then it counts
// as a failure for its e-mail and its address, so attempts under way count against both
// limits.
struct LoginAttempt {
    QString password;
    std::optional<UserRecord> user; // nothing when no account has this e-mail
    QString emailKey;
    std::vector<qint64> failureRows;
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
    // Failed logins from one client address within the window, whatever the e-mails: a
    // guesser spreading over many e-mails is stopped too.
    static constexpr int defaultMaxFailedLoginsPerAddress = 30;

    AuthService(AccountStore& accounts, const Clock& clock, ThrottleKeys keys,
                int maxFailedLoginsPerAddress = defaultMaxFailedLoginsPerAddress);

    // The cheap first half of a login, on the service's thread: refuses a throttled e-mail or
    // address (429), else returns the attempt whose password must be checked. The e-mail has
    // been trimmed and checked for its shape.
    std::variant<LoginResult, LoginAttempt>
    startLogin(const QString& email, const QString& password, const QHostAddress& from);
    // The second half, once the password was checked against the account's hash (or a
    // throw-away one): the password first and only then the account's state and store, so
    // the state of an account is never told to someone who does not know its password.
    LoginResult finishLogin(const LoginAttempt& attempt, bool passwordMatches);

    // The check every endpoint behind a login runs: token -> active account with a store.
    Authentication authenticate(const QString& token);

    // Ends the session of this token. False when the token is not a live session.
    bool logout(const QString& token);

private:
    std::optional<SessionRecord> liveSession(const QString& token);
    std::optional<ApiError> refusalFor(const UserRecord& user, StoreRecord& store) const;

    AccountStore& m_accounts;
    const Clock& m_clock;
    ThrottleKeys m_keys;
    int m_maxFailedLoginsPerAddress;
};

} // namespace tarvo::cloud
