#pragma once

#include <QDateTime>

// Every rule that depends on the date or time reads the clock, so tests can pin "now".
class Clock {
public:
    virtual ~Clock() = default;
    // Local date-time.
    virtual QDateTime now() const = 0;

    // Local time stamp as stored in created_at / updated_at: ISO 8601 with microseconds, no zone.
    QString nowIso() const;
    static QString toIso(const QDateTime& local);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
