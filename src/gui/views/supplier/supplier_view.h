#pragma once

#include "core/controllers/supplier_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QWidget>

#include <optional>

class CardListPage;
class ServiceRegistry;

// The supplier page: one card per supplier, and adding, editing and deleting suppliers
// through a form dialog and a confirmation.
class SupplierView final : public QWidget {
    Q_OBJECT
public:
    explicit SupplierView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~SupplierView() override;

    SupplierController& controller() const { return m_controller.get(); }

    // Opens the form: adding without `existing`, editing with it.
    void showFormDialog(const std::optional<Supplier>& existing = std::nullopt);
    void confirmDelete(const Supplier& supplier);

    // The detail lines of a supplier's card.
    static QStringList detailLines(const Supplier& supplier);

private:
    void rebuild();

    ControllerLease<SupplierController> m_controller;
    CardListPage* m_page = nullptr;
};
