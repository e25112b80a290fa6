#pragma once

#include <QDateTime>

namespace tarvo::cloud {

// Every rule that depends on the current time (login throttling, session expiry) reads it
// through this interface, so tests can move "now" forward instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time in UTC.
    virtual QDateTime now() const = 0;
};

} // namespace tarvo::cloud
