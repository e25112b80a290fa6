// The service's database: what --db names, the numbered migrations, and several service
// processes on one database sharing sessions, the login throttle and the record of pushes.

#include "cloud_server_process.h"
#include "cloud_test_database.h"
#include "http_test_client.h"

#include "auth/session_tokens.h"
#include "storage/account_store.h"
#include "storage/cloud_database.h"
#include "storage/sql_dialect.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace tarvo::cloud;

namespace {

const QString password = QStringLiteral("rahasia-bersama");

QList<int> appliedMigrations(const CloudDatabase& db) {
    QList<int> versions;
    QSqlQuery q = db.exec(QStringLiteral("SELECT version FROM schema_migrations ORDER BY version"));
    while (q.next())
        versions.append(q.value(0).toInt());
    return versions;
}

QList<int> oneTo(int last) {
    QList<int> list;
    for (int i = 1; i <= last; ++i)
        list.append(i);
    return list;
}

// Sends every request at once and waits for all the replies: status and JSON body of each.
QList<std::pair<int, QJsonObject>> sendAtOnce(const QList<QNetworkRequest>& requests,
                                              const QByteArray& body) {
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (const QNetworkRequest& request : requests)
        replies.emplace_back(network.post(request, body));
    QList<std::pair<int, QJsonObject>> answers;
    for (const auto& reply : replies) {
        // An unfinished reply shows as status 0 below.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
            qWarning("no reply within 30 s");
        answers.append({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        QJsonDocument::fromJson(reply->readAll()).object()});
    }
    return answers;
}

// Two services on one database, with an account of "Toko Bersama" added, and a client of each.
struct ServicePair {
    CloudServerProcess first;
    CloudServerProcess second;
    HttpTestClient atFirst;
    HttpTestClient atSecond;

    bool start() {
        if (!first.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2, password,
                           QStringLiteral("Toko Bersama")) ||
            !first.start()) {
            qWarning("first service: %s", qPrintable(first.errorString()));
            return false;
        }
        second.useDatabase(first.databasePath());
        if (!second.start()) {
            qWarning("second service: %s", qPrintable(second.errorString()));
            return false;
        }
        atFirst.setOrigin(first.origin());
        atSecond.setOrigin(second.origin());
        return true;
    }
};

} // namespace

class TestCloudDatabase : public QObject {
    Q_OBJECT

private slots:
    void locationNamesTheDatabase_data();
    void locationNamesTheDatabase();
    void unreadableConnectionStringsAreRefused_data();
    void unreadableConnectionStringsAreRefused();

    void freshDatabaseRecordsEveryMigrationOnce();
    void fileFromBeforeTheMigrationTableIsAtItsVersion();
    void newerSchemaIsRefused();
    void servicesStartingAtOnceApplyEachMigrationOnce();

    void tokenFromOneServiceWorksAtTheOther();
    void failedLoginsCountAtEveryService();
    void samePushToTwoServicesIsStoredOnce();

    void servesAgainAfterItsConnectionWasEnded();
};

void TestCloudDatabase::locationNamesTheDatabase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("options");

    QTest::newRow("file") << "/var/lib/tarvo/cloud.db" << false << "" << -1 << ""
                          << ""
                          << ""
                          << "";
    QTest::newRow("relative file with =") << "data/a=b.db" << false << "" << -1 << ""
                                          << ""
                                          << ""
                                          << "";
    QTest::newRow("uri") << "postgresql://tarvo@db.example:6543/toko" << true << "db.example"
                         << 6543 << "toko"
                         << "tarvo"
                         << ""
                         << "";
    QTest::newRow("short scheme, escaped password, options")
        << "postgres://ani:p%40ss%20kata@10.0.0.5/toko%20lama?sslmode=verify-full" << true
        << "10.0.0.5" << -1 << "toko lama"
        << "ani"
        << "p@ss kata"
        << "sslmode='verify-full'";
    QTest::newRow("key=value") << "host=127.0.0.1 port=5433 dbname=toko user=tarvo" << true
                               << "127.0.0.1" << 5433 << "toko"
                               << "tarvo"
                               << ""
                               << "";
    QTest::newRow("key=value, quoted, options")
        << "dbname = 'toko \\'lama\\'' password='a b' connect_timeout=5" << true << "" << -1
        << "toko 'lama'"
        << ""
        << "a b"
        << "connect_timeout='5'";
}

void TestCloudDatabase::locationNamesTheDatabase() {
    QFETCH(QString, text);
    QFETCH(bool, postgres);
    QString problem;
    const std::optional<DatabaseLocation> location = DatabaseLocation::parse(text, &problem);
    QVERIFY2(location, qPrintable(problem));
    QCOMPARE(location->kind == DatabaseLocation::Kind::Postgres, postgres);
    QCOMPARE(location->filePath, postgres ? QString() : text);
    QTEST(location->host, "host");
    QTEST(location->port, "port");
    QTEST(location->databaseName, "database");
    QTEST(location->userName, "user");
    QTEST(location->password, "secret");
    QTEST(location->options, "options");
}

void TestCloudDatabase::unreadableConnectionStringsAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("open quote") << "host='db.example dbname=toko"
                                << "cannot read the PostgreSQL connection string";
    QTest::newRow("key without value") << "host=db.example dbname"
                                       << "cannot read the PostgreSQL connection string";
    QTest::newRow("port not a number") << "host=db.example port=lima"
                                       << "the PostgreSQL port must be a number from 1 to 65535";
    QTest::newRow("option with ;") << "postgresql://db.example/toko?application_name=a;b"
                                   << "the PostgreSQL setting application_name cannot contain ';'";
}

void TestCloudDatabase::unreadableConnectionStringsAreRefused() {
    QFETCH(QString, text);
    QString problem;
    QVERIFY(!DatabaseLocation::parse(text, &problem));
    QTEST(problem, "problem");

    // The service says the same and stops before serving.
    const CloudServerProcess::Run run = CloudServerProcess::runToEnd(
        {QStringLiteral("--db"), text, QStringLiteral("--port"), QStringLiteral("0")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(problem), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("listening")));
}

void TestCloudDatabase::freshDatabaseRecordsEveryMigrationOnce() {
    QTemporaryDir dir;
    const QString location = cloud_test_database::create(dir.path());
    {
        CloudDatabase db(location);
        db.open();
        QCOMPARE(db.schemaVersion(), CloudDatabase::currentSchemaVersion());
        QCOMPARE(appliedMigrations(db), oneTo(CloudDatabase::currentSchemaVersion()));
    }
    // Opening again applies nothing more.
    CloudDatabase again(location);
    again.open();
    QCOMPARE(appliedMigrations(again), oneTo(CloudDatabase::currentSchemaVersion()));
}

void TestCloudDatabase::fileFromBeforeTheMigrationTableIsAtItsVersion() {
    if (cloud_test_database::usesPostgres())
        QSKIP("a SQLite file written by an earlier tarvo-cloud");
    // Written by the tarvo-cloud that counted its migrations in user_version only (6 of
    // them): an account "Lama@Toko.test" of "Toko Lama", one session and one failed login.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cloud.db"));
    QVERIFY(QFile::copy(QStringLiteral(TARVO_CLOUD_TEST_FIXTURES "/legacy/schema-6.db"), path));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    CloudDatabase db(path);
    db.open();
    QCOMPARE(db.schemaVersion(), CloudDatabase::currentSchemaVersion());
    QCOMPARE(appliedMigrations(db), oneTo(CloudDatabase::currentSchemaVersion()));

    AccountStore accounts(db);
    const std::optional<UserRecord> user =
        accounts.findUserByEmail(QStringLiteral("lama@toko.TEST"));
    QVERIFY(user);
    QCOMPARE(user->name, QStringLiteral("Lama"));
    QCOMPARE(accounts.findStore(*user->storeId)->name, QStringLiteral("Toko Lama"));
    const std::optional<SessionRecord> session = accounts.findSession(session_tokens::storageHash(
        QStringLiteral("938b230387b3523be403f2d9c462295c3c8963f416cb524fa01c7a1a79cc5558")));
    QVERIFY(session);
    QCOMPARE(session->userId, user->id);

    // The failed login kept its place and got an id of its own, as new ones do.
    QSqlQuery kept = db.exec(QStringLiteral("SELECT id, throttle_key FROM login_failures"));
    QVERIFY(kept.next());
    const QString key = kept.value(1).toString();
    QVERIFY(kept.value(0).toLongLong() > 0);
    kept.finish();
    const QDateTime longAgo =
        QDateTime::fromString(QStringLiteral("2000-01-01T00:00:00Z"), Qt::ISODate);
    QCOMPARE(accounts.countLoginFailuresSince(key, longAgo), 1);
    const qint64 row = accounts.recordLoginFailure(key, QDateTime::currentDateTimeUtc());
    QCOMPARE(accounts.countLoginFailuresSince(key, longAgo), 2);
    accounts.deleteLoginFailure(row);
    QCOMPARE(accounts.countLoginFailuresSince(key, longAgo), 1);

    // An earlier tarvo-cloud still sees that the file went on without it.
    QSqlQuery userVersion = db.exec(QStringLiteral("PRAGMA user_version"));
    QVERIFY(userVersion.next());
    QCOMPARE(userVersion.value(0).toInt(), CloudDatabase::currentSchemaVersion());
}

void TestCloudDatabase::newerSchemaIsRefused() {
    QTemporaryDir dir;
    const QString location = cloud_test_database::create(dir.path());
    {
        CloudDatabase db(location);
        db.open();
        db.exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (?, ?)"),
                {CloudDatabase::currentSchemaVersion() + 1, QStringLiteral("2030-01-01")});
    }
    CloudDatabase later(location);
    try {
        later.open();
        QFAIL("a database of a newer schema opened");
    } catch (const DatabaseError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("newer tarvo-cloud")),
                 error.what());
    }
}

void TestCloudDatabase::servicesStartingAtOnceApplyEachMigrationOnce() {
    QTemporaryDir dir;
    const QString location = cloud_test_database::create(dir.path());
    // Four user-add commands on a new database at the same moment: each migrates first.
    std::vector<std::unique_ptr<QProcess>> processes;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVO_CLOUD_FAST_HASH"), QStringLiteral("1"));
    for (int i = 0; i < 4; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(CloudServerProcess::executablePath(),
                       {QStringLiteral("--db"), location, QStringLiteral("user-add"),
                        QStringLiteral("--email"), QStringLiteral("kasir%1@toko.test").arg(i),
                        QStringLiteral("--name"), QStringLiteral("Kasir"),
                        QStringLiteral("--level"), QStringLiteral("2"), QStringLiteral("--store"),
                        QStringLiteral("Toko Serentak")});
        process->write("rahasia\n");
        process->closeWriteChannel();
        processes.push_back(std::move(process));
    }
    for (const auto& process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QVERIFY2(process->exitCode() == 0, process->readAll().constData());
    }

    CloudDatabase db(location);
    db.open();
    QCOMPARE(appliedMigrations(db), oneTo(CloudDatabase::currentSchemaVersion()));
    // And the store they all named was made once.
    QSqlQuery stores = db.exec(QStringLiteral("SELECT COUNT(*) FROM stores"));
    QVERIFY(stores.next());
    QCOMPARE(stores.value(0).toInt(), 1);
    QSqlQuery users = db.exec(QStringLiteral("SELECT COUNT(*) FROM users"));
    QVERIFY(users.next());
    QCOMPARE(users.value(0).toInt(), 4);
}

void TestCloudDatabase::tokenFromOneServiceWorksAtTheOther() {
    ServicePair pair;
    QVERIFY(pair.start());
    HttpTestClient& atFirst = pair.atFirst;
    HttpTestClient& atSecond = pair.atSecond;

    const QString token = atFirst.loginToken(QStringLiteral("ani@toko.test"), password);
    QVERIFY(!token.isEmpty());
    const QByteArray bearer = HttpTestClient::bearer(token);
    const HttpTestClient::Reply me = atSecond.send("GET", QStringLiteral("/api/v1/me"), {}, bearer);
    QCOMPARE(me.status, 200);
    QCOMPARE(
        me.body.value(QStringLiteral("data")).toObject().value(QStringLiteral("email")).toString(),
        QStringLiteral("ani@toko.test"));

    // Logged out at the second: gone at the first as well.
    QCOMPARE(atSecond.send("POST", QStringLiteral("/api/v1/logout"), {}, bearer).status, 200);
    QCOMPARE(atFirst.send("GET", QStringLiteral("/api/v1/me"), {}, bearer).status, 401);
}

void TestCloudDatabase::failedLoginsCountAtEveryService() {
    ServicePair pair;
    QVERIFY(pair.start());
    HttpTestClient& atFirst = pair.atFirst;
    HttpTestClient& atSecond = pair.atSecond;

    // Five wrong passwords, spread over both services, use up the e-mail's attempts at both.
    for (int attempt = 0; attempt < 5; ++attempt) {
        HttpTestClient& client = attempt % 2 == 0 ? atFirst : atSecond;
        QCOMPARE(client.login(QStringLiteral("ani@toko.test"), QStringLiteral("salah")).status,
                 401);
    }
    QCOMPARE(atFirst.login(QStringLiteral("ani@toko.test"), password).status, 429);
    QCOMPARE(atSecond.login(QStringLiteral("ANI@toko.test"), password).status, 429);
}

void TestCloudDatabase::samePushToTwoServicesIsStoredOnce() {
    ServicePair pair;
    QVERIFY(pair.start());
    HttpTestClient& atFirst = pair.atFirst;
    const QString token = atFirst.loginToken(QStringLiteral("ani@toko.test"), password);
    QVERIFY(!token.isEmpty());

    // A till whose first push timed out at one service sends it again to the other while the
    // first is still storing it; several sales, so the two pushes overlap.
    QJsonArray sales;
    for (int localId = 1; localId <= 50; ++localId)
        sales.append(QJsonObject{{"id_member", QJsonValue::Null},
                                 {"total_item", 1},
                                 {"total_harga", 5000},
                                 {"diskon", 0},
                                 {"bayar", 5000},
                                 {"diterima", 5000},
                                 {"created_at", "2024-05-06T10:00:00.000001"},
                                 {"id_penjualan_lokal", localId},
                                 {"detail", QJsonArray{QJsonObject{{"id_produk", 1},
                                                                   {"harga_jual", 5000},
                                                                   {"jumlah", 1},
                                                                   {"diskon", 0},
                                                                   {"subtotal", 5000}}}}});
    const QByteArray body = QJsonDocument(QJsonObject{{"penjualan", sales},
                                                      {"pembelian", QJsonArray()},
                                                      {"pengeluaran", QJsonArray()}})
                                .toJson(QJsonDocument::Compact);
    QList<QNetworkRequest> requests;
    for (const CloudServerProcess* service : {&pair.first, &pair.second}) {
        QNetworkRequest request(
            service->origin().resolved(QUrl(QStringLiteral("/api/v1/sync/push"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", HttpTestClient::bearer(token));
        request.setRawHeader("X-Tarvo-Installation", "7d0c3a52-5f0e-4d7a-9a57-0c8f6b1e2a10");
        requests.append(request);
    }
    const auto answers = sendAtOnce(requests, body);
    for (const auto& [status, reply] : answers) {
        QCOMPARE(status, 200);
        // Every sale kept under its own id at both: nothing renumbered.
        QCOMPARE(reply.value(QStringLiteral("ids")).toObject().value(QStringLiteral("penjualan")),
                 QJsonValue(QJsonObject()));
    }

    const HttpTestClient::Reply stored = atFirst.send(
        "GET", QStringLiteral("/api/v1/sync/pull-transaksi?dari=2024-05-06&sampai=2024-05-06"), {},
        HttpTestClient::bearer(token));
    QCOMPARE(stored.status, 200);
    const QJsonArray kept = stored.body.value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("penjualan"))
                                .toArray();
    QCOMPARE(kept.size(), 50);
    for (qsizetype i = 0; i < kept.size(); ++i)
        QCOMPARE(kept.at(i).toObject().value(QStringLiteral("id_penjualan")).toInteger(), i + 1);
}

TARVO_CLOUD_TEST_MAIN(TestCloudDatabase)

#include "tst_cloud_database.moc"

// PostgreSQL ends the service's connection (a restart, an administrator, a network fault):
// the next requests are served on a new one. A read is simply run again; a write that met the
// broken connection is answered "busy" instead, since it may have been committed just before.
void TestCloudDatabase::servesAgainAfterItsConnectionWasEnded() {
    if (!cloud_test_database::usesPostgres())
        QSKIP("a SQLite file has no connection to lose");
    QTemporaryDir dir;
    const QString made = cloud_test_database::create(dir.path());
    QVERIFY(!made.isEmpty());
    // A name of its own, so that only this service's connection is ended (and waited for:
    // a request that came first would still be served on the old one).
    const QString name =
        QStringLiteral("tarvo_reconnect_%1").arg(QCoreApplication::applicationPid());
    CloudServerProcess service;
    service.useDatabase(made + QStringLiteral("&application_name=") + name);
    QVERIFY(service.addUser(QStringLiteral("ani@toko.test"), QStringLiteral("Ani"), 2, password));
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    HttpTestClient client;
    client.setOrigin(service.origin());
    const QString token = client.loginToken(QStringLiteral("ani@toko.test"), password);
    QVERIFY(!token.isEmpty());
    const QByteArray bearer = HttpTestClient::bearer(token);

    const QString admin = QStringLiteral("ender");
    {
        QSqlDatabase db = cloud_test_database::connect(made, admin);
        QVERIFY(db.isOpen());
        const auto endServiceConnection = [&] {
            QSqlQuery end(db);
            end.prepare(
                QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity"
                               " WHERE application_name = ?"));
            end.addBindValue(name);
            int ended = 0;
            if (end.exec()) {
                while (end.next())
                    ended += end.value(0).toBool() ? 1 : 0;
            }
            return ended;
        };

        QCOMPARE(endServiceConnection(), 1);
        const HttpTestClient::Reply me =
            client.send("GET", QStringLiteral("/api/v1/me"), {}, bearer);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.body.value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("email"))
                     .toString(),
                 QStringLiteral("ani@toko.test"));

        QCOMPARE(endServiceConnection(), 1);
        const QByteArray login =
            HttpTestClient::loginBody(QStringLiteral("ani@toko.test"), password);
        const HttpTestClient::Reply refused =
            client.send("POST", QStringLiteral("/api/v1/login"), login);
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.body.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Server sedang sibuk, coba lagi nanti"));
        QCOMPARE(client.send("POST", QStringLiteral("/api/v1/login"), login).status, 200);
        // The session of before the faults is still good.
        QCOMPARE(client.send("GET", QStringLiteral("/api/v1/me"), {}, bearer).status, 200);
    }
    QSqlDatabase::removeDatabase(admin);
}
