/*
 * Runs scheduled and on-demand backups. onInit loads the stored schedule and last-run time, then
 * _scheduleNext starts a one-minute timer only while the schedule is enabled and checks at once;
 * each check asks isDue and, when due, starts runBackup without waiting for it. runBackup refuses
 * a second concurrent run, has _doBackup write the file on a background thread with progress
 * posted back to the application's thread, and then stores the last-run time. The shared m_alive
 * flag, cleared by the destructor, lets coroutines and queued progress calls that outlive the
 * service return without touching it.
 */
#include "core/services/auto_backup_service.h"

#include "core/backup/backup_format.h"
#include "core/database/db_helper.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/platform/preferences.h"
#include "core/registry/service_registry.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace {

void console(const QString& line) {
    qDebug().noquote() << QStringLiteral("[AutoBackup] ") + line;
}

// Text longer than 23 characters that fails to parse is cut to its first 23, which in the
// yyyy-MM-ddTHH:mm:ss.zzz form keeps the milliseconds; text that is still unreadable gives
// nothing, so the backup counts as never run.
std::optional<QDateTime> parseLocal(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The stored form carries microseconds; Qt reads at most milliseconds.
    if (!parsed.isValid() && text.size() > 23)
        parsed = QDateTime::fromString(text.left(23), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Built as midnight plus seconds because QTime(hour, minute) would be invalid for such values;
// hour 25, minute 0 gives 01:00 of the next day.
QDateTime at(const QDate& date, int hour, int minute) {
    // Out-of-range times roll over into the next day, as the stored schedule is not checked.
    return QDateTime(date, QTime(0, 0)).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

} // namespace

AutoBackupService::AutoBackupService(ServiceRegistry& registry, QObject* parent)
    : AutoBackupService(registry, UserFolders::of(QProcessEnvironment::systemEnvironment()),
                        parent) {}

AutoBackupService::AutoBackupService(ServiceRegistry& registry, UserFolders folders,
                                     QObject* parent)
    : QObject(parent), m_registry(registry), m_folders(std::move(folders)) {
    // Only the interval is set here; _scheduleNext starts the timer, and only when the schedule is
    // enabled.
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &AutoBackupService::_checkAndRun);
}

// Every pending coroutine and queued progress call holds a copy of this flag and checks it before
// touching the service.
AutoBackupService::~AutoBackupService() {
    *m_alive = false;
}

void AutoBackupService::onInit() {
    _loadConfig();
    _scheduleNext();
}

void AutoBackupService::onClose() {
    m_timer.stop();
}

// A registered Clock decides every "now" of the schedule and the last-run time; without one, the
// system's local time is used.
QDateTime AutoBackupService::now() const {
    const Clock* clock = m_registry.find<Clock>();
    return clock ? clock->now() : QDateTime::currentDateTime();
}

// Without a Preferences store the defaults and an empty last run stay, and neither signal is
// emitted.
void AutoBackupService::_loadConfig() {
    Preferences* preferences = m_registry.find<Preferences>();
    if (!preferences)
        return;
    if (preferences->contains(configKey())) {
        // Broken stored text keeps the defaults (scheduled backups off), silently.
        const QJsonDocument document =
            QJsonDocument::fromJson(preferences->value(configKey()).toString().toUtf8());
        if (document.isObject()) {
            try {
                m_config = AutoBackupConfig::fromJson(document.object());
            } catch (const AppError&) {
                m_config = AutoBackupConfig();
            }
        }
    }
    // An unreadable stored time leaves m_lastRun empty, so the next due schedule runs.
    if (preferences->contains(lastRunKey()))
        m_lastRun = parseLocal(preferences->value(lastRunKey()).toString());
    emit configChanged();
    emit lastRunChanged();
}

// The stored text is toJsonText's ordered compact form, which _loadConfig reads back through
// fromJson.
void AutoBackupService::saveConfig(const AutoBackupConfig& config) {
    m_config = config;
    emit configChanged();
    if (Preferences* preferences = m_registry.find<Preferences>())
        preferences->setValue(configKey(), QString::fromUtf8(config.toJsonText()));
    _scheduleNext();
}

// Stopping first keeps a repeated call from leaving a stale timer; the immediate check catches up
// a schedule already past, such as a night missed while the program was closed.
void AutoBackupService::_scheduleNext() {
    m_timer.stop();
    if (!m_config.enabled)
        return;
    m_timer.start();
    _checkAndRun();
}

// Example: 1 January gives (0 + 6) / 7 = 0, 2 to 8 January give 1, and 9 January gives 2, so weeks
// start on the weekday after 1 January, not on Monday.
int AutoBackupService::_weekNumber(const QDateTime& dateTime) {
    const qint64 days = QDate(dateTime.date().year(), 1, 1).daysTo(dateTime.date());
    return int((days + 6) / 7);
}

bool AutoBackupService::isDue(const AutoBackupConfig& config,
                              const std::optional<QDateTime>& lastRun, const QDateTime& now) {
    const QDate today = now.date();
    QDateTime scheduled;
    bool done = false;
    if (config.frequency == QLatin1String("daily")) {
        scheduled = at(today, config.hour, config.minute);
        done = lastRun && lastRun->date() == today;
    } else if (config.frequency == QLatin1String("weekly")) {
        // The scheduled date is the latest occurrence of the chosen weekday on or before today:
        // today Wednesday (3) with weekday 1 gives offset -2, this Monday; today Monday (1) with
        // weekday 5 gives 4 - 7 = -3, last Friday.
        const int weekdayToday = today.dayOfWeek();
        int offset = config.weekday - weekdayToday;
        if (weekdayToday < config.weekday)
            offset -= 7;
        scheduled = at(today.addDays(offset), config.hour, config.minute);
        // A run counts as done for the week by _weekNumber within the same year, not by the
        // Monday-based week used for the scheduled date.
        done = lastRun && lastRun->date().year() == today.year() &&
               _weekNumber(*lastRun) == _weekNumber(now);
    } else if (config.frequency == QLatin1String("monthly")) {
        // Example: dayOfMonth 15 on the 20th schedules the 15th at hour:minute, and it is due
        // unless a run already happened this month; before the 15th nothing is due.
        if (today.day() < config.dayOfMonth)
            return false;
        scheduled = at(QDate(today.year(), today.month(), 1).addDays(config.dayOfMonth - 1),
                       config.hour, config.minute);
        done = lastRun && lastRun->date().year() == today.year() &&
               lastRun->date().month() == today.month();
    } else {
        return false;
    }
    // Due only strictly after the scheduled moment and only when this period has no successful run
    // yet.
    return now > scheduled && !done;
}

void AutoBackupService::_checkAndRun() {
    // A check during a run, including a manual one, does nothing; the next minute's check looks
    // again.
    if (!m_config.enabled || m_isRunning)
        return;
    if (!isDue(m_config, m_lastRun, now()))
        return;
    console(QStringLiteral("Jadwal terlewat — jalankan catch-up backup"));
    // Not awaited; runBackup catches its own failures.
    runBackup(true);
}

void AutoBackupService::setRunning(bool running) {
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

// When a run is already going, this returns nothing at once and changes no state.
QCoro::Task<std::optional<QString>> AutoBackupService::runBackup(bool silent) {
    if (m_isRunning)
        co_return std::nullopt;
    setRunning(true);
    // The service may be gone when the write ends (the program closing); then nothing is left
    // to report to.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QString> written;
    try {
        const QString path = co_await _doBackup(m_config);
        // The file exists but the service is gone, so no last-run time is stored and no message is
        // shown.
        if (!*alive)
            co_return path;
        // Only a successful write moves the last-run time, so after a failed run the schedule
        // stays due and the next minute's check retries it.
        m_lastRun = now();
        if (Preferences* preferences = m_registry.find<Preferences>())
            preferences->setValue(lastRunKey(), Clock::toIso(*m_lastRun));
        emit lastRunChanged();
        if (silent)
            console(QStringLiteral("Backup otomatis berhasil: ") + path);
        else
            notify::sukses(m_registry, QStringLiteral("Backup berhasil disimpan ke:\n") + path);
        written = path;
    } catch (const std::exception& error) {
        if (!*alive)
            co_return std::nullopt;
        if (silent)
            console(QStringLiteral("Backup otomatis gagal: ") + errorText(error));
        else
            notify::error(m_registry, "[AutoBackup]",
                          QStringLiteral("Backup gagal: ") + errorText(error));
    }
    // Reached after success and after a caught failure alike, so the running flag is cleared
    // either way.
    setRunning(false);
    co_return written;
}

// config arrives by value, so the write uses the schedule as it stood when the run began even if
// saveConfig replaces m_config meanwhile.
QCoro::Task<QString> AutoBackupService::_doBackup(AutoBackupConfig config) {
    DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
    helper.database();
    BackupRequest request;
    request.tables = config.tables;
    request.format = backup_format::fromName(config.format);
    request.at = now();
    request.folder = downloadFolder(m_folders);
    request.fileName = backup_format::fileName(request.at, request.format);

    // Progress is reset and announced before the write starts, so a view never shows the previous
    // run's figures.
    m_progress = {};
    emit progressChanged();
    const std::shared_ptr<bool> alive = m_alive;
    // Named first: a temporary inside a co_await expression is destroyed twice by g++ 12.
    backup_export::ProgressFn report = [this, alive](const BackupProgress& progress) {
        // Runs on the writing thread: the figures go to the window's thread, to a service
        // that may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, progress] {
                if (!*alive)
                    return;
                m_progress = progress;
                emit progressChanged();
            },
            Qt::QueuedConnection);
    };
    // The future's result is the written file's path; a failure in the writing thread surfaces as
    // an exception at the co_await and reaches runBackup's catch.
    const QFuture<QString> written =
        backup_export::writeBackupInBackground(helper.filePath(), request, std::move(report));
    co_return co_await written;
}
