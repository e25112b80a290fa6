#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace tarvo::cloud {

// Turns SIGTERM and SIGINT into a Qt signal on the event loop, so the service can stop the
// normal way (closing its listener and database) instead of dying inside a signal handler.
// On Windows the console's Ctrl+C and Ctrl+Break play that part (a service wrapper such as NSSM
// stops a console program with Ctrl+C). One instance at a time; the previous handlers come back
// when it is destroyed.
class SignalWatcher final : public QObject {
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // False when the signal handlers could not be installed.
    bool isActive() const { return m_active; }

signals:
    void terminationRequested();

private:
    void drain();

    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_active = false;
};

} // namespace tarvo::cloud
