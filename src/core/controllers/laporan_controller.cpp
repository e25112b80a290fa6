/*
 * Backs the report page: it holds the period, loads that period's day rows and every unpaid
 * purchase on a background connection, and marks purchases paid. Each date setter and lunaskan
 * ends in loadData, which numbers its run in m_latestLoad so that only the newest run writes the
 * figures and clears isLoading. storeIdentity reads the store's name and address from the settings
 * when a SettingController is registered.
 */
#include "core/controllers/laporan_controller.h"

#include "core/controllers/pembelian_controller.h"
#include "core/controllers/setting_controller.h"
#include "core/database/background_read.h"
#include "core/database/db_helper.h"
#include "core/database/sql.h"
#include "core/exceptions/app_exceptions.h"
#include "core/laporan/period_figures.h"
#include "core/platform/clock.h"
#include "core/platform/notify.h"
#include "core/registry/service_registry.h"

#include <QCoroFuture>
#include <QPointer>

namespace {

constexpr const char* kTag = "[Laporan]";

// What one background read hands back to the window's thread; both lists are moved into the
// members only when the read succeeds.
struct Figures {
    QList<DayRow> days;
    QList<HutangRow> hutang;
};

} // namespace

StoreIdentity storeIdentity(const ServiceRegistry& registry) {
    if (const auto* settings = registry.find<SettingController>())
        return {settings->setting().nama_perusahaan,
                settings->setting().alamat.value_or(QString())};
    return {QStringLiteral("Tarvo POS"), QString()};
}

LaporanController::LaporanController(ServiceRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry) {
    const QDateTime now = registry.get<Clock>().now();
    // Example: at 14:30 on the 17th of a month, the period runs from the 1st at 00:00 to 14:30 on
    // the 17th.
    m_startDate = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m_endDate = now;
}

void LaporanController::setLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

QCoro::Task<void> LaporanController::loadData() {
    // The guard turns null if the controller is destroyed while the read is pending, so the code
    // after co_await never touches a destroyed object.
    QPointer<LaporanController> self(this);
    // Each run takes the next number; a run that finds a higher number after its read was
    // overtaken and leaves the figures and the loading flag to the newer run.
    const quint64 load = ++m_latestLoad;
    setLoading(true);
    const QDate from = m_startDate.date();
    const QDate to = m_endDate.date();
    std::optional<Figures> figures;
    QString failure;
    try {
        DatabaseHelper& helper = m_registry.get<DatabaseHelper>();
        // Opening here first settles where the file is and brings its schema up to date.
        helper.database();
        // Copied so the reading thread calls its own hook and never reads a member of this object;
        // the dates are captured by value for the same reason.
        auto beforeRead = m_beforeRead;
        figures = co_await background_read::run<Figures>(helper.filePath(), [from, to, beforeRead](
                                                                                const QSqlDatabase&
                                                                                    db) {
            if (beforeRead)
                beforeRead(from, to);
            return Figures{period_figures::dayRows(db, from, to), period_figures::hutangList(db)};
        });
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // An overtaken run returns without clearing isLoading, because the newer run that is still in
    // progress clears it.
    if (!self || load != m_latestLoad)
        co_return;
    if (figures) {
        m_dailyRows = std::move(figures->days);
        m_hutangList = std::move(figures->hutang);
        m_labaRugi = LabaRugiData::of(m_dailyRows, m_hutangList);
        emit figuresChanged();
    } else {
        notify::error(m_registry, kTag, QStringLiteral("Gagal memuat laporan: ") + failure);
    }
    setLoading(false);
}

QCoro::Task<void> LaporanController::setStartDate(QDate date) {
    m_startDate = QDateTime(date, QTime(0, 0));
    emit startDateChanged();
    co_await loadData();
}

QCoro::Task<void> LaporanController::setEndDate(QDate date) {
    m_endDate = QDateTime(date, QTime(0, 0));
    emit endDateChanged();
    co_await loadData();
}

QCoro::Task<void> LaporanController::lunaskan(qint64 idPembelian) {
    try {
        sql::exec(m_registry.get<DatabaseHelper>().database(),
                  // Pushed again, so the cloud account learns the debt is paid.
                  QStringLiteral("UPDATE pembelian SET status_bayar = ?, is_synced = 0 "
                                 "WHERE id_pembelian = ?"),
                  {PembelianController::kLunas, idPembelian});
    } catch (const std::exception& error) {
        notify::error(m_registry, kTag,
                      QStringLiteral("Gagal menandai lunas: ") + errorText(error));
        co_return;
    }
    // The purchase list is refreshed only when a PembelianController is registered.
    if (auto* pembelian = m_registry.find<PembelianController>())
        pembelian->fetch();
    co_await loadData();
}
