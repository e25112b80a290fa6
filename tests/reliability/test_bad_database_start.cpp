// The program refuses a shop file it cannot trust (cut short, zeros over its middle, from a newer
// program), says why, and leaves the file byte for byte as it was.

#include "core/database/sql.h"
#include "damaged_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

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

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LOCALAPPDATA"), root.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("TARVO_CLOUD_URL"), QString());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TARVO_POS_EXE), {QStringLiteral("--smoke-test")});
        QVERIFY(program.waitForFinished(120000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == exitCode,
                 qPrintable(QStringLiteral("exit %1: %2").arg(program.exitCode()).arg(errors)));
        if (exitCode == 0)
            return;
        QVERIFY2(errors.contains(
                     QStringLiteral("File database \"%1\"").arg(QDir::toNativeSeparators(path))),
                 qPrintable(errors));
        if (!reason.isEmpty())
            QVERIFY2(errors.contains(reason), qPrintable(errors));
        QCOMPARE(readAll(path), before);
    }
};

QTEST_GUILESS_MAIN(TestBadDatabaseStart)
#include "test_bad_database_start.moc"
