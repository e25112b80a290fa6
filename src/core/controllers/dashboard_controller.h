#pragma once

#include "core/laporan/dashboard_figures.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>

class ServiceRegistry;

// The figures of the dashboard: today's and this month's sales and expenses, the month's net
// income, the master-data counts and the month's chart. They are reloaded every 30 seconds,
// 600 ms after the last of a burst of changes of the cart, the purchases or the expenses, and on
// demand; the counts alone whenever a category, product, member or supplier list changes.
//
// The figures are read on a pool thread through a read-only connection of their own and set
// here on the user-interface thread in one go, so a refresh never stalls the till. Loads may
// overlap; the figures of the last one started win. A failed load keeps the old figures, clears
// isLoading and shows "Gagal memuat dashboard: " with the reason.
class DashboardController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(qint64 penjualanHariIni READ penjualanHariIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 transaksiHariIni READ transaksiHariIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 penjualanBulanIni READ penjualanBulanIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 hppBulanIni READ hppBulanIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 pengeluaranBulanIni READ pengeluaranBulanIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 pengeluaranHariIni READ pengeluaranHariIni NOTIFY figuresChanged)
    Q_PROPERTY(qint64 labaBulanIni READ labaBulanIni NOTIFY figuresChanged)
    Q_PROPERTY(QList<int> chartDays READ chartDays NOTIFY figuresChanged)
    Q_PROPERTY(QList<double> chartPenjualan READ chartPenjualan NOTIFY figuresChanged)
    Q_PROPERTY(QList<double> chartLaba READ chartLaba NOTIFY figuresChanged)
    Q_PROPERTY(QList<double> chartPengeluaran READ chartPengeluaran NOTIFY figuresChanged)
    Q_PROPERTY(qint64 jumlahKategori READ jumlahKategori NOTIFY countsChanged)
    Q_PROPERTY(qint64 jumlahProduk READ jumlahProduk NOTIFY countsChanged)
    Q_PROPERTY(qint64 jumlahMember READ jumlahMember NOTIFY countsChanged)
    Q_PROPERTY(qint64 jumlahSupplier READ jumlahSupplier NOTIFY countsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static constexpr std::chrono::milliseconds kRefreshInterval{30000};
    static constexpr std::chrono::milliseconds kReloadDelay{600};

    explicit DashboardController(ServiceRegistry& registry, QObject* parent = nullptr);

    // Loads (with the spinner), starts watching the other controllers' lists and starts the
    // 30-second silent refresh.
    void onInit() override;
    // Stops the refresh and a pending delayed reload.
    void onClose() override;

    const DashboardFigures& figures() const { return m_figures; }
    qint64 penjualanHariIni() const { return m_figures.penjualanHariIni; }
    qint64 transaksiHariIni() const { return m_figures.transaksiHariIni; }
    qint64 penjualanBulanIni() const { return m_figures.penjualanBulanIni; }
    qint64 hppBulanIni() const { return m_figures.hppBulanIni; }
    qint64 pengeluaranBulanIni() const { return m_figures.pengeluaranBulanIni; }
    qint64 pengeluaranHariIni() const { return m_figures.pengeluaranHariIni; }
    qint64 labaBulanIni() const { return m_figures.labaBulanIni(); }
    const QList<int>& chartDays() const { return m_figures.chartDays; }
    const QList<double>& chartPenjualan() const { return m_figures.chartPenjualan; }
    const QList<double>& chartLaba() const { return m_figures.chartLaba; }
    const QList<double>& chartPengeluaran() const { return m_figures.chartPengeluaran; }

    const MasterCounts& counts() const { return m_counts; }
    qint64 jumlahKategori() const { return m_counts.jumlahKategori; }
    qint64 jumlahProduk() const { return m_counts.jumlahProduk; }
    qint64 jumlahMember() const { return m_counts.jumlahMember; }
    qint64 jumlahSupplier() const { return m_counts.jumlahSupplier; }

    // True while a load that is not silent runs (and no later load has finished).
    bool isLoading() const { return m_isLoading; }

    // Recomputes every figure and the counts. A silent load leaves isLoading alone until it
    // ends, and then clears it too.
    QCoro::Task<void> load(bool silent = false);
    // Recomputes the four counts only.
    QCoro::Task<void> reloadCounts();
    // (Re)starts the reload delay, after which a silent load runs: a burst of changes gives one
    // load after its last change.
    void scheduleReload();

    // The timings, shortened by tests.
    void setRefreshInterval(std::chrono::milliseconds interval);
    void setReloadDelay(std::chrono::milliseconds delay);
    bool isReloadPending() const { return m_reloadDelay.isActive(); }

    // The page is shown again: watch the controllers registered since (the till's cart once the
    // till has been opened) and refresh the figures silently.
    void resume();

signals:
    void figuresChanged();
    void countsChanged();
    void isLoadingChanged();
    // A load ended, with new figures or with a failure; `silent` as it was started.
    void loadFinished(bool silent);

private:
    void reportFailure(const QString& failure, bool silent);
    // Watches the lists of the controllers registered now that are not watched yet.
    void listenControllers();
    template <class C, class Signal, class Action>
    void watch(C* controller, Signal signal, Action action) {
        if (!controller || m_watched.contains(controller))
            return;
        m_watched.insert(controller);
        connect(controller, &QObject::destroyed, this,
                [this, controller] { m_watched.remove(controller); });
        connect(controller, signal, this, action);
    }
    void setLoading(bool loading);
    void setCounts(const MasterCounts& counts);

    ServiceRegistry& m_registry;
    DashboardFigures m_figures;
    MasterCounts m_counts;
    bool m_isLoading = false;
    // Numbers of the latest load and of the latest read of the counts (a load reads them too):
    // a result that finishes after a later start is dropped.
    quint64 m_latestLoad = 0;
    quint64 m_latestCounts = 0;
    QTimer m_refreshTimer;
    QTimer m_reloadDelay;
    QSet<const QObject*> m_watched;
    // The failure last shown, so that silent refreshes do not repeat it.
    QString m_shownFailure;
};
