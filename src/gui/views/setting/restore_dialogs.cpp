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
    safety->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* batal = addButton(QStringLiteral("Batal"), QStringLiteral("batalButton"));
    QPushButton* ya = addButton(QStringLiteral("Ya, Restore"), QStringLiteral("yaRestoreButton"));
    ya->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                     "border-radius: 8px; padding: 8px 16px; font-weight: 600; }")
                          .arg(kOrange.name()));
    connect(batal, &QPushButton::clicked, this, &QDialog::reject);
    connect(ya, &QPushButton::clicked, this, &QDialog::accept);
}

RestoreProgressDialog::RestoreProgressDialog(QWidget* host) : BarrierDialog(host, 380) {
    setObjectName(QStringLiteral("restoreProgressDialog"));
    setDismissible(false);
    addTitle(QStringLiteral("Sedang merestore data..."), QStringLiteral("restore"), kOrange);
    m_bar = new QProgressBar(card());
    m_bar->setObjectName(QStringLiteral("restoreProgress"));
    m_bar->setRange(0, 100);
    m_bar->setAccessibleName(QStringLiteral("Sedang merestore data..."));
    cardLayout()->addWidget(m_bar);
}

QCoro::Task<void> restoreFromBackupFile(QWidget* host, ServiceRegistry& registry) {
    QPointer<QWidget> guard(host);
    auto* restore = registry.find<DatabaseRestore>();
    QPointer<RestoreProgressDialog> progress;
    QMetaObject::Connection shown;
    QMetaObject::Connection moved;
    if (restore) {
        shown = QObject::connect(restore, &DatabaseRestore::restoringChanged, host,
                                 [&progress, host](bool restoring) {
                                     if (restoring && !progress) {
                                         progress = new RestoreProgressDialog(host);
                                         progress->present();
                                     } else if (!restoring && progress) {
                                         progress->deleteLater();
                                     }
                                 });
        moved = QObject::connect(restore, &DatabaseRestore::progressChanged, host,
                                 [&progress](int percent) {
                                     if (progress)
                                         progress->bar()->setValue(percent);
                                 });
    }
    RestoreConfirm confirm = [guard](RestorePrompt prompt) -> QCoro::Task<bool> {
        if (!guard)
            co_return false;
        auto* dialog = new RestoreConfirmDialog(guard, prompt);
        dialog->present();
        QCoro::Task<int> answer = answerOf(dialog);
        co_return co_await std::move(answer) == QDialog::Accepted;
    };
    QCoro::Task<void> running = pickAndRestoreJson(registry, std::move(confirm));
    co_await std::move(running);
    QObject::disconnect(shown);
    QObject::disconnect(moved);
    if (progress)
        progress->deleteLater();
}
