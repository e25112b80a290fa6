#pragma once

#include <QtGlobal>

namespace kasir {

// numerator / denominator rounded to the nearest integer, halves away from zero (the money
// rounding of the till: 12345 at 10 % is 1235). The denominator must be positive.
constexpr qint64 divideRounded(qint64 numerator, qint64 denominator) {
    const qint64 quotient = numerator / denominator;
    const qint64 remainder = numerator % denominator;
    const qint64 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    if (twice < denominator)
        return quotient;
    return numerator < 0 ? quotient - 1 : quotient + 1;
}

// `percent` % of `amount`, rounded as above.
constexpr qint64 percentOf(qint64 amount, qint64 percent) {
    return divideRounded(amount * percent, 100);
}

} // namespace kasir
