#pragma once

#include <QDateTime>
#include <QString>

namespace tarvo::cloud {

class AccountStore;
class PasswordHasher;

// The ready-made shop for trying the program: "Toko Demo" with an admin and a cashier.
// Running it again brings both accounts back to these settings and to `password`, so the
// password announced at start always works; an account whose password changes loses its
// sessions.
void ensureDemoAccounts(AccountStore& accounts, const PasswordHasher& hasher,
                        const QString& password, const QDateTime& now);

// A random password for the demo accounts when none is given (there is no built-in one).
QString generateDemoPassword();

} // namespace tarvo::cloud
