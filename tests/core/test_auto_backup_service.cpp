/*
 * Tests AutoBackupService in two ways: data tables for the pure isDue and _weekNumber rules, and
 * whole backup runs against a TestEnv whose fake clock, preferences, database and notifier the
 * service reaches through the registry. Each test gets a fresh environment from init. Stored
 * preferences and the clock are set before start() registers the service, because the service
 * reads its stored config when it is built and may begin a catch-up run at once. runNow drives one
 * backup and waits on its tracked outcome. cleanup waits for any run to end before the environment
 * is destroyed, and two scoped helpers capture log lines and simulate a full disk.
 */
#include "core/backup/backup_format.h"
#include "core/database/sql.h"
#include "core/services/auto_backup_service.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using Kind = Notifier::Kind;

namespace {

// Builds a local date-time; seconds default to zero, so most rows only name the hour and minute.
QDateTime on(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// An absent last run, for rows where no backup has happened yet.
std::optional<QDateTime> never() {
    return std::nullopt;
}

// Enabled config with the given frequency; hour and minute keep their defaults, 22:00 as the
// config test shows, and the isDue rows rely on that time.
AutoBackupConfig schedule(const QString& frequency, int weekday = 1, int dayOfMonth = 1) {
    AutoBackupConfig config;
    config.enabled = true;
    config.frequency = frequency;
    config.weekday = weekday;
    config.dayOfMonth = dayOfMonth;
    return config;
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Debug-console lines of the scheduler, caught while the object lives.
class ConsoleLines final {
public:
    // Clearing here keeps lines logged during an earlier test out of this one's list.
    ConsoleLines() {
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                // Pool threads may log too.
                const QMutexLocker lock(&s_mutex);
                s_lines << text;
            });
    }
    // Puts back whichever handler was active before, so normal logging resumes once the object is
    // gone.
    ~ConsoleLines() { qInstallMessageHandler(m_previous); }
    // Returns a copy taken under the lock, so callers can scan it while pool threads keep
    // appending.
    QStringList lines() const {
        const QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    // Static because the handler must be a capture-free lambda to convert to a QtMessageHandler
    // pointer, so it cannot reach instance members.
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Lets writes beyond `bytes` fail as on a full disk while the object lives.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of terminating
        // the test process, so the service sees an ordinary failed write.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the saved pair lets the destructor put both values back.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

} // namespace

class TestAutoBackupService final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void isDue_data();
    void isDue();
    void weekNumber_data();
    void weekNumber();
    void configHoldingOnlyEnabledTakesTheDefaults();
    void brokenStoredConfigKeepsTheDefaults_data();
    void brokenStoredConfigKeepsTheDefaults();
    void savedConfigIsStoredWithItsKeysInOrder();
    void catchUpAtStartWritesTheMissedBackup();
    void backupNowReportsThePathAndSetsTheLastRun();
    void twoBackupsInOneMinuteLeaveTheSecond();
    void backupGoesToTheDocumentsFolderWithoutDownloads();
    void tableThatCannotBeReadFailsTheBackupAndKeepsTheOldFile();
    void failedWriteLeavesThePreviousBackupIntact();
    void secondRunWhileOneIsGoingDoesNothing();

private:
    AutoBackupService& start();
    // Passed to the service as its platform Downloads folder; init creates it, so backups land
    // there unless a test removes it.
    QString backupFolder() const { return m_env->dir() + QStringLiteral("/Downloads"); }
    std::optional<QString> runNow(AutoBackupService& service);

    std::unique_ptr<TestEnv> m_env;
};

// A new TestEnv per test keeps preferences, database rows and backup files from leaking between
// tests.
void TestAutoBackupService::init() {
    m_env = std::make_unique<TestEnv>();
    QDir().mkpath(backupFolder());
}

// A run may still be going on pool threads, so this waits up to 20 s for it to stop before the
// environment it uses is torn down.
void TestAutoBackupService::cleanup() {
    if (auto* service = m_env->registry().find<AutoBackupService>())
        QTRY_VERIFY_WITH_TIMEOUT(!service->isRunning(), 20000);
    m_env.reset();
}

// The registry takes ownership and returns a reference valid until the environment is reset. The
// Documents folder is not created here; the documents-folder test shows the service writes there
// when Downloads is missing.
AutoBackupService& TestAutoBackupService::start() {
    UserFolders folders;
    folders.platformDownloads = backupFolder();
    folders.documents = m_env->dir() + QStringLiteral("/Documents");
    return m_env->registry().put(std::make_unique<AutoBackupService>(m_env->registry(), folders));
}

// Yields the backup path. It yields nothing when the run does not finish within 20 s or reports no
// path, as on failure. The outcome's value is itself optional, so both levels are checked.
std::optional<QString> TestAutoBackupService::runNow(AutoBackupService& service) {
    auto outcome = track(service.runBackup(false));
    if (!QTest::qWaitFor([&] { return outcome->done; }, 20000))
        return std::nullopt;
    return outcome->value ? *outcome->value : std::nullopt;
}

// Rows rely on the default 22:00 time. A daily run is due only strictly after 22:00 on a date with
// no earlier run, and a monthly run only strictly after 22:00 on or after its day, once per
// calendar month.
void TestAutoBackupService::isDue_data() {
    QTest::addColumn<AutoBackupConfig>("config");
    QTest::addColumn<std::optional<QDateTime>>("lastRun");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");

    const AutoBackupConfig daily = schedule("daily");
    // 23:10 with no last run is due; the catch-up test at start uses this same case.
    QTest::newRow("daily, started 23:10, none today")
        << daily << never() << on(2025, 3, 14, 23, 10) << true;
    QTest::newRow("daily, 21:00") << daily << never() << on(2025, 3, 14, 21, 0) << false;
    // Exactly 22:00:00 is not yet due, while 30 seconds later it is.
    QTest::newRow("daily, 22:00:00 is not after")
        << daily << never() << on(2025, 3, 14, 22, 0) << false;
    QTest::newRow("daily, 22:00:30") << daily << never() << on(2025, 3, 14, 22, 0, 30) << true;
    // A manual run earlier the same day counts, so the 22:00 run is skipped.
    QTest::newRow("daily, done by hand at 08:00")
        << daily << std::optional(on(2025, 3, 14, 8, 0)) << on(2025, 3, 14, 23, 0) << false;
    QTest::newRow("daily, last run yesterday")
        << daily << std::optional(on(2025, 3, 13, 22, 1)) << on(2025, 3, 14, 22, 1) << true;

    // 2025: 1 January a Wednesday; 6 January a Monday.
    const AutoBackupConfig monday = schedule("weekly", 1);
    // Weekly rows compare weeks as _weekNumber counts them: 6 January is in week 1 and 9 January
    // in week 2, so a Thursday check after the Monday run is due.
    QTest::newRow("weekly, Thursday after a Monday run in week 1")
        << monday << std::optional(on(2025, 1, 6, 22, 0)) << on(2025, 1, 9, 8, 0) << true;
    // The last run on 9 January and the check on 13 January both fall in week 2, so that Monday
    // counts as already done.
    QTest::newRow("weekly, Monday 13th in week 2 counts as done")
        << monday << std::optional(on(2025, 1, 9, 8, 1)) << on(2025, 1, 13, 23, 0) << false;
    QTest::newRow("weekly, no last run, after the last Monday")
        << monday << never() << on(2025, 1, 8, 9, 0) << true;
    // At 21:00 on a Monday nothing is due yet, even though the last run was in an earlier week.
    QTest::newRow("weekly, Monday before 22:00 waits for this Monday")
        << monday << std::optional(on(2025, 1, 2, 9, 0)) << on(2025, 1, 13, 21, 0) << false;
    // The last run on 30 December 2024 and the check on 2 January 2025 span a year change, and the
    // run is due.
    QTest::newRow("weekly, last run 30 December, check 2 January")
        << monday << std::optional(on(2024, 12, 30, 22, 5)) << on(2025, 1, 2, 9, 0) << true;
    // Weekday 7 is Sunday. On Saturday 15 March the most recent scheduled time is Sunday 9 March,
    // and a last run on 8 March leaves it due.
    QTest::newRow("weekly on Sunday, checked on a Saturday: last Sunday")
        << schedule("weekly", 7) << std::optional(on(2025, 3, 8, 9, 0)) << on(2025, 3, 15, 9, 0)
        << true;
    // A last run on 13 March has the same week number as the check on 15 March, so nothing is due.
    QTest::newRow("weekly on Sunday, same week number as the last run")
        << schedule("weekly", 7) << std::optional(on(2025, 3, 13, 9, 0)) << on(2025, 3, 15, 9, 0)
        << false;

    const AutoBackupConfig fifteenth = schedule("monthly", 1, 15);
    // Before the 15th nothing is due, even with no last run.
    QTest::newRow("monthly 15, now the 10th")
        << fifteenth << never() << on(2025, 3, 10, 23, 0) << false;
    QTest::newRow("monthly 15, 15th at 21:59")
        << fifteenth << never() << on(2025, 3, 15, 21, 59) << false;
    // One second past 22:00 on the 15th is due.
    QTest::newRow("monthly 15, 15th at 22:00:01")
        << fifteenth << never() << on(2025, 3, 15, 22, 0, 1) << true;
    // A run on 15 March covers a check on 20 March; a run in February does not.
    QTest::newRow("monthly 15, done this month")
        << fifteenth << std::optional(on(2025, 3, 15, 22, 1)) << on(2025, 3, 20, 9, 0) << false;
    QTest::newRow("monthly 15, done last month")
        << fifteenth << std::optional(on(2025, 2, 15, 22, 1)) << on(2025, 3, 20, 9, 0) << true;
    // Any frequency other than daily, weekly or monthly is never due.
    QTest::newRow("unknown frequency never runs")
        << schedule("hourly") << never() << on(2025, 3, 20, 23, 0) << false;
}

// isDue is static and takes the current time as an argument, so these rows need no clock or
// environment.
void TestAutoBackupService::isDue() {
    QFETCH(AutoBackupConfig, config);
    QFETCH(std::optional<QDateTime>, lastRun);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    QCOMPARE(AutoBackupService::isDue(config, lastRun, now), due);
}

void TestAutoBackupService::weekNumber_data() {
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<int>("week");
    // Week numbers used by the weekly rule: 1 January 2025 is week 0, 2 to 8 January are week 1,
    // and 9 January starts week 2; 31 December 2024 is week 53.
    QTest::newRow("1 January, late") << on(2025, 1, 1, 23, 0) << 0;
    QTest::newRow("2 January") << on(2025, 1, 2, 0, 0) << 1;
    QTest::newRow("6 January, Monday") << on(2025, 1, 6, 22, 0) << 1;
    QTest::newRow("8 January") << on(2025, 1, 8, 12, 0) << 1;
    QTest::newRow("9 January, Thursday") << on(2025, 1, 9, 0, 1) << 2;
    QTest::newRow("13 January, Monday") << on(2025, 1, 13, 22, 0) << 2;
    QTest::newRow("31 December of a leap year") << on(2024, 12, 31, 12, 0) << 53;
}

void TestAutoBackupService::weekNumber() {
    QFETCH(QDateTime, at);
    QFETCH(int, week);
    QCOMPARE(AutoBackupService::_weekNumber(at), week);
}

void TestAutoBackupService::configHoldingOnlyEnabledTakesTheDefaults() {
    // Only enabled is stored, so every other field must come from the defaults.
    m_env->preferences().setValue(AutoBackupService::configKey(), R"({"enabled": true})");
    m_env->clock().set(on(2025, 3, 14, 9, 0)); // before 22:00: nothing runs at start
    AutoBackupService& service = start();
    QVERIFY(service.config().enabled);
    QCOMPARE(service.config().frequency, QStringLiteral("daily"));
    QCOMPARE(service.config().hour, 22);
    QCOMPARE(service.config().minute, 0);
    QCOMPARE(service.config().format, QStringLiteral("json"));
    // The default table list is the one backup_format::restoreTables returns.
    QCOMPARE(service.config().tables, backup_format::restoreTables());
    // Enabled means the periodic check is on, yet at 09:00 no run has started.
    QVERIFY(service.isChecking());
    QVERIFY(!service.isRunning());
}

void TestAutoBackupService::brokenStoredConfigKeepsTheDefaults_data() {
    QTest::addColumn<QString>("stored");
    // Each row is either invalid JSON or has a field of the wrong type; any one of them makes the
    // service drop the whole stored config.
    QTest::newRow("not JSON") << "{enabled";
    QTest::newRow("not an object") << "[true]";
    QTest::newRow("hour as text") << R"({"enabled": true, "hour": "22"})";
    QTest::newRow("enabled as number") << R"({"enabled": 1})";
    QTest::newRow("tables not texts") << R"({"enabled": true, "tables": [1, 2]})";
}

void TestAutoBackupService::brokenStoredConfigKeepsTheDefaults() {
    QFETCH(QString, stored);
    m_env->preferences().setValue(AutoBackupService::configKey(), stored);
    // A last-run value that is not a timestamp is ignored, leaving no last run.
    m_env->preferences().setValue(AutoBackupService::lastRunKey(), "kemarin");
    AutoBackupService& service = start();
    // The full default config is kept, and it is not enabled, so no periodic check runs.
    QCOMPARE(service.config(), AutoBackupConfig());
    QVERIFY(!service.isChecking());
    QVERIFY(!service.lastRun());
}

void TestAutoBackupService::savedConfigIsStoredWithItsKeysInOrder() {
    AutoBackupService& service = start();
    // Saving must emit configChanged exactly once.
    QSignalSpy changed(&service, &AutoBackupService::configChanged);
    m_env->clock().set(on(2025, 3, 10, 9, 0)); // a Monday, before this Monday's 22:30
    AutoBackupConfig config;
    // copyWith sets only the named fields; the rest keep their defaults, such as hour 22, weekday
    // 1 and format json.
    config = config.copyWith({.enabled = true,
                              .frequency = QStringLiteral("weekly"),
                              .minute = 30,
                              .tables = QStringList{"produk", "setting"}});
    service.saveConfig(config);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(service.config(), config);
    QVERIFY(service.isChecking());
    // Stored as compact JSON in a fixed field order, which is not the alphabetical key order a
    // QJsonObject keeps.
    QCOMPARE(m_env->preferences().value(AutoBackupService::configKey()).toString(),
             QStringLiteral(R"({"enabled":true,"frequency":"weekly","hour":22,"minute":30,)"
                            R"("weekday":1,"dayOfMonth":1,"format":"json",)"
                            R"("tables":["produk","setting"]})"));
    // Turning it off again stops the checks.
    service.saveConfig(config.copyWith({.enabled = false}));
    QVERIFY(!service.isChecking());
}

void TestAutoBackupService::catchUpAtStartWritesTheMissedBackup() {
    // Installed before start(), so lines logged during the catch-up run are caught.
    ConsoleLines console;
    m_env->preferences().setValue(AutoBackupService::configKey(), R"({"enabled": true})");
    // Six fractional digits are stored; when read back, 123456 microseconds become 123
    // milliseconds, as the next comparison expects.
    m_env->preferences().setValue(AutoBackupService::lastRunKey(), "2025-03-13T22:00:05.123456");
    // One day after the last run and past 22:00, so the daily backup is overdue.
    m_env->clock().set(on(2025, 3, 14, 23, 10));
    AutoBackupService& service = start();
    QCOMPARE(service.lastRun(), std::optional(on(2025, 3, 13, 22, 0, 5).addMSecs(123)));
    // The catch-up run begins while the service is being built, so it is already running when
    // start() returns.
    QVERIFY(service.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!service.isRunning(), 20000);

    // The file name stamps the run time to the minute: 14 March 2025 at 23:10 gives 20250314_2310,
    // with the default json extension.
    const QString path = backupFolder() + QStringLiteral("/backup_tarvo_pos_20250314_2310.json");
    QVERIFY(QFile::exists(path));
    QCOMPARE(service.lastRun(), std::optional(on(2025, 3, 14, 23, 10)));
    // The last run is written back with six fractional digits, all zeros here because the fake
    // clock has none.
    QCOMPARE(m_env->preferences().value(AutoBackupService::lastRunKey()).toString(),
             QStringLiteral("2025-03-14T23:10:00.000000"));
    QVERIFY(console.lines().contains(
        QStringLiteral("[AutoBackup] Jadwal terlewat — jalankan catch-up backup")));
    // The logged path uses native separators.
    QVERIFY(console.lines().contains(QStringLiteral("[AutoBackup] Backup otomatis berhasil: ") +
                                     QDir::toNativeSeparators(path)));
    // Scheduled backups never show toasts.
    QVERIFY(m_env->notifier().isEmpty());

    // The next check in the same day does nothing.
    m_env->clock().advance(60 * 1000);
    // Called directly instead of waiting for the timer; the daily run for 14 March is already
    // done, so nothing starts.
    service._checkAndRun();
    QVERIFY(!service.isRunning());
}

void TestAutoBackupService::backupNowReportsThePathAndSetsTheLastRun() {
    // One category row, so the progress counters below end at 1 of 1.
    sql::exec(m_env->db(), "INSERT INTO kategori (nama_kategori) VALUES ('Minuman')");
    AutoBackupService& service = start();
    // Saved before the run, so the run uses csv and only these two tables.
    service.saveConfig(service.config().copyWith(
        {.format = QStringLiteral("csv"), .tables = QStringList{"kategori", "penjualan"}}));
    m_env->clock().set(on(2025, 3, 14, 8, 0));
    const auto path = runNow(service);
    const QString expected = QDir::toNativeSeparators(
        backupFolder() + QStringLiteral("/backup_tarvo_pos_20250314_0800.csv"));
    // A manual run returns the path in native separators and reports it through the notifier as a
    // success.
    QCOMPARE(path, std::optional(expected));
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Backup berhasil disimpan ke:\n") + expected);
    QCOMPARE(m_env->notifier().last().kind, Kind::Sukses);
    QCOMPARE(service.lastRun(), std::optional(on(2025, 3, 14, 8, 0)));
    const QByteArray csv = contentOf(expected);
    // Each CSV section starts with a table marker line and then the column header.
    QVERIFY(csv.startsWith("### TABLE: kategori ###\nid_kategori,nama_kategori,created_at,"));
    // penjualan has no rows, and an empty table gets no CSV section at all, as the format test
    // also shows.
    QVERIFY(!csv.contains("penjualan"));
    // Progress counts only rows of the chosen tables, here the single category row.
    QCOMPARE(service.progress().rowsDone, 1);
    QCOMPARE(service.progress().rowsTotal, 1);
}

void TestAutoBackupService::twoBackupsInOneMinuteLeaveTheSecond() {
    AutoBackupService& service = start();
    // Both runs fall in the minute 08:00, so they share one file name.
    m_env->clock().set(on(2025, 3, 14, 8, 0, 1));
    QVERIFY(runNow(service));
    sql::exec(m_env->db(), "INSERT INTO kategori (nama_kategori) VALUES ('Kedua')");
    m_env->clock().set(on(2025, 3, 14, 8, 0, 59));
    const auto second = runNow(service);
    QVERIFY(second);
    // The second run replaces the first file instead of adding one; its content carries the second
    // timestamp and the new row.
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files).size(), 1);
    const QByteArray json = contentOf(*second);
    QVERIFY(json.contains("\"backup_at\": \"2025-03-14T08:00:59.000000\""));
    QVERIFY(json.contains("\"nama_kategori\": \"Kedua\""));
}

void TestAutoBackupService::backupGoesToTheDocumentsFolderWithoutDownloads() {
    // With the Downloads folder gone, the service falls back to the Documents folder given in
    // start().
    QVERIFY(QDir(backupFolder()).removeRecursively());
    AutoBackupService& service = start();
    m_env->clock().set(on(2025, 3, 14, 8, 0));
    const auto path = runNow(service);
    QCOMPARE(path, std::optional(QDir::toNativeSeparators(
                       m_env->dir() + "/Documents/backup_tarvo_pos_20250314_0800.json")));
    QVERIFY(QFile::exists(*path));
}

void TestAutoBackupService::tableThatCannotBeReadFailsTheBackupAndKeepsTheOldFile() {
    AutoBackupService& service = start();
    m_env->clock().set(on(2025, 3, 14, 8, 0));
    const auto first = runNow(service);
    QVERIFY(first);
    const QByteArray old = contentOf(*first);

    // pengeluaran is in the default table list, so reading it now fails.
    sql::exec(m_env->db(), "DROP TABLE pengeluaran");
    QVERIFY(!runNow(service));
    QCOMPARE(m_env->notifier().last().kind, Kind::Error);
    // The message carries the table name followed by the database's error text.
    QCOMPARE(m_env->notifier().lastMessage(),
             QStringLiteral("Backup gagal: Tabel pengeluaran tidak dapat dibaca: "
                            "no such table: pengeluaran"));
    // Both runs are stamped 08:00 and target the same name, so the failure must leave the first
    // file's bytes alone and add no other file.
    QCOMPARE(contentOf(*first), old);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files),
             QStringList{QFileInfo(*first).fileName()});
    // The running flag is cleared after a failure too, so a later run can start.
    QVERIFY(!service.isRunning());
}

void TestAutoBackupService::failedWriteLeavesThePreviousBackupIntact() {
    // Enough rows that the file is far larger than the limit below.
    for (int i = 0; i < 300; ++i)
        sql::exec(m_env->db(), "INSERT INTO pengeluaran (deskripsi, nominal) VALUES (?, ?)",
                  {QStringLiteral("Biaya nomor %1").arg(i), 1000 + i});
    AutoBackupService& service = start();
    m_env->clock().set(on(2025, 3, 14, 8, 0));
    const auto first = runNow(service);
    QVERIFY(first);
    const QByteArray old = contentOf(*first);
    const std::optional<QDateTime> lastRun = service.lastRun();

    // Same minute as the first run, so the failing write targets the first file's name.
    m_env->clock().set(on(2025, 3, 14, 8, 0, 30));
    {
        // The limit holds only inside this scope; the JSON for 300 rows is larger than 4096 bytes,
        // so the write fails partway.
        const FileSizeLimit disk(4096);
        QVERIFY(!runNow(service));
    }
    QCOMPARE(m_env->notifier().last().kind, Kind::Error);
    QVERIFY(m_env->notifier().lastMessage().startsWith(QStringLiteral("Backup gagal: ")));
    QCOMPARE(contentOf(*first), old);
    QCOMPARE(QDir(backupFolder()).entryList(QDir::Files).size(), 1);
    // A failed run leaves the last run unchanged.
    QCOMPARE(service.lastRun(), lastRun);
}

void TestAutoBackupService::secondRunWhileOneIsGoingDoesNothing() {
    AutoBackupService& service = start();
    // Not awaited, so it is still running when the second call arrives.
    auto first = track(service.runBackup(false));
    QVERIFY(service.isRunning());
    auto second = track(service.runBackup(false));
    // The second call is refused at once: its outcome is already done, with a value that holds no
    // path.
    QVERIFY(second->done);
    QVERIFY(second->value.has_value());
    QVERIFY(!second->value->has_value());
    QTRY_VERIFY_WITH_TIMEOUT(first->done, 20000);
    // The first run still completes and yields a path.
    QVERIFY(first->value && *first->value);
}

// Runs the slots without a GUI application; the moc include supplies meta-object code for the
// Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestAutoBackupService)
#include "test_auto_backup_service.moc"
