/*
 * Tests log redaction and the LogFile writer against files in temporary folders. Redaction is
 * first checked as a pure text function. It is then checked through LogFile after install() routes
 * Qt's qDebug, qWarning and qInfo output into the file until uninstall(). The other tests write
 * lines directly to check size-based rotation into numbered older files, appending on reopen, and
 * how a failed open is reported.
 */
#include "core/logging/log_file.h"
#include "core/logging/log_redaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file reads as no content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each slot makes its own temporary folder, so no log file carries over between slots.
class TestLogFile final : public QObject {
    Q_OBJECT
private slots:
    // Values of secret-looking keys become ***. This covers JSON, including escaped quotes inside
    // a value and numbers, which come back quoted. It also covers Qt's QVariant map debug text and
    // values after = or : up to the next & or space. Key names match in any case, while the plain
    // word Token and keys that are not secret stay as they are.
    void redactsSecrets_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bearer header") << "Authorization: Bearer 9f8e7d6c5b4a.x_y-z"
                                       << "Authorization: Bearer ***";
        QTest::newRow("bearer in JSON") << R"({"Authorization":"Bearer abc123"})"
                                        << R"({"Authorization":"Bearer ***"})";
        QTest::newRow("login body")
            << "{\"email\":\"ani@toko.id\",\"password\":\"rahasia \\\"123\\\"\"}"
            << R"({"email":"ani@toko.id","password":"***"})";
        QTest::newRow("login reply token")
            << R"(Response dari server: {"data":{"token": "tok-1","user":{"name":"Ani"}}})"
            << R"(Response dari server: {"data":{"token": "***","user":{"name":"Ani"}}})";
        QTest::newRow("numeric token") << R"({"auth_token":12345,"level":2})"
                                       << R"({"auth_token":"***","level":2})";
        QTest::newRow("variant map")
            << R"(QMap(("email", QVariant(QString, "a@b.c"))("saved_password", QVariant(QString, "pw 1"))))"
            << R"(QMap(("email", QVariant(QString, "a@b.c"))("saved_password", QVariant(QString, "***"))))";
        QTest::newRow("name=value") << "login password=rahasia&email=a@b.c"
                                    << "login password=***&email=a@b.c";
        QTest::newRow("name: value") << "api_key: sk-123 selesai"
                                     << "api_key: *** selesai";
        QTest::newRow("upper case") << R"({"PASSWORD":"X"})"
                                    << R"({"PASSWORD":"***"})";
        QTest::newRow("words about tokens stay") << "[AutoSync] Sync gagal: Token tidak valid"
                                                 << "[AutoSync] Sync gagal: Token tidak valid";
        QTest::newRow("sales stay")
            << R"(Sample penjualan payload: {"total_harga":15000,"no_nota":"TRX-1"})"
            << R"(Sample penjualan payload: {"total_harga":15000,"no_nota":"TRX-1"})";
    }

    void redactsSecrets() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(LogRedaction::redact(line), expected);
        // Redacting twice changes nothing more.
        QCOMPARE(LogRedaction::redact(expected), expected);
    }

    void debugLinesReachTheFileRedacted() {
        QTemporaryDir dir;
        // The subfolder does not exist yet, so a successful open means LogFile creates the folders
        // on the path.
        const QString path = dir.filePath(QStringLiteral("Tarvo POS/") + LogFile::fileName());
        {
            // Scoped so the LogFile is destroyed, and its file closed, before the content is read
            // back.
            LogFile log(path);
            QVERIFY2(log.open(), qPrintable(log.errorString()));
            log.install();
            qDebug().noquote() << "[AutoSync] Mulai sync...";
            // The QVariantMap's password must reach the file redacted, not only the plain strings.
            qWarning() << "login" << QVariantMap{{"password", "rahasia-123"}};
            qInfo().noquote() << R"({"status":"success","data":{"token":"tok-rahasia"}})";
            log.uninstall();
            // Written after uninstall, so it must not reach the file.
            qDebug() << "after uninstall";
        }
        const QString text = QString::fromUtf8(readAll(path));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Each line starts with a stamp down to milliseconds and a space, then the level in
        // brackets.
        const QRegularExpression stamp(
            QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )"));
        QVERIFY(stamp.match(lines.at(0)).hasMatch());
        QVERIFY(lines.at(0).endsWith(QStringLiteral("[debug] [AutoSync] Mulai sync...")));
        QVERIFY(lines.at(1).contains(QStringLiteral("[warning] login")));
        QVERIFY(lines.at(2).contains(QStringLiteral("[info] ")));
        // None of the three secrets may survive anywhere in the file.
        QVERIFY(!text.contains(QStringLiteral("rahasia")));
        QVERIFY(!text.contains(QStringLiteral("after uninstall")));
    }

    void rotatesAtTheLimitAndKeepsThreeOldFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath(LogFile::fileName());
        // A limit of 4096 bytes, with three older files kept.
        constexpr qint64 limit = 4096;
        LogFile log(path, limit, 3);
        QVERIFY(log.open());
        const QString filler(100, u'x');
        // 400 lines of over 100 bytes each far exceed four files of 4096 bytes. The oldest files
        // must therefore have been dropped, leaving exactly the current file plus .1 to .3.
        for (int i = 0; i < 400; ++i)
            log.write(QtDebugMsg, QStringLiteral("baris %1 ").arg(i, 3, 10, QChar(u'0')) + filler);

        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"tarvo-pos.log", "tarvo-pos.log.1", "tarvo-pos.log.2",
                                     "tarvo-pos.log.3"}));
        for (const QString& name : files)
            QVERIFY2(QFileInfo(dir.filePath(name)).size() <= limit, qPrintable(name));
        // The newest lines are in the file itself, the ones before them in .1, then .2.
        QVERIFY(readAll(path).contains("baris 399 "));
        const QByteArray newest = readAll(path);
        const QByteArray previous = readAll(path + QStringLiteral(".1"));
        // Line numbers are padded to three digits, so the three characters after "baris " parse as
        // the number. The first number in the current file following the last one in .1 shows that
        // rotation splits between lines and loses none.
        const int firstNow = newest.mid(newest.indexOf("baris ") + 6, 3).toInt();
        const int lastBefore = previous.mid(previous.lastIndexOf("baris ") + 6, 3).toInt();
        QCOMPARE(lastBefore + 1, firstNow);
    }

    void reopeningAppendsToTheSameFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(LogFile::fileName());
        // Two LogFile objects on one path, one after the other; the second must append rather than
        // truncate.
        for (const char* text : {"satu", "dua"}) {
            LogFile log(path);
            QVERIFY(log.open());
            log.write(QtInfoMsg, QString::fromLatin1(text));
        }
        const QByteArray content = readAll(path);
        QVERIFY(content.contains("satu") && content.contains("dua"));
    }

    void unwritableFolderIsReported() {
        QTemporaryDir dir;
        // A file where the folder should be: no user can write there, root included.
        QFile blocker(dir.filePath(QStringLiteral("Tarvo POS")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogFile log(dir.filePath(QStringLiteral("Tarvo POS/") + LogFile::fileName()));
        // The folder cannot be created, so open fails and errorString says why.
        QVERIFY(!log.open());
        QVERIFY(!log.errorString().isEmpty());
        // Writing to a log that is not open is harmless.
        log.write(QtDebugMsg, QStringLiteral("hilang"));
        QVERIFY(!log.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
