#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "tests/instrument/dsp/Voice/VoiceRig.h"

// One held voice at 48 kHz in 128-frame calls: all four operators at full level, "Feedback"
// 50 %, in every algorithm, with and without the drive and the filter. The rest of the patch is
// the catalogue's: both LFOs run, the modulation envelope runs, the time ratio is applied, and
// the slots have nothing to add.
namespace
{
constexpr size_t frames = 128;

void setUp(VoiceRig& rig, int algorithm, bool driveAndFilter)
{
    for (int32_t volume : { 36, 47, 58, 69 })
        rig.set(volume, 0.0f);
    rig.set(74, 50.0f); // "Feedback"
    rig.set(75, (float) algorithm);
    if (driveAndFilter)
    {
        rig.set(80, 1.0f);  // "WaveshaperState"
        rig.set(81, 12.0f); // "Drive"
        rig.set(89, 1.0f);  // "FilterState"
        rig.set(91, 2000.0f);
        rig.set(92, 6.0f);
    }
    rig.prepare();
    rig.noteOn(60, 100);
    std::vector<float> l(frames), r(frames);
    for (int i = 0; i < 400; ++i)
        rig.renderBlock(l.data(), r.data(), frames);
}

// The voice's own cost per sample: the voice manager's steps for it and its two output channels.
// The kernel's share of a block (ramps and buffer check-out, paid once for all voices) runs in
// the loop as well, because it refreshes the voice's parameter copies; BM_KernelShare measures it
// alone, to be subtracted.
void BM_Voice(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    VoiceRig rig;
    setUp(rig, (int) state.range(0), state.range(1) != 0);
    std::vector<float> l(frames), r(frames);
    for (auto _ : state)
    {
        rig.prepareBlock(frames);
        rig.renderVoice(l.data(), r.data(), frames);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_Voice)->ArgNames({ "algorithm", "driveAndFilter" })->ArgsProduct({ benchmark::CreateDenseRange(0, 10, 1), { 0, 1 } });

// The same voice with its envelopes always moving: a 213 ms note every 267 ms, so attack, decay
// and release run sample by sample instead of holding a settled level.
void BM_VoiceNoteCycle(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    VoiceRig rig;
    setUp(rig, (int) state.range(0), state.range(1) != 0);
    std::vector<float> l(frames), r(frames);
    size_t block = 0;
    for (auto _ : state)
    {
        if (block % 100 == 0)
            rig.noteOn(60, 100);
        else if (block % 100 == 80)
            rig.noteOff();
        ++block;
        rig.prepareBlock(frames);
        rig.renderVoice(l.data(), r.data(), frames);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_VoiceNoteCycle)->ArgNames({ "algorithm", "driveAndFilter" })->ArgsProduct({ { 0, 6, 10 }, { 0, 1 } });

void BM_KernelShare(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    VoiceRig rig;
    setUp(rig, 0, false);
    for (auto _ : state)
        rig.prepareBlock(frames);
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_KernelShare);
} // namespace
