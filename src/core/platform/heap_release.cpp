#include "core/platform/heap_release.h"

#include <QThreadPool>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap_release {

namespace {
// glibc's own starting value for serving a request from a mapping of its own.
constexpr int kOwnMappingFrom = 128 * 1024;

std::atomic_bool g_waiting{false};
} // namespace

void configure() {
#if defined(__GLIBC__)
    // glibc raises that threshold to the size of the largest such block freed so far (up to
    // 32 MiB). After the first catalogue list or reply body is freed, blocks of that size come
    // from the shared heaps, which shrink only from their top: the next catalogue freed stays
    // in the process. Setting the threshold fixes it at its starting value.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
#endif
}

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
