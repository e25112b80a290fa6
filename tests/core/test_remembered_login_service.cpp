/*
 * Checks how RememberedLoginService stores and reads back a remembered login, using the fake
 * preferences and secure store that TestEnv supplies. The email and the ingat_saya choice go to
 * the preferences, and the password goes only to the secure store under saved_password. Each
 * service call is a coroutine that is tracked until it is done and must end without error. The
 * cases cover forgetting an old login, clearing one while other secure keys stay, moving a plain
 * password out of the preferences, and secure stores that fail to read or write.
 */
#include "core/services/remembered_login_service.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QTest>

namespace {

// Runs load() to its end and returns its value, or a default RememberedLogin when it gives none.
RememberedLogin load(TestEnv& env) {
    auto outcome = track(RememberedLoginService(env.registry()).load());
    // QTRY_VERIFY and QVERIFY return nothing on failure, which a function returning
    // RememberedLogin cannot do, so each sits in a lambda returning void. A failure is still
    // recorded, and the default login is returned.
    [&] { QTRY_VERIFY(outcome->done); }();
    [&] { QVERIFY(!outcome->error); }();
    return outcome->value.value_or(RememberedLogin{});
}

// Being void, run can use the macros directly. QTRY_VERIFY keeps the event loop turning until the
// task is done or the wait times out.
void run(QCoro::Task<void>&& task) {
    auto outcome = track(std::move(task));
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->error);
}

} // namespace

class TestRememberedLoginService final : public QObject {
    Q_OBJECT
private slots:
    void rememberedLoginIsReadBack() {
        TestEnv env;
        run(RememberedLoginService(env.registry()).save("ani@toko.id", "rahasia", true));
        QCOMPARE(env.preferences().values().value("saved_email"), QVariant("ani@toko.id"));
        QCOMPARE(env.preferences().values().value("ingat_saya"), QVariant(true));
        QCOMPARE(env.secureStore().values(),
                 (QMap<QString, QString>{{"saved_password", "rahasia"}}));
        // Even when remembered, the password never reaches the plain preferences.
        QVERIFY(!env.preferences().contains("saved_password"));

        const RememberedLogin login = load(env);
        QCOMPARE(login.email, QStringLiteral("ani@toko.id"));
        QCOMPARE(login.password, QStringLiteral("rahasia"));
        QVERIFY(login.ingatSaya);
    }

    void loginNotToBeRememberedForgetsTheOldOne() {
        TestEnv env;
        env.preferences().setValue("saved_email", "lama@toko.id");
        env.preferences().setValue("ingat_saya", true);
        env.secureStore().values().insert("saved_password", "lama");
        // Saving with the choice off removes the old email and password. Only ingat_saya remains,
        // and it is set to false.
        run(RememberedLoginService(env.registry()).save("ani@toko.id", "rahasia", false));
        QCOMPARE(env.preferences().values().keys(), QStringList{"ingat_saya"});
        QCOMPARE(env.preferences().value("ingat_saya"), QVariant(false));
        QVERIFY(env.secureStore().values().isEmpty());

        const RememberedLogin login = load(env);
        QCOMPARE(login.email, QString());
        QCOMPARE(login.password, QString());
        QVERIFY(!login.ingatSaya);
    }

    void refusedLoginClearsTheRememberedOne_data() {
        QTest::addColumn<bool>("storeFails");
        QTest::newRow("working secure store") << false;
        QTest::newRow("failing secure store") << true;
    }

    void refusedLoginClearsTheRememberedOne() {
        QFETCH(bool, storeFails);
        TestEnv env;
        env.preferences().setValue("saved_email", "ani@toko.id");
        env.preferences().setValue("ingat_saya", true);
        env.secureStore().values().insert("saved_password", "lama");
        env.secureStore().values().insert("auth_token", "tok-123");
        // Both rows expect the same end state, so clearing gives the same result whether or not
        // the store's reads and writes fail.
        env.secureStore().setFailReads(storeFails);
        env.secureStore().setFailWrites(storeFails);
        run(RememberedLoginService(env.registry()).clear());
        QVERIFY(!env.preferences().contains("saved_email"));
        QCOMPARE(env.preferences().value("ingat_saya"), QVariant(false));
        // Only the remembered password goes; the session's own secrets stay.
        QCOMPARE(env.secureStore().values().keys(), QStringList{"auth_token"});
    }

    void passwordInThePreferencesMovesToTheSecureStore_data() {
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QStringList>("secureKeys");
        QTest::newRow("store takes it") << false << QStringList{"saved_password"};
        QTest::newRow("store refuses it") << true << QStringList{};
    }

    void passwordInThePreferencesMovesToTheSecureStore() {
        QFETCH(bool, storeFails);
        QFETCH(QStringList, secureKeys);
        TestEnv env;
        env.preferences().setValue("saved_email", "ani@toko.id");
        env.preferences().setValue("ingat_saya", true);
        // A plain password left in the preferences, which load is expected to move.
        env.preferences().setValue("saved_password", "lama-polos");
        env.secureStore().setFailWrites(storeFails);

        const RememberedLogin login = load(env);
        QCOMPARE(login.password, QStringLiteral("lama-polos"));
        QCOMPARE(login.email, QStringLiteral("ani@toko.id"));
        // The plain copy never stays, even when the secure store refuses it.
        QVERIFY(!env.preferences().contains("saved_password"));
        // When the store refuses the write, load still returns the password, but it is no longer
        // stored anywhere.
        QCOMPARE(env.secureStore().values().keys(), secureKeys);
        if (!storeFails)
            QCOMPARE(env.secureStore().values().value("saved_password"),
                     QStringLiteral("lama-polos"));
    }

    void unreadableSecureStoreLeavesThePasswordEmpty() {
        TestEnv env;
        env.preferences().setValue("saved_email", "ani@toko.id");
        env.preferences().setValue("ingat_saya", true);
        env.secureStore().values().insert("saved_password", "rahasia");
        env.secureStore().setFailReads(true);
        // A failed read gives an empty password but keeps the email and the choice, and the stored
        // secret is not deleted.
        const RememberedLogin login = load(env);
        QCOMPARE(login.email, QStringLiteral("ani@toko.id"));
        QCOMPARE(login.password, QString());
        QVERIFY(login.ingatSaya);
        QCOMPARE(env.secureStore().values().value("saved_password"), QStringLiteral("rahasia"));
    }

    void failingSecureStoreStillRecordsTheChoice() {
        TestEnv env;
        env.secureStore().setFailWrites(true);
        // The write to the secure store fails, yet the choice and email are still saved, and the
        // password does not fall back to the preferences.
        run(RememberedLoginService(env.registry()).save("ani@toko.id", "rahasia", true));
        QCOMPARE(env.preferences().value("ingat_saya"), QVariant(true));
        QCOMPARE(env.preferences().value("saved_email"), QVariant("ani@toko.id"));
        QVERIFY(env.secureStore().values().isEmpty());
        QVERIFY(!env.preferences().contains("saved_password"));
    }
};

QTEST_GUILESS_MAIN(TestRememberedLoginService)
#include "test_remembered_login_service.moc"
