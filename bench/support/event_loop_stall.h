#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

// Runs the event loop until `outcome` (a TaskOutcome) is done and returns the longest time, in
// milliseconds, the loop went without running a 2 ms ticker: a stall a window would show as a
// freeze.
template <class Outcome> double waitMeasuringLongestStall(const Outcome& outcome) {
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    QEventLoop loop;
    while (!outcome.done)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    ticker.stop();
    return std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
}
