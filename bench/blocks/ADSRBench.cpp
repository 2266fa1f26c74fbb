/*
 * Times one ADSR envelope over blocks of 64, 512 or 4096 frames. It walks a looped gate pattern so
 * that attack, decay, sustain and release all occur. The segment times are either fixed values or
 * read per sample from buffers, and perSampleAttack follows the same choice.
 */
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Synths/ADSR.h"

using KrelixDSP::ADSR;

// Notes of 20 ms with 20 ms gaps, so every segment of the envelope is visited.
static void BM_ADSR(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = (unsigned long) state.range(0);
    const bool bufferedTimes = state.range(1) != 0;
    const size_t period = 1920, length = 16 * period;
    // The input buffers run 4096 samples past length, so a block starting at any position below
    // length with up to 4096 frames stays inside them.
    std::vector<float> gate(length + 4096), peak(length + 4096, 0.8f), retrigger(length + 4096, 0.0f), out(4096);
    for (size_t i = 0; i < gate.size(); ++i)
        gate[i] = (i / (period / 2)) % 2 == 0 ? 1.0f : 0.0f;
    std::vector<float> times(4096, 8.0f), sustain(4096, 0.6f);

    ADSR envelope;
    envelope.init(1, 48000.0);
    envelope.perSampleAttack = bufferedTimes;
    const ADSR::ADSRParameters p = bufferedTimes
        ? ADSR::ADSRParameters { ParameterInput::fromBuffer(times.data()), ParameterInput::fromBuffer(times.data()),
                                 ParameterInput::fromBuffer(sustain.data()), ParameterInput::fromBuffer(times.data()) }
        : ADSR::ADSRParameters { ParameterInput::fromValue(8.0f), ParameterInput::fromValue(8.0f),
                                 ParameterInput::fromValue(0.6f), ParameterInput::fromValue(8.0f) };
    size_t position = 0;
    for (auto _ : state)
    {
        envelope.process(out.data(), frames, gate.data() + position, peak.data() + position,
                         retrigger.data() + position, p);
        benchmark::DoNotOptimize(out.data());
        // length holds 32 gate half-periods of 960 samples, an even count, so wrapping position to
        // 0 continues the on/off pattern without a seam.
        position = (position + frames) % length;
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_ADSR)->ArgNames({ "frames", "bufferedTimes" })->ArgsProduct({ { 64, 512, 4096 }, { 0, 1 } });
