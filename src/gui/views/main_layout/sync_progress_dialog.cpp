/*
 * Builds a card that cannot be dismissed, titled "Sinkronisasi dari Server", and places in it a
 * SyncProgress for the given service. The progress is started at once with its opening message, so
 * it shows as soon as the dialog exists.
 */
#include "gui/views/main_layout/sync_progress_dialog.h"

#include "gui/widgets/sync_progress.h"

#include <QColor>
#include <QFrame>
#include <QVBoxLayout>

SyncProgressDialog::SyncProgressDialog(QWidget* host, SyncService& sync)
    : BarrierDialog(host, 400) {
    setObjectName(QStringLiteral("syncProgressDialog"));
    setDismissible(false);
    addTitle(QStringLiteral("Sinkronisasi dari Server"), QStringLiteral("cloud_download"),
             QColor(0x21, 0x96, 0xF3));
    m_progress = new SyncProgress(sync, card());
    cardLayout()->addWidget(m_progress);
    m_progress->start(QStringLiteral("Memulai sinkronisasi data dengan server..."));
}
