/*
 * Builds the "Sinkronisasi Data" card: a live status line, only when an AutoSyncService is
 * registered, a note, three action tiles and a SyncProgress bar. The status line follows
 * watchSyncStatus and is redrawn by refreshStatus from syncStatusOf, with colour and glyph from
 * sync_look. "Sync Sekarang" runs AutoSyncService::syncManual when present, else
 * SyncService::syncAll. The other two tiles ask for confirmation first and then go through
 * runLongWork, which toasts the start, success or failure. m_longWork counts running jobs, so the
 * progress stops only when the last one ends.
 */
#include "gui/views/setting/sync_section.h"

#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"
#include "core/services/auto_sync_service.h"
#include "core/services/sync_service.h"
#include "gui/theme/theme.h"
#include "gui/widgets/busy_spinner.h"
#include "gui/widgets/card.h"
#include "gui/widgets/confirm_dialog.h"
#include "gui/widgets/data_tile.h"
#include "gui/widgets/glyph_icon.h"
#include "gui/widgets/sync_progress.h"
#include "gui/widgets/sync_status_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Colours of the master-data and send-all tiles and of their confirm buttons.
const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kPurple(0x8E, 0x24, 0xAA);
// Tag passed with every error toast of this section.
const char* const kTag = "[Sync]";

// Icon and title share one colour; the tile is appended to `column` in call order.
DataTile* addTile(QVBoxLayout* column, QWidget* parent, const QString& objectName,
                  GlyphIcon::Glyph glyph, const QColor& color, const QString& title,
                  const QString& description) {
    auto* tile = new DataTile(GlyphIcon::icon(glyph, color, 24), color, title, description, parent);
    tile->setObjectName(objectName);
    tile->setTitleColor(color);
    column->addWidget(tile);
    return tile;
}

} // namespace

// SyncService is fetched with get while AutoSyncService comes from find and may be null; when null
// the status widgets are never built and stay null.
SyncSection::SyncSection(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_sync(registry.get<SyncService>()),
      m_autoSync(registry.find<AutoSyncService>()) {
    setObjectName(QStringLiteral("syncSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("sinkronisasiCard"));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* symbol = new QLabel(card);
    symbol->setPixmap(
        GlyphIcon::pixmap(GlyphIcon::Glyph::Sync, Theme::seed(), 24, devicePixelRatioF()));
    header->addWidget(symbol);
    auto* heading = new QLabel(QStringLiteral("Sinkronisasi Data"), card);
    heading->setObjectName(QStringLiteral("sinkronisasiHeading"));
    heading->setProperty("role", QStringLiteral("heading"));
    header->addWidget(heading, 1);
    column->addLayout(header);

    if (m_autoSync) {
        m_statusBox = new QWidget(card);
        m_statusBox->setObjectName(QStringLiteral("syncStatusBox"));
        // Without this a plain QWidget does not paint the #syncStatusBox background that
        // refreshStatus sets.
        m_statusBox->setAttribute(Qt::WA_StyledBackground, true);
        auto* row = new QHBoxLayout(m_statusBox);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        m_statusSpinner = new BusySpinner(18, m_statusBox);
        m_statusSpinner->setObjectName(QStringLiteral("syncStatusSpinner"));
        m_statusSpinner->setColor(sync_look::color(SyncStatus::Syncing));
        m_statusSpinner->setAccessibleName(QStringLiteral("Sedang sinkronisasi..."));
        row->addWidget(m_statusSpinner);
        m_statusSymbol = new QLabel(m_statusBox);
        m_statusSymbol->setObjectName(QStringLiteral("syncStatusSymbol"));
        m_statusSymbol->setFixedSize(20, 20);
        row->addWidget(m_statusSymbol);
        m_statusText = new QLabel(m_statusBox);
        m_statusText->setObjectName(QStringLiteral("syncStatusText"));
        // Plain text, so an error message from lastError is shown as written and never parsed as
        // markup.
        m_statusText->setTextFormat(Qt::PlainText);
        m_statusText->setWordWrap(true);
        m_statusText->setFont(Theme::font(14, QFont::DemiBold));
        row->addWidget(m_statusText, 1);
        column->addWidget(m_statusBox);
        // Redrawn on each status change; the direct call fills the line before the first change
        // arrives.
        watchSyncStatus(*m_autoSync, this, [this] { refreshStatus(); });
        refreshStatus();
    }

    auto* note = new QLabel(QStringLiteral("Transaksi baru otomatis dikirim ke server. Gunakan "
                                           "opsi di bawah untuk kebutuhan khusus."),
                            card);
    note->setObjectName(QStringLiteral("syncNote"));
    note->setWordWrap(true);
    note->setFont(Theme::font(13, QFont::Normal));
    note->setStyleSheet(Theme::css(QStringLiteral("color: @onSurfaceVariant;")));
    column->addWidget(note);

    DataTile* now =
        addTile(column, card, QStringLiteral("syncSekarangTile"), GlyphIcon::Glyph::Sync,
                sync_look::color(SyncStatus::Syncing), QStringLiteral("Sync Sekarang"),
                QStringLiteral("Push transaksi pending + pull data terbaru dari server"));
    // syncNow returns a task, so it is started from a lambda and the task is not awaited.
    connect(now, &QPushButton::clicked, this, [this] { syncNow(); });
    DataTile* master =
        addTile(column, card, QStringLiteral("perbaruiMasterDataTile"), GlyphIcon::Glyph::Inventory,
                kTeal, QStringLiteral("Perbarui Master Data"),
                QStringLiteral("Ambil produk, kategori, member, supplier terbaru dari server"));
    connect(master, &QPushButton::clicked, this, &SyncSection::askRefreshMasterData);
    DataTile* all =
        addTile(column, card, QStringLiteral("kirimSemuaDataTile"), GlyphIcon::Glyph::CloudUpload,
                kPurple, QStringLiteral("Kirim Semua Data ke Server"),
                QStringLiteral("Untuk setup perangkat baru atau migrasi — kirim semua data lokal"));
    connect(all, &QPushButton::clicked, this, &SyncSection::askSendAll);

    // start and stop are driven by beginLongWork and endLongWork.
    m_progress = new SyncProgress(m_sync, card);
    column->addWidget(m_progress);
}

// Whole minutes from moment to now, truncated. For 22:00 seen at 23:30: 5400 s gives 90 minutes,
// so 1 hour and "1 jam lalu". From 24 hours on it shows day/month and time without the year; a
// moment after now gives negative minutes and so "baru saja".
QString SyncSection::fmtTime(const QDateTime& moment, const QDateTime& now) {
    const qint64 minutes = moment.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("baru saja");
    if (minutes < 60)
        return QStringLiteral("%1 menit lalu").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1 jam lalu").arg(hours);
    return QStringLiteral("%1/%2 %3")
        .arg(moment.date().day())
        .arg(moment.date().month())
        .arg(moment.time().toString(QStringLiteral("HH:mm")));
}

// Empty when the status line was never built.
QString SyncSection::statusText() const {
    return m_statusText ? m_statusText->text() : QString();
}

void SyncSection::refreshStatus() {
    if (!m_autoSync)
        return;
    // The switch covers all four statuses, so text is always set before it is drawn.
    const SyncStatus status = syncStatusOf(*m_autoSync);
    QString text;
    switch (status) {
    case SyncStatus::Syncing:
        text = QStringLiteral("Sedang sinkronisasi...");
        break;
    case SyncStatus::Failed:
        text = QStringLiteral("Sync terakhir gagal: ") + m_autoSync->lastError();
        break;
    case SyncStatus::Synced:
        // An invalid time means no sync has finished yet.
        if (!m_autoSync->lastSyncTime().isValid()) {
            text = QStringLiteral("Auto sync aktif");
        } else {
            // A registered Clock takes the place of the system time.
            const Clock* clock = m_registry.find<Clock>();
            const QDateTime now = clock ? clock->now() : QDateTime::currentDateTime();
            text = QStringLiteral("Tersinkron • ") + fmtTime(m_autoSync->lastSyncTime(), now);
        }
        break;
    case SyncStatus::Pending:
        text = QString::number(m_autoSync->pendingCount()) +
               QStringLiteral(" transaksi menunggu sync");
        break;
    }
    const QColor color = sync_look::color(status);
    const bool syncing = status == SyncStatus::Syncing;
    // The spinner and the symbol take turns: exactly one shows for any status.
    m_statusSpinner->setVisible(syncing);
    m_statusSymbol->setVisible(!syncing);
    if (!syncing)
        m_statusSymbol->setPixmap(
            GlyphIcon::pixmap(sync_look::glyph(status), color, 20, devicePixelRatioF()));
    m_statusText->setText(text);
    m_statusText->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // Tints the box with the status colour at alpha 22 of 255, behind text in the full colour.
    m_statusBox->setStyleSheet(
        QStringLiteral("#syncStatusBox { background: rgba(%1, %2, %3, 22); border-radius: 10px; }")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
}

QCoro::Task<void> SyncSection::syncNow() {
    // Kept as a local so the error toast after the await does not go through a member of this.
    ServiceRegistry& registry = m_registry;
    notify::info(registry, QStringLiteral("Memulai sinkronisasi..."));
    // With auto sync its own run reports the result; only the fallback path catches errors here.
    if (AutoSyncService* autoSync = m_autoSync) {
        // The run's own toasts report how it went.
        co_await autoSync->syncManual();
        co_return;
    }
    try {
        co_await m_sync.syncAll();
    } catch (const std::exception& error) {
        notify::error(registry, kTag, errorText(error));
    }
}

void SyncSection::askRefreshMasterData() {
    // The callback runs only on "Ya, Perbarui"; cancelling does nothing.
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this, QStringLiteral("perbaruiMasterDataDialog"), QStringLiteral("Perbarui Master Data"),
        QStringLiteral("Ambil data produk, kategori, member, dan supplier terbaru dari server? "
                       "Data lokal akan diperbarui."),
        QStringLiteral("Ya, Perbarui"), [this] { refreshMasterData(); });
    dialog->setTitleGlyph(GlyphIcon::Glyph::Info, sync_look::color(SyncStatus::Syncing));
    dialog->setConfirmColor(kTeal);
}

void SyncSection::askSendAll() {
    // sendAll runs only after "Ya, Kirim Semua".
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this, QStringLiteral("kirimSemuaDataDialog"), QStringLiteral("Kirim Semua Data"),
        QStringLiteral("Ini akan mengirim SEMUA data lokal (produk, kategori, member, supplier, "
                       "dan seluruh transaksi) ke server. Gunakan ini saat setup perangkat baru "
                       "atau migrasi data. Lanjutkan?"),
        QStringLiteral("Ya, Kirim Semua"), [this] { sendAll(); });
    dialog->setTitleGlyph(GlyphIcon::Glyph::WarningTriangle, sync_look::color(SyncStatus::Pending));
    dialog->setConfirmColor(kPurple);
}

// Pulls data, then the setting; if pullData throws, pullSetting is skipped and runLongWork reports
// the failure.
QCoro::Task<void> SyncSection::refreshMasterData() {
    co_await runLongWork(
        QStringLiteral("Mengambil master data dari server..."),
        [](SyncService& sync) -> QCoro::Task<void> {
            co_await sync.pullData();
            co_await sync.pullSetting();
        },
        QStringLiteral("Master data berhasil diperbarui"));
}

QCoro::Task<void> SyncSection::sendAll() {
    co_await runLongWork(
        QStringLiteral("Mengirim semua data ke server..."),
        [](SyncService& sync) -> QCoro::Task<void> { co_await sync.pushAllData(); },
        QStringLiteral("Semua data berhasil dikirim ke server"));
}

// The strings are taken by value so the coroutine frame owns them across the suspension.
QCoro::Task<void> SyncSection::runLongWork(QString startText, LongWork work, QString doneText) {
    // The section may be destroyed during the await; toasts still go through the local registry,
    // and endLongWork runs only while the section exists.
    QPointer<SyncSection> self(this);
    ServiceRegistry& registry = m_registry;
    notify::info(registry, startText);
    beginLongWork(startText);
    try {
        // Success is toasted only when every step of `work` finished without throwing.
        co_await work(m_sync);
        notify::sukses(registry, doneText);
    } catch (const std::exception& error) {
        notify::error(registry, kTag, QStringLiteral("Gagal: ") + errorText(error));
    }
    if (self)
        endLongWork();
}

// Counting lets overlapping jobs, such as a master-data pull and a send-all, share one progress
// bar that keeps running until both are done.
void SyncSection::beginLongWork(const QString& text) {
    ++m_longWork;
    m_progress->start(text);
}

void SyncSection::endLongWork() {
    // Clamps to zero so an extra end call cannot leave the count negative.
    if (--m_longWork <= 0) {
        m_longWork = 0;
        m_progress->stop();
    }
}
