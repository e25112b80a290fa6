/*
 * Test helper that inserts report source rows through the sql helpers on the database it was
 * given, returning what sql::insert gives for each new row so later rows can refer to it. A sale
 * is written as a header row plus one detail row per line, both carrying the same created_at.
 * Products start in category 1 with 100 in stock. The delete and price-update helpers let a test
 * change a product or supplier after rows that use it exist.
 */
#pragma once

#include "core/database/sql.h"

#include <QSqlDatabase>
#include <QString>

#include <initializer_list>

// Writes the rows the profit-and-loss report reads (products, suppliers, sales with lines,
// returns, purchases, expenses) straight into a test database, with the time stamps given.
class ReportShop final {
public:
    explicit ReportShop(QSqlDatabase db) : m_db(std::move(db)) {}

    struct Line {
        qint64 idProduk;
        qint64 hargaJual;
        qint64 jumlah;
    };

    // Only the name and the two prices vary; category 1 and stock 100 are fixed.
    qint64 produk(const QString& nama, qint64 hargaBeli, qint64 hargaJual) {
        return sql::insert(m_db, QStringLiteral("produk"),
                           {{QStringLiteral("id_kategori"), 1},
                            {QStringLiteral("nama_produk"), nama},
                            {QStringLiteral("harga_beli"), hargaBeli},
                            {QStringLiteral("harga_jual"), hargaJual},
                            {QStringLiteral("stok"), 100}});
    }
    void hapusProduk(qint64 idProduk) {
        sql::exec(m_db, QStringLiteral("DELETE FROM produk WHERE id_produk = ?"), {idProduk});
    }
    void ubahHargaBeli(qint64 idProduk, qint64 hargaBeli) {
        sql::exec(m_db, QStringLiteral("UPDATE produk SET harga_beli = ? WHERE id_produk = ?"),
                  {hargaBeli, idProduk});
    }

    qint64 supplier(const QString& nama) {
        return sql::insert(m_db, QStringLiteral("supplier"), {{QStringLiteral("nama"), nama}});
    }
    void hapusSupplier(qint64 idSupplier) {
        sql::exec(m_db, QStringLiteral("DELETE FROM supplier WHERE id_supplier = ?"), {idSupplier});
    }

    // A sale whose lines add up to `diterima` unless told otherwise.
    qint64 penjualan(const QString& createdAt, std::initializer_list<Line> lines,
                     qint64 diterima = -1) {
        // Lines {(a, 5000, 2), (b, 3000, 1)} give a total of 13000 and 3 items; bayar is always
        // the total, and diterima is too unless a non-negative value is passed.
        qint64 total = 0;
        qint64 items = 0;
        for (const Line& line : lines) {
            total += line.hargaJual * line.jumlah;
            items += line.jumlah;
        }
        const qint64 id =
            sql::insert(m_db, QStringLiteral("penjualan"),
                        {{QStringLiteral("total_item"), items},
                         {QStringLiteral("total_harga"), total},
                         {QStringLiteral("bayar"), total},
                         {QStringLiteral("diterima"), diterima < 0 ? total : diterima},
                         {QStringLiteral("created_at"), createdAt}});
        // Each line becomes a detail row whose subtotal is price times quantity: 5000 × 2 = 10000
        // for the first line above.
        for (const Line& line : lines) {
            sql::insert(m_db, QStringLiteral("penjualan_detail"),
                        {{QStringLiteral("id_penjualan"), id},
                         {QStringLiteral("id_produk"), line.idProduk},
                         {QStringLiteral("harga_jual"), line.hargaJual},
                         {QStringLiteral("jumlah"), line.jumlah},
                         {QStringLiteral("subtotal"), line.hargaJual * line.jumlah},
                         {QStringLiteral("created_at"), createdAt}});
        }
        return id;
    }
    // A return of one item of the sale: enough to leave the whole sale out.
    void retur(qint64 idPenjualan, qint64 idProduk) {
        // The return row counts one item, and its single detail row carries quantity 1 with price
        // and subtotal 0.
        const qint64 id = sql::insert(
            m_db, QStringLiteral("penjualan_return"),
            {{QStringLiteral("id_penjualan"), idPenjualan}, {QStringLiteral("total_item"), 1}});
        sql::insert(m_db, QStringLiteral("penjualan_return_detail"),
                    {{QStringLiteral("id_return"), id},
                     {QStringLiteral("id_produk"), idProduk},
                     {QStringLiteral("jumlah"), 1},
                     {QStringLiteral("harga_jual"), 0},
                     {QStringLiteral("subtotal"), 0}});
    }

    // Writes the purchase header only, with no detail rows; bayar defaults to 0 whatever
    // statusBayar says.
    qint64 pembelian(const QString& createdAt, qint64 idSupplier, qint64 totalHarga,
                     const QString& statusBayar, qint64 bayar = 0) {
        return sql::insert(m_db, QStringLiteral("pembelian"),
                           {{QStringLiteral("id_supplier"), idSupplier},
                            {QStringLiteral("total_harga"), totalHarga},
                            {QStringLiteral("bayar"), bayar},
                            {QStringLiteral("status_bayar"), statusBayar},
                            {QStringLiteral("created_at"), createdAt}});
    }

    // Every expense gets the same description; only the amount and the time stamp vary.
    qint64 pengeluaran(const QString& createdAt, qint64 nominal) {
        return sql::insert(m_db, QStringLiteral("pengeluaran"),
                           {{QStringLiteral("deskripsi"), QStringLiteral("Biaya")},
                            {QStringLiteral("nominal"), nominal},
                            {QStringLiteral("created_at"), createdAt}});
    }

private:
    QSqlDatabase m_db;
};
