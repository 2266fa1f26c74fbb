#include <cmath>
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"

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
        std::copy(input.begin(), input.end(), signal.begin());
        shaper.process(signal.data(), frames, 0, p);
        benchmark::DoNotOptimize(signal.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_Waveshaper)
    ->ArgNames({ "curve", "perSampleStrength", "postFilter" })
    ->ArgsProduct({ benchmark::CreateDenseRange(0, 12, 1), { 0, 1 }, { 0 } })
    ->Args({ Waveshaper::Tanh, 1, 1 });

// The pre-roll a voice's drive stage runs when it becomes prepared.
static void BM_WaveshaperPrepare(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Waveshaper shaper(true);
    shaper.init(2, 48000.0);
    shaper.algorithm = Waveshaper::PolynomialOrder2;
    const WaveshaperParameters p { ParameterInput::fromValue(0.4f), ParameterInput::fromValue(0.0f),
                                   ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f) };
    for (auto _ : state)
        shaper.prepare(p);
}
BENCHMARK(BM_WaveshaperPrepare);
