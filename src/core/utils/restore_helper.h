#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ServiceRegistry;

// What the restore's confirmation shows.
struct RestorePrompt {
    QString fileName;
    std::optional<QString> backupAt; // "backup_at" as stored, when the file has it
    QString safetyBackupPath;        // where the current data is saved before the restore
};

// Asks the user whether to go on; true for "Ya, Restore".
using RestoreConfirm = std::function<QCoro::Task<bool>(RestorePrompt prompt)>;

namespace restore_helper {
inline QString chooserTitle() {
    return QStringLiteral("Pilih file backup JSON");
}
inline QString chooserFilter() {
    return QStringLiteral("Backup JSON (*.json)");
}
} // namespace restore_helper

// The restore from a JSON backup that the user picks: file chooser, the checks with their
// refusals, the confirmation, then DatabaseRestore (from the registry) with its safety backup.
// Reports by toasts; nothing reaches the caller.
QCoro::Task<void> pickAndRestoreJson(ServiceRegistry& registry, RestoreConfirm confirm);
