/*
 * Checks the password hasher and the session-token helpers through their public calls alone, with
 * no server process. Passwords are hashed at the Minimal strength, and the tests check the
 * Argon2id prefix, that every hash is salted, and that verify rejects near-miss passwords and
 * unreadable stored strings. Tokens are checked for their shape and uniqueness, for a storage hash
 * that is SHA-256 of the token text, and for isWellFormed accepting only 64 lower-case hex
 * characters.
 */
#include "auth/password_hasher.h"
#include "auth/session_tokens.h"
#include "cloud_test_database.h"

#include <QRegularExpression>
#include <QTest>

using namespace tarvo::cloud;

class TestCloudCredentials final : public QObject {
    Q_OBJECT

private slots:
    void hashIsArgon2idAndVerifiesOnlyTheSamePassword_data();
    void hashIsArgon2idAndVerifiesOnlyTheSamePassword();
    void sameStrengthHashesAreSalted();
    void verifyRejectsUnreadableStoredHash_data();
    void verifyRejectsUnreadableStoredHash();
    void tokensAreRandom256BitHex();
    void storageHashIsSha256OfTheTokenText();
    void wellFormedTokenShape_data();
    void wellFormedTokenShape();
};

void TestCloudCredentials::hashIsArgon2idAndVerifiesOnlyTheSamePassword_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("rahasia123");
    QTest::newRow("non-ascii") << QStringLiteral("kata sandi · ü 漢字");
    QTest::newRow("long passphrase") << QString(300, u'k') + QStringLiteral("akhir");
}

void TestCloudCredentials::hashIsArgon2idAndVerifiesOnlyTheSamePassword() {
    QFETCH(QString, password);
    const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
    const QString stored = hasher.hash(password);

    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    // The stored form must not carry the password in the clear, not even as a substring.
    QVERIFY(!stored.contains(password));
    QVERIFY(hasher.verify(stored, password));
    QVERIFY(!hasher.verify(stored, password + u'!'));
    // Flips the case to get a variant that differs from the password: "rahasia123" becomes
    // "RAHASIA123", while a password that is already all upper case is lowered instead.
    QVERIFY(!hasher.verify(stored, password.toUpper() == password ? password.toLower()
                                                                  : password.toUpper()));
    QVERIFY(!hasher.verify(stored, QString()));
}

void TestCloudCredentials::sameStrengthHashesAreSalted() {
    const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
    const QString first = hasher.hash(QStringLiteral("sama"));
    const QString second = hasher.hash(QStringLiteral("sama"));
    // Equal passwords give different stored strings, so each hash carries its own salt, and both
    // of them still verify.
    QVERIFY(first != second);
    QVERIFY(hasher.verify(first, QStringLiteral("sama")));
    QVERIFY(hasher.verify(second, QStringLiteral("sama")));
}

void TestCloudCredentials::verifyRejectsUnreadableStoredHash_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << QString();
    QTest::newRow("not a hash") << QStringLiteral("rahasia");
    QTest::newRow("too long") << QString(500, u'a');
    // Carries the Argon2id prefix and its parameters but no salt or hash part after them.
    QTest::newRow("truncated") << QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$");
}

void TestCloudCredentials::verifyRejectsUnreadableStoredHash() {
    QFETCH(QString, stored);
    const PasswordHasher hasher(PasswordHasher::Strength::Minimal);
    QVERIFY(!hasher.verify(stored, QStringLiteral("rahasia")));
}

void TestCloudCredentials::tokensAreRandom256BitHex() {
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString token = session_tokens::generate();
        QVERIFY2(shape.match(token).hasMatch(), qPrintable(token));
        seen.insert(token);
    }
    // Fifty distinct values from fifty draws means no token repeated within the run.
    QCOMPARE(seen.size(), 50);
}

void TestCloudCredentials::storageHashIsSha256OfTheTokenText() {
    // The standard SHA-256 test vector for "abc".
    QCOMPARE(session_tokens::storageHash(QStringLiteral("abc")),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    const QString token = session_tokens::generate();
    const QString stored = session_tokens::storageHash(token);
    // The stored hash has the token's own length of 64 characters, yet it must not equal the token
    // it came from.
    QVERIFY(stored != token);
    QCOMPARE(stored.size(), 64);
}

void TestCloudCredentials::wellFormedTokenShape_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("wellFormed");
    // The token is generated while the rows are built, so whatever generate returns is checked
    // against isWellFormed.
    QTest::newRow("generated") << session_tokens::generate() << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("short") << QString(63, u'a') << false;
    QTest::newRow("long") << QString(65, u'a') << false;
    // Only lower-case hex is accepted, which is the shape the test above requires of generate.
    QTest::newRow("upper case") << QString(64, u'A') << false;
    QTest::newRow("not hex") << QString(64, u'g') << false;
}

void TestCloudCredentials::wellFormedTokenShape() {
    QFETCH(QString, token);
    QFETCH(bool, wellFormed);
    QCOMPARE(session_tokens::isWellFormed(token), wellFormed);
}

TARVO_CLOUD_TEST_MAIN(TestCloudCredentials)
#include "tst_cloud_credentials.moc"
