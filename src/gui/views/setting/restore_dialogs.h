#pragma once

#include "core/utils/restore_helper.h"
#include "gui/views/main_layout/barrier_dialog.h"

#include <QCoroTask>

class QProgressBar;
class ServiceRegistry;

// "Konfirmasi Restore": the file, when it was made, the warning that every local row is
// replaced, and where the copy of the current data goes first. "Ya, Restore" accepts; "Batal"
// or a click beside the card rejects.
class RestoreConfirmDialog final : public BarrierDialog {
    Q_OBJECT
public:
    RestoreConfirmDialog(QWidget* host, const RestorePrompt& prompt);
};

// Shown while the chosen file is checked and while a restore writes, with the percent done: it
// cannot be dismissed, so nothing else is changed meanwhile.
class RestoreProgressDialog final : public BarrierDialog {
    Q_OBJECT
public:
    enum class Stage { Checking, Restoring };
    static QString checkingTitle() { return QStringLiteral("Memeriksa file backup..."); }
    static QString restoringTitle() { return QStringLiteral("Sedang merestore data..."); }

    RestoreProgressDialog(QWidget* host, Stage stage);
    QProgressBar* bar() const { return m_bar; }

private:
    QProgressBar* m_bar = nullptr;
};

// The JSON restore of the settings section and the welcome dialog: pickAndRestoreJson with the
// progress of the file's check, the confirmation and the progress of the restore shown over
// `host`'s window.
QCoro::Task<void> restoreFromBackupFile(QWidget* host, ServiceRegistry& registry);
