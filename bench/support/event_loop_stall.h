#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

// A 2 ms ticker on this thread's event loop: the longest time, in milliseconds, between two of
// its ticks since the last restart() is the longest the loop was held, a stall a window would
// show as a freeze. It ticks in whichever loop runs (exec, processEvents, a dialog's own loop).
class EventLoopStallMeter final {
public:
    EventLoopStallMeter() {
        m_ticker.setInterval(2);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_ticker.start();
    }

    void restart() {
        m_longest = 0;
        m_sinceTick.restart();
    }
    // Counts the time since the last tick too: the loop may be held right now.
    double longestMs() const {
        return std::max(m_longest, double(m_sinceTick.nsecsElapsed()) / 1e6);
    }
    const QTimer& ticker() const { return m_ticker; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

// Runs the event loop until `outcome` (a TaskOutcome) is done and returns the longest stall.
template <class Outcome> double waitMeasuringLongestStall(const Outcome& outcome) {
    EventLoopStallMeter meter;
    QEventLoop loop;
    while (!outcome.done)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return meter.longestMs();
}
