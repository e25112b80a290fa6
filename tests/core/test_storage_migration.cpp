/*
 * Tests StorageMigration::_migrateStorage through the migrate helper, which waits for the task and
 * fails the test if it ends with an error. The cases check several storage states. A token that is
 * only whitespace wipes auth_token and auth_user from both stores while other keys stay. A token
 * in preferences moves into the secure store once. A store that can neither read nor write loses
 * the plain copies, and an unreadable store is left untouched. A good token is kept exactly as
 * stored.
 */
#include "core/services/storage_migration.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QTest>

namespace {

// A user record as JSON text, placed under auth_user.
const QString kUser = QStringLiteral(R"({"email":"ani@toko.id","name":"Ani","level":1})");

// Every migration in these tests, even with failing stores, is expected to finish without error.
void migrate(TestEnv& env) {
    auto done = track(StorageMigration::_migrateStorage(env.registry()));
    QTRY_VERIFY(done->done);
    QVERIFY(!done->error);
}

} // namespace

class TestStorageMigration final : public QObject {
    Q_OBJECT
private slots:
    // Rows give a token of spaces, of a tab and newline, or of spaces kept in the old preferences
    // instead of the secure store.
    void blankTokenClearsTheStoredLogin_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("inPreferences");
        QTest::newRow("three blanks") << QStringLiteral("   ") << false;
        QTest::newRow("tab and newline") << QStringLiteral("\t\n") << false;
        QTest::newRow("blanks in the old preferences") << QStringLiteral("   ") << true;
    }

    void blankTokenClearsTheStoredLogin() {
        QFETCH(QString, token);
        QFETCH(bool, inPreferences);
        TestEnv env;
        if (inPreferences)
            env.preferences().setValue("auth_token", token);
        else
            env.secureStore().values().insert("auth_token", token);
        env.secureStore().values().insert("auth_user", kUser);
        env.secureStore().values().insert("saved_password", "pw-ingat");
        env.preferences().setValue("saved_email", "ani@toko.id");

        migrate(env);
        // Only the login keys go: saved_password and saved_email survive in their stores.
        QCOMPARE(env.secureStore().values().keys(), QStringList{"saved_password"});
        QCOMPARE(env.preferences().values().keys(), QStringList{"saved_email"});
    }

    void tokenThatCannotBeStoredSecurelyIsCleared() {
        // A broken secure store cannot take over the old plain copy: the login is dropped, and
        // the token does not stay in the plain preferences.
        TestEnv env;
        env.secureStore().setFailReads(true);
        env.secureStore().setFailWrites(true);
        env.preferences().setValue("auth_token", "lama-456");
        env.preferences().setValue("auth_user", kUser);
        migrate(env);
        QVERIFY(!env.preferences().contains("auth_token"));
        QVERIFY(!env.preferences().contains("auth_user"));
    }

    void unreadableSecureStoreAloneIsLeftAlone() {
        // A store that cannot be read right now holds nothing the program can use, but its
        // entries may be readable at the next start: nothing is deleted.
        TestEnv env;
        env.secureStore().values().insert("auth_token", "tok-123");
        env.secureStore().values().insert("auth_user", kUser);
        env.secureStore().setFailReads(true);
        migrate(env);
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral("tok-123"));
        QCOMPARE(env.secureStore().values().value("auth_user"), kUser);
    }

    void goodTokenIsKept() {
        TestEnv env;
        env.secureStore().values().insert("auth_token", " tok-123 ");
        env.secureStore().values().insert("auth_user", kUser);
        migrate(env);
        // Surrounding spaces are not trimmed away; only a token that is all whitespace counts as
        // blank.
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral(" tok-123 "));
        QCOMPARE(env.secureStore().values().value("auth_user"), kUser);
    }

    void nothingStoredChangesNothing() {
        TestEnv env;
        env.secureStore().values().insert("saved_password", "pw");
        migrate(env);
        QCOMPARE(env.secureStore().values().keys(), QStringList{"saved_password"});
    }

    void tokenInPreferencesMovesIntoTheSecureStoreOnce() {
        TestEnv env;
        env.preferences().setValue("auth_token", "lama-456");
        migrate(env);
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral("lama-456"));
        QVERIFY(!env.preferences().contains("auth_token"));

        // A second run finds nothing left to move and changes nothing.
        migrate(env);
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral("lama-456"));
        QVERIFY(!env.preferences().contains("auth_token"));
    }
};

QTEST_GUILESS_MAIN(TestStorageMigration)
#include "test_storage_migration.moc"
