/*
 * Times the chorus, tremolo, delay and reverb one by one and chained, each on two channels of
 * noise at 48 kHz. Stream supplies a fresh window of the noise every iteration. The Settings
 * structs hold one held buffer per setting and build each effect's parameter struct from them.
 * runStereo ties these to processStereo for the three effects that take it, while the reverb is
 * driven through its own processChannels, both alone and at the end of the chain.
 */
#include <vector>

#include "blocks/BlockBenchmarks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "instrument/dsp/SimpleChorus.h"
#include "instrument/dsp/SimpleDelay.h"
#include "instrument/dsp/SimpleReverb.h"
#include "instrument/dsp/SimpleTremolo.h"
#include "tests/support/EffectStreams.h"
#include "tests/support/TestSignals.h"

// Each effect on a stereo 48 kHz stream at its default settings, as the kernel runs it: both
// channels of every block in one call, the settings at rest marked held. "ns/sample" is per stereo
// sample (one frame of both channels).

namespace
{
constexpr double sampleRate = 48000.0;

// Holds one setting's value repeated over 4096 samples, enough for any block, and passes it on as
// a held buffer.
struct Block
{
    explicit Block(float value) : samples(4096, value) {}
    ParameterInput input() const { return ParameterInput::fromHeldBuffer(samples.data()); }
    std::vector<float> samples;
};

// A stereo signal long enough that the effects never see the same input twice in a row.
struct Stream
{
    // Different seeds give the two channels different noise; the 4096 samples past 48000 let a
    // block of up to 4096 frames start at any position below 48000.
    std::vector<float> left = noise(48000 + 4096, 1), right = noise(48000 + 4096, 2);
    std::vector<float> blockLeft = std::vector<float>(4096), blockRight = std::vector<float>(4096);
    size_t position = 0;

    void next(size_t frames)
    {
        std::copy(left.begin() + (long) position, left.begin() + (long) (position + frames), blockLeft.begin());
        std::copy(right.begin() + (long) position, right.begin() + (long) (position + frames), blockRight.begin());
        // Positions wrap at 48000. With 64 or 128 frames this lands exactly on 0, while with 512
        // the block from 47616 ends at 48128 and the next one starts at 128.
        position = (position + frames) % 48000;
    }
};

struct ChorusSettings
{
    // Each member is one setting held at its value, in the order parameters() passes them to the
    // effect.
    Block time { 15.0f }, rate { 1.0f }, feedback { 0.0f }, depth { 30.0f }, mix { 50.0f };
    SimpleChorusParameters parameters() const
    {
        return { time.input(), rate.input(), feedback.input(), depth.input(), mix.input() };
    }
};

struct TremoloSettings
{
    Block rate { 4.0f }, amount { 50.0f };
    SimpleTremoloParameters parameters() const { return { rate.input(), amount.input() }; }
};

struct DelaySettings
{
    Block feedback { 0.2f }, mix { 50.0f }, syncTime { 0.1875f }, freeTime { 250.0f }, lowPass { 10000.0f },
        highPass { 200.0f }, stereo { 1.0f };
    SimpleDelayParameters parameters() const
    {
        return { feedback.input(), mix.input(), syncTime.input(), freeTime.input(),
                 lowPass.input(),  highPass.input(), stereo.input() };
    }
};

struct ReverbSettings
{
    Block preDelay { 10.0f }, lowCut { 200.0f }, length { 2.3f }, color { 3000.0f }, mix { 50.0f };
    SimpleReverbParameters parameters() const
    {
        return { preDelay.input(), lowCut.input(), length.input(), color.input(), mix.input() };
    }
};

// An effect at its default settings.
template <class Settings, class Effect>
void runStereo(benchmark::State& state, Effect& effect)
{
    const unsigned long frames = (unsigned long) state.range(0);
    // Settings and stream are built before the loop; only the parameter structs are rebuilt per
    // call, from the same held buffers.
    const Settings settings;
    Stream stream;
    for (auto _ : state)
    {
        stream.next(frames);
        float* channels[2] = { stream.blockLeft.data(), stream.blockRight.data() };
        // processStereo is handed both block buffers at once, and stream.next refills them before
        // the next call.
        processStereo(effect, channels, frames, settings.parameters(), 0);
        benchmark::DoNotOptimize(stream.blockRight.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
} // namespace

static void BM_Chorus(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    SimpleChorus chorus;
    chorus.init(2, sampleRate);
    runStereo<ChorusSettings>(state, chorus);
}
BENCHMARK(BM_Chorus)->ArgName("frames")->Arg(64)->Arg(128)->Arg(512);

static void BM_Tremolo(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    SimpleTremolo tremolo;
    tremolo.init(2, sampleRate);
    runStereo<TremoloSettings>(state, tremolo);
}
BENCHMARK(BM_Tremolo)->ArgName("frames")->Arg(64)->Arg(128)->Arg(512);

// Args: frames, ping-pong.
static void BM_Delay(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    SimpleDelay delay;
    delay.init(2, sampleRate);
    delay.pingPong = state.range(1) != 0;
    runStereo<DelaySettings>(state, delay);
}
BENCHMARK(BM_Delay)->ArgNames({ "frames", "pingPong" })->ArgsProduct({ { 64, 128, 512 }, { 0, 1 } });

static void BM_Reverb(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = (unsigned long) state.range(0);
    SimpleReverb reverb;
    reverb.init(2, sampleRate);
    const ReverbSettings settings;
    Stream stream;
    for (auto _ : state)
    {
        stream.next(frames);
        float* channels[2] = { stream.blockLeft.data(), stream.blockRight.data() };
        // The reverb takes both channels through processChannels directly rather than through
        // processStereo.
        reverb.processChannels(channels, frames, settings.parameters());
        benchmark::DoNotOptimize(stream.blockRight.data());
    }
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_Reverb)->ArgName("frames")->Arg(64)->Arg(128)->Arg(512);

// The whole chain as the kernel runs it. Args: frames, ping-pong.
static void BM_AllFourEffects(benchmark::State& state)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const unsigned long frames = (unsigned long) state.range(0);
    SimpleChorus chorus;
    SimpleTremolo tremolo;
    SimpleDelay delay;
    SimpleReverb reverb;
    chorus.init(2, sampleRate);
    tremolo.init(2, sampleRate);
    delay.init(2, sampleRate);
    reverb.init(2, sampleRate);
    // pingPong comes from the second argument, as in BM_Delay.
    delay.pingPong = state.range(1) != 0;
    const ChorusSettings chorusSettings;
    const TremoloSettings tremoloSettings;
    const DelaySettings delaySettings;
    const ReverbSettings reverbSettings;
    Stream stream;
    for (auto _ : state)
    {
        stream.next(frames);
        float* channels[2] = { stream.blockLeft.data(), stream.blockRight.data() };
        // Each effect is handed the same channel buffers in the order chorus, tremolo, delay,
        // reverb, so each one works on what the one before it left there.
        processStereo(chorus, channels, frames, chorusSettings.parameters(), 0);
        processStereo(tremolo, channels, frames, tremoloSettings.parameters(), 0);
        processStereo(delay, channels, frames, delaySettings.parameters(), 0);
        reverb.processChannels(channels, frames, reverbSettings.parameters());
        benchmark::DoNotOptimize(stream.blockRight.data());
    }
    // Time is per stereo frame: one sample of both channels taken through all four effects.
    reportNanosecondsPerSample(state, (double) frames);
}
BENCHMARK(BM_AllFourEffects)->ArgNames({ "frames", "pingPong" })->ArgsProduct({ { 64, 128, 512 }, { 0, 1 } });
