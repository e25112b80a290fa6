/*
 * Sums day rows and debt rows into profit-and-loss figures, gives margins as percent text, and
 * formats dates, month and day names and short rupiah amounts for the reports.
 */
#include "core/laporan/laba_rugi.h"

#include "core/utils/format_helper.h"

#include <cmath>

QVariantMap DayRow::toMap() const {
    return {
        {QStringLiteral("tanggal"), tanggal},        {QStringLiteral("jml_trx"), jmlTrx},
        {QStringLiteral("penjualan"), penjualan},    {QStringLiteral("hpp"), hpp},
        {QStringLiteral("pembelian"), pembelian},    {QStringLiteral("pengeluaran"), pengeluaran},
        {QStringLiteral("laba_kotor"), labaKotor()}, {QStringLiteral("laba_bersih"), labaBersih()},
    };
}

QString HutangRow::tanggal() const {
    // Takes the first ten characters, the length of a yyyy-MM-dd date; a missing or shorter value
    // gives an empty string.
    if (!createdAt || createdAt->size() < 10)
        return {};
    return createdAt->left(10);
}

LabaRugiData LabaRugiData::of(const QList<DayRow>& days, const QList<HutangRow>& hutang) {
    LabaRugiData data;
    for (const DayRow& day : days) {
        data.totalPenjualan += day.penjualan;
        data.totalTransaksi += day.jmlTrx;
        data.totalHpp += day.hpp;
        data.totalPengeluaran += day.pengeluaran;
    }
    // A debt row without totalHarga adds nothing.
    for (const HutangRow& row : hutang)
        data.totalHutang += row.totalHarga.value_or(0);
    return data;
}

namespace {
QString marginText(qint64 amount, qint64 revenue) {
    // Revenue below 1 gives 0.0 instead of dividing by zero; otherwise one decimal, so 250,000 of
    // 1,000,000 gives 25.0.
    if (revenue < 1)
        return QStringLiteral("0.0");
    return QString::number(double(amount) / double(revenue) * 100.0, 'f', 1);
}
} // namespace

QString LabaRugiData::netMarginText() const {
    return marginText(labaBersih(), totalPenjualan);
}

QString LabaRugiData::grossMarginText() const {
    return marginText(labaKotor(), totalPenjualan);
}

QString fmtDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString fmtDate(const QDateTime& dateTime) {
    return fmtDate(dateTime.date());
}

QString bulanSingkat(int month) {
    static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                         "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    // Months run 1 to 12, January first; anything else gives an empty string.
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(kNames[month - 1]);
}

QString namaHari(int dayOfWeek) {
    static const char* const kNames[] = {"Senin", "Selasa", "Rabu",  "Kamis",
                                         "Jumat", "Sabtu",  "Minggu"};
    // Monday is 1 and Sunday 7, as QDate::dayOfWeek numbers them.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromLatin1(kNames[dayOfWeek - 1]);
}

QString fmtDateLabel(const QString& text) {
    const QDate day = storedDate(text);
    // Text that storedDate cannot read comes back unchanged.
    if (!day.isValid())
        return text;
    return QStringLiteral("%1 %2 %3").arg(day.day()).arg(bulanSingkat(day.month())).arg(day.year());
}

QString shortRp(qint64 amount) {
    // Millions get one decimal, so 2,400,000 gives 2.4jt; below 1000, negatives included, the
    // plain number; the rest round to thousands, so 1,500 gives 2rb and 999,999 gives 1000rb.
    if (amount >= 1000000)
        return QString::number(double(amount) / 1000000.0, 'f', 1) + QStringLiteral("jt");
    if (amount < 1000)
        return QString::number(amount);
    return QString::number(std::llround(double(amount) / 1000.0)) + QStringLiteral("rb");
}
