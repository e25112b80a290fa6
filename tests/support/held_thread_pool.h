#pragma once

#include <QSemaphore>
#include <QThreadPool>

// Holds Qt's global thread pool at one thread kept busy until release(), so that work started
// on the pool meanwhile waits and the moment it finishes is the test's choice. The pool gets
// its threads back when this goes.
class HeldThreadPool final {
public:
    HeldThreadPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~HeldThreadPool() {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void release() {
        if (!m_released) {
            m_released = true;
            m_gate.release();
        }
    }

private:
    QSemaphore m_gate;
    const int m_threads;
    bool m_released = false;
};
