#pragma once

// Shared by the till's tests: products in the test database, a registered TransaksiController
// with or without a pricing service, or with one that holds its replies back until told.

#include "core/controllers/transaksi_controller.h"
#include "core/database/sql.h"
#include "core/services/api_service.h"
#include "stub_http_server.h"
#include "task_outcome.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace transaksi_test {

inline const QByteArray kPricingPath = "/api/v1/sync/calculate-payment";

inline Produk produk(qint64 id, const QString& nama, qint64 hargaJual, qint64 stok,
                     qint64 diskon = 0) {
    Produk p;
    p.id_produk = id;
    p.id_kategori = 1;
    p.kode_produk = QStringLiteral("P%1").arg(id, 6, 10, QLatin1Char('0'));
    p.barcode = QStringLiteral("899%1").arg(id, 10, 10, QLatin1Char('0'));
    p.nama_produk = nama;
    p.harga_beli = hargaJual / 2;
    p.harga_jual = hargaJual;
    p.diskon = diskon;
    p.stok = stok;
    return p;
}

// Stores the product (with its id) and gives it back as read from the database.
inline Produk storeProduk(TestEnv& env, const Produk& p) {
    QVariantMap row = p.toMap();
    row.insert(QStringLiteral("created_at"), QStringLiteral("2024-01-01T08:00:00.000000"));
    sql::insert(env.db(), QStringLiteral("produk"), row);
    return Produk::fromMap(
        sql::selectOne(env.db(), "SELECT * FROM produk WHERE id_produk = ?", {*p.id_produk})
            .value());
}

inline qint64 count(TestEnv& env, const QString& table) {
    return sql::selectOne(env.db(), QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))
        ->value("n")
        .toLongLong();
}

inline qint64 stokOf(TestEnv& env, qint64 idProduk) {
    return sql::selectOne(env.db(), "SELECT stok FROM produk WHERE id_produk = ?", {idProduk})
        ->value("stok")
        .toLongLong();
}

inline QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray successReply(const QJsonObject& data) {
    return json(QJsonObject{{"status", "success"}, {"data", data}});
}

inline QJsonObject requestBody(const StubHttpServer::Request& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// A test environment with a registered till. The pricing service is the stub, a closed port,
// or none at all.
struct Till {
    enum class Service { Stub, Unreachable, None };

    explicit Till(Service service = Service::Stub) {
        if (service == Service::Stub) {
            if (!stub.start())
                qFatal("the stub server cannot listen");
            env.registry().put(std::make_unique<ApiService>(env.registry(), stub.origin()));
        } else if (service == Service::Unreachable) {
            env.registry().put(
                std::make_unique<ApiService>(env.registry(), StubHttpServer::closedOrigin()));
        }
        controller = &env.registry().put(std::make_unique<TransaksiController>(env.registry()));
    }

    TestEnv env;
    StubHttpServer stub;
    TransaksiController* controller = nullptr;
};

// A test environment with a registered till whose service holds every request until the test
// answers it.
struct HeldTill {
    HeldTill() {
        if (!server.start())
            qFatal("the held-reply server cannot listen");
        server.setBehaviour(kPricingPath, StubHttpServer::Behaviour::Hold);
        env.registry().put(std::make_unique<ApiService>(env.registry(), server.origin()));
        controller = &env.registry().put(std::make_unique<TransaksiController>(env.registry()));
    }

    TestEnv env;
    StubHttpServer server;
    TransaksiController* controller = nullptr;
};

} // namespace transaksi_test
