/*
 * Builds the SQL condition on created_at and its four bound values for a calendar-day period;
 * filter() and binds() must be used together.
 */
#include "core/database/day_period.h"

namespace {

QString text(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QString DayPeriod::filter(const QString& alias) {
    const QString column =
        (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("created_at");
    return QStringLiteral("%1 >= ? AND %1 < ? AND date(%1) BETWEEN ? AND ?").arg(column);
}

QVariantList DayPeriod::binds() const {
    // For a single day D (from = to = D), the text range is D-1 up to before D+2, and date() then
    // keeps only the rows of D.
    return {text(from.addDays(-1)), text(to.addDays(2)), text(from), text(to)};
}
