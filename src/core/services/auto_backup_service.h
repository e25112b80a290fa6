#pragma once

#include "core/backup/backup_export.h"
#include "core/platform/download_folder.h"
#include "core/registry/service.h"
#include "core/services/auto_backup_config.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class ServiceRegistry;

// Writes a backup file by itself on a daily, weekly or monthly schedule while the program runs,
// and at once on request ("Backup Sekarang"). A schedule missed while the program was closed is
// caught up at the first check after start. The schedule and the time of the last successful
// run live in the preferences ("auto_backup_config", "auto_backup_last_run").
class AutoBackupService final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
public:
    static constexpr int kCheckIntervalMs = 60 * 1000;
    static QString configKey() { return QStringLiteral("auto_backup_config"); }
    static QString lastRunKey() { return QStringLiteral("auto_backup_last_run"); }

    // `folders`: where backups go (downloadFolder); the machine's own by default.
    explicit AutoBackupService(ServiceRegistry& registry, QObject* parent = nullptr);
    AutoBackupService(ServiceRegistry& registry, UserFolders folders, QObject* parent = nullptr);

    ~AutoBackupService() override;

    void onInit() override;
    void onClose() override;

    const AutoBackupConfig& config() const { return m_config; }
    std::optional<QDateTime> lastRun() const { return m_lastRun; }
    bool isRunning() const { return m_isRunning; }
    // How far the backup being written is.
    BackupProgress progress() const { return m_progress; }
    bool isChecking() const { return m_timer.isActive(); }

    // Makes `config` current at once, stores it and restarts the checks.
    void saveConfig(const AutoBackupConfig& config);
    // Writes one backup of the current schedule's tables and format. Returns the file's path,
    // or nothing when another run is going on or it failed. Silent: console lines only;
    // otherwise toasts.
    QCoro::Task<std::optional<QString>> runBackup(bool silent);

    // The checks that run every minute while scheduled backups are on.
    void _checkAndRun();
    // Whether a check at `now` starts a backup, by the schedule and the last run.
    static bool isDue(const AutoBackupConfig& config, const std::optional<QDateTime>& lastRun,
                      const QDateTime& now);
    // Whole days since 1 January of the year (00:00), divided by 7 and rounded up.
    static int _weekNumber(const QDateTime& dateTime);

signals:
    void configChanged();
    void lastRunChanged();
    void isRunningChanged();
    void progressChanged();

private:
    void _loadConfig();
    void _scheduleNext();
    QCoro::Task<QString> _doBackup(AutoBackupConfig config);
    QDateTime now() const;
    void setRunning(bool running);

    ServiceRegistry& m_registry;
    UserFolders m_folders;
    AutoBackupConfig m_config;
    std::optional<QDateTime> m_lastRun;
    bool m_isRunning = false;
    BackupProgress m_progress;
    QTimer m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
