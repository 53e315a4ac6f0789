#pragma once

// The test lane runs every benchmark once, briefly (BRENLOW_BENCH_BRIEF set in
// its environment), so that a benchmark that fails or aborts cannot land.
// Last on each registration, after what it overrides:
//   BENCHMARK(BM_X)->Arg(10)->MinTime(2)->Apply(brenlow::bench::briefInTests);

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace brenlow::bench {

inline void briefInTests(benchmark::internal::Benchmark *benchmark)
{
    if (std::getenv("BRENLOW_BENCH_BRIEF"))
        benchmark->Iterations(1);
}

} // namespace brenlow::bench
