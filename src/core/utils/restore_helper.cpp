/*
 * Runs the whole restore from a JSON backup as one coroutine. It picks a path through the
 * registry's FileChooser and has DatabaseRestore check the file. It then asks the caller's confirm
 * callback with a RestorePrompt, and restores with a safety backup path. Each early exit ends
 * quietly or with a toast: no chooser, an empty pick, an empty file, a refusal, no callback, or a
 * "no" answer. Every std::exception that reaches the outer catch becomes an error toast, so the
 * caller never sees one.
 */
#include "core/utils/restore_helper.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/file_chooser.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/services/database_restore.h"

#include <QFileInfo>

QCoro::Task<void> pickAndRestoreJson(ServiceRegistry& registry, RestoreConfirm confirm) {
    try {
        FileChooser* chooser = registry.find<FileChooser>();
        if (!chooser)
            co_return;
        const QString path =
            chooser->openFile(restore_helper::chooserTitle(), restore_helper::chooserFilter());
        if (path.isEmpty())
            co_return;
        const QFileInfo file(path);
        if (!file.exists())
            throw AppError(QStringLiteral("File tidak ditemukan: ") + path);
        // A file of zero bytes ends the flow with no message and no call to DatabaseRestore.
        if (file.size() == 0)
            co_return;

        DatabaseRestore& restore = registry.get<DatabaseRestore>();
        BackupFileInfo info;
        try {
            // Only a RestoreRefused thrown by the check is handled here, shown with its own
            // message. Any other error from the check goes on to the outer catch and its "Restore
            // gagal" toast.
            QCoro::Task<BackupFileInfo> checking = restore.checkFile(path);
            info = co_await std::move(checking);
        } catch (const RestoreRefused& refused) {
            notify::error(registry, "[Restore]", refused.message());
            co_return;
        }

        RestorePrompt prompt;
        prompt.fileName = file.fileName();
        prompt.backupAt = info.backupAt;
        // The safety path is worked out before asking, so the prompt can tell the user where the
        // current data will be saved.
        prompt.safetyBackupPath = restore.safetyBackupPath(path);
        // Without a confirm callback the flow stops after the check, and nothing is restored.
        if (!confirm)
            co_return;
        QCoro::Task<bool> answer = confirm(prompt);
        if (!co_await std::move(answer))
            co_return;

        notify::info(registry, QStringLiteral("Sedang merestore data..."));
        // The same safety path the prompt showed is handed to the restore, so the backup lands
        // where the user was told.
        QCoro::Task<void> restoring = restore.restoreFile(path, prompt.safetyBackupPath);
        co_await std::move(restoring);
        notify::sukses(registry, QStringLiteral("Data berhasil direstore dari ") + prompt.fileName);
    } catch (const std::exception& error) {
        notify::error(registry, "[Restore]", QStringLiteral("Restore gagal: ") + errorText(error));
    }
}
