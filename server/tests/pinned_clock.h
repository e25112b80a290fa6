#pragma once

#include "common/clock.h"

#include <QDateTime>

// A clock that says whatever time the test sets, for rules that depend on "now".
class PinnedClock final : public tarvo::cloud::Clock {
public:
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }

private:
    QDateTime m_now;
};
