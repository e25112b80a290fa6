#pragma once

#include "core/models/pengeluaran.h"
#include "core/registry/service.h"

#include <QList>
#include <QObject>

class ServiceRegistry;

// The shop's running costs (electricity, wages, rent): the list behind the expenses page and
// every write to `pengeluaran`. The date of an expense is the moment it was entered; editing
// never moves it.
//
// Every operation runs to its end before it returns and reports to the user by a toast.
class PengeluaranController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(
        QList<Pengeluaran> pengeluaranList READ pengeluaranList NOTIFY pengeluaranListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit PengeluaranController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Newest first (descending id_pengeluaran), as last loaded.
    const QList<Pengeluaran>& pengeluaranList() const { return m_pengeluaranList; }
    bool isLoading() const { return m_isLoading; }

    // Reloads the list. A failed load keeps the old list and shows "Gagal memuat pengeluaran: "
    // with the reason.
    void fetch();
    // Stores a new expense stamped with the current local time and asks for an upload soon.
    void add(const Pengeluaran& pengeluaran);
    // Rewrites description and amount of the expense with pengeluaran.id_pengeluaran; its
    // created_at stays. Marks it for sending again.
    void edit(const Pengeluaran& pengeluaran);
    void deletePengeluaran(qint64 idPengeluaran);

signals:
    void pengeluaranListChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    ServiceRegistry& m_registry;
    QList<Pengeluaran> m_pengeluaranList;
    bool m_isLoading = false;
};
