#pragma once

#include "core/services/auto_backup_config.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

class AutoBackupService;
class BusySpinner;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QAbstractButton;
class QPushButton;
class ServiceRegistry;

// The "Backup Otomatis" card of the settings page: the last run, the switch, the schedule
// (frequency, weekday or day of the month, time, format, tables), when the next backup runs,
// "Backup Sekarang" and "Restore dari Backup JSON". It keeps no state of its own: it shows
// AutoBackupService and saves every change through saveConfig at once.
class AutoBackupSettingSection final : public QWidget {
    Q_OBJECT
public:
    AutoBackupSettingSection(ServiceRegistry& registry, QWidget* parent = nullptr);

    // "15 Mar 2025 pukul 22:00 (14j 35m lagi)": when the schedule runs next, seen from `now`.
    static QString _nextBackupText(const AutoBackupConfig& config, const QDateTime& now);
    // "Belum pernah backup otomatis" or "Terakhir backup: 14 Mar 2025, 22:00".
    static QString lastRunText(const std::optional<QDateTime>& lastRun);

    // What a tap on the time field does: the picker, then saveConfig with the chosen time.
    void pickTime();
    // What "Restore dari Backup JSON" does.
    void restoreFromJson();

private:
    QWidget* buildSchedule();
    QWidget* tileRow(const QList<QPair<QString, QString>>& choices, const QString& namePrefix,
                     QMap<QString, QAbstractButton*>& tiles, const QString& iconPrefix = {});
    void refresh();
    void save(const AutoBackupConfig::Changes& changes);
    void toggleTable(const QString& table, bool ticked);
    QDateTime now() const;

    ServiceRegistry& m_registry;
    AutoBackupService& m_service;
    QLabel* m_lastRun = nullptr;
    QCheckBox* m_switch = nullptr;
    QLabel* m_switchSubtitle = nullptr;
    QWidget* m_schedule = nullptr;
    QWidget* m_weekdayRow = nullptr;
    QWidget* m_dayOfMonthRow = nullptr;
    QComboBox* m_dayOfMonth = nullptr;
    QPushButton* m_timeField = nullptr;
    QLabel* m_nextBackup = nullptr;
    QPushButton* m_backupNow = nullptr;
    BusySpinner* m_backupSpinner = nullptr;
    QLabel* m_backupNowText = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_restore = nullptr;
    QMap<QString, QAbstractButton*> m_frequencyTiles;
    QMap<QString, QAbstractButton*> m_weekdayTiles;
    QMap<QString, QAbstractButton*> m_formatTiles;
    QMap<QString, QAbstractButton*> m_tableChips;
};
