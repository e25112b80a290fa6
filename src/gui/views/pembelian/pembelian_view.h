#pragma once

#include "core/controllers/pembelian_controller.h"
#include "core/controllers/produk_controller.h"
#include "core/controllers/supplier_controller.h"
#include "gui/views/main_layout/controller_lease.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CardListPage;
class PembelianFormDialog;
class ServiceRegistry;

// The purchase page: one card per stored purchase (supplier, items, date, total) with its
// detail and a delete question, and the purchase form for buying stock.
class PembelianView final : public QWidget {
    Q_OBJECT
public:
    explicit PembelianView(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~PembelianView() override;

    PembelianController& controller() const { return m_pembelian.get(); }
    CardListPage* page() const { return m_page; }

    // Refused with a warning while no supplier is stored.
    void showFormBeli();
    void showDetail(const Pembelian& pembelian);
    void confirmDelete(const Pembelian& pembelian);

    // A card's title: the supplier's name, or "Supplier #<id>" when it is gone.
    static QString judul(const Pembelian& pembelian);

private:
    void rebuild();
    std::optional<Pembelian> find(qint64 id) const;

    ServiceRegistry& m_registry;
    ControllerLease<PembelianController> m_pembelian;
    // Taken when the form first opens: loading the whole catalogue is not needed to list the
    // purchases.
    std::optional<ControllerLease<ProdukController>> m_produk;
    ControllerLease<SupplierController> m_supplier;
    CardListPage* m_page = nullptr;
    QPointer<PembelianFormDialog> m_form;
};
