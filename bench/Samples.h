#pragma once

// Summaries of timed rounds, shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The middle value (the upper one of an even count); 0 without values.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The smallest value, which a busy machine disturbs least; 0 without values.
inline double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace bench
