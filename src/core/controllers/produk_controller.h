#pragma once

#include "core/models/produk.h"
#include "core/registry/service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>

#include <optional>

class ServiceRegistry;

// The product list and every write to `produk`. One instance is shared by the product page, the
// till and the purchase page; a sale, a return, a purchase and the stock pull bring the list up
// to date afterwards (refreshStok for a few products, a reload for many) so it shows the new
// stock.
//
// Every operation runs to its end before it returns (the database is local and synchronous) and
// reports to the user by a toast; none lets a failure escape to its caller.
class ProdukController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Produk> produkList READ produkList NOTIFY produkListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    explicit ProdukController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // In ascending kode_produk, as last loaded.
    const QList<Produk>& produkList() const { return m_produkList; }
    bool isLoading() const { return m_isLoading; }

    // Reloads produkList. A failed load keeps the old list, shows "Gagal memuat produk: " and
    // the reason, and clears isLoading.
    void fetchProduk();
    // Stores a new product with a generated code (unless it brings one) and, when it has no
    // barcode, a generated one. A taken name or code fails with "Gagal menambahkan produk: ".
    void addProduk(const Produk& produk);
    // Rewrites the product with produk.id_produk. The code and created_at stay as stored.
    void updateProduk(const Produk& produk);
    // Deletes one product; lines of past sales and purchases keep naming its id.
    void deleteProduk(qint64 idProduk);
    // Deletes several products in one transaction, reloads the list once and shows the success
    // toast once per product. A failure deletes none of them.
    void deleteProdukList(const QList<qint64>& idProduk);
    // Reads the stored stock and prices of the given products again and puts them into
    // produkList in place (after a sale, after a stock pull): the list keeps its order and length
    // and emits stokChanged, not produkListChanged. Falls back to a full reload when they cannot
    // be read.
    void refreshStok(const QList<qint64>& idProduk);
    // Reloads produkList from a read on a connection of its own on the thread pool and hands the
    // new list over in one move (produkListChanged), for when too many rows changed to update
    // them in place; the window keeps painting meanwhile and isLoading stays as it is. Never
    // throws: a failed read falls back to fetchProduk.
    QCoro::Task<void> reloadInBackground();
    // refreshStok from the event loop on the registered controller, if any, so that whoever
    // changed the stock reports first; a controller gone by then drops the call.
    static void refreshStokLater(const ServiceRegistry& registry, const QList<qint64>& idProduk);

    // Units sold per product id, leaving out every sale that has a return. Empty when nothing was
    // sold; nullopt (after an error toast) when the query failed.
    std::optional<QHash<qint64, qint64>> fetchSalesData();
    // The same figures read on a connection of its own on the thread pool, so the window keeps
    // painting while a year of sale lines is summed. nullopt after the same toast when the read
    // failed, and without one when the controller is gone by the time it ends.
    QCoro::Task<std::optional<QHash<qint64, qint64>>> loadSalesData();
    // The figures of fetchSalesData on `db`; throws DatabaseError.
    static QHash<qint64, qint64> readSalesData(const QSqlDatabase& db);

signals:
    void produkListChanged();
    // Only the stock of some products in produkList changed; positions and texts did not.
    void stokChanged();
    void isLoadingChanged();

private:
    // The catalogue in list order; `previousSize` sizes the list (0: count the rows first).
    static QList<Produk> readList(const QSqlDatabase& db, qsizetype previousSize);
    void takeList(QList<Produk> list);
    void setLoading(bool loading);
    QString _generateKodeProduk(const QSqlDatabase& db) const;
    void reportSalesDataFailure(const QString& reason);

    ServiceRegistry& m_registry;
    QList<Produk> m_produkList;
    // Counts the changes of produkList, so that a list read elsewhere meanwhile is known stale.
    quint64 m_listVersion = 0;
    bool m_isLoading = false;
};
