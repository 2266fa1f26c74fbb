#pragma once

#include <benchmark/benchmark.h>

// Reports the mean time per processed sample as "ns/sample".
inline void reportNanosecondsPerSample(benchmark::State& state, double samplesPerIteration)
{
    state.SetItemsProcessed((int64_t) ((double) state.iterations() * samplesPerIteration));
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * samplesPerIteration * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
