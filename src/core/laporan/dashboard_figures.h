#pragma once

#include "core/laporan/laba_rugi.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <initializer_list>

// The day and the month at a glance, with the shop's definitions of period_figures: today's
// figures compare the calendar day of created_at with today, the month's figures take every row
// of the calendar month (also one dated later than today, such as a sale from a till whose clock
// runs ahead), and the chart has one point per day from the 1st to today.
struct DashboardFigures {
    qint64 penjualanHariIni = 0;
    qint64 transaksiHariIni = 0;
    qint64 penjualanBulanIni = 0;
    qint64 hppBulanIni = 0;
    qint64 pengeluaranBulanIni = 0;
    qint64 pengeluaranHariIni = 0;
    // 1, 2, ..., today's day of the month, and the figures of each of those days.
    QList<int> chartDays;
    QList<double> chartPenjualan;
    // Revenue less cost of goods less expenses.
    QList<double> chartLaba;
    QList<double> chartPengeluaran;

    qint64 labaBulanIni() const { return penjualanBulanIni - hppBulanIni - pengeluaranBulanIni; }

    // From the day rows of the calendar month of `today` (days without a row count as 0).
    static DashboardFigures fromDays(const QList<DayRow>& monthDays, const QDate& today);
    // Reads the month of `today` from the database.
    static DashboardFigures read(const QSqlDatabase& db, const QDate& today);

    friend bool operator==(const DashboardFigures&, const DashboardFigures&) = default;
};

// The sizes of the master-data lists, shown on the dashboard's tiles.
struct MasterCounts {
    qint64 jumlahKategori = 0;
    qint64 jumlahProduk = 0;
    qint64 jumlahMember = 0;
    qint64 jumlahSupplier = 0;

    static MasterCounts read(const QSqlDatabase& db);

    friend bool operator==(const MasterCounts&, const MasterCounts&) = default;
};

namespace dashboard_chart {

// Top of the vertical axis: 1.25 times the largest value of the lists. With nothing above 0 the
// rule would give an empty range, so the axis then runs to 1000.
double axisMax(std::initializer_list<QList<double>> series);
// Days between two labels of the horizontal axis: ceil(days / 6), at least 1.
int labelStep(int days);

} // namespace dashboard_chart
