#pragma once

#include "core/laporan/laba_rugi.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

// The figures of a period by day, read from the local tables with the shop's definitions:
// - a sale counts only when none of its items was ever returned (a returned sale is left out
//   whole), and its revenue is `diterima`, the total after every discount;
// - the cost of a sold line is the product's current `harga_beli` times the quantity, or, for a
//   product deleted since, 70 % of the line's selling price cut to whole Rupiah;
// - a row belongs to the calendar day of its `created_at` text; both ends are included.
namespace period_figures {

// One row per day on which anything happened (a counted sale, a purchase or an expense),
// ascending. A start after the end gives no rows.
QList<DayRow> dayRows(const QSqlDatabase& db, const QDate& from, const QDate& to);

// Every unpaid purchase of any date with its supplier's name, newest first.
QList<HutangRow> hutangList(const QSqlDatabase& db);

} // namespace period_figures
