#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/TriggerFinder.h"
#include "dsp/Common/ProcessBlock/Analysis/PeakMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One finder over one block, every call finding all the block's triggers.
void findTriggers(benchmark::State& state, const std::vector<float>& block, TriggerFinder::FinderMethod method)
{
    const auto n = (unsigned long) block.size();
    TriggerFinder finder(method, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(finder.processTriggerIndices(block.data(), n).size());
    state.SetItemsProcessed((int64_t) state.iterations() * (int64_t) n);
    state.counters["ns_per_sample"] = benchmark::Counter((double) n * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Successive maxima rescan the rest of the block after every trigger: a falling ramp makes every
// sample the new maximum (about n^2 / 2 comparisons), the worst case.
void BM_TriggerFinderMaximaFallingRamp(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const auto n = (unsigned long) state.range(0);
    std::vector<float> block(n);
    for (unsigned long i = 0; i < n; ++i)
        block[i] = 1.0f - (float) i / (float) n;
    findTriggers(state, block, TriggerFinder::SuccessiveMaxima);
}
BENCHMARK(BM_TriggerFinderMaximaFallingRamp)->Arg(64)->Arg(512)->Arg(4096);

// The phasor's usual input: a 0/1 trigger block with a trigger every 64 samples.
void BM_TriggerFinderMaximaSparse(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const auto n = (unsigned long) state.range(0);
    std::vector<float> block(n, 0.0f);
    for (unsigned long i = 0; i < n; i += 64)
        block[i] = 1.0f;
    findTriggers(state, block, TriggerFinder::SuccessiveMaxima);
}
BENCHMARK(BM_TriggerFinderMaximaSparse)->Arg(512)->Arg(4096);

// Upward crossings, worst case: the centred signal changes sign at every sample.
void BM_TriggerFinderCrossingsEverySample(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const auto n = (unsigned long) state.range(0);
    std::vector<float> block(n);
    for (unsigned long i = 0; i < n; ++i)
        block[i] = (i % 2) ? 1.0f : 0.0f;
    findTriggers(state, block, TriggerFinder::UpwardZeroCrossings);
}
BENCHMARK(BM_TriggerFinderCrossingsEverySample)->Arg(512)->Arg(4096);

// The output meter: both channels of one block, as the kernel runs it.
void BM_PeakMeterStereoBlock(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const auto n = (unsigned long) state.range(0);
    std::vector<float> left(n), right(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        left[i] = 0.5f * std::sin(0.0627f * (float) i);
        right[i] = 0.25f * std::sin(0.0411f * (float) i);
    }
    PeakMeter meter(true);
    meter.init(2, 44100.0);
    for (auto _ : state)
    {
        meter.process(left.data(), n, 0, {});
        meter.process(right.data(), n, 1, {});
        benchmark::DoNotOptimize(meter.getPeak(0) + meter.getPeak(1));
    }
    state.SetItemsProcessed((int64_t) state.iterations() * (int64_t) n);
    state.counters["ns_per_frame"] = benchmark::Counter((double) n * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PeakMeterStereoBlock)->Arg(1)->Arg(64)->Arg(512)->Arg(1024)->Arg(4096);
} // namespace
