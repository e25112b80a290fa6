#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// The whole part of `value`, toward zero, as a 64-bit integer; nothing when it does not fit (a
// cast would be undefined there).
inline std::optional<qint64> truncatedToInt64(double value) {
    // 2^63 is exactly representable; a whole part at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (!(whole > -limit && whole < limit))
        return std::nullopt;
    return static_cast<qint64>(whole);
}
