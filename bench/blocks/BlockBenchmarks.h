#pragma once

#include <benchmark/benchmark.h>

// Reports the mean time per processed sample as "ns/sample".
inline void reportNanosecondsPerSample(benchmark::State& state, double samplesPerIteration)
{
    state.SetItemsProcessed((int64_t) ((double) state.iterations() * samplesPerIteration));
    state.counters["ns/sample"] = benchmark::Counter((double) state.iterations() * samplesPerIteration * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reports the mean time per call as "ns/block", for work whose cost is mostly per call; items are
// the samples one call covers.
inline void reportNanosecondsPerBlock(benchmark::State& state, double samplesPerBlock)
{
    state.SetItemsProcessed((int64_t) ((double) state.iterations() * samplesPerBlock));
    state.counters["ns/block"] = benchmark::Counter((double) state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
