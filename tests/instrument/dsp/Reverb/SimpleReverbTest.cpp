/*
 * Tests for SimpleReverb, an in-place effect that takes an array of channel pointers and a
 * SimpleReverbParameters of per-sample buffers or constant values. Settings holds one value per
 * parameter, and Blocks turns it into 4096-sample constant buffers. burst makes a stereo noise
 * burst followed by silence, and run feeds a signal through in chunks of a given size. The tests
 * check the decay gain, tail length, independence from block size, pre-delay and low cut, mix 0,
 * switching off, mono, feedback bounds, values versus blocks, allocation, and the exact hashes of
 * scripted parameter streams.
 */
#include "instrument/dsp/SimpleReverb.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/EffectStreams.h"
#include "support/TestSignals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
struct Settings
{
    // Units as the tests use them: preDelay in milliseconds (20 gives 960 samples at 48 kHz),
    // length in seconds, and mix as a percentage where 0 is dry.
    float preDelay = 10.0f, lowCut = 200.0f, length = 2.3f, color = 3000.0f, mix = 50.0f;
};

class Blocks
{
public:
    // Every buffer is 4096 long, so no chunk handed to processChannels with these parameters may
    // be longer.
    explicit Blocks(const Settings& s)
        : preDelay(4096, s.preDelay), lowCut(4096, s.lowCut), length(4096, s.length), color(4096, s.color),
          mix(4096, s.mix)
    {
    }

    SimpleReverbParameters parameters() const
    {
        // fromBuffer takes the raw data pointer, so the Blocks must outlive every call that uses
        // the returned parameters.
        auto in = [](const std::vector<float>& b) { return ParameterInput::fromBuffer(b.data()); };
        return { in(preDelay), in(lowCut), in(length), in(color), in(mix) };
    }

private:
    std::vector<float> preDelay, lowCut, length, color, mix;
};

// A burst of noise followed by silence, different on each side.
Stereo burst(size_t burstLength, size_t total)
{
    Stereo s { noise(total, 1), noise(total, 2) };
    // The burst lasts burstLength samples on each side. The rest of both vectors is zeroed so that
    // the tail can be measured.
    std::fill(s.left.begin() + (long) burstLength, s.left.end(), 0.0f);
    std::fill(s.right.begin() + (long) burstLength, s.right.end(), 0.0f);
    return s;
}

void run(SimpleReverb& reverb, Stereo& signal, const Settings& settings, size_t block)
{
    // One Blocks serves every chunk, because each buffer holds the same value throughout.
    const Blocks blocks(settings);
    for (size_t s = 0; s < signal.left.size(); s += block)
    {
        float* channels[2] = { signal.left.data() + s, signal.right.data() + s };
        // Processing is in place on the signal. The last chunk is shorter when block does not
        // divide the length.
        reverb.processChannels(channels, (unsigned long) std::min(block, signal.left.size() - s), blocks.parameters());
    }
}

std::unique_ptr<SimpleReverb> makeReverb(double sampleRate = 44100.0, int channels = 2)
{
    std::unique_ptr<SimpleReverb> reverb(new SimpleReverb());
    reverb->init(channels, sampleRate);
    return reverb;
}
} // namespace

TEST(SimpleReverb, TheNetworkDecaysByTheDefaultLengthsGain)
{
    auto reverb = makeReverb();
    Stereo signal = burst(1000, 4096);
    run(*reverb, signal, Settings(), 4096);
    // The first chunk ramps up from nothing, then the gain holds.
    EXPECT_EQ(reverb->getNetwork().decayGainBlock()[0], 0.0f);
    EXPECT_NEAR(reverb->getNetwork().decayGainBlock()[64], 0.386f, 5e-4f);
    EXPECT_EQ(reverb->getNetwork().decayGainBlock()[4095], reverb->getNetwork().decayGainBlock()[64]);
}

TEST(SimpleReverb, TailLengthFollowsTheLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // The gain is set for 60 dB per length on the longest line; the shorter lines pass more
    // often, so the tail falls somewhat faster, in proportion to the length.
    double decibelsPerLength[2];
    const float lengths[2] = { 1.0f, 2.3f };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(::testing::Message() << "length " << lengths[i]);
        auto reverb = makeReverb();
        Settings s;
        s.length = lengths[i];
        s.mix = 100.0f;
        // A low cut of 20 Hz and a color of 18000 keep the filters from shortening the tail, so
        // its slope comes from the network's decay gain.
        s.color = 18000.0f; // little damping: the decay is the network's own
        s.lowCut = 20.0f;
        Stereo signal = burst(4410, 4 * 44100);
        run(*reverb, signal, s, 512);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        // The windows start 0.3 s in, after the 0.1 s burst. The later window sits half a length
        // on: 22050 samples for 1.0 s and 50715 for 2.3 s. Doubling the dB drop turns half a
        // length into a full one.
        const size_t window = 4410, start = 13230, later = start + (size_t) (lengths[i] * 0.5f * 44100.0f);
        decibelsPerLength[i] = 2.0 * 20.0 * std::log10(rmsOf(signal.left.data() + later, window) /
                                                       rmsOf(signal.left.data() + start, window));
        EXPECT_LT(decibelsPerLength[i], -60.0);
        EXPECT_GT(decibelsPerLength[i], -90.0);
    }
    // The per-length slope must agree within 6 dB between lengths, so the tail scales with the
    // setting.
    EXPECT_NEAR(decibelsPerLength[0], decibelsPerLength[1], 6.0);
}

TEST(SimpleReverb, SameResultWhateverTheBlockLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    Stereo reference;
    for (size_t block : { 64, 512, 4096, 100, 3000 })
    {
        // Each block size gets a fresh reverb at 48 kHz. The 64-sample run becomes the reference
        // that the later ones must match exactly.
        auto reverb = makeReverb(48000.0);
        Settings s;
        s.preDelay = 37.0f;
        s.length = 3.1f;
        s.mix = 65.0f;
        s.color = 5000.0f;
        Stereo signal = burst(24000, 3 * 48000);
        run(*reverb, signal, s, block);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        ASSERT_TRUE(isCleanAudio(signal.right.data(), signal.right.size()));
        if (reference.left.empty())
        {
            reference = signal;
            // The RMS over the third second guards against a silent tail, which would make the
            // comparison empty.
            EXPECT_GT(rmsOf(signal.left.data() + 96000, 48000), 1e-5f); // a tail to compare
        }
        else
        {
            EXPECT_TRUE(signal.left == reference.left) << "blocks of " << block;
            EXPECT_TRUE(signal.right == reference.right) << "blocks of " << block;
        }
    }
}

TEST(SimpleReverb, PreDelayAndLowCutShapeTheWetPath)
{
    // At mix 100 an impulse comes out after the pre-delay plus the line offset, scaled by the
    // network's output gain and the wet level (0.58 x 0.7), as high-passed at the low cut.
    auto reverb = makeReverb(48000.0);
    Settings s;
    s.mix = 100.0f;
    // At 48 kHz, 20 ms is 960 samples, and the line offset of 65 puts the first wet sample at
    // 1025.
    s.preDelay = 20.0f; // 960 samples + 65
    Stereo signal { std::vector<float>(2048, 0.0f), std::vector<float>(2048, 0.0f) };
    signal.left[0] = 1.0f;
    run(*reverb, signal, s, 512);
    EXPECT_EQ(peakOf(signal.left.data(), 1024), 0.0f);
    // 0.58 × 0.7 is about 0.406. The tolerance leaves room for the high-pass at the low cut.
    EXPECT_NEAR(signal.left[1025], 0.58f * 0.7f, 0.01f);
    // The impulse is on the left only, and the first file shows that the left input's first echo
    // reaches only the left side, so the right stays silent over these 2048 samples.
    EXPECT_EQ(peakOf(signal.right.data(), signal.right.size()), 0.0f);

    // The low cut at 1 kHz removes most of a 100 Hz tone from the wet path.
    float levels[2];
    for (int i = 0; i < 2; ++i)
    {
        auto r = makeReverb(48000.0);
        Settings t;
        t.mix = 100.0f;
        // The two runs differ only in low cut, 20 Hz against 1 kHz, on a 100 Hz tone at mix 100.
        t.lowCut = i == 0 ? 20.0f : 1000.0f;
        Stereo tone { std::vector<float>(48000), std::vector<float>(48000) };
        for (size_t k = 0; k < tone.left.size(); ++k)
            tone.left[k] = tone.right[k] = (float) std::sin(2.0 * 3.14159265358979 * 100.0 * (double) k / 48000.0);
        run(*r, tone, t, 512);
        // Only the second half-second is measured, after the tail has built up.
        levels[i] = rmsOf(tone.left.data() + 24000, 24000);
    }
    // A ratio below 0.05 means the 1 kHz low cut takes more than 26 dB off the tone.
    EXPECT_LT(levels[1], 0.05f * levels[0]);
}

TEST(SimpleReverb, MixZeroIsTheDrySignal)
{
    auto reverb = makeReverb();
    Settings s;
    s.mix = 0.0f;
    Stereo signal = burst(20000, 44100);
    // A copy is kept before in-place processing so that the output can be compared with the input.
    const Stereo input = signal;
    run(*reverb, signal, s, 512);
    EXPECT_EQ(signal.left, input.left);
    EXPECT_EQ(signal.right, input.right);
}

TEST(SimpleReverb, SwitchedOffItPassesTheSignalAndStartsAgainFromSilence)
{
    auto reverb = makeReverb();
    Settings s;
    Stereo loud = burst(44100, 44100);
    run(*reverb, loud, s, 512);

    // Switched off, the effect must leave both channels exactly as given.
    reverb->on = false;
    Stereo passed = burst(4096, 4096);
    const Stereo input = passed;
    run(*reverb, passed, s, 512);
    EXPECT_EQ(passed.left, input.left);
    EXPECT_EQ(passed.right, input.right);

    reverb->on = true;
    Stereo silence { std::vector<float>(2 * 44100, 0.0f), std::vector<float>(2 * 44100, 0.0f) };
    // After a full second of loud input, switching back on must give pure silence from silent
    // input, so nothing of the old tail survives the off period.
    run(*reverb, silence, s, 512);
    EXPECT_EQ(peakOf(silence.left.data(), silence.left.size()), 0.0f);
    EXPECT_EQ(peakOf(silence.right.data(), silence.right.size()), 0.0f);
}

TEST(SimpleReverb, MonoOutputTouchesOneChannelOnly)
{
    KrelixDSP::ScopedFlushDenormals flush;
    auto reverb = makeReverb(44100.0, 1);
    // The second pointer covers a NaN buffer. A mono reverb must leave every NaN in place, so it
    // never writes that channel.
    std::vector<float> left = noise(44100, 3), outsider(44100, NAN);
    std::fill(left.begin() + 4410, left.end(), 0.0f);
    const Blocks blocks { Settings() };
    for (size_t s = 0; s < left.size(); s += 512)
    {
        float* channels[2] = { left.data() + s, outsider.data() + s };
        reverb->processChannels(channels, (unsigned long) std::min<size_t>(512, left.size() - s), blocks.parameters());
    }
    EXPECT_TRUE(isCleanAudio(left.data(), left.size()));
    EXPECT_GT(rmsOf(left.data() + 22050, 4410), 1e-3f); // still reverberates
    for (float v : outsider)
        ASSERT_TRUE(std::isnan(v));
}

TEST(SimpleReverb, FeedbackStaysBoundedAtTheLongestLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // Endless input into the longest tail, and lengths beyond the range, which are held below
    // unity loop gain.
    for (float length : { 16.0f, 1e6f, -3.0f })
    {
        SCOPED_TRACE(::testing::Message() << "length " << length);
        auto reverb = makeReverb();
        Settings s;
        s.length = length;
        s.mix = 100.0f;
        s.color = 18000.0f;
        s.lowCut = 20.0f;
        Stereo signal { noise(30 * 44100, 4), noise(30 * 44100, 5) };
        run(*reverb, signal, s, 512);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        ASSERT_TRUE(isCleanAudio(signal.right.data(), signal.right.size()));
        const size_t second = 44100;
        const float late = rmsOf(signal.left.data() + 29 * second, second);
        // The last second must stay below 3 RMS and no more than 20% above the level at 20 s, so
        // the output has levelled off rather than kept growing.
        EXPECT_LT(late, 3.0f);
        EXPECT_LT(late, 1.2f * rmsOf(signal.left.data() + 20 * second, second));
    }
}

TEST(SimpleReverb, ConstantValuesServeWhereNoBlockIsGiven)
{
    auto withBlocks = makeReverb(), withValues = makeReverb();
    Settings s;
    Stereo a = burst(8000, 20000), b = a;
    run(*withBlocks, a, s, 512);
    // fromValue gives each parameter a constant in place of a buffer. The output must match the
    // block run bit for bit.
    const SimpleReverbParameters values { ParameterInput::fromValue(s.preDelay), ParameterInput::fromValue(s.lowCut),
                                          ParameterInput::fromValue(s.length), ParameterInput::fromValue(s.color),
                                          ParameterInput::fromValue(s.mix) };
    for (size_t i = 0; i < 20000; i += 512)
    {
        float* channels[2] = { b.left.data() + i, b.right.data() + i };
        withValues->processChannels(channels, (unsigned long) std::min<size_t>(512, 20000 - i), values);
    }
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(SimpleReverb, ProcessingAllocatesNothing)
{
    auto reverb = makeReverb(48000.0);
    const Blocks blocks { Settings() };
    Stereo signal = burst(4096, 4096);
    float* channels[2] = { signal.left.data(), signal.right.data() };
    // Counting starts after the reverb and its parameter buffers exist. Both the on path and the
    // off path below must then run without allocating.
    AllocationCounter counter;
    reverb->processChannels(channels, 4096, blocks.parameters());
    reverb->on = false;
    reverb->processChannels(channels, 4096, blocks.parameters());
    EXPECT_EQ(counter.count(), 0u);
}

namespace
{
// One scripted stream: its channel count, how parameters are handed over, whether the effect
// switches, and a glide script for each parameter.
struct ReverbStream
{
    const char* name;
    int channels;
    Handing handing;
    bool switching; // off for every third stretch of 20000 samples
    Glide preDelay, lowCut, length, color, mix;
};

// The color in steps moves the damping filters' designs, which glide to each new one.
const ReverbStream reverbStreams[] = {
    { "at rest", 2, Handing::Held, false, holding(10.0f), holding(200.0f), holding(2.3f), holding(3000.0f),
      holding(50.0f) },
    { "moving", 2, Handing::Blocks, true, gliding(0.0f, 300.0f, 10000, 80000), gliding(20.0f, 2000.0f, 0, 96000),
      gliding(0.3f, 20.0f, 20000, 90000), stepping(500.0f, 1000.0f, 7000), gliding(10.0f, 100.0f, 0, 60000) },
    { "color gliding", 2, Handing::Held, false, holding(40.0f), holding(100.0f), holding(4.0f),
      gliding(8000.0f, 600.0f, 0, 96000), holding(70.0f) },
    { "values", 2, Handing::Values, false, holding(0.0f), holding(300.0f), holding(1.0f), holding(6000.0f),
      holding(30.0f) },
    { "mono", 1, Handing::Held, false, holding(10.0f), holding(200.0f), holding(2.3f), holding(3000.0f),
      holding(50.0f) },
};

// Renders one stream at 48 kHz. EffectStream calls back with the output pointers, the start sample
// at and the chunk length n, and the hash of the result is compared against the table.
EffectStream renderReverb(const ReverbStream& r)
{
    KrelixDSP::ScopedFlushDenormals flush;
    SimpleReverb reverb;
    reverb.init(r.channels, 48000.0);
    EffectStream stream;
    SettingBlocks blocks(5);
    stream.run([&](float* left, float* right, size_t at, size_t n) {
        if (r.switching)
            reverb.on = (at / 20000) % 3 != 1;
        // Slots 0 to 4 of SettingBlocks hold pre-delay, low cut, length, color and mix, in the
        // order of SimpleReverbParameters.
        const SimpleReverbParameters p { blocks.input(0, r.preDelay, at, n, r.handing),
                                         blocks.input(1, r.lowCut, at, n, r.handing),
                                         blocks.input(2, r.length, at, n, r.handing),
                                         blocks.input(3, r.color, at, n, r.handing),
                                         blocks.input(4, r.mix, at, n, r.handing) };
        float* channels[2] = { left, right };
        reverb.processChannels(channels, (unsigned long) n, p);
    });
    return stream;
}
} // namespace

// The tails keep their exact samples through settings that hold, glide, jump and switch, in blocks
// of every size. SPRAX_PRINT_HASHES=1 prints the table afresh, for a change that alters the sound
// on purpose.
TEST(SimpleReverb, StreamsKeepTheirRecordedBits)
{
    // One hash for each entry of reverbStreams, in the same order.
    const uint64_t recorded[] = { 0xceecd54da34047c9ull, 0xdadd17ee2430914dull, 0x07d46b618b0909d8ull,
                                  0xb54aea758f52b7a0ull, 0xd9c57188fa6697a5ull };
    std::string table;
    for (size_t i = 0; i < sizeof reverbStreams / sizeof reverbStreams[0]; ++i)
    {
        const uint64_t hash = renderReverb(reverbStreams[i]).hash();
        EXPECT_EQ(hash, recorded[i]) << reverbStreams[i].name;
        char line[64];
        // Each hash is written as a C++ literal with a trailing comma, so the printed table can be
        // pasted in as it stands.
        std::snprintf(line, sizeof line, "0x%016llxull, ", (unsigned long long) hash);
        table += line;
    }
    // The table prints only when the variable is set. The checks above run either way.
    if (std::getenv("SPRAX_PRINT_HASHES") != nullptr)
        std::printf("{ %s}\n", table.c_str());
}
