#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"

// One voice LFO (one channel, no amount, no smoothing) as the voice runs it, context included:
// free-running, or synced to a playing host with a per-sample phase offset.
static void BM_Lfo(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const bool synced = state.range(0) != 0;
    const auto shape = (int32_t) state.range(1);
    const unsigned long frames = (unsigned long) state.range(2);

    std::vector<float> rate(4096, 3.0f), phaseOffset(4096, 25.0f), out(4096);
    Lfo lfo;
    lfo.init(1, 48000.0);
    lfo.mode = synced ? Lfo::Synced : Lfo::Free;
    lfo.shape = shape;
    lfo.syncRatio = 0.25f;
    lfo.squareAmount = false;
    const Lfo::LfoParameters p { rate.data(), phaseOffset.data(), nullptr, nullptr };

    MusicalContextStruct context;
    TransportStateStruct transport;
    transport.isPlaying = true;
    const double beatsPerBlock = (double) frames * 2.0 / 48000.0;
    for (auto _ : state)
    {
        lfo.processContext(context, transport, 0);
        lfo.process(out.data(), frames, 0, p, nullptr);
        benchmark::DoNotOptimize(out.data());
        transport.ppqPosition += beatsPerBlock;
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_Lfo)
    ->ArgNames({ "synced", "shape", "frames" })
    ->ArgsProduct({ { 0, 1 }, { Lfo::Sine, Lfo::Triangle, Lfo::RandomSteps }, { 64, 512 } });
