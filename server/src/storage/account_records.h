#pragma once

#include <QString>

#include <optional>

namespace tarvo::cloud {

// Whether an account may work. Only an active account gets past login and the token check.
enum class AccountState { Active, Inactive, Blocked };

QString accountStateName(AccountState state);
std::optional<AccountState> parseAccountState(const QString& name);

struct StoreRecord {
    qint64 id = 0;
    QString name;
    QString createdAt;
};

struct UserRecord {
    qint64 id = 0;
    QString email;
    QString name;
    qint64 level = 2;
    qint64 memberPosId = 1;
    AccountState state = AccountState::Active;
    std::optional<qint64> storeId;
    QString passwordHash;
};

struct SessionRecord {
    QString tokenHash;
    qint64 userId = 0;
    QString createdAt;
    QString expiresAt;
};

} // namespace tarvo::cloud
