#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Stages/ArpStage.h"

namespace P = KrelixDSP::ArpeggiatorPlayModes;

// The arpeggiator stage as the kernel runs it, one block of 128 samples per iteration: an
// 8-note chord at 1/64 and 200 BPM (a step every 827 samples at 44.1 kHz), the rate blocks read
// each call, the output handed on and emptied. Arguments: the sync mode (1 tempo rate, 2 locked
// to a playing host) and the play mode of the instrument's list (1 "Up", 4 "Random").
static void BM_ArpStage(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    constexpr unsigned long frames = 128;
    constexpr double sampleRate = 44100.0, bpm = 200.0;

    NotesState held;
    for (uint32_t note : { 60u, 62u, 64u, 65u, 67u, 69u, 71u, 72u })
        held.addNote(note, 100, 0, 0);
    ArpStage stage({ P::Normal, P::Up, P::Down, P::UpAndDown, P::Random });
    stage.parameterMap = { { 23, 0 }, { 28, 1 }, { 26, 2 }, { 27, 3 }, { 29, 4 } };
    stage.init(sampleRate);
    stage.enabled = true;
    stage.updateParameter(23, (float) state.range(0));
    stage.updateParameter(26, (float) state.range(1));
    stage.updateParameter(28, 50.0f);
    stage.arpeggiator.setNotesState(&held);
    stage.arpeggiator.pulseCounter = 99;

    const float syncRatio = 1.0f / 64.0f, freeRate = 250.0f;
    TransportStateStruct transport;
    transport.isPlaying = true;
    const double beatsPerBlock = bpm / 60.0 / sampleRate * (double) frames;
    int64_t notes = 0;
    for (auto _ : state)
    {
        stage.updateContext({ bpm, 4.0, 4 }, transport);
        stage.process(frames, 0, &syncRatio, &freeRate, nullptr, nullptr);
        notes += (int64_t) stage.arpeggiator.output.getNotes().size();
        stage.arpeggiator.output.notesProcessed();
        transport.ppqPosition += beatsPerBlock;
    }
    benchmark::DoNotOptimize(notes);
    reportNanosecondsPerSample(state, (double) frames);
    state.counters["events/block"] = benchmark::Counter((double) notes / (double) state.iterations());
}
BENCHMARK(BM_ArpStage)->ArgNames({ "syncMode", "playMode" })->ArgsProduct({ { 1, 2 }, { 1, 4 } });
