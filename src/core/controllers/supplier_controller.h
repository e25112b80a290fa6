#pragma once

#include "core/models/supplier.h"
#include "core/registry/service.h"

#include <QList>
#include <QObject>

class ServiceRegistry;

// The supplier list and every write to `supplier`, shared by the supplier page and the purchase
// page. Names need not be unique.
//
// Every operation runs to its end before it returns and reports to the user by a toast; none
// lets a failure escape to its caller.
class SupplierController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Supplier> supplierList READ supplierList NOTIFY supplierListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit SupplierController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Newest first (descending id_supplier), as last loaded.
    const QList<Supplier>& supplierList() const { return m_supplierList; }
    bool isLoading() const { return m_isLoading; }

    // Reloads supplierList. A failed load keeps the old list, shows "Gagal memuat supplier: "
    // and the reason, and clears isLoading.
    void fetchSupplier();
    void addSupplier(const Supplier& supplier);
    // Rewrites name, telephone and address of the supplier with supplier.id_supplier;
    // created_at stays as stored.
    void updateSupplier(const Supplier& supplier);
    // Deletes one supplier; purchases recorded from it keep its id.
    void deleteSupplier(qint64 idSupplier);

signals:
    void supplierListChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);

    ServiceRegistry& m_registry;
    QList<Supplier> m_supplierList;
    bool m_isLoading = false;
};
