#include "core/platform/heap_release.h"

#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap_release {

namespace {
std::atomic_bool g_waiting{false};
} // namespace

void releaseNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseSoon() {
    if (g_waiting.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        // Cleared first: memory freed from here on is left for a later call to release.
        g_waiting = false;
        releaseNow();
    });
}

} // namespace heap_release
