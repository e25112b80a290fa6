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

// Shown while a restore writes: it cannot be dismissed, so nothing else is changed meanwhile.
class RestoreProgressDialog final : public BarrierDialog {
    Q_OBJECT
public:
    explicit RestoreProgressDialog(QWidget* host);
    QProgressBar* bar() const { return m_bar; }

private:
    QProgressBar* m_bar = nullptr;
};

// The JSON restore of the settings section and the welcome dialog: pickAndRestoreJson with the
// confirmation and the progress shown over `host`'s window.
QCoro::Task<void> restoreFromBackupFile(QWidget* host, ServiceRegistry& registry);
