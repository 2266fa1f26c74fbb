/*
 * Times the waveshaper and the drive stage built on it in three ways. The first shapes one channel
 * with each of curves 0 to 12. The second repeats the pre-roll a prepared voice runs. The third
 * runs fourteen DriveStages the way the voice manager batches their post filters through
 * SignalProcessing::biquadLanes. Inputs are fixed before each loop, and every benchmark but the
 * prepare one reports time per sample.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"
#include "instrument/dsp/DriveStage.h"

// Args: curve, per-sample strength, post filter. 512 frames per call, a driven sine as input.
static void BM_Waveshaper(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = 512;
    Waveshaper shaper(state.range(2) != 0);
    shaper.init(1, 48000.0);
    shaper.algorithm = (int32_t) state.range(0);
    shaper.positiveSigmoid = true;
    std::vector<float> input(frames), signal(frames), strength(frames, 0.4f);
    for (size_t i = 0; i < frames; ++i)
        input[i] = 1.2f * std::sin(0.05f * (float) i);
    const WaveshaperParameters p { state.range(1) != 0 ? ParameterInput::fromBuffer(strength.data())
                                                       : ParameterInput::fromValue(0.4f),
                                   ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f),
                                   ParameterInput::fromValue(10.0f) };
    for (auto _ : state)
    {
        // The driven sine is copied back before each call, so every call shapes the same input
        // rather than the previous call's output.
        std::copy(input.begin(), input.end(), signal.begin());
        shaper.process(signal.data(), frames, 0, p);
        benchmark::DoNotOptimize(signal.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
// The dense range covers every curve with the post filter off; the one extra case adds the post
// filter for Tanh with per-sample strength.
BENCHMARK(BM_Waveshaper)
    ->ArgNames({ "curve", "perSampleStrength", "postFilter" })
    ->ArgsProduct({ benchmark::CreateDenseRange(0, 12, 1), { 0, 1 }, { 0 } })
    ->Args({ Waveshaper::Tanh, 1, 1 });

// The pre-roll a voice's drive stage runs when it becomes prepared.
static void BM_WaveshaperPrepare(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // Each iteration repeats prepare on the same two-channel shaper with its post filter on, so
    // the reported time is that of one pre-roll.
    Waveshaper shaper(true);
    shaper.init(2, 48000.0);
    shaper.algorithm = Waveshaper::PolynomialOrder2;
    const WaveshaperParameters p { ParameterInput::fromValue(0.4f), ParameterInput::fromValue(0.0f),
                                   ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f) };
    for (auto _ : state)
        shaper.prepare(p);
}
BENCHMARK(BM_WaveshaperPrepare);

// The drive stages of a 14-note chord as the voice manager runs them: each voice's gain and curve,
// the post filters side by side (SignalProcessing::biquadLanes), then each voice's saturation and
// blend. Args: curve (DriveStage's), blend held at 100 % or moving. 128 frames per call; ns per
// voice-sample.
static void BM_DriveStageLanes(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    constexpr size_t voices = 14;
    constexpr unsigned long frames = 128;
    std::vector<std::unique_ptr<DriveStage>> stages;
    std::vector<std::vector<float>> input, output;
    for (size_t v = 0; v < voices; ++v)
    {
        stages.push_back(std::make_unique<DriveStage>());
        stages[v]->init(48000.0);
        stages[v]->on = true;
        stages[v]->setAlgorithm((float) state.range(0));
        std::vector<float> signal(frames);
        // Voice v gets a sine whose step is 0.01 × (v + 1), so the fourteen inputs all differ in
        // frequency while sharing amplitude 0.6.
        for (size_t i = 0; i < frames; ++i)
            signal[i] = 0.6f * std::sin(0.01f * (float) ((v + 1) * i));
        input.push_back(signal);
        output.push_back(std::vector<float>(frames));
    }
    const std::vector<float> drive(frames, 12.0f), strength(frames, 0.2f), depth(frames, 0.0f),
        period(frames, 0.1f), offset(frames, 0.0f), held(frames, 100.0f);
    std::vector<float> blend(frames);
    // The moving blend climbs from 50 by 0.1 a sample, reaching 62.7 at the last of the 128
    // frames, while the held case stays at 100.
    for (size_t i = 0; i < frames; ++i)
        blend[i] = state.range(1) != 0 ? 50.0f + 0.1f * (float) i : 100.0f;
    const ParameterInput blendInput = state.range(1) != 0 ? ParameterInput::fromBuffer(blend.data())
                                                          : ParameterInput::fromHeldBuffer(held.data());
    const WaveshaperParameters shape { ParameterInput::fromHeldBuffer(strength.data()),
                                       ParameterInput::fromHeldBuffer(depth.data()),
                                       ParameterInput::fromBuffer(period.data()), ParameterInput::fromBuffer(offset.data()) };
    std::vector<SignalProcessing::BiquadLane> lanes(voices), runnable(voices);
    for (auto _ : state)
    {
        size_t count = 0;
        for (size_t v = 0; v < voices; ++v)
        {
            std::copy(input[v].begin(), input[v].end(), output[v].begin());
            stages[v]->begin(output[v].data(), frames, ParameterInput::fromHeldBuffer(drive.data()), shape, lanes[v]);
            // Only lanes that begin left with a non-null first are packed into runnable, so
            // biquadLanes handles just count of them.
            if (lanes[v].first != nullptr)
                runnable[count++] = lanes[v];
        }
        SignalProcessing::biquadLanes(runnable.data(), count, frames);
        for (size_t v = 0; v < voices; ++v)
            stages[v]->finish(output[v].data(), frames, blendInput, lanes[v].first != nullptr);
        benchmark::DoNotOptimize(output.data());
    }
    // 14 voices × 128 frames gives 1792 samples per iteration.
    reportNanosecondsPerSample(state, (double) (frames * voices));
}
BENCHMARK(BM_DriveStageLanes)
    ->ArgNames({ "curve", "movingBlend" })
    ->Args({ Waveshaper::Tanh, 0 })
    ->Args({ Waveshaper::Tanh, 1 })
    ->Args({ Waveshaper::PolynomialOrder3, 0 });
