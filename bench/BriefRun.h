#pragma once

// The test lane runs every benchmark once, briefly (BRENLOW_BENCH_BRIEF set in
// its environment), so that a benchmark that fails or aborts cannot land.
// Last on each registration, after what it overrides, with a minimum time
// through minTime below:
//   BENCHMARK(BM_X)->Arg(10)->Apply(bench::minTime<2>)->Apply(bench::briefInTests);

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace brenlow::bench {

inline bool brief() { return std::getenv("BRENLOW_BENCH_BRIEF") != nullptr; }

inline void briefInTests(benchmark::internal::Benchmark *benchmark)
{
    if (brief())
        benchmark->Iterations(1);
}

// MinTime(Seconds) outside the test lane: the library takes no iteration
// count once a minimum time is set.
template <int Seconds>
void minTime(benchmark::internal::Benchmark *benchmark)
{
    if (!brief())
        benchmark->MinTime(Seconds);
}

} // namespace brenlow::bench
