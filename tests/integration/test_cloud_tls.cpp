// The program's client against tarvo-cloud over HTTPS, with the client's certificate checks on:
// the test makes its own certificate authority and trusts it the way a shop's installation
// would (the CA in the TLS configuration), never by switching the checks off.

#include "cloud_server_process.h"
#include "core/services/api_service.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kEmail = QStringLiteral("kasir@toko.id");
const QString kPassword = QStringLiteral("rahasia-123");

// A test CA and a server certificate it signed for `subjectAltName`, made with the openssl
// command (P-256 keys: quick to make). Fails the test when a step fails.
class TestCertificates final {
public:
    bool make(const QString& subjectAltName) {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            m_error = QStringLiteral("the openssl command is not installed");
            return false;
        }
        const QString ext = path("server.ext");
        QFile extFile(ext);
        if (!extFile.open(QIODevice::WriteOnly))
            return false;
        // The client checks subjectAltName against the host it connected to. CA:FALSE and
        // serverAuth mark a certificate that can only serve, not sign.
        extFile.write("subjectAltName=" + subjectAltName.toLatin1() +
                      "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        extFile.close();
        // -nodes leaves the keys unencrypted, so the server can load them without a passphrase.
        const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes"};
        // The steps run in order: a self-signed CA, then the server key and request, then the
        // request signed by the CA with the extensions. Each step uses files the one before it
        // wrote.
        const QList<QStringList> steps{
            QStringList{"req", "-x509"} + key +
                QStringList{"-keyout", path("ca.key"), "-out", caFile(), "-days", "2", "-subj",
                            "/CN=Tarvo Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
            QStringList{"req"} + key +
                QStringList{"-keyout", keyFile(), "-out", path("server.csr"), "-subj",
                            "/CN=tarvo-cloud test"},
            QStringList{"x509", "-req", "-in", path("server.csr"), "-CA", caFile(), "-CAkey",
                        path("ca.key"), "-CAcreateserial", "-out", certFile(), "-days", "2",
                        "-extfile", ext},
        };
        for (const QStringList& arguments : steps) {
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(openssl, arguments);
            // A timeout or a nonzero exit stops the run, and the step's merged output is kept for
            // errorString.
            if (!process.waitForFinished(30000) || process.exitCode() != 0) {
                m_error = QStringLiteral("openssl %1: %2")
                              .arg(arguments.join(u' '), QString::fromUtf8(process.readAll()));
                return false;
            }
        }
        return true;
    }

    QString caFile() const { return path("ca.pem"); }
    QString certFile() const { return path("server.pem"); }
    QString keyFile() const { return path("server.key"); }
    QString errorString() const { return m_error; }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The temporary directory and its files are removed with this object, so it must outlive the
    // server that reads them.
    QTemporaryDir m_dir;
    QString m_error;
};

// Puts the process's default TLS configuration back when a test ends.
class DefaultTlsGuard final {
public:
    // The default configuration is copied at construction and restored in the destructor. Copying
    // is deleted so the restore happens once.
    DefaultTlsGuard() : m_saved(QSslConfiguration::defaultConfiguration()) {}
    ~DefaultTlsGuard() { QSslConfiguration::setDefaultConfiguration(m_saved); }
    DefaultTlsGuard(const DefaultTlsGuard&) = delete;
    DefaultTlsGuard& operator=(const DefaultTlsGuard&) = delete;

    // Adds the CA to the process-wide default configuration, which connections that use the
    // default then trust.
    static void trust(const QString& caFile) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(caFile);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

private:
    QSslConfiguration m_saved;
};

} // namespace

class TestCloudTls final : public QObject {
    Q_OBJECT
private slots:
    void loginOverHttpsWithCheckedCertificate_data() {
        QTest::addColumn<QString>("subjectAltName");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("trusted CA, right address") << "IP:127.0.0.1,DNS:localhost" << true << true;
        QTest::newRow("CA not trusted") << "IP:127.0.0.1,DNS:localhost" << false << false;
        // Trust alone is not enough: the certificate must name the server it came from.
        QTest::newRow("trusted CA, another server's name") << "DNS:toko.example" << true << false;
    }

    void loginOverHttpsWithCheckedCertificate() {
        QFETCH(QString, subjectAltName);
        QFETCH(bool, trusted);
        QFETCH(bool, succeeds);

        TestCertificates certificates;
        QVERIFY2(certificates.make(subjectAltName), qPrintable(certificates.errorString()));
        CloudServerProcess cloud;
        QVERIFY(cloud.addUser(kEmail, QStringLiteral("Kasir Satu"), 2, kPassword));
        QVERIFY2(cloud.start({QStringLiteral("--tls-cert"), certificates.certFile(),
                              QStringLiteral("--tls-key"), certificates.keyFile()}),
                 qPrintable(cloud.errorString()));
        // The https scheme confirms the certificate arguments switched the server to TLS.
        QCOMPARE(cloud.origin().scheme(), QStringLiteral("https"));

        // The guard comes before trust so the added CA is removed when the test ends, including
        // when a QVERIFY returns early.
        const DefaultTlsGuard guard;
        if (trusted)
            DefaultTlsGuard::trust(certificates.caFile());

        TestEnv env;
        ApiService& api =
            env.registry().put(std::make_unique<ApiService>(env.registry(), cloud.origin()));
        auto login = track(api.login(kEmail, kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(login->done, 15000);
        if (succeeds) {
            QVERIFY(!login->error);
            QCOMPARE(login->value->value("status").toString(), QStringLiteral("success"));
            return;
        }
        const auto error = login->errorAs<ApiConnectionError>();
        QVERIFY(error.has_value());
        // Only the start of the message is compared, up to the parenthesis, so both failing rows
        // meet the same check whatever cause follows.
        const QString expected =
            QStringLiteral("Tidak ada koneksi jaringan: koneksi aman ke server ") +
            cloud.origin().toString() +
            QStringLiteral(" gagal, sertifikatnya tidak dapat dipercaya (");
        QVERIFY2(error->message().startsWith(expected), qPrintable(error->message()));
    }
};

QTEST_GUILESS_MAIN(TestCloudTls)
#include "test_cloud_tls.moc"
