#include "core/laporan/period_figures.h"

#include "core/database/day_period.h"
#include "core/database/sqlite_query.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace period_figures {

namespace {

// A value per row id. Ids are mostly dense (AUTOINCREMENT), so a plain vector over the id
// range serves; ids spread far apart (rows from elsewhere) fall back to a hash.
template <class T> class IdTable final {
public:
    IdTable(qint64 lowest, qint64 highest, qsizetype count) : m_lowest(lowest) {
        // Unsigned, so that ids at both ends of the range cannot overflow the difference.
        const quint64 span = quint64(highest) - quint64(lowest) + 1;
        m_dense = count > 0 && span <= 4 * quint64(count) + 1024;
        if (m_dense) {
            m_values.resize(span);
            m_present.resize(span);
        }
    }
    void insert(qint64 id, T value) {
        if (m_dense) {
            const quint64 at = quint64(id) - quint64(m_lowest);
            m_values[at] = value;
            m_present[at] = true;
        } else
            m_sparse.insert(id, value);
    }
    std::optional<T> find(qint64 id) const {
        if (m_dense) {
            const quint64 at = quint64(id) - quint64(m_lowest);
            if (at >= m_values.size() || !m_present[at])
                return std::nullopt;
            return m_values[at];
        }
        const auto it = m_sparse.constFind(id);
        return it == m_sparse.cend() ? std::nullopt : std::optional<T>(*it);
    }

private:
    qint64 m_lowest;
    bool m_dense = false;
    std::vector<T> m_values;
    std::vector<bool> m_present;
    QHash<qint64, T> m_sparse;
};

// Ids with their values, read in full before the lookup table is built.
template <class T> struct IdRows {
    std::vector<std::pair<qint64, T>> rows;
    qint64 lowest = std::numeric_limits<qint64>::max();
    qint64 highest = std::numeric_limits<qint64>::min();

    void add(qint64 id, T value) {
        rows.emplace_back(id, value);
        lowest = std::min(lowest, id);
        highest = std::max(highest, id);
    }
    IdTable<T> table() const {
        IdTable<T> table(lowest, highest, qsizetype(rows.size()));
        for (const auto& [id, value] : rows)
            table.insert(id, value);
        return table;
    }
};

QSet<qint64> returnedSales(const QSqlDatabase& db) {
    QSet<qint64> ids;
    SqliteQuery query(db, QStringLiteral("SELECT DISTINCT id_penjualan FROM penjualan_return"));
    while (query.next())
        ids.insert(query.integer(0));
    return ids;
}

// The current purchase price of every product, by id.
IdTable<qint64> hargaBeli(const QSqlDatabase& db) {
    IdRows<qint64> prices;
    SqliteQuery query(db, QStringLiteral("SELECT id_produk, harga_beli FROM produk"));
    while (query.next()) {
        // A product without a price is costed like a deleted one.
        if (!query.isNull(1))
            prices.add(query.integer(0), query.integer(1));
    }
    return prices.table();
}

class Days final {
public:
    int indexOf(const QString& tanggal) {
        const auto it = m_index.constFind(tanggal);
        if (it != m_index.cend())
            return *it;
        m_rows.append(DayRow{});
        m_rows.last().tanggal = tanggal;
        m_index.insert(tanggal, int(m_rows.size() - 1));
        return int(m_rows.size() - 1);
    }
    DayRow& operator[](int index) { return m_rows[index]; }
    QList<DayRow> ascending() {
        std::sort(m_rows.begin(), m_rows.end(),
                  [](const DayRow& a, const DayRow& b) { return a.tanggal < b.tanggal; });
        return m_rows;
    }

private:
    QHash<QString, int> m_index;
    QList<DayRow> m_rows;
};

} // namespace

// Revenue and counts come from one pass over the period's sales (index only); the cost of goods
// from one pass over their lines, priced here at the current purchase prices. Joining every line
// to its product in SQL costs a B-tree search per line, which for a year of sales is most of
// the time; the prices of all products are one short index scan.
QList<DayRow> dayRows(const QSqlDatabase& db, const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    const QVariantList binds = DayPeriod{from, to}.binds();
    Days days;

    const QSet<qint64> returned = returnedSales(db);
    IdRows<int> saleDays;
    SqliteQuery sales(db,
                      QStringLiteral("SELECT p.id_penjualan, date(p.created_at), p.diterima "
                                     "FROM penjualan p "
                                     "WHERE ") +
                          DayPeriod::filter(QStringLiteral("p")),
                      binds);
    while (sales.next()) {
        const qint64 id = sales.integer(0);
        if (returned.contains(id))
            continue;
        const int day = days.indexOf(sales.value(1).toString());
        days[day].jmlTrx += 1;
        days[day].penjualan += sales.integer(2);
        saleDays.add(id, day);
    }

    if (!saleDays.rows.empty()) {
        const IdTable<int> dayOfSale = saleDays.table();
        const IdTable<qint64> prices = hargaBeli(db);
        SqliteQuery lines(db,
                          QStringLiteral("SELECT id_penjualan, id_produk, harga_jual, jumlah "
                                         "FROM penjualan_detail "
                                         "WHERE id_penjualan BETWEEN ? AND ?"),
                          {saleDays.lowest, saleDays.highest});
        while (lines.next()) {
            const std::optional<int> day = dayOfSale.find(lines.integer(0));
            if (!day)
                continue;
            const std::optional<qint64> price = prices.find(lines.integer(1));
            // A deleted product: 70 % of the line's price, cut to whole Rupiah as SQLite's
            // CAST(harga_jual * 0.7 AS INTEGER) does.
            const qint64 unitCost = price ? *price : qint64(double(lines.integer(2)) * 0.7);
            days[*day].hpp += unitCost * lines.integer(3);
        }
    }

    SqliteQuery purchases(db,
                          QStringLiteral("SELECT date(pm.created_at) AS tgl, SUM(pm.total_harga) "
                                         "FROM pembelian pm WHERE ") +
                              DayPeriod::filter(QStringLiteral("pm")) +
                              QStringLiteral(" GROUP BY tgl"),
                          binds);
    while (purchases.next())
        days[days.indexOf(purchases.value(0).toString())].pembelian = purchases.integer(1);

    SqliteQuery expenses(db,
                         QStringLiteral("SELECT date(x.created_at) AS tgl, SUM(x.nominal) "
                                        "FROM pengeluaran x WHERE ") +
                             DayPeriod::filter(QStringLiteral("x")) +
                             QStringLiteral(" GROUP BY tgl"),
                         binds);
    while (expenses.next())
        days[days.indexOf(expenses.value(0).toString())].pengeluaran = expenses.integer(1);

    return days.ascending();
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
