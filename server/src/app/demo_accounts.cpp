/*
 * Creates or resets the two demo accounts of the store "Toko Demo" and makes random passwords for
 * them. ensureDemoAccounts works in two passes: first it looks up each account and hashes the
 * password where needed, outside any transaction; then, in one transaction, it ensures the store,
 * inserts or updates each account and deletes the sessions of existing accounts whose password
 * changed. generateDemoPassword draws 16 characters from libsodium's unbiased random source.
 */
#include "app/demo_accounts.h"

#include "auth/password_hasher.h"
#include "auth/sodium_runtime.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

#include <sodium.h>

#include <vector>

namespace tarvo::cloud {

namespace {

// The fixed identity of one demo account; the admin gets level 1 and the cashier level 2.
struct DemoAccount {
    QString email;
    QString name;
    qint64 level;
};

} // namespace

void ensureDemoAccounts(AccountStore& accounts, const PasswordHasher& hasher,
                        const QString& password, const QDateTime& now) {
    const DemoAccount demoAccounts[] = {
        {QStringLiteral("demo@tarvo.local"), QStringLiteral("Admin Demo"), 1},
        {QStringLiteral("kasir@tarvo.local"), QStringLiteral("Kasir Demo"), 2},
    };
    // Hashed before the transaction (Argon2id takes a while), each account with its own salt.
    struct Prepared {
        UserRecord user;
        // Starts true so that a new account counts as changed.
        bool passwordChanged = true;
    };
    std::vector<Prepared> prepared;
    for (const DemoAccount& demo : demoAccounts) {
        // A missing account yields a default UserRecord, whose id 0 later selects insertion. An
        // existing hash that already matches is kept, so a rerun neither rehashes nor logs anyone
        // out.
        Prepared entry{accounts.findUserByEmail(demo.email).value_or(UserRecord{}), true};
        entry.passwordChanged =
            entry.user.id == 0 || !hasher.verify(entry.user.passwordHash, password);
        if (entry.passwordChanged)
            entry.user.passwordHash = hasher.hash(password);
        entry.user.email = demo.email;
        entry.user.name = demo.name;
        entry.user.level = demo.level;
        prepared.push_back(std::move(entry));
    }

    accounts.database().inTransaction([&] {
        const qint64 storeId = accounts.ensureStore(QStringLiteral("Toko Demo"), now);
        for (Prepared& entry : prepared) {
            UserRecord& user = entry.user;
            // These fields are forced on every run, so an account that was blocked or moved comes
            // back active in the demo store.
            user.memberPosId = 1;
            user.state = AccountState::Active;
            user.storeId = storeId;
            // A new account has no sessions, so it skips the session deletion below.
            if (user.id == 0) {
                accounts.insertUser(user, now);
                continue;
            }
            accounts.updateUser(user);
            // Whoever logged in with the old password is logged out with it.
            if (entry.passwordChanged)
                accounts.deleteSessionsOfUser(user.id);
        }
    });
}

QString generateDemoPassword() {
    // libsodium must be initialised before randombytes_uniform is called.
    ensureSodiumReady();
    // No look-alike characters (0/O, 1/l/I): the password is read off a terminal and typed.
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    // The alphabet has 57 characters, and randombytes_uniform(57) gives an unbiased index from 0
    // to 56.
    for (int i = 0; i < 16; ++i)
        password += alphabet.at(static_cast<qsizetype>(
            randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))));
    return password;
}

} // namespace tarvo::cloud
