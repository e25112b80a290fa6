/*
 * A Clock that stays at the time given to the constructor until the test calls set() or moves it
 * forward by a number of milliseconds with advance().
 */
#pragma once

#include "core/platform/clock.h"

// A clock whose "now" the test sets.
class PinnedClock final : public Clock {
public:
    explicit PinnedClock(QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 3, 12, 123)))
        : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advance(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};
