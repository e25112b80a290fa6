// A day at the till against a real tarvo-cloud (a login with "remember me", a sale, a sync and a
// backup in every format) leaves the token and the password in the secure store only: not in
// the data folder, the settings file, the backups or the log, and not in the service's own
// database either.

#include "cloud_server_process.h"
#include "core/backup/backup_export.h"
#include "core/backup/backup_format.h"
#include "core/controllers/auth_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/models/produk.h"
#include "core/platform/clock.h"
#include "core/platform/settings_preferences.h"
#include "core/registry/service_registry.h"
#include "core/services/api_service.h"
#include "core/services/remembered_login_service.h"
#include "core/services/secure_storage_service.h"
#include "core/services/sync_service.h"
#include "memory_secure_store.h"
#include "recording_notifier.h"
#include "task_outcome.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kEmail = QStringLiteral("pemilik@toko.id");
const QString kPassword = QStringLiteral("Sandi-Rahasia-9137");

QFile* logFile = nullptr;
QtMessageHandler previousHandler = nullptr;

// Every debug, warning and info line of the run goes to a log file as well, as a program that
// logs to a file would keep it.
void logToFile(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (logFile) {
        logFile->write(message.toUtf8() + '\n');
        logFile->flush();
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

template <class T> std::shared_ptr<TaskOutcome<T>> finish(QCoro::Task<T>&& task) {
    auto outcome = track(std::move(task));
    if (!QTest::qWaitFor([&] { return outcome->done; }, 30000))
        qFatal("task did not end");
    return outcome;
}

// The files under `folder` holding `secret`, as UTF-8 or as UTF-16.
QStringList filesHolding(const QString& folder, const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found << file.fileName();
    }
    return found;
}

} // namespace

class TestSecretsAtRest final : public QObject {
    Q_OBJECT

private slots:
    void tokenAndPasswordLiveOnlyInTheSecureStore() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile log(root.filePath(QStringLiteral("logs/tarvo.log")));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("logs"))));
        QVERIFY(log.open(QIODevice::WriteOnly));
        logFile = &log;
        previousHandler = qInstallMessageHandler(logToFile);
        // Everything the till logs, with the details a debugging user would switch on.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));

        CloudServerProcess cloud;
        QVERIFY(cloud.addUser(kEmail, QStringLiteral("Pemilik"), 1, kPassword));
        QVERIFY2(cloud.start(), qPrintable(cloud.errorString()));

        QString token;
        {
            ServiceRegistry registry;
            registry.put<Notifier>(std::make_unique<RecordingNotifier>());
            registry.put<Clock>(std::make_unique<SystemClock>());
            registry.put<Preferences>(std::make_unique<SettingsPreferences>(
                root.filePath(QStringLiteral("config/Tarvo POS.ini"))));
            auto& secureStore = static_cast<MemorySecureStore&>(
                registry.put<SecureStore>(std::make_unique<MemorySecureStore>()));
            auto& helper = registry.put(std::make_unique<DatabaseHelper>(
                root.filePath(QStringLiteral("data/Tarvo POS/pos_database.db"))));
            registry.put(std::make_unique<ApiService>(registry, cloud.origin()));
            auto& sync = registry.put(std::make_unique<SyncService>(registry));
            auto& auth = registry.put(std::make_unique<AuthController>(registry));
            QTRY_VERIFY_WITH_TIMEOUT(!auth.isCheckingSession(), 10000);

            // The login screen's steps: log in, then remember the email and the password.
            auto loggedIn = finish(auth.login(kEmail, kPassword));
            QVERIFY(loggedIn->value.value_or(false));
            finish(RememberedLoginService(registry).save(kEmail, kPassword, true));
            token = secureStore.values().value(SecureStorageService::tokenKey());
            QVERIFY(!token.isEmpty());
            QCOMPARE(secureStore.values().value(RememberedLoginService::savedPasswordKey()),
                     kPassword);

            // A sale, priced by the service.
            QSqlDatabase db = helper.database();
            sql::exec(db, QStringLiteral("INSERT INTO kategori (id_kategori, nama_kategori) "
                                         "VALUES (1, 'Minuman')"));
            sql::exec(db, QStringLiteral("INSERT INTO produk (id_produk, id_kategori, "
                                         "nama_produk, harga_beli, harga_jual, stok) "
                                         "VALUES (1, 1, 'Teh Botol', 3000, 4000, 50)"));
            auto& till = registry.put(std::make_unique<TransaksiController>(registry));
            till.addToCart(Produk::fromMap(
                *sql::selectOne(db, QStringLiteral("SELECT * FROM produk WHERE id_produk = 1"))));
            till.setUangBayar(10000);
            finish(till.prosesTransaksi());
            QVERIFY(till.cart().isEmpty());

            // A sync of everything, then a backup in every format.
            auto synced = finish(sync.syncAll());
            QVERIFY(!synced->error);
            QCOMPARE(sql::selectOne(db, QStringLiteral("SELECT is_synced FROM penjualan"))
                         ->first()
                         .toLongLong(),
                     1);
            for (const BackupFormat format :
                 {BackupFormat::Json, BackupFormat::Sql, BackupFormat::Csv}) {
                BackupRequest request;
                request.tables = backup_format::restoreTables();
                request.format = format;
                request.at = QDateTime::currentDateTime();
                request.folder = root.filePath(QStringLiteral("Downloads"));
                request.fileName = QStringLiteral("backup_tarvo_pos_%1").arg(int(format));
                backup_export::writeBackup(db, request);
            }
            // The program ends: its connection closes, the settings are written out.
        }
        qInstallMessageHandler(previousHandler);
        logFile = nullptr;
        log.close();
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("config/Tarvo POS.ini"))));
        QVERIFY(log.size() > 0);

        // The search does read those files: the remembered email is in the settings file.
        QVERIFY(filesHolding(root.path(), kEmail)
                    .contains(root.filePath(QStringLiteral("config/Tarvo POS.ini"))));
        for (const QString& secret : {token, kPassword}) {
            const QStringList found = filesHolding(root.path(), secret);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u", ")));
        }

        // The service keeps neither the token nor the password as they are.
        cloud.stop();
        const QString serviceFolder = QFileInfo(cloud.databasePath()).absolutePath();
        QVERIFY(QFile::exists(cloud.databasePath()));
        for (const QString& secret : {token, kPassword}) {
            const QStringList found = filesHolding(serviceFolder, secret);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u", ")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecretsAtRest)
#include "test_secrets_at_rest.moc"
