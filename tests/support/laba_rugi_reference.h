/*
 * Holds the report's reference SQL and two helpers that run it. dayRows runs the four period
 * queries over a date range and merges their rows into one DayRow per date; hutangList maps each
 * purchase with status hutang to a HutangRow. kDebts takes no period and serves hutangList only.
 */
#pragma once

#include "core/database/sql.h"
#include "core/laporan/laba_rugi.h"

#include <QMap>

// The report's figures computed the slow, literal way: the five queries with a date() filter on
// every row and the returned sales left out by NOT IN, merged by day afterwards. The fast engine
// is checked against this; the benchmarks time the same statements as a floor to beat.
namespace laba_rugi_reference {

// A sale that appears in penjualan_return at all is left out whole, not just its returned units.
inline constexpr const char* kSales =
    "SELECT date(p.created_at) as tgl, COUNT(*) as jml_trx, SUM(p.diterima) as total_jual "
    "FROM penjualan p WHERE date(p.created_at) BETWEEN ? AND ? "
    "AND p.id_penjualan NOT IN (SELECT DISTINCT id_penjualan FROM penjualan_return) "
    "GROUP BY date(p.created_at)";

// A line whose product is missing from produk, or has a null harga_beli, is costed at 70% of its
// harga_jual, truncated: harga_jual 10000 gives 7000 per unit.
inline constexpr const char* kCost =
    "SELECT date(p.created_at) as tgl, "
    "SUM(COALESCE(pr.harga_beli, CAST(pd.harga_jual * 0.7 AS INTEGER)) * pd.jumlah) as total_hpp "
    "FROM penjualan_detail pd JOIN penjualan p ON pd.id_penjualan = p.id_penjualan "
    "LEFT JOIN produk pr ON pd.id_produk = pr.id_produk "
    "WHERE date(p.created_at) BETWEEN ? AND ? "
    "AND p.id_penjualan NOT IN (SELECT DISTINCT id_penjualan FROM penjualan_return) "
    "GROUP BY date(p.created_at)";

inline constexpr const char* kPurchases =
    "SELECT date(created_at) as tgl, SUM(total_harga) as total_beli, "
    "SUM(CASE WHEN status_bayar = 'lunas' THEN total_harga ELSE 0 END) as total_lunas, "
    "SUM(CASE WHEN status_bayar = 'hutang' THEN total_harga ELSE 0 END) as total_hutang "
    "FROM pembelian WHERE date(created_at) BETWEEN ? AND ? GROUP BY date(created_at)";

inline constexpr const char* kExpenses =
    "SELECT date(created_at) as tgl, SUM(nominal) as total "
    "FROM pengeluaran WHERE date(created_at) BETWEEN ? AND ? GROUP BY date(created_at)";

inline constexpr const char* kDebts =
    "SELECT pm.id_pembelian, pm.created_at, pm.total_harga, pm.bayar, pm.status_bayar, "
    "s.nama as nama_supplier FROM pembelian pm LEFT JOIN supplier s "
    "ON pm.id_supplier = s.id_supplier WHERE pm.status_bayar = 'hutang' "
    "ORDER BY pm.created_at DESC";

// The day rows of the period [from, to], by the five queries and the merge by day.
inline QList<DayRow> dayRows(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    // Both bounds go to every period query; BETWEEN includes both ends, so from equal to to covers
    // one day.
    const QVariantList period{fmtDate(from), fmtDate(to)};
    // date() yields YYYY-MM-DD, so the QMap keeps days in ascending order. A day appears if any
    // query returned it, and fields no query filled are left as a new DayRow has them.
    QMap<QString, DayRow> days;
    // Creates the day on first use and sets tanggal every time, so calling it twice for one row is
    // harmless.
    auto day = [&days](const sql::Row& row) -> DayRow& {
        const QString tgl = row.value(QStringLiteral("tgl")).toString();
        DayRow& found = days[tgl];
        found.tanggal = tgl;
        return found;
    };
    auto number = [](const sql::Row& row, const char* key) {
        return row.value(QString::fromLatin1(key)).toLongLong();
    };
    for (const sql::Row& row : sql::select(db, QString::fromLatin1(kSales), period)) {
        day(row).jmlTrx = number(row, "jml_trx");
        day(row).penjualan = number(row, "total_jual");
    }
    for (const sql::Row& row : sql::select(db, QString::fromLatin1(kCost), period))
        day(row).hpp = number(row, "total_hpp");
    for (const sql::Row& row : sql::select(db, QString::fromLatin1(kPurchases), period))
        day(row).pembelian = number(row, "total_beli");
    for (const sql::Row& row : sql::select(db, QString::fromLatin1(kExpenses), period))
        day(row).pengeluaran = number(row, "total");
    return days.values();
}

inline QList<HutangRow> hutangList(const QSqlDatabase& db) {
    QList<HutangRow> rows;
    // Rows keep the query's order, newest created_at first.
    for (const sql::Row& row : sql::select(db, QString::fromLatin1(kDebts))) {
        auto text = [&row](const char* key) -> std::optional<QString> {
            const QVariant value = row.value(QString::fromLatin1(key));
            return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
        };
        auto number = [&row](const char* key) -> std::optional<qint64> {
            const QVariant value = row.value(QString::fromLatin1(key));
            return value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
        };
        HutangRow debt;
        // A null id becomes 0 and a null status an empty string; the other columns stay optional,
        // so nama_supplier is empty when the LEFT JOIN finds no supplier.
        debt.idPembelian = number("id_pembelian").value_or(0);
        debt.createdAt = text("created_at");
        debt.totalHarga = number("total_harga");
        debt.bayar = number("bayar");
        debt.statusBayar = text("status_bayar").value_or(QString());
        debt.namaSupplier = text("nama_supplier");
        rows.append(debt);
    }
    return rows;
}

} // namespace laba_rugi_reference
