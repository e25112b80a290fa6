#include "app/demo_accounts.h"

#include "auth/password_hasher.h"
#include "auth/sodium_runtime.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"

#include <sodium.h>

namespace tarvo::cloud {

namespace {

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
    const QString passwordHash = hasher.hash(password);

    accounts.database().inTransaction([&] {
        const qint64 storeId = accounts.ensureStore(QStringLiteral("Toko Demo"), now);
        for (const DemoAccount& demo : demoAccounts) {
            UserRecord user = accounts.findUserByEmail(demo.email).value_or(UserRecord{});
            user.email = demo.email;
            user.name = demo.name;
            user.level = demo.level;
            user.memberPosId = 1;
            user.state = AccountState::Active;
            user.storeId = storeId;
            user.passwordHash = passwordHash;
            if (user.id == 0)
                accounts.insertUser(user, now);
            else
                accounts.updateUser(user);
        }
    });
}

QString generateDemoPassword() {
    ensureSodiumReady();
    // No look-alike characters (0/O, 1/l/I): the password is read off a terminal and typed.
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 16; ++i)
        password += alphabet.at(static_cast<qsizetype>(
            randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))));
    return password;
}

} // namespace tarvo::cloud
