#include "core/laporan/period_figures.h"

#include "core/database/sqlite_query.h"

#include <QMap>

namespace period_figures {

namespace {

// Rows of the period by the calendar day of created_at. The range over the stored text lets
// SQLite use the created_at indexes; it is one day wider on each side than the period, because
// a stored time with a zone offset can fall on the neighbouring day, and date() then decides.
QString periodFilter(const char* alias) {
    return QStringLiteral("%1.created_at >= ? AND %1.created_at < ? "
                          "AND date(%1.created_at) BETWEEN ? AND ?")
        .arg(QLatin1String(alias));
}

QVariantList periodBinds(const QDate& from, const QDate& to) {
    return {fmtDate(from.addDays(-1)), fmtDate(to.addDays(2)), fmtDate(from), fmtDate(to)};
}

const char* const kNotReturned =
    " AND p.id_penjualan NOT IN "
    "(SELECT id_penjualan FROM penjualan_return WHERE id_penjualan IS NOT NULL)";

DayRow& dayOf(QMap<QString, DayRow>& days, const QString& tanggal) {
    auto it = days.find(tanggal);
    if (it == days.end()) {
        it = days.insert(tanggal, DayRow{});
        it->tanggal = tanggal;
    }
    return *it;
}

} // namespace

QList<DayRow> dayRows(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    const QVariantList binds = periodBinds(from, to);
    QMap<QString, DayRow> days;

    SqliteQuery sales(db,
                      QStringLiteral("SELECT date(p.created_at) AS tgl, COUNT(*), SUM(p.diterima) "
                                     "FROM penjualan p WHERE ") +
                          periodFilter("p") + QLatin1String(kNotReturned) +
                          QStringLiteral(" GROUP BY tgl"),
                      binds);
    while (sales.next()) {
        DayRow& day = dayOf(days, sales.value(0).toString());
        day.jmlTrx = sales.integer(1);
        day.penjualan = sales.integer(2);
    }

    SqliteQuery cost(
        db,
        QStringLiteral("SELECT date(p.created_at) AS tgl, "
                       "SUM(COALESCE(pr.harga_beli, CAST(pd.harga_jual * 0.7 AS INTEGER)) "
                       "* pd.jumlah) "
                       "FROM penjualan p JOIN penjualan_detail pd "
                       "ON pd.id_penjualan = p.id_penjualan "
                       "LEFT JOIN produk pr ON pr.id_produk = pd.id_produk WHERE ") +
            periodFilter("p") + QLatin1String(kNotReturned) + QStringLiteral(" GROUP BY tgl"),
        binds);
    while (cost.next())
        dayOf(days, cost.value(0).toString()).hpp = cost.integer(1);

    SqliteQuery purchases(db,
                          QStringLiteral("SELECT date(pm.created_at) AS tgl, SUM(pm.total_harga) "
                                         "FROM pembelian pm WHERE ") +
                              periodFilter("pm") + QStringLiteral(" GROUP BY tgl"),
                          binds);
    while (purchases.next())
        dayOf(days, purchases.value(0).toString()).pembelian = purchases.integer(1);

    SqliteQuery expenses(db,
                         QStringLiteral("SELECT date(x.created_at) AS tgl, SUM(x.nominal) "
                                        "FROM pengeluaran x WHERE ") +
                             periodFilter("x") + QStringLiteral(" GROUP BY tgl"),
                         binds);
    while (expenses.next())
        dayOf(days, expenses.value(0).toString()).pengeluaran = expenses.integer(1);

    return days.values();
}

QList<HutangRow> hutangList(const QSqlDatabase& db) {
    QList<HutangRow> rows;
    SqliteQuery query(db, QStringLiteral("SELECT pm.id_pembelian, pm.created_at, pm.total_harga, "
                                         "pm.bayar, pm.status_bayar, s.nama AS nama_supplier "
                                         "FROM pembelian pm LEFT JOIN supplier s "
                                         "ON s.id_supplier = pm.id_supplier "
                                         "WHERE pm.status_bayar = 'hutang' "
                                         "ORDER BY pm.created_at DESC"));
    auto optionalInt = [&query](int column) -> std::optional<qint64> {
        const QVariant value = query.value(column);
        return value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    };
    auto optionalText = [&query](int column) -> std::optional<QString> {
        const QVariant value = query.value(column);
        return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    while (query.next()) {
        HutangRow row;
        row.idPembelian = query.integer(0);
        row.createdAt = optionalText(1);
        row.totalHarga = optionalInt(2);
        row.bayar = optionalInt(3);
        row.statusBayar = query.value(4).toString();
        row.namaSupplier = optionalText(5);
        rows.append(row);
    }
    return rows;
}

} // namespace period_figures
