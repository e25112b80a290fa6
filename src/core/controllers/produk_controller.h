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
// Every operation but loadProduk runs to its end before it returns (the database is local and
// synchronous) and reports to the user by a toast; none lets a failure escape to its caller.
class ProdukController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(QList<Produk> produkList READ produkList NOTIFY produkListChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    // How registering the controller loads the list: at once (fetchProduk), or on the thread
    // pool (loadProduk) for a screen that must paint before a whole catalogue is read.
    enum class FirstLoad { Now, InBackground };

    explicit ProdukController(ServiceRegistry& registry, QObject* parent = nullptr,
                              FirstLoad firstLoad = FirstLoad::Now);

    void onInit() override;

    // In ascending kode_produk, as last loaded.
    const QList<Produk>& produkList() const { return m_produkList; }
    bool isLoading() const { return m_isLoading; }
    // False until a first load has delivered a list (an empty shop's list counts).
    bool isListReady() const { return m_listReady; }

    // Reloads produkList. A failed load keeps the old list, shows "Gagal memuat produk: " and
    // the reason, and clears isLoading.
    void fetchProduk();
    // Reloads produkList on the thread pool through a connection of its own, so the window keeps
    // painting while a whole catalogue is read; the finished list replaces the old one in one
    // move and produkListChanged follows. isLoading is true until the read has ended. A
    // fetchProduk (or a write) meanwhile makes the read's list stale: it is dropped, and read
    // again if loadProduk was called after that. Otherwise a call while a read runs is answered
    // by that read. Stock changed meanwhile (refreshStok) is read again into the new list. A
    // failure keeps the old list and shows the toast of fetchProduk.
    void loadProduk();
    // The product whose barcode or kode_produk equals `code` exactly, the first in the list's
    // order, read from the database (one lookup through the indexes): for finding a scanned
    // code before the list is loaded. nullopt when there is none or the read failed.
    std::optional<Produk> findByCode(const QString& code) const;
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
    // Reloads produkList on the thread pool as loadProduk does, for when too many rows changed
    // to update them in place; a read already running is done again, since it may have seen the
    // file before the change. Ends when the new list is in place (or the read failed with the
    // toast of fetchProduk). Never throws.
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
    void setLoading(bool loading);
    // Puts a freshly read list in place of the old one and tells the views.
    void takeList(QList<Produk> list);
    QCoro::Task<void> readInBackground();
    QString _generateKodeProduk(const QSqlDatabase& db) const;
    void reportSalesDataFailure(const QString& reason);

    ServiceRegistry& m_registry;
    QList<Produk> m_produkList;
    bool m_isLoading = false;
    bool m_listReady = false;
    FirstLoad m_firstLoad;
    // Counts the lists put in place; a read on the pool that started before the last one is
    // stale.
    quint64 m_listVersion = 0;
    bool m_readingInBackground = false;
    quint64 m_readStartedFrom = 0;
    // The running read must be done again when it ends: loadProduk was called after it had
    // become stale, or reloadInBackground after rows were written.
    bool m_readAgain = false;
    // Products whose stock changed while the pool read ran; read again into its list.
    QList<qint64> m_stokDuringRead;
};
