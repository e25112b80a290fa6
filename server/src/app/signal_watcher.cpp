/*
 * Delivers an operating-system stop request as the terminationRequested signal on the watcher's
 * event loop, with one implementation per platform chosen by Q_OS_WIN. On Windows, a console
 * control handler posts a queued call to the watcher; a global atomic pointer lets only one
 * instance claim the handler. Elsewhere, a socket pair serves as a self-pipe: the signal handler
 * writes a byte to one end, and a QSocketNotifier on the other end calls drain, which empties the
 * socket and emits. The destructor undoes the installation only when the constructor succeeded.
 */
#include "app/signal_watcher.h"

#include <QSocketNotifier>

#ifdef Q_OS_WIN

#include <QMetaObject>

#include <atomic>

#include <windows.h>

namespace tarvo::cloud {

namespace {

// Windows calls the handler on a thread of its own; the event is posted to the watcher's thread.
std::atomic<SignalWatcher*> current{nullptr};

// Returning FALSE for other events, or when no watcher exists, lets the next handler or the
// default action deal with them.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    SignalWatcher* watcher = current.load();
    if (!watcher)
        return FALSE;
    // A queued call makes the emission happen on the watcher's own thread rather than on the
    // system's handler thread.
    QMetaObject::invokeMethod(
        watcher, [watcher] { emit watcher->terminationRequested(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    SignalWatcher* none = nullptr;
    // Only the first instance claims the handler; a second one returns with m_active false.
    if (!current.compare_exchange_strong(none, this))
        return;
    m_active = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
    // Clears the claim so that a later instance can try again.
    if (!m_active)
        current.store(nullptr);
}

SignalWatcher::~SignalWatcher() {
    if (!m_active)
        return;
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    current.store(nullptr);
}

void SignalWatcher::drain() {}

} // namespace tarvo::cloud

#else

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo::cloud {

namespace {

// The handler may only do async-signal-safe work: it writes one byte that wakes the loop.
int wakeFds[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousInt;

// write may change errno, and the interrupted code could be reading it, so errno is saved and
// restored.
void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {
    // A pair that is already open means another instance is active. On either failure, m_notifier
    // stays null and isActive() returns false.
    if (wakeFds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    ::fcntl(wakeFds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(wakeFds[1], F_SETFL, O_NONBLOCK);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);

    // Both ends are non-blocking: the handler's write cannot hang when the buffer is full, and
    // drain's read loop ends once the socket is empty.
    m_notifier = std::make_unique<QSocketNotifier>(wakeFds[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::drain);
    m_active = true;
}

SignalWatcher::~SignalWatcher() {
    // A null notifier means nothing was installed, so there is nothing to restore or close.
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    // The notifier is destroyed before its descriptor is closed.
    m_notifier.reset();
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void SignalWatcher::drain() {
    std::array<char, 64> buffer{};
    // Several signals that arrive before the loop wakes are read at once and produce one emission.
    while (::read(wakeFds[1], buffer.data(), buffer.size()) > 0) {
    }
    emit terminationRequested();
}

} // namespace tarvo::cloud

#endif
