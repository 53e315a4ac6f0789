#pragma once

// Prints one figure of several runs as min / median / max, the form the
// benchmarks' figures are reported in.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace brenlow::bench {

inline void reportRuns(const char *name, std::vector<double> values, const char *unit, double scale = 1)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%-34s min %8.1f  median %8.1f  max %8.1f %s\n", name, values.front() * scale, median * scale,
                values.back() * scale, unit);
}

} // namespace brenlow::bench
