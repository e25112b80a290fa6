#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// The rows whose created_at falls on a calendar day from `from` to `to`, both included. The
// range over the stored text lets SQLite use the created_at indexes; it is one day wider on
// each side than the period, because a stored time with a zone offset can fall on the
// neighbouring day, and date() then decides.
struct DayPeriod {
    QDate from;
    QDate to;

    // The condition on `alias`.created_at (the bare column when `alias` is empty); its four
    // places take binds().
    static QString filter(const QString& alias = {});
    QVariantList binds() const;
};
