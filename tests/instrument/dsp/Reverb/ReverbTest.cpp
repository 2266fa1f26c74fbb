/*
 * Tests for KrelixDSP::Reverb's feedback network. They cover how a tail length maps to a decay
 * gain, how that gain ramps between calls, when an impulse first reaches each output, silence,
 * results that do not depend on block length, mono input and processing without allocation.
 * Network wraps one reverb with fixed cutoff and damping blocks. Its run method copies each chunk
 * into the reverb's own input buffers, fills the decay-gain block with one value, calls doReverb
 * and copies both outputs back into caller vectors.
 */
#include "instrument/dsp/Reverb.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

namespace
{
// Every Network initialises at this rate, so the sample offsets the tests expect are counted at
// 44.1 kHz.
constexpr double sampleRate = 44100.0;

struct Network
{
    KrelixDSP::Reverb reverb;
    // Every sample of these blocks is read per chunk, so any block passed to run must be at most
    // 4096 samples, the length of these arrays.
    std::vector<float> cutoff = std::vector<float>(4096, 18000.0f);
    std::vector<float> damping = std::vector<float>(4096, 70.0f);

    explicit Network(int channels = 2)
    {
        // The impulse test expects exactly this factor on the first left output sample.
        reverb.outputGain = 0.58f;
        reverb.init(channels, sampleRate);
    }

    // Feeds `frames` samples of left and right input at a steady decay gain; returns the outputs.
    void run(const float* left, const float* right, std::vector<float>& outLeft, std::vector<float>& outRight,
             size_t frames, size_t block, float decayGain)
    {
        outLeft.resize(frames);
        outRight.resize(frames);
        for (size_t s = 0; s < frames; s += block)
        {
            // The last chunk may be short: 8000 frames in blocks of 512 give 15 full chunks (7680
            // samples) and one of 320.
            const unsigned long n = (unsigned long) std::min(block, frames - s);
            std::copy(left + s, left + s + n, reverb.leftInput());
            std::copy(right + s, right + s + n, reverb.rightInput());
            // The decay gain is held constant here instead of going through rampDecayGain, so
            // outputs depend only on the gain passed in.
            std::fill(reverb.decayGainBlock(), reverb.decayGainBlock() + n, decayGain);
            reverb.doReverb(n, cutoff.data(), damping.data(), nullptr);
            std::copy(reverb.leftOutput(), reverb.leftOutput() + n, outLeft.begin() + (long) s);
            std::copy(reverb.rightOutput(), reverb.rightOutput() + n, outRight.begin() + (long) s);
        }
    }
};
} // namespace

TEST(Reverb, DecayGainFallsBy60DecibelsOverTheLengthOnTheLongestLine)
{
    KrelixDSP::Reverb reverb;
    // Expected gains follow the formula in the first comment, with 0.5 as the ceiling. Zero,
    // negative and NaN lengths all give 0, and a huge length stays at 0.49, below 0.5.
    const struct { float length, gain; } cases[] = {
        { 2.3f, 0.38604f },  // the default length: 0.5 x 0.001^(0.0861244 / 2.3)
        { 16.0f, 0.48175f }, // the longest
        { 0.2f, 0.02553f },  // the shortest
        { 1e9f, 0.49f },     // endless: held below the loop's unity gain
        { 0.0f, 0.0f },
        { -1.0f, 0.0f },     // the formula would make the loop grow without end
        { NAN, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(reverb.decayGainForLength(c.length), c.gain, 1e-5f) << "length " << c.length;
    // One pass through the longest line and the matrix (which doubles): 60 dB per length.
    EXPECT_NEAR(20.0 * std::log10(2.0 * reverb.decayGainForLength(2.3f)) * 2.3 / 0.0861244, -60.0, 1e-3);
}

TEST(Reverb, DecayGainRampsFromTheLastGain)
{
    KrelixDSP::Reverb reverb;
    // The ramp starts from lastDecayGain, which is 0 on a fresh reverb, and climbs linearly over
    // 64 samples: entry i holds g*i/64, so entry 32 is g/2 and entry 63 is g*63/64.
    reverb.rampDecayGain(2.3f, 0, 64);
    const float g = reverb.decayGainForLength(2.3f);
    EXPECT_EQ(reverb.decayGainBlock()[0], 0.0f);
    EXPECT_NEAR(reverb.decayGainBlock()[32], g * 0.5f, 1e-6f);
    EXPECT_NEAR(reverb.decayGainBlock()[63], g * 63.0f / 64.0f, 1e-6f);
    // lastDecayGain already equals the target, so this ramp writes g to every one of its 64
    // entries.
    reverb.rampDecayGain(2.3f, 64, 64);
    EXPECT_EQ(reverb.decayGainBlock()[64], g);
    EXPECT_EQ(reverb.decayGainBlock()[127], g);
    // The ramp now runs from g toward the 16 s gain over 10 samples, so entry 133, 5 steps in,
    // lies halfway. lastDecayGain ends at the new target.
    reverb.rampDecayGain(16.0f, 128, 10);
    EXPECT_EQ(reverb.decayGainBlock()[128], g);
    EXPECT_NEAR(reverb.decayGainBlock()[133], g + 0.5f * (reverb.decayGainForLength(16.0f) - g), 1e-6f);
    EXPECT_EQ(reverb.lastDecayGain, reverb.decayGainForLength(16.0f));
}

TEST(Reverb, ImpulseReachesItsOwnSideAtOnceAndReturnsAfterTheShortestLine)
{
    // Denormals are flushed for the test's scope, so the long, quiet tail does not run into
    // denormal values.
    KrelixDSP::ScopedFlushDenormals flush;
    Network network;
    std::vector<float> left(8000, 0.0f), right(8000, 0.0f), outLeft, outRight;
    left[0] = 1.0f;
    network.run(left.data(), right.data(), outLeft, outRight, 8000, 512, 0.386f);
    // At sample 0 the impulse comes out on its own side, scaled only by outputGain. The right side
    // gets nothing.
    EXPECT_FLOAT_EQ(outLeft[0], 0.58f);
    EXPECT_EQ(outRight[0], 0.0f);
    // Line 0 (58.6435 ms: 2586.18 samples + 65) feeds the left output, line 1 (69.4325 ms:
    // 3061.97 + 65) the right; the newest point of each read lies one sample earlier.
    EXPECT_EQ(peakOf(outLeft.data() + 1, 2649), 0.0f);
    // 2586.18 + 65 = 2651.18, and the newest point lies one sample earlier, so the first echo
    // lands within samples 2650 to 2653.
    EXPECT_GT(peakOf(outLeft.data() + 2650, 4), 0.1f);
    EXPECT_EQ(peakOf(outRight.data(), 3125), 0.0f);
    // Likewise 3061.97 + 65 = 3126.97, so the right side's first echo falls within samples 3125 to
    // 3128.
    EXPECT_GT(peakOf(outRight.data() + 3125, 4), 0.1f);
    EXPECT_TRUE(isCleanAudio(outLeft.data(), outLeft.size()));
    EXPECT_TRUE(isCleanAudio(outRight.data(), outRight.size()));
}

TEST(Reverb, SilenceStaysSilent)
{
    Network network;
    std::vector<float> silence(20000, 0.0f), outLeft, outRight;
    // A block of 4096 is the largest that the cutoff and damping arrays allow.
    network.run(silence.data(), silence.data(), outLeft, outRight, silence.size(), 4096, 0.386f);
    EXPECT_EQ(peakOf(outLeft.data(), outLeft.size()), 0.0f);
    EXPECT_EQ(peakOf(outRight.data(), outRight.size()), 0.0f);
}

TEST(Reverb, SameResultWhateverTheBlockLength)
{
    KrelixDSP::ScopedFlushDenormals flush;
    // Blocks far longer than the shortest line (2651 samples): the network must still read
    // only what it wrote before.
    std::vector<float> left(3 * 44100, 0.0f), right(3 * 44100, 0.0f);
    // 0.1 s of a different sine on each side, then 2.9 s of silence, so most of the output is
    // tail.
    for (size_t i = 0; i < 4410; ++i)
    {
        left[i] = (float) std::sin(0.05 * (double) i);
        right[i] = (float) std::sin(0.031 * (double) i);
    }
    std::vector<float> referenceLeft, referenceRight;
    // 3000 and 100 do not divide 132300 samples, so the final chunk is short, and chunk edges fall
    // at points other than powers of two.
    for (size_t block : { 64, 512, 4096, 3000, 100 })
    {
        Network network;
        std::vector<float> outLeft, outRight;
        network.run(left.data(), right.data(), outLeft, outRight, left.size(), block, 0.45f);
        ASSERT_TRUE(isCleanAudio(outLeft.data(), outLeft.size()));
        // The first block size, 64, gives the reference that the other sizes must match bit for
        // bit.
        if (referenceLeft.empty())
        {
            referenceLeft = outLeft;
            referenceRight = outRight;
            EXPECT_GT(rmsOf(outLeft.data() + 44100, 44100), 0.01f); // there is a tail to compare
        }
        else
        {
            EXPECT_EQ(outLeft, referenceLeft) << "blocks of " << block;
            EXPECT_EQ(outRight, referenceRight) << "blocks of " << block;
        }
    }
}

TEST(Reverb, MonoNetworkIgnoresTheRightInput)
{
    // The mono network gets NaN on the right. If it read that channel, NaN would reach the left
    // output and fail both checks below.
    Network mono(1), stereo(2);
    std::vector<float> left(10000, 0.0f), right(10000, 0.0f), noisy(10000, NAN), outLeft, outRight, outLeft2, outRight2;
    left[0] = 1.0f;
    mono.run(left.data(), noisy.data(), outLeft, outRight, 10000, 512, 0.386f);
    stereo.run(left.data(), right.data(), outLeft2, outRight2, 10000, 512, 0.386f);
    EXPECT_TRUE(isCleanAudio(outLeft.data(), outLeft.size()));
    EXPECT_EQ(outLeft, outLeft2);
}

TEST(Reverb, ProcessingAllocatesNothing)
{
    Network network;
    std::vector<float> left(4096, 0.1f), outLeft(4096), outRight(4096);
    // Counting starts after the network and the output vectors exist. outLeft and outRight are
    // already 4096 long, so the resize in run allocates nothing.
    AllocationCounter counter;
    network.run(left.data(), left.data(), outLeft, outRight, 4096, 4096, 0.386f);
    network.reverb.rampDecayGain(3.0f, 0, 4096);
    network.reverb.clear();
    EXPECT_EQ(counter.count(), 0u);
}
