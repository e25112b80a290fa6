#pragma once

#include "core/registry/service.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class ServiceRegistry;

// The amounts of a stored sale as the history shows them. A sale priced with a percentage
// discount keeps that discount only in `diterima`, so `diterima` is the total whenever it is
// set; the total worked out from the parts is used only for sales stored without it.
struct PenjualanAmounts {
    qint64 total = 0;
    qint64 diterima = 0; // what the customer handed over (`bayar`, else the total)
    qint64 kembalian = 0;

    static PenjualanAmounts of(const QVariantMap& penjualan);
};

// The stored sales with their lines, the returns and the archive of deleted sales, behind the
// sales history page. Sales with any return count as returned as a whole and leave the sales
// list. Works on the local database only and never touches is_synced.
//
// A year of a busy shop holds about 110,000 sales, so each list holds a window of the newest
// rows (kWindow at a time) and loads older ones on request; the sales search runs in SQL over
// the whole table. detailMap holds the lines of the loaded sales.
//
// Every operation runs to its end before it returns and reports to the user by a toast.
class PenjualanController final : public QObject, public Service {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;
    static constexpr int kWindow = 200;

    explicit PenjualanController(ServiceRegistry& registry, QObject* parent = nullptr);

    void onInit() override;

    // Every column of penjualan plus nama_member (missing without a member), newest first,
    // without returned sales, filtered by the search query.
    const Rows& penjualanList() const { return m_penjualan.rows; }
    // Sale id -> its lines (id_penjualan, jumlah, harga_jual, subtotal, nama_produk).
    const QHash<qint64, Rows>& detailMap() const { return m_detailMap; }
    // Every column of penjualan_return plus tgl_penjualan, newest first.
    const Rows& returnList() const { return m_return.rows; }
    const Rows& deletedList() const { return m_deleted.rows; }
    bool isLoading() const { return m_isLoading; }

    bool hasMorePenjualan() const { return m_penjualan.hasMore; }
    bool hasMoreReturn() const { return m_return.hasMore; }
    bool hasMoreDeleted() const { return m_deleted.hasMore; }
    // Rows in the whole table, not only the loaded window.
    qint64 returnCount() const { return m_return.count; }
    qint64 deletedCount() const { return m_deleted.count; }

    // The sales search: a sale matches when "trx-<id>" or its member's name contains the query
    // (case-insensitive). Setting another query reloads the sales window.
    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);

    void fetchAll();
    void fetchPenjualan();
    void fetchReturn();
    void fetchDeleted();
    // The next window of older rows, appended; nothing when the list is complete.
    void fetchMorePenjualan();
    void fetchMoreReturn();
    void fetchMoreDeleted();

    // The sale's lines with every column of the line, nama_produk (the product's current name or
    // "Produk #<id>"), kode_produk and diskon_efektif.
    Rows getDetail(qint64 idPenjualan);
    // The return's lines with the product's name; lines of deleted products are left out.
    Rows getReturnDetail(qint64 idReturn);

    // Moves a sale (a row of penjualanList) into the archive, keeping stock as it is.
    bool hapusPenjualan(const Row& penjualan);
    // Records a return and puts the returned quantities back into stock, in one transaction.
    // Each line holds id_produk, jumlah, harga_jual and subtotal.
    bool prosesReturn(const QString& alasan, qint64 idPenjualan, const Rows& lines);
    bool kosongkanDeleted();
    // Empties the return history together with the returned sales and their lines.
    bool kosongkanReturn();

signals:
    void isLoadingChanged();
    void penjualanListChanged();
    void detailMapChanged();
    void returnListChanged();
    void deletedListChanged();

private:
    struct Window {
        Rows rows;
        bool hasMore = false;
        qint64 count = 0;
    };

    void setLoading(bool loading);
    void loadPenjualan(bool append);
    void loadReturn(bool append);
    void loadDeleted(bool append);
    void loadLines(const Rows& sales);
    void failed(const char* what, const std::exception& error);

    ServiceRegistry& m_registry;
    Window m_penjualan;
    Window m_return;
    Window m_deleted;
    QHash<qint64, Rows> m_detailMap;
    QString m_searchQuery;
    bool m_isLoading = false;
};
