/*
 * Times the filter path at three levels: a lone biquad, one voice's FilterStage with its envelope
 * and a swept cutoff, and fourteen FilterStages run the way the voice manager batches them through
 * SignalProcessing::biquadLanes. Each benchmark builds its inputs once and then repeats the
 * processing call over blocks taken from those inputs. Each one reports the mean time per sample,
 * and the lane benchmark counts every voice's samples separately.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "dsp/Common/Stages/FilterStage.h"
#include "tests/support/TestSignals.h"

// Args: frames, sections, per-sample cutoff and resonance (a new design every 64 samples).
static void BM_Biquad(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = (unsigned long) state.range(0);
    const int order = (int) state.range(1);
    const bool moving = state.range(2) != 0;
    BiquadFilter filter(BiquadFilterType::LowPass, order, 2);
    filter.init(1, 48000.0);
    // The same 4096 samples of noise are filtered in place call after call; frames never exceeds
    // 4096, so each call stays inside the buffer.
    std::vector<float> signal = noise(4096, 3), cutoff(4096), resonance(4096, 3.0f);
    // The cutoff buffer swings between 200 and 1800 around 1000, so the moving case keeps
    // redesigning across a wide range.
    for (size_t i = 0; i < cutoff.size(); ++i)
        cutoff[i] = 1000.0f + 800.0f * std::sin(0.003f * (float) i);
    const BiquadFilterParameters p = moving
        ? BiquadFilterParameters { ParameterInput::fromBuffer(cutoff.data()), ParameterInput::fromBuffer(resonance.data()),
                                   ParameterInput::fromValue(0.0f) }
        : BiquadFilterParameters { ParameterInput::fromValue(1000.0f), ParameterInput::fromValue(3.0f),
                                   ParameterInput::fromValue(0.0f) };
    for (auto _ : state)
    {
        filter.process(signal.data(), frames, 0, p);
        benchmark::DoNotOptimize(signal.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_Biquad)->ArgNames({ "frames", "order", "moving" })->ArgsProduct({ { 64, 512, 4096 }, { 1, 2 }, { 0, 1 } });

// One voice's filter as the voice drives it: envelope, key tracking, and a cutoff swept by an
// LFO-like modulation, with the envelope preparation included in the time.
static void BM_FilterStageMovingCutoff(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = (unsigned long) state.range(0);
    FilterStage stage;
    stage.init(1, 48000.0);
    stage.setFilterOrder((int) state.range(1));
    // This is one second of sweep and gate at 48 kHz. The sweep's 2 Hz sine and the gate's
    // 24000-sample on/off cycle both complete whole cycles in it, so wrapping position to 0 leaves
    // no jump.
    const size_t length = 48000;
    std::vector<float> sweep(length + 4096), gate(length + 4096);
    for (size_t i = 0; i < sweep.size(); ++i)
    {
        sweep[i] = 90.0f + 30.0f * std::sin(2.0f * 3.14159265f * 2.0f * (float) i / 48000.0f);
        gate[i] = (i / 12000) % 2 == 0 ? 1.0f : 0.0f;
    }
    std::vector<float> signal = noise(4096, 3), cutoff(4096), resonance(4096, 6.0f), pitch(4096, 60.0f),
                       velocity(4096, 0.9f), retrigger(4096, 0.0f), amount(4096, 24.0f), keyTracking(4096, 0.5f);
    const FilterEnvelopeParameters envelope { amount.data(), keyTracking.data(),
                                              { ParameterInput::fromValue(5.0f), ParameterInput::fromValue(200.0f),
                                                ParameterInput::fromValue(0.3f), ParameterInput::fromValue(300.0f) } };
    size_t position = 0;
    for (auto _ : state)
    {
        // cutoff is refilled from the sweep every call, so each block sees its own window of the
        // sweep whatever the previous call left in the buffer.
        std::copy(sweep.begin() + (long) position, sweep.begin() + (long) (position + frames), cutoff.begin());
        stage.preProcessEnvelope(pitch.data(), velocity.data(), gate.data() + position, retrigger.data(), frames,
                                 envelope, nullptr);
        stage.process(signal.data(), frames, 0, { cutoff.data(), resonance.data(), false });
        benchmark::DoNotOptimize(signal.data());
        position = (position + frames) % length;
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_FilterStageMovingCutoff)->ArgNames({ "frames", "order" })->ArgsProduct({ { 64, 512, 4096 }, { 1, 2 } });

// The filter stages of a 14-note chord as the voice manager runs them: every voice's cutoff
// smoothing side by side, then every voice's filter side by side (SignalProcessing::biquadLanes),
// with the envelope's offset before. The cutoff is one sweep for all voices (a shared LFO), apart
// by each note's key tracking, or held. 128 frames per call; ns per voice-sample.
static void BM_FilterStageLanes(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    constexpr size_t voices = 14;
    constexpr unsigned long frames = 128;
    const bool moving = state.range(1) != 0;
    std::vector<std::unique_ptr<FilterStage>> stages;
    std::vector<std::vector<float>> input, output, pitch, cutoff;
    for (size_t v = 0; v < voices; ++v)
    {
        stages.push_back(std::make_unique<FilterStage>());
        stages[v]->init(1, 48000.0);
        stages[v]->setFilterOrder((int) state.range(0));
        input.push_back(noise(frames, (unsigned) v + 1));
        output.push_back(std::vector<float>(frames));
        // Pitches sit three apart per voice, from 48 for the first to 87 for the fourteenth, so
        // each note's key tracking moves its cutoff by a different amount.
        pitch.push_back(std::vector<float>(frames, 48.0f + 3.0f * (float) v));
        cutoff.push_back(std::vector<float>(frames));
    }
    const size_t length = 48000;
    // The extra frames samples let a window start at any position below length, and 48000 is 375
    // blocks of 128, so position wraps exactly to 0.
    std::vector<float> sweep(length + frames);
    for (size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = moving ? 90.0f + 30.0f * std::sin(2.0f * 3.14159265f * 2.0f * (float) i / 48000.0f) : 90.0f;
    const std::vector<float> resonance(frames, 6.0f), amount(frames, 24.0f), keyTracking(frames, 0.5f);
    std::vector<SignalProcessing::BiquadLane> lanes(voices), runnable(voices);
    // run packs the lanes whose first is set into runnable and processes only those count lanes,
    // so a voice with an empty lane costs nothing in that pass.
    auto run = [&]() {
        size_t count = 0;
        for (const auto& lane : lanes)
            if (lane.first != nullptr)
                runnable[count++] = lane;
        SignalProcessing::biquadLanes(runnable.data(), count, frames);
    };
    size_t position = 0;
    for (auto _ : state)
    {
        for (size_t v = 0; v < voices; ++v)
        {
            // output is reset from the voice's noise block before begin is handed it, so every
            // iteration starts from the same input.
            std::copy(input[v].begin(), input[v].end(), output[v].begin());
            std::copy(sweep.begin() + (long) position, sweep.begin() + (long) (position + frames), cutoff[v].begin());
            stages[v]->applyEnvelope(pitch[v].data(), frames, amount.data(), keyTracking.data(),
                                     ParameterInput::fromValue(0.5f));
            stages[v]->begin(output[v].data(), frames, 0, { cutoff[v].data(), resonance.data(), false }, lanes[v]);
        }
        run();
        for (size_t v = 0; v < voices; ++v)
            if (!stages[v]->beginFilter(frames, lanes[v]))
                lanes[v] = {};
        run();
        for (size_t v = 0; v < voices; ++v)
            if (lanes[v].first != nullptr)
                stages[v]->finishFilter();
        benchmark::DoNotOptimize(output.data());
        position = (position + frames) % length;
    }
    // Each iteration covers 14 voices of 128 frames, which is 1792 samples, so the time reported
    // is per voice-sample.
    reportNanosecondsPerSample(state, (double) (frames * voices));
}
BENCHMARK(BM_FilterStageLanes)->ArgNames({ "order", "moving" })->ArgsProduct({ { 1, 2 }, { 0, 1 } });
