/*
 * Turns a month's day rows into the dashboard's totals, today's figures and one chart point per
 * day, reads those rows for the month of a given day, counts master-data rows in one query, and
 * sizes the chart's axes. read only fixes the month's range; fromDays does all the arithmetic.
 */
#include "core/laporan/dashboard_figures.h"

#include "core/database/sqlite_query.h"
#include "core/laporan/period_figures.h"

#include <QHash>

#include <algorithm>

DashboardFigures DashboardFigures::fromDays(const QList<DayRow>& monthDays, const QDate& today) {
    DashboardFigures figures;
    // A second row with the same date replaces the first here, though both still add to the
    // month's totals.
    QHash<QString, const DayRow*> byDate;
    for (const DayRow& day : monthDays) {
        byDate.insert(day.tanggal, &day);
        figures.penjualanBulanIni += day.penjualan;
        figures.hppBulanIni += day.hpp;
        figures.pengeluaranBulanIni += day.pengeluaran;
    }
    // value() gives nullptr for a date without a row, so today's figures stay 0.
    if (const DayRow* row = byDate.value(fmtDate(today))) {
        figures.penjualanHariIni = row->penjualan;
        figures.transaksiHariIni = row->jmlTrx;
        figures.pengeluaranHariIni = row->pengeluaran;
    }
    // On the 14th the chart has 14 points; a row dated later in the month counts in the totals but
    // gets no point.
    const int days = today.day();
    figures.chartDays.reserve(days);
    figures.chartPenjualan.reserve(days);
    figures.chartLaba.reserve(days);
    figures.chartPengeluaran.reserve(days);
    for (int d = 1; d <= days; ++d) {
        const DayRow* row = byDate.value(fmtDate(QDate(today.year(), today.month(), d)));
        const DayRow empty;
        const DayRow& day = row ? *row : empty;
        figures.chartDays.append(d);
        figures.chartPenjualan.append(double(day.penjualan));
        figures.chartLaba.append(double(day.labaBersih()));
        figures.chartPengeluaran.append(double(day.pengeluaran));
    }
    return figures;
}

DashboardFigures DashboardFigures::read(const QSqlDatabase& db, const QDate& today) {
    const QDate first(today.year(), today.month(), 1);
    const QDate last(today.year(), today.month(), today.daysInMonth());
    return fromDays(period_figures::dayRows(db, first, last), today);
}

MasterCounts MasterCounts::read(const QSqlDatabase& db) {
    SqliteQuery query(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM kategori), "
                                         "(SELECT COUNT(*) FROM produk), "
                                         "(SELECT COUNT(*) FROM member), "
                                         "(SELECT COUNT(*) FROM supplier)"));
    MasterCounts counts;
    // With no result row every count stays 0.
    if (query.next()) {
        counts.jumlahKategori = query.integer(0);
        counts.jumlahProduk = query.integer(1);
        counts.jumlahMember = query.integer(2);
        counts.jumlahSupplier = query.integer(3);
    }
    return counts;
}

namespace dashboard_chart {

double axisMax(std::initializer_list<QList<double>> series) {
    double largest = 0;
    for (const QList<double>& values : series) {
        for (double value : values)
            largest = std::max(largest, value);
    }
    // A largest value of 80,000 gives an axis up to 100,000.
    return largest > 0 ? largest * 1.25 : 1000.0;
}

int labelStep(int days) {
    // Adding 5 rounds up: 31 days give 6, 6 days give 1, and 0 days gives 0, raised to 1.
    return std::max(1, (days + 5) / 6);
}

} // namespace dashboard_chart
