#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The figures of one calendar day of a period, as the report and the dashboard show them.
// Purchases are listed but never enter profit; debts are not part of a day.
struct DayRow {
    QString tanggal; // YYYY-MM-DD
    qint64 jmlTrx = 0;
    qint64 penjualan = 0;
    qint64 hpp = 0;
    qint64 pembelian = 0;
    qint64 pengeluaran = 0;

    qint64 labaKotor() const { return penjualan - hpp; }
    qint64 labaBersih() const { return penjualan - hpp - pengeluaran; }
    // The row under the keys the report's day table uses ("tanggal", "jml_trx", "penjualan",
    // "hpp", "pembelian", "pengeluaran", "laba_kotor", "laba_bersih").
    QVariantMap toMap() const;

    friend bool operator==(const DayRow&, const DayRow&) = default;
};

// One unpaid supplier purchase. The debt is the purchase's whole total_harga; `bayar` is read
// for display only.
struct HutangRow {
    qint64 idPembelian = 0;
    std::optional<QString> createdAt;
    std::optional<qint64> totalHarga;
    std::optional<qint64> bayar;
    QString statusBayar;
    // Missing when the supplier row no longer exists.
    std::optional<QString> namaSupplier;

    // The date part of created_at ("2025-03-07"), or empty when it is missing or too short.
    QString tanggal() const;

    friend bool operator==(const HutangRow&, const HutangRow&) = default;
};

// The totals of a report period.
struct LabaRugiData {
    qint64 totalPenjualan = 0;
    qint64 totalTransaksi = 0;
    qint64 totalHpp = 0;
    qint64 totalHutang = 0;
    qint64 totalPengeluaran = 0;

    static LabaRugiData of(const QList<DayRow>& days, const QList<HutangRow>& hutang);

    qint64 labaKotor() const { return totalPenjualan - totalHpp; }
    qint64 labaBersih() const { return totalPenjualan - totalHpp - totalPengeluaran; }
    // Percentages with one decimal and "." ("12.5"); "0.0" when there is no revenue.
    QString netMarginText() const;
    QString grossMarginText() const;

    friend bool operator==(const LabaRugiData&, const LabaRugiData&) = default;
};

// The local date as the period filters compare it: "2025-03-07".
QString fmtDate(const QDate& date);
QString fmtDate(const QDateTime& dateTime);
// A stored date or date-time as a short Indonesian label ("2025-03-07" -> "7 Mar 2025"); a text
// that cannot be read as a date comes back unchanged.
QString fmtDateLabel(const QString& text);
// "Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des".
QString bulanSingkat(int month);
// "Senin" ... "Minggu" for Qt's day of the week (1 = Monday ... 7 = Sunday).
QString namaHari(int dayOfWeek);
// Axis labels of the dashboard chart: "2.5jt", "750rb", "999", "-5000".
QString shortRp(qint64 amount);
