/*
 * Maps AccountState to and from the lowercase names kept in the users table's state column. Text
 * other than the three exact names, including other letter case, parses to no value.
 */
#include "storage/account_records.h"

namespace tarvo::cloud {

QString accountStateName(AccountState state) {
    switch (state) {
    case AccountState::Active:
        return QStringLiteral("active");
    case AccountState::Inactive:
        return QStringLiteral("inactive");
    case AccountState::Blocked:
        return QStringLiteral("blocked");
    }
    // This is reached only for a value outside the three enumerators, which is then written as
    // blocked.
    return QStringLiteral("blocked");
}

std::optional<AccountState> parseAccountState(const QString& name) {
    if (name == QLatin1String("active"))
        return AccountState::Active;
    if (name == QLatin1String("inactive"))
        return AccountState::Inactive;
    if (name == QLatin1String("blocked"))
        return AccountState::Blocked;
    return std::nullopt;
}

} // namespace tarvo::cloud
