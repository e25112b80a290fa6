/*
 * Builds the sync status dialog from one snapshot of an AutoSyncService. The constructor reads the
 * status, last sync time, pending count and syncing flag once, so the labels keep the values they
 * had when the dialog opened. The status row's glyph and colour come from sync_look for that
 * status, and its text comes from statusText, which SyncStatusIndicator also uses for its tooltip.
 * A manual run can be started only when none is going on, and it is reached through a guarded
 * pointer to the service.
 */
#include "gui/views/main_layout/sync_status_dialog.h"

#include "core/laporan/laba_rugi.h"
#include "core/services/auto_sync_service.h"
#include "core/sync/sync_status.h"
#include "gui/theme/theme.h"
#include "gui/widgets/sync_status_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a grey, word-wrapped label under the status row. Plain text format keeps any characters in
// the text, such as an error message, from being read as markup.
QLabel* greyLine(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(13, QFont::Normal));
    label->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    return label;
}

} // namespace

SyncStatusDialog::SyncStatusDialog(QWidget* host, AutoSyncService& autoSync)
    : BarrierDialog(host, 420), m_autoSync(&autoSync) {
    setObjectName(QStringLiteral("syncStatusDialog"));
    addTitle(QStringLiteral("Status Sinkronisasi"), QStringLiteral("sync"), Theme::seed());

    // The symbol and its colour both come from this single reading of the status.
    const SyncStatus status = syncStatusOf(autoSync);
    const QColor color = sync_look::color(status);
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(8);
    auto* symbol = new QLabel(card());
    symbol->setObjectName(QStringLiteral("syncStatusSymbol"));
    symbol->setPixmap(GlyphIcon::pixmap(sync_look::glyph(status), color, 20, devicePixelRatioF()));
    symbol->setFixedSize(20, 20);
    statusRow->addWidget(symbol, 0, Qt::AlignTop);
    auto* line = new QLabel(statusText(autoSync), card());
    line->setObjectName(QStringLiteral("syncStatusLine"));
    line->setWordWrap(true);
    line->setTextFormat(Qt::PlainText);
    line->setFont(Theme::font(14, QFont::DemiBold));
    // The colour changes with the status, so it is set from the colour's "#rrggbb" name rather
    // than through a fixed Theme::css token.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    statusRow->addWidget(line, 1);
    cardLayout()->addLayout(statusRow);

    // With no valid last sync time this line is left out entirely.
    if (autoSync.lastSyncTime().isValid())
        cardLayout()->addWidget(
            greyLine(QStringLiteral("Terakhir sync: ") + formatMoment(autoSync.lastSyncTime()),
                     QStringLiteral("syncLastTime"), card()));
    // The note is added only while at least one transaction waits; with a count of zero nothing is
    // added.
    if (autoSync.pendingCount() > 0)
        cardLayout()->addWidget(
            greyLine(QStringLiteral("Data ini tersimpan di lokal dan akan otomatis dikirim ke "
                                    "server saat ada koneksi."),
                     QStringLiteral("syncPendingNote"), card()));

    QPushButton* tutup = addButton(QStringLiteral("Tutup"), QStringLiteral("tutupSyncButton"));
    // Tutup closes with a rejected result; only the "Sync Sekarang" path accepts.
    connect(tutup, &QPushButton::clicked, this, &QDialog::reject);
    if (!autoSync.isSyncing()) {
        m_syncNow = addButton(QStringLiteral("Sync Sekarang"), QStringLiteral("syncNowButton"));
        m_syncNow->setIcon(GlyphIcon::icon(GlyphIcon::Glyph::Sync, Qt::white, 18));
        m_syncNow->setIconSize(QSize(18, 18));
        Theme::setPrimary(m_syncNow);
        // The lambda accepts first and calls syncManual afterwards. m_autoSync is a QPointer, so
        // if the service has been destroyed meanwhile the call is skipped instead of reaching a
        // dead object.
        connect(m_syncNow, &QPushButton::clicked, this, [this] {
            accept();
            // Not waited for: the run reports its outcome by its own toasts.
            if (m_autoSync)
                m_autoSync->syncManual();
        });
    }
}

// Pending has no case of its own that returns; it breaks out of the switch and reaches the count
// line below, so 3 waiting transactions give "3 transaksi belum ter-sync". Failed appends
// lastError after "Sync gagal: ", and an empty error leaves just the prefix.
QString SyncStatusDialog::statusText(const AutoSyncService& autoSync) {
    switch (syncStatusOf(autoSync)) {
    case SyncStatus::Syncing:
        return QStringLiteral("Sedang sinkronisasi...");
    case SyncStatus::Failed:
        return QStringLiteral("Sync gagal: ") + autoSync.lastError();
    case SyncStatus::Synced:
        return QStringLiteral("Semua data sudah tersinkron");
    case SyncStatus::Pending:
        break;
    }
    return QString::number(autoSync.pendingCount()) + QStringLiteral(" transaksi belum ter-sync");
}

// Only the day is zero-padded to width 2 in base 10. The year is printed as it is, the time uses
// the 24-hour "HH:mm" pattern, and the parts are taken from the QDateTime as stored, with no
// time-zone conversion here.
QString SyncStatusDialog::formatMoment(const QDateTime& moment) {
    const QDate day = moment.date();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(bulanSingkat(day.month()))
        .arg(day.year())
        .arg(moment.time().toString(QStringLiteral("HH:mm")));
}
