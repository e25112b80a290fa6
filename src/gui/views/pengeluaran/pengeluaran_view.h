#pragma once

#include "core/controllers/pengeluaran_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QWidget>

#include <optional>

class CardListPage;
class ServiceRegistry;

// The expenses page: one card per expense (description, date, amount), and adding, editing and
// deleting expenses through a form dialog and a confirmation.
class PengeluaranView final : public QWidget {
    Q_OBJECT
public:
    explicit PengeluaranView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~PengeluaranView() override;

    PengeluaranController& controller() const { return m_controller.get(); }
    CardListPage* page() const { return m_page; }

    // Opens the form: adding without `existing`, editing with it.
    void showFormDialog(const std::optional<Pengeluaran>& existing = std::nullopt);
    void confirmDelete(const Pengeluaran& pengeluaran);

private:
    void rebuild();
    std::optional<Pengeluaran> find(qint64 id) const;

    ControllerLease<PengeluaranController> m_controller;
    CardListPage* m_page = nullptr;
};
