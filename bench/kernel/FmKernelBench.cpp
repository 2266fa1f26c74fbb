#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "support/AllocationCounter.h"
#include "dsp/Instrument/BufferList.h"
#include "instrument/dsp/FmDSPKernel.h"

// The whole instrument rendered through its kernel at 48 kHz, as a host drives it. Each run
// reports ns per voice-sample, the share of one core the instrument needs in real time, the
// slowest single call, and the heap allocations made inside process (which must be 0).

namespace
{
constexpr double rate = 48000.0;
constexpr size_t voices = FmPolySynth::voiceCount;

class Instrument
{
public:
    Instrument()
    {
        kernel.init(2, rate);
        kernel.setup();
        left.assign(4096, 0.0f);
        right.assign(4096, 0.0f);
        outputs.channels[0] = left.data();
        outputs.channels[1] = right.data();
        kernel.setBuffers(&outputs);
    }

    void set(int32_t id, float value) { kernel.setParameter(id, value); }
    // The index of a destination name in a selector's list.
    void route(int32_t selector, const char* name, int32_t amountId, float amount)
    {
        const Parameter* p = kernel.getParameters()->getDSPParameter(selector);
        const auto& list = p->destinationGroup->destinations;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name)
                set(selector, (float) i);
        set(amountId, amount);
    }
    void noteOn(uint8_t note)
    {
        const uint8_t bytes[3] = { 0x90, note, 100 };
        kernel.handleMIDIEvent(bytes, 3, ++clock, 0);
    }
    void chord(size_t count, uint8_t lowest = 48)
    {
        for (size_t i = 0; i < count; ++i)
            noteOn((uint8_t) (lowest + 3 * i));
    }
    void run(size_t frames, size_t calls)
    {
        for (size_t i = 0; i < calls; ++i)
            kernel.process(frames, 0, 0);
    }

    FmDSPKernel kernel;
    std::vector<float> left, right;
    BufferList outputs;
    int64_t clock = 0;
};

// Times every call, for the worst one, and counts allocations inside process only.
void measure(benchmark::State& state, Instrument& instrument, size_t frames, size_t voicesSounding,
             const std::function<void(size_t call)>& beforeCall = {})
{
    double worst = 0.0;
    size_t allocated = 0;
    size_t call = 0;
    for (auto _ : state)
    {
        if (beforeCall)
            beforeCall(call++);
        const auto start = std::chrono::steady_clock::now();
        const AllocationCounter counter;
        instrument.kernel.process(frames, 0, 0);
        allocated += counter.count();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ns);
        benchmark::DoNotOptimize(instrument.left.data());
    }
    const double samples = (double) state.iterations() * (double) frames;
    state.SetItemsProcessed((int64_t) samples);
    state.counters["ns/sample"] = benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (voicesSounding > 0)
        state.counters["ns/voice-sample"] = benchmark::Counter(samples * (double) voicesSounding * 1e-9,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Real time at 48 kHz: one sample every 20833 ns.
    state.counters["core%"] = benchmark::Counter(samples / (rate * 100.0),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst-us"] = worst * 1e-3;
    state.counters["allocs"] = (double) allocated;
}

void coreVoices(Instrument& i, int algorithm)
{
    for (int32_t volume : { 36, 47, 58, 69 })
        i.set(volume, 0.0f);
    i.set(74, 50.0f); // "Feedback"
    i.set(75, (float) algorithm);
    i.chord(voices);
    i.run(128, 400);
}

void fullVoices(Instrument& i, int algorithm)
{
    i.kernel.getTransport().isPlaying = true;
    coreVoices(i, algorithm);
    i.set(80, 1.0f);  // "WaveshaperState"
    i.set(81, 12.0f); // "Drive"
    i.set(89, 1.0f);  // "FilterState"
    i.set(95, 1.0f);  // "DoubleFilter"
    i.set(91, 3000.0f);
    i.set(100, 1.0f); // both LFOs synced
    i.set(110, 1.0f);
    i.set(76, 20.0f); // "TimeRatio"
    i.set(128, 1.0f); // motion sequencer on
    for (int32_t step = 137; step <= 152; ++step)
        i.set(step, (float) (step % 4) / 3.0f);
    i.route(106, "FilterCutoff", 107, 30.0f);
    i.route(108, "Pitch", 109, 5.0f);
    i.route(116, "Pan", 117, 50.0f);
    i.route(118, "Operator2Coarse", 119, 20.0f);
    i.route(124, "Operator1AmpAttack", 125, 40.0f);
    i.route(126, "Operator2Volume", 127, -30.0f);
    i.route(154, "Pitch", 155, 10.0f);
    i.route(156, "FilterResonance", 157, 20.0f);
    i.route(10, "VibratoAmount", 11, 50.0f);
    i.route(12, "Feedback", 13, 30.0f);
    i.route(14, "Operator3Volume", 15, 50.0f);
    i.route(16, "WaveshaperBlend", 17, 50.0f);
    i.route(18, "Operator4Volume", 19, 50.0f);
    i.route(20, "Operator1Fine", 21, 50.0f);
    for (int32_t id : { 158, 164, 167, 177 })
        i.set(id, 1.0f);
    i.run(128, 400);
}

void BM_KernelCoreFm(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    coreVoices(i, (int) state.range(0));
    measure(state, i, 128, voices);
}
BENCHMARK(BM_KernelCoreFm)->ArgName("algorithm")->DenseRange(0, 10, 1);

// With an editor open the kernel also writes the display values every call; one algorithm is
// measured with the editor closed too.
void BM_KernelFullVoicesAllEffects(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    i.kernel.setDisplayFeedback(state.range(1) != 0);
    fullVoices(i, (int) state.range(0));
    measure(state, i, 128, voices);
}
BENCHMARK(BM_KernelFullVoicesAllEffects)
    ->ArgNames({ "algorithm", "editorOpen" })
    ->Args({ 0, 1 })
    ->Args({ 5, 1 })
    ->Args({ 10, 1 })
    ->Args({ 5, 0 });

// No notes. With an editor open the kernel also writes the display values every call.
void BM_KernelIdle(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    i.kernel.setDisplayFeedback(state.range(1) != 0);
    i.run(128, 100);
    measure(state, i, (size_t) state.range(0), 0);
}
BENCHMARK(BM_KernelIdle)->ArgNames({ "frames", "editorOpen" })->ArgsProduct({ { 8, 128 }, { 0, 1 } });

// The fixed cost of a call, paid again at every note event the host cuts a block at.
void BM_KernelCallSize(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    coreVoices(i, 0);
    measure(state, i, (size_t) state.range(0), voices);
}
BENCHMARK(BM_KernelCallSize)->ArgName("frames")->Arg(1)->Arg(8)->Arg(32)->Arg(128);

// The fastest arpeggiator: 1/64 at 200 BPM, random order over an 8-note chord.
void BM_KernelArpeggiatorFastest(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    i.kernel.getMusicalContext().bpm = 200.0;
    i.set(22, 1.0f); // "ArpeggiatorState"
    i.set(23, 1.0f); // tempo rate
    i.set(24, 0.0f); // 1/64
    i.set(26, 4.0f); // "Random"
    i.chord(8);
    i.run(128, 400);
    measure(state, i, 128, 1);
}
BENCHMARK(BM_KernelArpeggiatorFastest);

// Fourteen note-ons in one call with the drive on: the worst call of a burst.
void BM_KernelNoteOnBurst(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Instrument i;
    i.set(80, 1.0f);
    i.set(81, 12.0f);
    i.run(128, 10);
    // A burst every 100 calls; the calls between let the voices ring and release.
    measure(state, i, 128, voices, [&](size_t call) {
        if (call % 100 == 0)
            i.chord(voices, (uint8_t) (40 + (call / 100) % 12));
        else if (call % 100 == 50)
            for (size_t v = 0; v < 128; ++v)
            {
                const uint8_t off[3] = { 0x80, (uint8_t) v, 0 };
                i.kernel.handleMIDIEvent(off, 3, ++i.clock, 0);
            }
    });
}
BENCHMARK(BM_KernelNoteOnBurst);

// The call that starts a 14-note chord on idle voices against a steady call of the same chord, in
// the same patch (the drive on): starting notes should cost no more than playing them. Only the
// measured call is timed; between the note-on calls the notes are released, quickly, and the
// voices left to fall idle.
void BM_KernelChordCall(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const bool noteOn = state.range(0) != 0;
    Instrument i;
    i.set(80, 1.0f);
    i.set(81, 12.0f);
    for (int32_t release : { 40, 51, 62, 73 }) // the operators' release times
        i.set(release, 1.0f);
    i.run(128, 10);
    if (!noteOn)
    {
        i.chord(voices);
        i.run(128, 400);
        measure(state, i, 128, voices);
        return;
    }
    auto sounding = [&i] {
        size_t n = 0;
        for (size_t v = 0; v < voices; ++v)
            n += i.kernel.getVoiceManager().getVoice(v).computing ? 1 : 0;
        return n;
    };
    size_t call = 0;
    double seconds = 0.0;
    size_t allocated = 0, started = 0;
    for (auto _ : state)
    {
        i.chord(voices, (uint8_t) (40 + call++ % 12));
        const auto start = std::chrono::steady_clock::now();
        const AllocationCounter counter;
        i.kernel.process(128, 0, 0);
        allocated += counter.count();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(i.left.data());
        started += sounding();
        for (size_t v = 0; v < 128; ++v)
        {
            const uint8_t off[3] = { 0x80, (uint8_t) v, 0 };
            i.kernel.handleMIDIEvent(off, 3, ++i.clock, 0);
        }
        for (int idle = 0; idle < 100 && sounding() > 0; ++idle)
            i.run(128, 1);
    }
    // Timed around the call alone, as the steady calls are, and the benchmark's own clock left
    // running: pausing it asks the system for the thread's time, and a call timed just after that
    // ran on caches and predictors the system had cooled, which no steady call pays.
    const double samples = (double) state.iterations() * 128.0;
    state.counters["ns/voice-sample"] = seconds * 1e9 / (samples * (double) voices);
    state.counters["core%"] = seconds / (samples / rate) * 100.0;
    state.counters["allocs"] = (double) allocated;
    state.counters["voices"] = (double) started / (double) state.iterations();
}
BENCHMARK(BM_KernelChordCall)->ArgName("noteOn")->Arg(0)->Arg(1);
} // namespace
