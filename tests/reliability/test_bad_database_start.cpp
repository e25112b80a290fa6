// The program refuses a shop file it cannot trust (cut short, zeros over its middle, from a newer
// program) or cannot write, says why, and leaves the file byte for byte as it was.

#include "core/database/sql.h"
#include "damaged_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the file's schema version with a connection of its own.
bool setVersion(const QString& path, int version) {
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "version");
        db.setDatabaseName(path);
        if (db.open()) {
            sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
            sql::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            done = true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("version");
    return done;
}

struct Run {
    bool finished = false; // false: it did not start, crashed or did not end in time
    int exitCode = -1;
    QString errors;
};

// Runs the program once with its folders under `root`; `runner` (a command that starts what
// follows it, e.g. as another user) goes in front when given.
Run runProgram(const QTemporaryDir& root, const QStringList& runner, const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LOCALAPPDATA"), root.filePath(QStringLiteral("appdata")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("TARVO_CLOUD_URL"), QString());
    program.setProcessEnvironment(env);
    QStringList command = runner;
    command << QStringLiteral(TARVO_POS_EXE) << arguments;
    program.start(command.takeFirst(), command);
    Run run;
    run.finished = program.waitForFinished(120000) && program.exitStatus() == QProcess::NormalExit;
    run.exitCode = program.exitCode();
    run.errors = QString::fromUtf8(program.readAllStandardError());
    if (program.error() == QProcess::FailedToStart)
        run.errors += program.errorString();
    return run;
}

constexpr QFileDevice::Permissions everyone =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class TestBadDatabaseStart final : public QObject {
    Q_OBJECT

private slots:
    void untrustedFileIsRefusedAndLeftAsItWas_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason"); // empty: any reason that names the file
        QTest::newRow("sound file") << "none" << 0 << "";
        QTest::newRow("cut to half") << "half" << 1 << "terpotong";
        QTest::newRow("zeros over the middle") << "zeros" << 1 << "";
        QTest::newRow("newer program") << "version 13" << 1 << "versi database 13 tidak dikenal";
    }

    void untrustedFileIsRefusedAndLeftAsItWas() {
        QFETCH(QString, damage);
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("appdata/Tarvo POS/pos_database.db"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeShop(path);
        if (damage == QLatin1String("version 13"))
            QVERIFY(setVersion(path, 13));
        else if (damage == QLatin1String("half"))
            QVERIFY(damageShop(path, ShopDamage::CutToHalf));
        else if (damage == QLatin1String("zeros"))
            QVERIFY(damageShop(path, ShopDamage::ZerosInTheMiddle));
        const QByteArray before = readAll(path);

        const Run run = runProgram(root, {}, {QStringLiteral("--smoke-test")});
        QVERIFY2(run.finished && run.exitCode == exitCode,
                 qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.errors)));
        const QString& errors = run.errors;
        if (exitCode == 0)
            return;
        QVERIFY2(errors.contains(
                     QStringLiteral("File database \"%1\"").arg(QDir::toNativeSeparators(path))),
                 qPrintable(errors));
        if (!reason.isEmpty())
            QVERIFY2(errors.contains(reason), qPrintable(errors));
        QCOMPARE(readAll(path), before);
    }

    // A file the user may read but not write. Root writes any file whatever its mode, so as
    // root the program runs as nobody, for whom the mode bits count as they do for the shop's
    // own account; a machine where that cannot be done skips, saying why.
    void readOnlyFileIsRefusedAndLeftAsItWas() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("appdata/Tarvo POS"));
        const QString path = QDir(folder).filePath(QStringLiteral("pos_database.db"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("config"))));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("data"))));
        writeShop(path);

        QStringList runner;
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("running as root without setpriv (util-linux): no other user to be");
            runner = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups")};
            // Every folder open to nobody; the file stays root's, which nobody may only read.
            QVERIFY(QFile::setPermissions(root.path(), everyone));
            for (const char* sub : {"appdata", "appdata/Tarvo POS", "config", "data"})
                QVERIFY(QFile::setPermissions(root.filePath(QLatin1String(sub)), everyone));
            const Run probe = runProgram(root, runner, {QStringLiteral("--version")});
            if (!probe.finished || probe.exitCode != 0)
                QSKIP(qPrintable(QStringLiteral("nobody cannot start %1 (a folder on its way "
                                                "closed to other users?): %2")
                                     .arg(QStringLiteral(TARVO_POS_EXE), probe.errors)));
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
        const QByteArray before = readAll(path);
        QVERIFY(!before.isEmpty());

        const Run run = runProgram(root, runner, {QStringLiteral("--smoke-test")});
        QVERIFY2(run.finished && run.exitCode == 1,
                 qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.errors)));
        QVERIFY2(run.errors.contains(
                     QStringLiteral("File database \"%1\" tidak dapat dibuka: file hanya dapat "
                                    "dibaca (read-only)")
                         .arg(QDir::toNativeSeparators(path))),
                 qPrintable(run.errors));
        QCOMPARE(readAll(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }
};

QTEST_GUILESS_MAIN(TestBadDatabaseStart)
#include "test_bad_database_start.moc"
