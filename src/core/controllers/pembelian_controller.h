#pragma once

#include "core/models/pembelian.h"
#include "core/models/pembelian_cart_item.h"
#include "core/models/pembelian_detail.h"
#include "core/models/produk.h"
#include "core/registry/service.h"

#include <QList>
#include <QObject>
#include <QString>

class ServiceRegistry;

// Stock bought from suppliers: the list behind the purchase page, the cart of the purchase form,
// and the writes to `pembelian` / `pembelian_detail` together with their effect on stock.
//
// Every operation runs to its end before it returns and reports to the user by a toast.
class PembelianController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Pembelian> pembelianList READ pembelianList NOTIFY pembelianListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    static inline const QString kLunas = QStringLiteral("lunas");
    static inline const QString kHutang = QStringLiteral("hutang");

    explicit PembelianController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Newest first (descending id_pembelian), as last loaded; a purchase whose supplier is gone
    // is kept, without nama_supplier.
    const QList<Pembelian>& pembelianList() const { return m_pembelianList; }
    bool isLoading() const { return m_isLoading; }
    // In the order the products were first added; one line per product.
    const QList<PembelianCartItem>& cartPembelian() const { return m_cart; }

    qint64 totalItem() const;
    qint64 totalHarga() const;

    // Reloads the list. A failed load keeps the old list and shows "Gagal memuat pembelian: ".
    void fetch();

    void addToCart(const Produk& produk);
    // A quantity of 0 or less removes the line.
    void ubahJumlah(qint64 idProduk, qint64 jumlah);
    void ubahHarga(qint64 idProduk, qint64 hargaBeli);
    void removeFromCart(qint64 idProduk);
    void kosongkanCart();

    // Stores the cart as one purchase and raises each product's stock, all in one transaction.
    // `bayar` is the cart total whatever the status. Returns whether it was stored; on failure
    // nothing is stored and the cart stays as it was.
    bool simpan(qint64 idSupplier, const QString& statusBayar);
    // Deletes a purchase and takes its quantities off stock again (without a floor), in one
    // transaction.
    bool deletePembelian(qint64 idPembelian);
    // The purchase's lines with the product's current name (missing when the product is gone).
    // Empty after an error toast when the read failed.
    QList<PembelianDetail> getDetail(qint64 idPembelian);

signals:
    void pembelianListChanged();
    void isLoadingChanged();
    void cartChanged();

private:
    void setLoading(bool loading);
    qsizetype indexOf(qint64 idProduk) const;

    ServiceRegistry& m_registry;
    QList<Pembelian> m_pembelianList;
    QList<PembelianCartItem> m_cart;
    bool m_isLoading = false;
};
