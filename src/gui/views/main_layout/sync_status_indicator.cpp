/*
 * Shows the sync state as a top-bar button. The constructor looks up the AutoSyncService in the
 * registry, creates a spinner and a pending badge as child overlays, and hooks refresh to every
 * status change. refresh maps the current status to a cloud glyph and colour, shows the spinner
 * only during a run, and sets the badge from the pending count. It also reuses
 * SyncStatusDialog::statusText for the tooltip and accessible name. placeOverlays centres the
 * spinner and pins the badge to the top-right corner; it runs on each refresh and resize, because
 * the badge's width follows its text. Each click opens a new SyncStatusDialog.
 */
#include "gui/views/main_layout/sync_status_indicator.h"

#include "core/registry/service_registry.h"
#include "core/services/auto_sync_service.h"
#include "gui/theme/theme.h"
#include "gui/views/main_layout/sync_status_dialog.h"
#include "gui/widgets/badge_label.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/glyph_icon.h"

namespace {

// Colours that stand out on the blue bar.
const QColor kRed(0xFF, 0x6B, 0x6B);
const QColor kBrightGreen(0x69, 0xF0, 0xAE);
const QColor kDimWhite(255, 255, 255, 140);
const QColor kOrange(0xFF, 0xB7, 0x4D);
const QColor kBadgeRed(0xE5, 0x39, 0x35);
// The badge has a fixed height, and its width never drops below that height.
constexpr int kBadgeHeight = 16;

} // namespace

SyncStatusIndicator::SyncStatusIndicator(ServiceRegistry& registry, QWidget* parent)
    : QToolButton(parent), m_autoSync(registry.find<AutoSyncService>()) {
    setObjectName(QStringLiteral("syncStatusIndicator"));
    setProperty("role", QStringLiteral("barIcon"));
    setFixedSize(kSize, kSize);
    setIconSize(QSize(kSymbolSize, kSymbolSize));
    setCursor(Qt::PointingHandCursor);

    m_spinner = new BusySpinner(18, this);
    m_spinner->setObjectName(QStringLiteral("syncStatusSpinner"));
    m_spinner->setColor(Qt::white);
    // Both overlays let mouse events pass through, so a click on the spinner or badge still
    // reaches the button and opens the dialog.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    m_badge = new BadgeLabel(QString(), Qt::white, kBadgeRed, this);
    m_badge->setObjectName(QStringLiteral("syncPendingBadge"));
    m_badge->setFont(Theme::font(10, QFont::Bold));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();

    // Without the service the button hides and nothing is connected. status() then reports Synced,
    // and openDetails returns null.
    if (!m_autoSync) {
        setVisible(false);
        return;
    }
    watchSyncStatus(*m_autoSync, this, [this] { refresh(); });
    connect(this, &QToolButton::clicked, this, &SyncStatusIndicator::openDetails);
    refresh();
}

QString SyncStatusIndicator::badgeText(int count) {
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

SyncStatus SyncStatusIndicator::status() const {
    return m_autoSync ? syncStatusOf(*m_autoSync) : SyncStatus::Synced;
}

void SyncStatusIndicator::refresh() {
    if (!m_autoSync)
        return;
    const SyncStatus current = status();
    switch (current) {
    case SyncStatus::Syncing:
        m_symbolColor = QColor();
        break;
    case SyncStatus::Failed:
        m_symbolColor = kRed;
        break;
    case SyncStatus::Synced:
        // Synced is split by whether any run has set a last sync time.
        m_symbolColor = m_autoSync->lastSyncTime().isValid() ? kBrightGreen : kDimWhite;
        break;
    case SyncStatus::Pending:
        m_symbolColor = kOrange;
        break;
    }
    // Pending, and also Syncing, fall to the upload cloud; for Syncing the icon is cleared anyway,
    // because its colour is invalid.
    const GlyphIcon::Glyph glyph = current == SyncStatus::Failed   ? GlyphIcon::Glyph::CloudOff
                                   : current == SyncStatus::Synced ? GlyphIcon::Glyph::CloudDone
                                                                   : GlyphIcon::Glyph::CloudUpload;
    setIcon(m_symbolColor.isValid() ? GlyphIcon::icon(glyph, m_symbolColor, kSymbolSize) : QIcon());
    m_spinner->setVisible(current == SyncStatus::Syncing);

    const int pending = m_autoSync->pendingCount();
    m_badge->setText(badgeText(pending));
    // The badge is hidden during a run, even when transactions wait, and also whenever the count
    // is zero.
    m_badge->setVisible(current != SyncStatus::Syncing && pending > 0);

    const QString text = SyncStatusDialog::statusText(*m_autoSync);
    setToolTip(text);
    setAccessibleName(text);
    // The overlays are placed again because the badge text, and so its width, may have changed.
    placeOverlays();
}

void SyncStatusIndicator::placeOverlays() {
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    const int badgeWidth =
        qMax(kBadgeHeight, m_badge->fontMetrics().horizontalAdvance(m_badge->text()) + 8);
    m_badge->setFixedSize(badgeWidth, kBadgeHeight);
    // The right edge sits flush with the button, 1 px below the top.
    m_badge->move(width() - badgeWidth, 1);
    // Raising the badge keeps it drawn above the spinner and the icon.
    m_badge->raise();
}

void SyncStatusIndicator::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    placeOverlays();
}

SyncStatusDialog* SyncStatusIndicator::openDetails() {
    if (!m_autoSync)
        return nullptr;
    // Each tap makes a new dialog, parented to the indicator.
    auto* dialog = new SyncStatusDialog(this, *m_autoSync);
    dialog->present();
    return dialog;
}
