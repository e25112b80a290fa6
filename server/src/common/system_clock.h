/*
 * Gives code that reads a Clock the real current time in UTC.
 */
#pragma once

#include "common/clock.h"

namespace tarvo::cloud {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace tarvo::cloud
