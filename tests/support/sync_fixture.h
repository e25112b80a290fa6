#pragma once

#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "core/services/sync_service.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

// A registry with the server client pointed at a stub service and the sync service, and the
// rows the sync tests start from.
struct SyncFixture {
    SyncFixture() {
        if (!stub.start())
            qFatal("stub server did not start");
        api = &env.registry().put(std::make_unique<ApiService>(env.registry(), stub.origin()));
        sync = &env.registry().put(std::make_unique<SyncService>(env.registry()));
        db = env.db();
    }

    static QByteArray path(const char* endpoint) { return QByteArray("/api/v1/sync/") + endpoint; }
    void reply(const char* endpoint, const QByteArray& body, int status = 200) {
        stub.setReply(path(endpoint), status, body);
    }
    QJsonObject lastBody(const char* endpoint) const {
        for (qsizetype i = stub.requests().size() - 1; i >= 0; --i) {
            if (stub.requests().at(i).path == path(endpoint))
                return QJsonDocument::fromJson(stub.requests().at(i).body).object();
        }
        return {};
    }

    // A sale with `lines` lines of product 1 (quantity 1, price 1000 each).
    void addSale(qint64 id, int synced, const QString& createdAt = "2024-03-04T10:00:00.000000",
                 int lines = 2) {
        sql::exec(db,
                  "INSERT INTO penjualan (id_penjualan, total_item, total_harga, bayar, diterima, "
                  "created_at, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {id, lines, lines * 1000, lines * 1000, lines * 1000, createdAt, synced});
        for (int i = 0; i < lines; ++i)
            sql::exec(db,
                      "INSERT INTO penjualan_detail (id_penjualan, id_produk, harga_jual, jumlah, "
                      "subtotal, is_synced) VALUES (?, 1, 1000, 1, 1000, ?)",
                      {id, synced});
    }
    void addPembelian(qint64 id, int synced, const QString& status = "lunas",
                      const QString& createdAt = "2024-03-04T10:00:00.000000") {
        sql::exec(db,
                  "INSERT INTO pembelian (id_pembelian, id_supplier, total_item, total_harga, "
                  "bayar, status_bayar, created_at, is_synced) VALUES (?, 1, 1, 500, 500, ?, ?, ?)",
                  {id, status, createdAt, synced});
        sql::exec(db,
                  "INSERT INTO pembelian_detail (id_pembelian, id_produk, harga_beli, jumlah, "
                  "subtotal, is_synced) VALUES (?, 1, 500, 1, 500, ?)",
                  {id, synced});
    }
    void addPengeluaran(qint64 id, int synced,
                        const QString& createdAt = "2024-03-04T10:00:00.000000") {
        sql::exec(db,
                  "INSERT INTO pengeluaran (id_pengeluaran, deskripsi, nominal, created_at, "
                  "is_synced) VALUES (?, 'Listrik', 200000, ?, ?)",
                  {id, createdAt, synced});
    }
    // The local catalogue a pull starts from: category 1 "Lama" and product `idProduk` "Teh"
    // in it (bought at 1, sold at 2, 3 in stock).
    void addLamaCatalogue(qint64 idProduk) {
        sql::exec(db, "INSERT INTO kategori (id_kategori, nama_kategori) VALUES (1, 'Lama')");
        sql::exec(db,
                  "INSERT INTO produk (id_produk, id_kategori, nama_produk, harga_beli, "
                  "harga_jual, stok) VALUES (?, 1, 'Teh', 1, 2, 3)",
                  {idProduk});
    }
    qint64 count(const QString& statement, const QVariantList& binds = {}) {
        return sql::selectOne(db, statement, binds)->first().toLongLong();
    }

    // Runs a task to its end; the outcome keeps its failure.
    template <class T> std::shared_ptr<TaskOutcome<T>> run(QCoro::Task<T>&& task) {
        auto outcome = track(std::move(task));
        if (!QTest::qWaitFor([&] { return outcome->done; }, 20000))
            qFatal("task did not end");
        return outcome;
    }

    // Starts a task whose requests to `endpoint` the stub holds until the test answers them,
    // and waits until the first one is held.
    template <class T>
    std::shared_ptr<TaskOutcome<T>> startHeld(const char* endpoint, QCoro::Task<T>&& task) {
        stub.setBehaviour(path(endpoint), StubHttpServer::Behaviour::Hold);
        auto outcome = track(std::move(task));
        if (!QTest::qWaitFor([this] { return stub.pending() == 1; }, 5000))
            QTest::qFail("no request was held", __FILE__, __LINE__);
        return outcome;
    }

    TestEnv env;
    StubHttpServer stub;
    ApiService* api = nullptr;
    SyncService* sync = nullptr;
    QSqlDatabase db;
};

inline QByteArray jsonText(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
