/*
 * Reads the dashboard figures and the master-data counts on a pool thread, through a reader
 * connection to the shop's database file, then applies them on the user-interface thread. load and
 * reloadCounts each take a sequence number before they suspend. When they resume, they apply a
 * result only if the controller still exists and no later run has started. A periodic timer and a
 * single-shot delay both trigger silent loads. listenControllers routes list changes either to
 * reloadCounts or to the delay, and reportFailure keeps silent refreshes from repeating the same
 * error toast.
 */
#include "core/controllers/dashboard_controller.h"

#include "core/controllers/kategori_controller.h"
#include "core/controllers/member_controller.h"
#include "core/controllers/pembelian_controller.h"
#include "core/controllers/pengeluaran_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/supplier_controller.h"
#include "core/controllers/transaksi_controller.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/exceptions/app_exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QCoroFuture>
#include <QPointer>

#include <functional>
#include <optional>

namespace {

constexpr const char* kTag = "[Dashboard]";

struct DashboardRead {
    DashboardFigures figures;
    MasterCounts counts;
};

// The shop's file for a reader connection of its own; the first call opens the program's
// connection, which creates or upgrades the file.
QString databaseFile(ServiceRegistry& registry) {
    DatabaseHelper& helper = registry.get<DatabaseHelper>();
    helper.database();
    return helper.filePath();
}

} // namespace

DashboardController::DashboardController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {
    m_refreshTimer.setInterval(kRefreshInterval);
    // Repeating timer: every tick runs a silent load, whether or not anything changed.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { load(/*silent=*/true); });
    // Single-shot, so each scheduleReload restarts the wait: with 600 ms, changes at 0, 400 and
    // 900 ms give one load at about 1500 ms.
    m_reloadDelay.setSingleShot(true);
    m_reloadDelay.setInterval(kReloadDelay);
    connect(&m_reloadDelay, &QTimer::timeout, this, [this] { load(/*silent=*/true); });
}

void DashboardController::onInit() {
    // The first load shows the spinner. Controllers registered after this point are picked up
    // later by resume.
    load();
    listenControllers();
    m_refreshTimer.start();
}

void DashboardController::onClose() {
    m_refreshTimer.stop();
    m_reloadDelay.stop();
}

void DashboardController::setRefreshInterval(std::chrono::milliseconds interval) {
    m_refreshTimer.setInterval(interval);
}

void DashboardController::setReloadDelay(std::chrono::milliseconds delay) {
    m_reloadDelay.setInterval(delay);
}

void DashboardController::setLoading(bool loading) {
    // Emits only on a real change, so bindings are not re-evaluated for nothing.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void DashboardController::setCounts(const MasterCounts& counts) {
    if (m_counts == counts)
        return;
    m_counts = counts;
    emit countsChanged();
}

QCoro::Task<void> DashboardController::load(bool silent) {
    // After co_await the controller may have been destroyed. The guard lets the coroutine notice
    // that instead of touching freed members.
    QPointer<DashboardController> self(this);
    // A load reads the counts too, so it also takes a counts number. If reloadCounts starts
    // meanwhile (load countsRun 5, reload takes 6), this load's counts are dropped but its figures
    // still apply.
    const quint64 run = ++m_latestLoad;
    const quint64 countsRun = ++m_latestCounts;
    if (!silent)
        setLoading(true);

    std::optional<DashboardRead> result;
    QString failure;
    try {
        // The date is taken here from the Clock service and captured by value, so the worker never
        // touches the registry.
        const QDate today = m_registry.get<Clock>().now().date();
        std::function<DashboardRead(const QSqlDatabase&)> work = [today](const QSqlDatabase& db) {
            return DashboardRead{DashboardFigures::read(db, today), MasterCounts::read(db)};
        };
        const QFuture<DashboardRead> reading =
            background_read::run(databaseFile(m_registry), std::move(work));
        result = co_await reading;
    } catch (const std::exception& error) {
        // Any std::exception thrown while preparing or awaiting the read leaves result empty and
        // keeps its text for reportFailure.
        failure = errorText(error);
    }
    if (!self)
        co_return;

    // A load finishing after a newer one started changes nothing, but it still emits loadFinished
    // below.
    if (run == m_latestLoad) {
        if (result) {
            // Unchanged figures (most silent refreshes) cost the screen nothing.
            if (m_figures != result->figures) {
                m_figures = std::move(result->figures);
                emit figuresChanged();
            }
            if (countsRun == m_latestCounts)
                setCounts(result->counts);
        }
        setLoading(false);
        // Success forgets the last shown failure, so the same failure later is reported again.
        if (result)
            m_shownFailure.clear();
        else
            reportFailure(failure, silent);
    }
    emit loadFinished(silent);
}

QCoro::Task<void> DashboardController::reloadCounts() {
    QPointer<DashboardController> self(this);
    const quint64 run = ++m_latestCounts;
    std::optional<MasterCounts> counts;
    QString failure;
    try {
        // The static read function serves directly as the worker; counts use the same separate
        // reader connection as full loads.
        std::function<MasterCounts(const QSqlDatabase&)> work = &MasterCounts::read;
        const QFuture<MasterCounts> reading =
            background_read::run(databaseFile(m_registry), std::move(work));
        counts = co_await reading;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // Drops the result when the controller is gone or a newer counts read or load has started.
    if (!self || run != m_latestCounts)
        co_return;
    if (counts)
        setCounts(*counts);
    else
        reportFailure(failure, /*silent=*/true);
}

void DashboardController::reportFailure(const QString& failure, bool silent) {
    // The 30 s refresh of a page left open would otherwise repeat the same toast all day while
    // the database stays unreadable; a load the user asked for always answers.
    if (silent && failure == m_shownFailure)
        return;
    // Recorded for loads the user asked for too, so later silent refreshes with the same text stay
    // quiet.
    m_shownFailure = failure;
    notify::error(m_registry, kTag, QStringLiteral("Gagal memuat dashboard: ") + failure);
}

void DashboardController::resume() {
    listenControllers();
    load(true);
}

void DashboardController::scheduleReload() {
    m_reloadDelay.start();
}

void DashboardController::listenControllers() {
    // The returned task is not awaited. Connections use this as context, so they end when the
    // controller is destroyed.
    const auto counts = [this] { reloadCounts(); };
    watch(m_registry.find<KategoriController>(), &KategoriController::kategoriListChanged, counts);
    watch(m_registry.find<ProdukController>(), &ProdukController::produkListChanged, counts);
    watch(m_registry.find<MemberController>(), &MemberController::memberListChanged, counts);
    watch(m_registry.find<SupplierController>(), &SupplierController::supplierListChanged, counts);
    // Transaction changes go through the delay, so a burst of cart edits costs one full load.
    const auto reload = [this] { scheduleReload(); };
    watch(m_registry.find<TransaksiController>(), &TransaksiController::cartChanged, reload);
    watch(m_registry.find<PembelianController>(), &PembelianController::pembelianListChanged,
          reload);
    watch(m_registry.find<PengeluaranController>(), &PengeluaranController::pengeluaranListChanged,
          reload);
}
