/*
 * Tests SecureStorageService against a TestEnv that supplies a fake secure store, plain
 * preferences and a service registry. Each test builds its own environment and calls the service's
 * asynchronous methods. It wraps each returned task with track and polls with QTRY_VERIFY until
 * done is set, then checks the value or error and the contents of both stores. The cases cover
 * keeping the token and user only in the secure store, moving entries found in preferences on
 * first read, read and write failures, clearing the login keys, and running with no SecureStore
 * registered. LogCapture swaps the Qt message handler for one test so the logged text can be
 * searched.
 */
#include "core/exceptions/app_exceptions.h"
#include "core/services/secure_storage_service.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Collects every debug line while alive, to prove that secrets never reach the log.
class LogCapture final {
public:
    // s_lines is static and shared, so clearing it first makes lines() hold only messages logged
    // since this capture began. The handler returned by qInstallMessageHandler is kept so the
    // destructor can put it back.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Restores the handler that was active before construction; a second capture made inside this
    // one would clear the shared lines of the outer one.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static const QStringList& lines() { return s_lines; }

private:
    // Type and context are ignored, so messages of every severity are kept. Nothing is passed on
    // to the previous handler, so captured messages do not reach the normal output while a capture
    // is alive.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_lines.append(message);
    }
    // Static because the installed handler is a plain function with no instance to reach; inline
    // lets it be defined inside the class.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// QJsonDocument::object() gives an empty object for input that is not a JSON object, so broken or
// array text decodes to an empty map rather than failing.
QVariantMap decode(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

} // namespace

class TestSecureStorageService final : public QObject {
    Q_OBJECT
private slots:
    // The token must land under auth_token in the secure store, with no copy in preferences, and a
    // later getToken must return the same text.
    void tokenIsKeptInTheSecureStoreOnly() {
        TestEnv env;
        const SecureStorageService storage(env.registry());
        auto saved = track(storage.saveToken(QStringLiteral("tok-123")));
        QTRY_VERIFY(saved->done);
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral("tok-123"));
        QVERIFY(!env.preferences().contains("auth_token"));

        auto read = track(storage.getToken());
        QTRY_VERIFY(read->done);
        QCOMPARE(read->value->value_or(QString()), QStringLiteral("tok-123"));
    }

    // With both stores empty, the getters finish without error and give nullopt rather than an
    // empty string or map.
    void nothingStoredGivesNothing() {
        TestEnv env;
        const SecureStorageService storage(env.registry());
        auto token = track(storage.getToken());
        auto user = track(storage.getUser());
        QTRY_VERIFY(token->done && user->done);
        QVERIFY(!token->error && !user->error);
        QCOMPARE(*token->value, std::nullopt);
        QCOMPARE(*user->value, std::nullopt);
    }

    // Each row leaves the secure store without a usable token. A null QString skips the insert so
    // the key is absent, an empty string inserts the key with empty text, and the third row makes
    // secure reads fail.
    void tokenFoundInPreferencesIsMovedOnce_data() {
        QTest::addColumn<bool>("secureReadFails");
        QTest::addColumn<QString>("secureValue");
        QTest::newRow("nothing in the secure store") << false << QString();
        QTest::newRow("empty text in the secure store") << false << QStringLiteral("");
        QTest::newRow("secure store read fails") << true << QString();
    }

    // In every row the read falls back to the preferences token, returns it, writes it into the
    // secure store and removes the plain entry. The read still succeeds when secure reads fail,
    // because writes still work.
    void tokenFoundInPreferencesIsMovedOnce() {
        QFETCH(bool, secureReadFails);
        QFETCH(QString, secureValue);
        TestEnv env;
        if (!secureValue.isNull())
            env.secureStore().values().insert("auth_token", secureValue);
        env.secureStore().setFailReads(secureReadFails);
        env.preferences().setValue("auth_token", "lama-456");
        const SecureStorageService storage(env.registry());

        auto first = track(storage.getToken());
        QTRY_VERIFY(first->done);
        QVERIFY(!first->error);
        QCOMPARE(first->value->value_or(QString()), QStringLiteral("lama-456"));
        QCOMPARE(env.secureStore().values().value("auth_token"), QStringLiteral("lama-456"));
        QVERIFY(!env.preferences().contains("auth_token"));

        // Once moved, the secure copy is the one that counts: a later plain entry is not read.
        env.secureStore().setFailReads(false);
        env.preferences().setValue("auth_token", "lain-789");
        auto second = track(storage.getToken());
        QTRY_VERIFY(second->done);
        // The secure copy wins on the second read, and the new plain entry is left untouched: it
        // is neither returned nor deleted.
        QCOMPARE(second->value->value_or(QString()), QStringLiteral("lama-456"));
        QCOMPARE(env.preferences().value("auth_token").toString(), QStringLiteral("lain-789"));
    }

    // When the secure store can neither be read nor written, the token cannot be moved. The read
    // fails with SecureStoreError and the plain copy stays, so the value is not lost.
    void tokenThatCannotBeMovedStaysInPreferencesAndFails() {
        TestEnv env;
        env.secureStore().setFailReads(true);
        env.secureStore().setFailWrites(true);
        env.preferences().setValue("auth_token", "lama-456");
        // The service here is a temporary destroyed at the end of the statement; the test still
        // expects the tracked task to finish.
        auto read = track(SecureStorageService(env.registry()).getToken());
        QTRY_VERIFY(read->done);
        QVERIFY(read->errorAs<SecureStoreError>().has_value());
        QCOMPARE(env.preferences().value("auth_token").toString(), QStringLiteral("lama-456"));
    }

    // The user map is saved as JSON text under auth_user. Numbers come back as numbers, which
    // toInt checks both on the raw text and after getUser.
    void userIsStoredAsJsonText() {
        TestEnv env;
        const SecureStorageService storage(env.registry());
        const QVariantMap user{
            {"email", "ani@toko.id"}, {"name", "Ani"}, {"level", 1}, {"member_pos_id", 4}};
        auto saved = track(storage.saveUser(user));
        QTRY_VERIFY(saved->done);
        const QString text = env.secureStore().values().value("auth_user");
        QCOMPARE(decode(text).value("name").toString(), QStringLiteral("Ani"));
        QCOMPARE(decode(text).value("level").toInt(), 1);
        QVERIFY(!env.preferences().contains("auth_user"));

        auto read = track(storage.getUser());
        QTRY_VERIFY(read->done);
        QVERIFY(read->value->has_value());
        const QVariantMap back = read->value->value();
        QCOMPARE(back.value("email").toString(), QStringLiteral("ani@toko.id"));
        QCOMPARE(back.value("name").toString(), QStringLiteral("Ani"));
        QCOMPARE(back.value("level").toInt(), 1);
        QCOMPARE(back.value("member_pos_id").toInt(), 4);
    }

    // Each row leaves no usable user in the secure store: the key is absent, the text is a JSON
    // array, or the text is not JSON at all.
    void userFoundInPreferencesIsMoved_data() {
        QTest::addColumn<QString>("secureValue");
        QTest::newRow("nothing in the secure store") << QString();
        QTest::newRow("secure text is not a JSON object") << QStringLiteral("[1,2]");
        QTest::newRow("secure text is not JSON") << QStringLiteral("bukan json");
    }

    void userFoundInPreferencesIsMoved() {
        QFETCH(QString, secureValue);
        TestEnv env;
        if (!secureValue.isNull())
            env.secureStore().values().insert("auth_user", secureValue);
        const QString legacy = QStringLiteral(R"({"email":"b@toko.id","name":"Budi","level":2})");
        env.preferences().setValue("auth_user", legacy);

        auto read = track(SecureStorageService(env.registry()).getUser());
        QTRY_VERIFY(read->done);
        QVERIFY(!read->error);
        QCOMPARE(read->value->value().value("name").toString(), QStringLiteral("Budi"));
        // The unusable secure value is replaced by the legacy text exactly as it was, and the
        // plain entry is removed.
        QCOMPARE(env.secureStore().values().value("auth_user"), legacy);
        QVERIFY(!env.preferences().contains("auth_user"));
    }

    // Legacy text that is not valid JSON makes getUser fail with RecordError, and nothing is
    // written to the secure store.
    void unreadableUserInPreferencesFails() {
        TestEnv env;
        env.preferences().setValue("auth_user", "{rusak");
        auto read = track(SecureStorageService(env.registry()).getUser());
        QTRY_VERIFY(read->done);
        QVERIFY(read->errorAs<RecordError>().has_value());
        QVERIFY(!env.secureStore().values().contains("auth_user"));
    }

    // With secure writes failing, both saves still finish without error and store nothing. The
    // test expects at least one logged line and checks that no line contains the token or the
    // user's name.
    void writeFailuresAreSwallowedAndNeverLogTheSecret() {
        TestEnv env;
        env.secureStore().setFailWrites(true);
        const SecureStorageService storage(env.registry());
        LogCapture log;
        auto token = track(storage.saveToken(QStringLiteral("rahasia-token-999")));
        auto user = track(storage.saveUser({{"email", "x@toko.id"}, {"name", "Rahasia Nama"}}));
        QTRY_VERIFY(token->done && user->done);
        QVERIFY(!token->error && !user->error);
        QVERIFY(env.secureStore().values().isEmpty());
        QVERIFY(!LogCapture::lines().isEmpty()); // the failures were reported ...
        for (const QString& line : LogCapture::lines()) {
            QVERIFY2(!line.contains("rahasia-token-999"), qPrintable(line)); // ... not the values
            QVERIFY2(!line.contains("Rahasia Nama"), qPrintable(line));
        }
    }

    // clearAll removes only auth_token and auth_user, from both stores. Other keys such as
    // saved_password, saved_email and last_logged_email remain.
    void clearAllForgetsTheLoginOnly() {
        TestEnv env;
        auto& secure = env.secureStore().values();
        secure.insert("auth_token", "tok");
        secure.insert("auth_user", R"({"name":"Ani"})");
        secure.insert("saved_password", "pw-ingat");
        env.preferences().setValue("auth_token", "lama");
        env.preferences().setValue("auth_user", "{}");
        env.preferences().setValue("saved_email", "ani@toko.id");
        env.preferences().setValue("last_logged_email", "ani@toko.id");

        auto cleared = track(SecureStorageService(env.registry()).clearAll());
        QTRY_VERIFY(cleared->done);
        QCOMPARE(secure.keys(), QStringList{"saved_password"});
        QCOMPARE(env.preferences().values().keys(),
                 (QStringList{"last_logged_email", "saved_email"}));
    }

    // With SecureStore removed from the registry, saving quietly does nothing and reading gives
    // nullopt, with no error on either task.
    void withoutASecureStoreNothingIsStored() {
        TestEnv env;
        env.registry().remove<SecureStore>();
        const SecureStorageService storage(env.registry());
        auto saved = track(storage.saveToken(QStringLiteral("tok")));
        auto read = track(storage.getToken());
        QTRY_VERIFY(saved->done && read->done);
        QVERIFY(!saved->error && !read->error);
        QCOMPARE(*read->value, std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestSecureStorageService)
#include "test_secure_storage_service.moc"
