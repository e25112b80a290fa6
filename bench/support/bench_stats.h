#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#if defined(__unix__)
#include <time.h>
#endif

// Small figures the benchmarks report beside Google Benchmark's own: steady-clock
// milliseconds, the median and percentiles of a series, the machine's load.
namespace bench_stats {

using SteadyClock = std::chrono::steady_clock;

inline double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// CPU time of the calling thread in milliseconds (0 where unknown): beside the wall time on a
// machine shared with other work.
inline double threadCpuMilliseconds() {
#if defined(__unix__)
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
        return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
#endif
    return 0;
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The value below which the fraction `p` (0 to 1) of the series lies (nearest rank); 0 for
// an empty series.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

// The one-minute load average (-1 where unknown): other work on the machine while measuring.
inline double loadAverage() {
    double load = -1;
#if defined(__linux__)
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
#endif
    return load;
}

} // namespace bench_stats
