/*
 * Checks SimpleChorus by running test signals through fresh instances and comparing the output
 * with values worked out by hand. The checks cover the dry/wet law, impulse delays with and
 * without the LFO's sweep, feedback through the high-pass, bounded feedback, block-length
 * independence, bypass, mono use, allocation, and bit-identity of both channels in one call. Each
 * test builds its chorus with makeChorus, which calls init before any processing, and drives it
 * through run, which turns a Settings value into constant per-sample buffers through Blocks and
 * hands them to processInBlocks. Delays are checked in samples as the set time plus a 65-sample
 * line offset. No chorus is shared between tests; within a test, a fully wet run or the first
 * block length's run is the reference for the others.
 */
#include "instrument/dsp/SimpleChorus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/EffectStreams.h"
#include "support/TestSignals.h"

#include <cstring>

namespace
{
// Constant settings of one run: time in ms, rate in Hz, feedback as a fraction, depth and mix in
// percent; the defaults give a 15 ms, 30 % chorus at half mix without feedback.
struct Settings
{
    float time = 15.0f, rate = 1.0f, feedback = 0.0f, depth = 30.0f, mix = 50.0f;
};

class Blocks
{
public:
    // Each setting becomes a 4096-sample buffer holding its constant, as long as the largest block
    // any test hands over.
    explicit Blocks(const Settings& s)
        : time(4096, s.time), rate(4096, s.rate), feedback(4096, s.feedback), depth(4096, s.depth), mix(4096, s.mix)
    {
    }

    // The order must follow SimpleChorusParameters: time, rate, feedback, depth, mix.
    SimpleChorusParameters parameters() const
    {
        auto in = [](const std::vector<float>& b) { return ParameterInput::fromBuffer(b.data()); };
        return { in(time), in(rate), in(feedback), in(depth), in(mix) };
    }

private:
    std::vector<float> time, rate, feedback, depth, mix;
};

// init comes before any process call and takes the channel count and sample rate; tests default to
// stereo and pass 1 only for the mono case.
std::unique_ptr<SimpleChorus> makeChorus(double sampleRate, int channels = 2)
{
    std::unique_ptr<SimpleChorus> chorus(new SimpleChorus());
    chorus->init(channels, sampleRate);
    return chorus;
}

// from and to go straight to processInBlocks; they keep their defaults of 0 except where a test
// stops or resumes partway through the signal.
void run(SimpleChorus& chorus, Stereo& signal, const Settings& settings, size_t block, size_t from = 0, size_t to = 0)
{
    const Blocks blocks(settings);
    processInBlocks(chorus, signal, blocks.parameters(), block, from, to);
}

// Index of the sample with the largest magnitude in [from, to), counted from the start of s; among
// equal magnitudes max_element keeps the first.
size_t peakIndex(const std::vector<float>& s, size_t from, size_t to)
{
    return (size_t) (std::max_element(s.begin() + (long) from, s.begin() + (long) to,
                                      [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                     s.begin());
}
} // namespace

TEST(SimpleChorus, MixLaw)
{
    // The fully wet run with feedback 0.5 is the reference, so the wet signal, feedback included,
    // must not depend on mix for the law below to hold.
    const Stereo input { noise(20000, 1), noise(20000, 2) };
    Settings s;
    s.feedback = 0.5f;
    Stereo wet = input;
    s.mix = 100.0f;
    run(*makeChorus(44100.0), wet, s, 512);
    // At 25 the dry signal stays whole and the wet comes in at half, at 50 both are at full level,
    // and at 100 only the wet is left.
    const struct { float mix, dry, wet; } cases[] = { { 0, 1, 0 }, { 25, 1, 0.5f }, { 50, 1, 1 }, { 100, 0, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mix " << c.mix);
        s.mix = c.mix;
        Stereo signal = input;
        run(*makeChorus(44100.0), signal, s, 512);
        for (size_t i = 0; i < signal.left.size(); i += 89)
        {
            ASSERT_NEAR(signal.left[i], c.dry * input.left[i] + c.wet * wet.left[i], 1e-6f) << "at " << i;
            ASSERT_NEAR(signal.right[i], c.dry * input.right[i] + c.wet * wet.right[i], 1e-6f) << "at " << i;
        }
        // At mix 0 the output must equal the input bit for bit, not just within the tolerance.
        if (c.mix == 0.0f)
        {
            EXPECT_EQ(signal.left, input.left);
            EXPECT_EQ(signal.right, input.right);
        }
    }
}

TEST(SimpleChorus, WithoutDepthTheDelayIsTheTimePlusTheLineOffset)
{
    // 10 ms at 48 kHz: 480 + 65 samples; 1 ms at 44.1 kHz lies below the 64-sample minimum: 129.
    const struct { double rate; float time; size_t expected; } cases[] = { { 48000.0, 10.0f, 545 }, { 44100.0, 1.0f, 129 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.time << " ms at " << c.rate);
        auto chorus = makeChorus(c.rate);
        Settings s;
        s.time = c.time;
        s.depth = 0.0f;
        s.mix = 100.0f;
        // A unit impulse at sample 0 with depth 0 and mix 100: the output is the delayed wet
        // impulse alone, so its position gives the delay.
        Stereo signal { std::vector<float>(2000, 0.0f), std::vector<float>(2000, 0.0f) };
        signal.left[0] = signal.right[0] = 1.0f;
        run(*chorus, signal, s, 256);
        // Nothing before the expected sample may rise above 1e-4, so the echo cannot arrive early.
        EXPECT_LT(peakOf(signal.left.data(), c.expected), 1e-4f); // at most a rounding's share of the time
        EXPECT_GT(signal.left[c.expected], 0.9f); // the high-passed impulse
        // Without depth both channels are delayed alike, so equal inputs give equal outputs.
        EXPECT_EQ(signal.left, signal.right);
    }
}

TEST(SimpleChorus, DepthSweepsTheDelayWithTheRightChannelHalfACycleAhead)
{
    // Impulses every 50 ms into a 15 ms chorus at 100 % depth, 1 Hz: each arrives between 0.8
    // and 1.2 times 15 ms (plus the line's 65 samples) later, and the two channels' delays add up
    // to twice the time.
    const double rate = 48000.0;
    auto chorus = makeChorus(rate);
    Settings s;
    s.depth = 100.0f;
    s.mix = 100.0f;
    // 2400 samples is 50 ms at 48 kHz; 720 samples is 15 ms, and centre adds the 65-sample offset
    // to give 785.
    const size_t spacing = 2400, count = 60, centre = 720 + 65;
    Stereo signal { std::vector<float>(spacing * count, 0.0f), std::vector<float>(spacing * count, 0.0f) };
    for (size_t k = 0; k < count; ++k)
        signal.left[k * spacing] = signal.right[k * spacing] = 1.0f;
    run(*chorus, signal, s, 512);

    long shortest = 100000, longest = 0;
    for (size_t k = 0; k + 1 < count; ++k)
    {
        const size_t at = k * spacing;
        // Each echo is searched 500 to 1100 samples after its impulse, around the 641 to 929
        // samples that 720 ± 20 % plus 65 spans.
        const long left = (long) (peakIndex(signal.left, at + 500, at + 1100) - at);
        const long right = (long) (peakIndex(signal.right, at + 500, at + 1100) - at);
        EXPECT_GE(left, (long) (0.8 * 720 + 65) - 1);
        EXPECT_LE(left, (long) (1.2 * 720 + 65) + 1);
        // With right half a cycle ahead, a left delay of centre + d goes with a right delay near
        // centre − d, so the two always sum to about 1570.
        EXPECT_NEAR((double) (left + right), 2.0 * centre, 4.0) << "impulse " << k;
        shortest = std::min(shortest, left);
        longest = std::max(longest, left);
    }
    // Over the 59 impulses checked, about three LFO cycles at 20 impulses each, the sweep must
    // cover the full ±20 %: 0.4 × 720 = 288 samples, within 12.
    EXPECT_NEAR((double) (longest - shortest), 0.4 * 720, 12.0);
    // Starting from the LFO's lowest point: the first impulse finds the shortest delay.
    EXPECT_NEAR((double) (peakIndex(signal.left, 500, 1100)), 0.8 * 720 + 65, 3.0);
}

TEST(SimpleChorus, FeedbackRecirculatesThroughTheHighPass)
{
    // 15 ms at 48 kHz without depth: a loop of 785 samples. Tones whose period fits the loop
    // build up with feedback, unless the 250 Hz high-pass keeps them out of it.
    float levels[2];
    // A tone at 48000 / 785 Hz has a period of exactly one loop; its 33rd multiple also fits the
    // loop a whole number of times, but lies far above the 250 Hz high-pass.
    const double tones[2] = { 48000.0 / 785.0, 33.0 * 48000.0 / 785.0 }; // 61 Hz and 2018 Hz
    for (int i = 0; i < 2; ++i)
    {
        auto chorus = makeChorus(48000.0);
        Settings s;
        s.depth = 0.0f;
        s.mix = 100.0f;
        s.feedback = 0.98f;
        Stereo signal { std::vector<float>(5 * 48000), std::vector<float>(5 * 48000) };
        for (size_t k = 0; k < signal.left.size(); ++k)
            signal.left[k] = signal.right[k] =
                0.01f * (float) std::sin(2.0 * 3.14159265358979 * tones[i] * (double) k / 48000.0);
        run(*chorus, signal, s, 512);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        // The level is the rms of the fifth second, after any build-up, divided by the input's rms
        // of 0.01 / √2, so 1 means unchanged.
        levels[i] = rmsOf(signal.left.data() + 4 * 48000, 48000) / (0.01f / std::sqrt(2.0f));
    }
    // Below the high-pass the loop builds nothing up, and the fully wet output itself falls under
    // a fifth of the input.
    EXPECT_LT(levels[0], 0.2f);
    EXPECT_GT(levels[1], 3.0f); // the high-pass turns the phase a little: not quite in step
    EXPECT_LT(levels[1], 50.0f); // 1 / (1 - 0.98)
}

TEST(SimpleChorus, FeedbackAtItsHighestStaysBounded)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // The shortest delay, most passes per second, at 98 % and beyond what the range allows.
    for (float feedback : { 0.98f, 1.5f, -1.5f })
    {
        SCOPED_TRACE(::testing::Message() << "feedback " << feedback);
        auto chorus = makeChorus(48000.0);
        Settings s;
        // 1 ms, full depth and a 10 Hz LFO give the shortest loop and the fastest sweep.
        s.time = 1.0f;
        s.depth = 100.0f;
        s.rate = 10.0f;
        // 1.5 and −1.5 lie outside the feedback range; the output must still stay finite and
        // bounded.
        s.feedback = feedback;
        Stereo signal { noise(20 * 48000, 3), noise(20 * 48000, 4) };
        run(*chorus, signal, s, 512);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        ASSERT_TRUE(isCleanAudio(signal.right.data(), signal.right.size()));
        // The last second must stay under rms 3 and no more than 20 % above the eleventh second,
        // so the level has stopped growing.
        const float late = rmsOf(signal.left.data() + 19 * 48000, 48000);
        EXPECT_LT(late, 3.0f);
        EXPECT_LT(late, 1.2f * rmsOf(signal.left.data() + 10 * 48000, 48000));
    }
}

TEST(SimpleChorus, NearlyTheSameWhateverTheBlockLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // The LFO's phase, summed per block, rounds differently for different block lengths; the
    // delay then differs by a few thousandths of a sample.
    Stereo reference;
    // The first block length's output is kept as the reference; the others must stay within 1e-3
    // of it at every sample, not bit for bit.
    for (size_t block : { 64, 512, 4096 })
    {
        auto chorus = makeChorus(48000.0);
        Settings s;
        s.feedback = 0.7f;
        s.depth = 80.0f;
        s.rate = 3.0f;
        Stereo signal { std::vector<float>(3 * 48000), std::vector<float>(3 * 48000) };
        for (size_t k = 0; k < signal.left.size(); ++k)
        {
            // Different sines on the two channels, so a mix-up of channel state between block
            // lengths would show.
            signal.left[k] = 0.3f * std::sin(0.057f * (float) k) + 0.2f * std::sin(0.0131f * (float) k);
            signal.right[k] = 0.3f * std::sin(0.043f * (float) k);
        }
        run(*chorus, signal, s, block);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        if (reference.left.empty())
            reference = signal;
        else
            for (size_t i = 0; i < signal.left.size(); ++i)
            {
                ASSERT_NEAR(signal.left[i], reference.left[i], 1e-3f) << "blocks of " << block << " at " << i;
                ASSERT_NEAR(signal.right[i], reference.right[i], 1e-3f) << "blocks of " << block << " at " << i;
            }
    }
}

TEST(SimpleChorus, SwitchedOffItPassesTheSignalAndStartsAgainFromSilence)
{
    // A chorus switched off in the middle, and one that heard only silence until then: once on
    // again, the first forgot everything and its LFO went on from where it paused, so both agree.
    Settings s;
    s.feedback = 0.9f;
    // paused hears noise before its pause; quiet hears only silence until the same point.
    auto paused = makeChorus(48000.0), quiet = makeChorus(48000.0);
    Stereo a { noise(48000, 7), noise(48000, 8) };
    Stereo b { std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.0f) };
    // 24064 is 47 blocks of 512, so both runs stop on a block boundary.
    run(*paused, a, s, 512, 0, 24064);
    run(*quiet, b, s, 512, 0, 24064);

    paused->on = false;
    Stereo passed { noise(8192, 9), noise(8192, 10) };
    const Stereo input = passed;
    // Switched off, the chorus must hand the signal through bit for bit.
    run(*paused, passed, s, 512);
    EXPECT_EQ(passed.left, input.left);
    EXPECT_EQ(passed.right, input.right);

    paused->on = true;
    // From 24064 on, both choruses get the same input, so any difference afterwards could only
    // come from what paused kept from before its pause.
    std::copy(a.left.begin() + 24064, a.left.end(), b.left.begin() + 24064);
    std::copy(a.right.begin() + 24064, a.right.end(), b.right.begin() + 24064);
    run(*paused, a, s, 512, 24064);
    run(*quiet, b, s, 512, 24064);
    EXPECT_TRUE(std::equal(a.left.begin() + 24064, a.left.end(), b.left.begin() + 24064));
    EXPECT_TRUE(std::equal(a.right.begin() + 24064, a.right.end(), b.right.begin() + 24064));
}

TEST(SimpleChorus, MonoOutputTouchesOneChannelOnly)
{
    // Set up with one channel; the right channel must come back exactly as its constant 0.25.
    auto chorus = makeChorus(44100.0, 1);
    Stereo signal { noise(8192, 11), std::vector<float>(8192, 0.25f) };
    Settings s;
    s.feedback = 0.5f;
    run(*chorus, signal, s, 512);
    EXPECT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
    EXPECT_EQ(signal.right, std::vector<float>(8192, 0.25f));
}

TEST(SimpleChorus, ProcessingAllocatesNothing)
{
    auto chorus = makeChorus(48000.0);
    Settings s;
    const Blocks blocks(s);
    std::vector<float> left = noise(4096, 12), right = noise(4096, 13);
    // The counter starts after init, so only allocations inside process and processChannels count,
    // across the on, off and both-channels calls.
    AllocationCounter counter;
    chorus->process(left.data(), 4096, 0, blocks.parameters());
    chorus->process(right.data(), 4096, 1, blocks.parameters());
    chorus->on = false;
    chorus->process(left.data(), 4096, 0, blocks.parameters());
    chorus->on = true;
    float* channels[2] = { left.data(), right.data() };
    chorus->processChannels(channels, 4096, blocks.parameters());
    EXPECT_EQ(counter.count(), 0u);
}

TEST(SimpleChorus, BothChannelsInOneCallHaveTheBitsOfOneCallEach)
{
    struct Stream
    {
        const char* name;
        Handing handing;
        bool switching; // off for every third stretch of 20000 samples
        Glide time, rate, feedback, depth, mix;
    };
    // Without depth the delay holds still and is read as a steady one.
    const Stream streams[] = {
        { "at rest", Handing::Held, false, holding(15.0f), holding(1.0f), holding(0.3f), holding(30.0f),
          holding(50.0f) },
        { "moving", Handing::Blocks, true, gliding(15.0f, 3.0f, 20000, 60000), gliding(1.0f, 7.0f, 0, 96000),
          gliding(-0.5f, 1.0f, 0, 80000), stepping(0.0f, 40.0f, 9000), gliding(0.0f, 100.0f, 10000, 70000) },
        { "without depth", Handing::Held, false, holding(10.0f), holding(2.0f), holding(0.6f), holding(0.0f),
          holding(100.0f) },
        { "values", Handing::Values, false, holding(20.0f), holding(0.5f), holding(0.2f), holding(60.0f),
          holding(40.0f) },
    };
    // Each stream is rendered by two fresh choruses, through processStereo for pair 0 and
    // processChannels for pair 1. The outputs are compared with memcmp, so even zero's sign and
    // NaN bit patterns must agree.
    for (const Stream& st : streams)
    {
        SCOPED_TRACE(st.name);
        std::vector<float> outputs[2][2];
        for (int pair = 0; pair < 2; ++pair)
        {
            KrelixDSP::ScopedFlushDenormals flush;
            auto chorus = makeChorus(48000.0);
            EffectStream stream;
            SettingBlocks blocks(5);
            stream.run([&](float* left, float* right, size_t at, size_t n) {
                // at is where the block starts, so switching happens per block: the chorus is off
                // while at / 20000 is 1, 4, 7 and so on.
                if (st.switching)
                    chorus->on = (at / 20000) % 3 != 1;
                const SimpleChorusParameters p { blocks.input(0, st.time, at, n, st.handing),
                                                 blocks.input(1, st.rate, at, n, st.handing),
                                                 blocks.input(2, st.feedback, at, n, st.handing),
                                                 blocks.input(3, st.depth, at, n, st.handing),
                                                 blocks.input(4, st.mix, at, n, st.handing) };
                float* channels[2] = { left, right };
                if (pair == 1)
                    chorus->processChannels(channels, (unsigned long) n, p);
                else
                    processStereo(*chorus, channels, (unsigned long) n, p, 0L);
            });
            outputs[pair][0] = stream.signal.left;
            outputs[pair][1] = stream.signal.right;
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(outputs[0][c].data(), outputs[1][c].data(), outputs[0][c].size() * sizeof(float)), 0)
                << "channel " << c;
    }
}
