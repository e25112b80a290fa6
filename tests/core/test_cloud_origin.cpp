/*
 * Checks how CloudOrigin::resolve picks the cloud address from a command-line value, an
 * environment variable and a stored preference, in that order of precedence, with a built-in
 * loopback default when none is given. Each row of the resolve_data table feeds resolve(), which
 * builds a QProcessEnvironment and a MemoryPreferences from the row and then compares validity,
 * chosen source, normalised URL and error text. A refused value must come with an empty URL and
 * some error text, yet still name the source that was tried. A separate case passes no preferences
 * store at all.
 */
#include "core/utils/cloud_origin.h"
#include "memory_preferences.h"

#include <QTest>

class TestCloudOrigin final : public QObject {
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
    void missingPreferencesStoreFallsToDefault();
};

void TestCloudOrigin::resolve_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("valid");

    // Sources are carried as plain ints in the table and compared after the same cast in
    // resolve(). Each row therefore names the input that was chosen, even when that input is
    // refused.
    const int cli = int(CloudOrigin::Source::CommandLine);
    const int env = int(CloudOrigin::Source::Environment);
    const int pref = int(CloudOrigin::Source::Preference);
    const int def = int(CloudOrigin::Source::Default);

    QTest::newRow("command line wins over everything") << "https://cli.example.com"
                                                       << "https://env.example.com"
                                                       << "https://pref.example.com"
                                                       << "https://cli.example.com" << cli << true;
    QTest::newRow("environment wins over the preference")
        << ""
        << "https://env.example.com:8443"
        << "https://pref.example.com"
        << "https://env.example.com:8443" << env << true;
    QTest::newRow("preference when nothing else is given")
        << ""
        << ""
        << "https://pref.example.com"
        << "https://pref.example.com" << pref << true;
    QTest::newRow("default when nothing is given") << ""
                                                   << ""
                                                   << ""
                                                   << "http://127.0.0.1:8787" << def << true;
    // Whitespace-only values from the command line and the environment are skipped as if absent,
    // so the preference below them is used.
    QTest::newRow("blank values count as not given") << "   "
                                                     << "  "
                                                     << "https://pref.example.com"
                                                     << "https://pref.example.com" << pref << true;
    // Scheme and host are expected in lower case with the lone trailing slash dropped, so the
    // comparison is made on the normalised string and not on the input.
    QTest::newRow("trailing slash and case are normalised")
        << "HTTPS://Cloud.Example.COM/"
        << ""
        << ""
        << "https://cloud.example.com" << cli << true;
    // Unencrypted http is accepted only for loopback hosts: the name localhost, any 127.x address
    // and the IPv6 loopback, as this row and the next two show.
    QTest::newRow("plain http to localhost") << "http://localhost:9000"
                                             << ""
                                             << ""
                                             << "http://localhost:9000" << cli << true;
    QTest::newRow("plain http to 127.x loopback") << "http://127.0.0.2:8787"
                                                  << ""
                                                  << ""
                                                  << "http://127.0.0.2:8787" << cli << true;
    QTest::newRow("plain http to IPv6 loopback") << "http://[::1]:8787"
                                                 << ""
                                                 << ""
                                                 << "http://[::1]:8787" << cli << true;
    // The http rule holds for every source, including a private-network address from the
    // environment. A refused value keeps its source and has no URL.
    QTest::newRow("plain http to a remote host is refused") << "http://cloud.example.com"
                                                            << ""
                                                            << ""
                                                            << "" << cli << false;
    QTest::newRow("plain http from the environment is refused too") << ""
                                                                    << "http://10.0.0.5:8787"
                                                                    << ""
                                                                    << "" << env << false;
    QTest::newRow("plain http from the preference is refused too") << ""
                                                                   << ""
                                                                   << "http://shop.example.com"
                                                                   << "" << pref << false;
    // A refused command-line value ends the search, so the valid environment value below it is not
    // used and the source stays the command line.
    QTest::newRow("an invalid command line does not fall through to the environment")
        << "http://cloud.example.com"
        << "https://env.example.com"
        << ""
        << "" << cli << false;
    // Only http and https pass. An address with a path, one carrying user credentials, or text
    // that is not an address at all is refused too.
    QTest::newRow("other schemes are refused") << "ftp://cloud.example.com"
                                               << ""
                                               << ""
                                               << "" << cli << false;
    QTest::newRow("a path is refused") << "https://cloud.example.com/api/v1"
                                       << ""
                                       << ""
                                       << "" << cli << false;
    QTest::newRow("credentials in the address are refused") << "https://user:pw@cloud.example.com"
                                                            << ""
                                                            << ""
                                                            << "" << cli << false;
    QTest::newRow("not an address") << "cloud example"
                                    << ""
                                    << ""
                                    << "" << cli << false;
}

void TestCloudOrigin::resolve() {
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(QString, preference);
    QFETCH(QString, expected);
    QFETCH(int, source);
    QFETCH(bool, valid);

    QProcessEnvironment env;
    // The variable is set only when the row gives a non-empty string, so an empty column means the
    // variable is absent rather than set to empty. The blank-value row still sets it, to spaces.
    if (!environment.isEmpty())
        env.insert(CloudOrigin::environmentVariable(), environment);
    MemoryPreferences preferences;
    // The preference follows the same rule: an empty table value means the key is never written.
    if (!preference.isEmpty())
        preferences.setValue(CloudOrigin::preferenceKey(), preference);

    const CloudOrigin origin = CloudOrigin::resolve(commandLine, env, &preferences);
    QCOMPARE(origin.isValid(), valid);
    QCOMPARE(int(origin.source()), source);
    // Valid results must carry no error. Refused ones must have an empty URL and some error text,
    // whatever their source.
    if (valid) {
        QCOMPARE(origin.url().toString(), expected);
        QVERIFY(origin.error().isEmpty());
    } else {
        QVERIFY(origin.url().isEmpty());
        QVERIFY(!origin.error().isEmpty());
    }
}

void TestCloudOrigin::missingPreferencesStoreFallsToDefault() {
    // A null preferences store is accepted and read as holding nothing, so with no other input the
    // default is chosen.
    const CloudOrigin origin = CloudOrigin::resolve({}, QProcessEnvironment(), nullptr);
    QVERIFY(origin.isValid());
    QCOMPARE(origin.source(), CloudOrigin::Source::Default);
    QCOMPARE(origin.url(), QUrl(QStringLiteral("http://127.0.0.1:8787")));
}

QTEST_GUILESS_MAIN(TestCloudOrigin)
#include "test_cloud_origin.moc"
