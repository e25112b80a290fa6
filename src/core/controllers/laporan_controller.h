#pragma once

#include "core/laporan/laba_rugi.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

class ServiceRegistry;

// Who a printed report is from.
struct StoreIdentity {
    QString name;
    QString address;
};

// The store's name and address from the store settings when a SettingController is registered,
// else "Tarvo POS" and no address.
StoreIdentity storeIdentity(const ServiceRegistry& registry);

// The state behind the report page: the period, the profit-and-loss figures of its days and the
// unpaid supplier purchases. It lives as long as the page, so each opening starts again at the
// current month.
//
// The figures are read on a connection of their own off the window's thread and applied here in
// one go. When loads overlap, the one started last decides what is shown: a slower load of an
// older period never replaces the figures of the period the user chose after it.
class LaporanController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime startDate READ startDate NOTIFY startDateChanged)
    Q_PROPERTY(QDateTime endDate READ endDate NOTIFY endDateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QList<DayRow> dailyRows READ dailyRows NOTIFY figuresChanged)
    Q_PROPERTY(QList<HutangRow> hutangList READ hutangList NOTIFY figuresChanged)
public:
    // The period starts on the first day of the current month (00:00) and ends now, by the
    // registry's Clock.
    explicit LaporanController(ServiceRegistry& registry, QObject* parent = nullptr);

    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    bool isLoading() const { return m_isLoading; }
    // None until the first load has finished.
    const std::optional<LabaRugiData>& labaRugi() const { return m_labaRugi; }
    // Ascending by day.
    const QList<DayRow>& dailyRows() const { return m_dailyRows; }
    // Newest first.
    const QList<HutangRow>& hutangList() const { return m_hutangList; }

    // Reads the period's day rows and every unpaid purchase, then sets them, the totals and the
    // loading flag together. A failure clears the flag, keeps the figures and shows an error
    // toast.
    QCoro::Task<void> loadData();
    // Store the picked day (at 00:00) as the start or end of the period and reload. No check ties
    // the two: a start after the end is a period without rows.
    QCoro::Task<void> setStartDate(QDate date);
    QCoro::Task<void> setEndDate(QDate date);
    // Marks the purchase as paid (only its status: what was paid, when it changed and whether it
    // was sent stay), refreshes the purchase list if one is open, and reloads.
    QCoro::Task<void> lunaskan(qint64 idPembelian);

    // Runs on the reading thread before each read, with the period it reads. Tests hold a read
    // back with it to make loads finish out of order.
    void setBeforeReadHook(std::function<void(const QDate& from, const QDate& to)> hook) {
        m_beforeRead = std::move(hook);
    }

signals:
    void startDateChanged();
    void endDateChanged();
    void isLoadingChanged();
    // labaRugi, dailyRows and hutangList changed together.
    void figuresChanged();

private:
    void setLoading(bool loading);

    ServiceRegistry& m_registry;
    QDateTime m_startDate;
    QDateTime m_endDate;
    bool m_isLoading = false;
    std::optional<LabaRugiData> m_labaRugi;
    QList<DayRow> m_dailyRows;
    QList<HutangRow> m_hutangList;
    quint64 m_latestLoad = 0;
    std::function<void(const QDate&, const QDate&)> m_beforeRead;
};
