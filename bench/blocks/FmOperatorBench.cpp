/*
 * Times FmOperator::process alone for one channel. It runs with or without a feedback input, over
 * 64 or 512 frames, and with a still or vibrating pitch. Every parameter is a 4096-sample buffer
 * filled with one value before timing starts.
 */
#include <cmath>
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

using KrelixDSP::ADSR;

// One operator of a held note in ratio mode, its envelope rendered once beforehand: the cost of
// process alone. A still pitch is a note at rest; a moving one carries a vibrato.
static void BM_FmOperator(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const bool feedbackForm = state.range(0) != 0;
    const unsigned long frames = (unsigned long) state.range(1);
    const bool movingPitch = state.range(2) != 0;

    std::vector<float> gate(4096, 1.0f), velocity(4096, 1.0f), retrigger(4096, 0.0f), pitch(4096, 57.0f),
        coarse(4096, 2.0f), fine(4096, 0.0f), fixedFrequency(4096, 1000.0f), multiplier(4096, 1.0f),
        volume(4096, -3.0f), feedback(4096, 0.5f), modulation(4096, 0.0f), out(4096);
    // The moving pitch wobbles 0.3 either side of 57 at 6 Hz, the sine's argument advancing 2π·6
    // over every 48000 samples.
    if (movingPitch)
        for (size_t i = 0; i < pitch.size(); ++i)
            pitch[i] = 57.0f + 0.3f * (float) std::sin(2.0 * M_PI * 6.0 * (double) i / 48000.0);

    FmOperator op;
    op.init(1, 48000.0);
    const ADSR::ADSRParameters times { ParameterInput::fromValue(1.0f), ParameterInput::fromValue(100.0f),
                                       ParameterInput::fromValue(0.8f), ParameterInput::fromValue(200.0f) };
    // The envelopes are prepared once, over all 4096 samples, before timing starts, so their cost
    // is left out of every measured call.
    op.preProcessEnvelopes(gate.data(), retrigger.data(), velocity.data(), 4096, times);
    // The two forms are exclusive: the feedback form passes a null modulation and a feedback
    // buffer, and the other form passes the reverse.
    const FmOperatorParameters p { pitch.data(),  coarse.data(), fine.data(),
                                   fixedFrequency.data(), multiplier.data(), feedbackForm ? nullptr : modulation.data(),
                                   volume.data(), feedbackForm ? feedback.data() : nullptr };
    for (auto _ : state)
    {
        op.process(out.data(), frames, 0, p);
        benchmark::DoNotOptimize(out.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_FmOperator)
    ->ArgNames({ "feedback", "frames", "movingPitch" })
    ->ArgsProduct({ { 0, 1 }, { 64, 512 }, { 0, 1 } });
