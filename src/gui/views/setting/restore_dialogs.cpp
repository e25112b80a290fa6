/*
 * Builds the confirmation and progress dialogs of a JSON restore and the coroutine that drives one
 * restore. RestoreConfirmDialog shows the prompt's file, its optional creation time, the warning
 * and the path of the safety copy, and maps its two buttons to accept and reject.
 * restoreFromBackupFile looks up DatabaseRestore and sets one StageFollower on the check and one
 * on the restore. It then hands pickAndRestoreJson a callback that opens RestoreConfirmDialog and
 * resolves true only on Accepted. Each follower opens a RestoreProgressDialog when its stage
 * starts, moves the bar as progress arrives, and removes the dialog when the stage ends or the
 * coroutine finishes.
 */
#include "gui/views/setting/restore_dialogs.h"

#include "core/registry/service_registry.h"
#include "core/services/database_restore.h"
#include "gui/theme/theme.h"
#include "gui/widgets/dialog_answer.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// kOrange colours both titles and the confirm button; kDarkOrange is the text colour of the
// warning box.
const QColor kOrange(0xEF, 0x6C, 0x00);
const QColor kDarkOrange(0xBF, 0x36, 0x0C);
} // namespace

RestoreConfirmDialog::RestoreConfirmDialog(QWidget* host, const RestorePrompt& prompt)
    : BarrierDialog(host, 460) {
    setObjectName(QStringLiteral("restoreConfirmDialog"));
    addTitle(QStringLiteral("Konfirmasi Restore"), QStringLiteral("warning_symbol"), kOrange);

    QLabel* file =
        addText(QStringLiteral("File: ") + prompt.fileName, QStringLiteral("restoreFile"));
    file->setFont(Theme::font(14, QFont::Bold));
    // backupAt is optional: without it no "Dibuat" row is added and the warning follows the file
    // name directly.
    if (prompt.backupAt) {
        QLabel* made =
            addText(QStringLiteral("Dibuat: ") + *prompt.backupAt, QStringLiteral("restoreDibuat"));
        made->setFont(Theme::font(12, QFont::Normal));
        made->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    }
    QLabel* warning =
        addText(QStringLiteral("⚠️ Semua data lokal saat ini akan diganti dengan data "
                               "dari file backup ini. Proses ini tidak bisa "
                               "dibatalkan."),
                QStringLiteral("restoreWarning"));
    warning->setStyleSheet(QStringLiteral("color: %1; background: #FFF3E0; border: 1px solid "
                                          "#FFCC80; border-radius: 8px; padding: 10px;")
                               .arg(kDarkOrange.name()));
    QLabel* safety =
        addText(QStringLiteral("Data saat ini disalin dulu ke:\n") + prompt.safetyBackupPath,
                QStringLiteral("restoreSafetyBackup"));
    safety->setFont(Theme::font(12, QFont::Normal));
    safety->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    // Lets the user select and copy the safety-copy path out of the dialog.
    safety->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* batal = addButton(QStringLiteral("Batal"), QStringLiteral("batalButton"));
    QPushButton* ya = addButton(QStringLiteral("Ya, Restore"), QStringLiteral("yaRestoreButton"));
    ya->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                     "border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                          .arg(kOrange.name()));
    // The dialog's result code is what answerOf hands back to the confirm callback in
    // restoreFromBackupFile.
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(ya, &QPushButton::clicked, this, &QDialog::accept);
}

RestoreProgressDialog::RestoreProgressDialog(QWidget* host, Stage stage)
    : BarrierDialog(host, 380) {
    const bool checking = stage == Stage::Checking;
    setObjectName(checking ? QStringLiteral("restoreCheckDialog")
                           : QStringLiteral("restoreProgressDialog"));
    // Not dismissible: the dialog goes away only when its StageFollower deletes it, at the end of
    // the stage or of the restore.
    setDismissible(false);
    const QString title = checking ? checkingTitle() : restoringTitle();
    addTitle(title, QStringLiteral("restore"), kOrange);
    m_bar = new QProgressBar(card());
    m_bar->setObjectName(QStringLiteral("restoreProgress"));
    // Percent scale; the bar sits at 0 until the stage's first progress signal arrives.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setAccessibleName(title);
    cardLayout()->addWidget(m_bar);
}

namespace {
// A progress dialog over `host` that follows one stage of the restore: shown while `running`
// says so, its bar set by `moved`.
class StageFollower final {
public:
    // With no DatabaseRestore nothing is connected, so no progress dialog ever appears and the
    // destructor's disconnects act on empty connections.
    template <class Running, class Moved>
    StageFollower(QWidget* host, DatabaseRestore* restore, RestoreProgressDialog::Stage stage,
                  Running running, Moved moved) {
        if (!restore)
            return;
        // Using `host` as context ends the connection if host is destroyed. A repeated true while
        // shown, or false while hidden, does nothing, so each stage has at most one dialog.
        m_shown = QObject::connect(restore, running, host, [this, host, stage](bool on) {
            if (on && !m_dialog) {
                m_dialog = new RestoreProgressDialog(host, stage);
                m_dialog->present();
            } else if (!on && m_dialog) {
                // Clearing the pointer lets a later true for the same stage open a fresh dialog.
                m_dialog->deleteLater();
                m_dialog = nullptr;
            }
        });
        m_moved = QObject::connect(restore, moved, host, [this](int percent) {
            if (m_dialog)
                m_dialog->bar()->setValue(percent);
        });
    }
    // Disconnects first so no handler can run on a destroyed follower, then removes any dialog
    // still open.
    ~StageFollower() {
        QObject::disconnect(m_shown);
        QObject::disconnect(m_moved);
        if (m_dialog)
            m_dialog->deleteLater();
    }
    // A copy would share connections whose lambdas capture the original's `this`.
    StageFollower(const StageFollower&) = delete;
    StageFollower& operator=(const StageFollower&) = delete;

private:
    // QPointer turns null if the dialog is destroyed elsewhere, for example together with host, so
    // the progress handler and the destructor skip it.
    QPointer<RestoreProgressDialog> m_dialog;
    QMetaObject::Connection m_shown;
    QMetaObject::Connection m_moved;
};
} // namespace

QCoro::Task<void> restoreFromBackupFile(QWidget* host, ServiceRegistry& registry) {
    // The coroutine may outlive host while it waits; the confirm callback checks the guard before
    // using host as the dialog's parent.
    QPointer<QWidget> guard(host);
    // find may return null; StageFollower then stays inert.
    auto* restore = registry.find<DatabaseRestore>();
    // A year's backup takes seconds to check and to restore: the window keeps painting and
    // shows how far each has come.
    const StageFollower checking(host, restore, RestoreProgressDialog::Stage::Checking,
                                 &DatabaseRestore::checkingChanged,
                                 &DatabaseRestore::checkProgressChanged);
    // Declared after `checking`, so it is destroyed first when the coroutine ends.
    const StageFollower restoring(host, restore, RestoreProgressDialog::Stage::Restoring,
                                  &DatabaseRestore::restoringChanged,
                                  &DatabaseRestore::progressChanged);
    // Resolves false without showing anything once host is gone.
    RestoreConfirm confirm = [guard](RestorePrompt prompt) -> QCoro::Task<bool> {
        if (!guard)
            co_return false;
        auto* dialog = new RestoreConfirmDialog(guard, prompt);
        dialog->present();
        // Accepted comes only from "Ya, Restore"; Batal and a click beside the card give Rejected.
        QCoro::Task<int> answer = answerOf(dialog);
        co_return co_await std::move(answer) == QDialog::Accepted;
    };
    // Both followers must stay alive across this await, so the progress dialogs follow the whole
    // pick, check and restore.
    QCoro::Task<void> running = pickAndRestoreJson(registry, std::move(confirm));
    co_await std::move(running);
}
