#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Small figures the benchmarks report beside Google Benchmark's own: steady-clock
// milliseconds and the median of a series.
namespace bench_stats {

using SteadyClock = std::chrono::steady_clock;

inline double millisecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench_stats
