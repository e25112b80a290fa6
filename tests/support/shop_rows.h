#pragma once

#include "core/database/sql.h"

#include <QSqlDatabase>
#include <QString>

// Trade written straight into a test database, dated as the test needs: a sale of one line
// (its cost comes from the product's harga_beli, or 70 % of the line's price when the product
// does not exist) and an expense.
namespace shop_rows {

inline void storeSale(const QSqlDatabase& db, qint64 id, qint64 diterima, const QString& createdAt,
                      qint64 idProduk = 1, qint64 jumlah = 1) {
    sql::insert(db, QStringLiteral("penjualan"),
                {{QStringLiteral("id_penjualan"), id},
                 {QStringLiteral("total_item"), jumlah},
                 {QStringLiteral("total_harga"), diterima},
                 {QStringLiteral("bayar"), diterima},
                 {QStringLiteral("diterima"), diterima},
                 {QStringLiteral("created_at"), createdAt}});
    sql::insert(db, QStringLiteral("penjualan_detail"),
                {{QStringLiteral("id_penjualan"), id},
                 {QStringLiteral("id_produk"), idProduk},
                 {QStringLiteral("harga_jual"), diterima / jumlah},
                 {QStringLiteral("jumlah"), jumlah},
                 {QStringLiteral("subtotal"), diterima}});
}

inline void storeExpense(const QSqlDatabase& db, qint64 nominal, const QString& createdAt) {
    sql::insert(db, QStringLiteral("pengeluaran"),
                {{QStringLiteral("deskripsi"), QStringLiteral("Operasional")},
                 {QStringLiteral("nominal"), nominal},
                 {QStringLiteral("created_at"), createdAt}});
}

} // namespace shop_rows
