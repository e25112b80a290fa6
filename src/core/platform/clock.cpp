#include "core/platform/clock.h"

QString Clock::nowIso() const {
    return toIso(now());
}

QString Clock::toIso(const QDateTime& local) {
    // Qt keeps milliseconds only; the stored form carries six fractional digits.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}
