/*
 * Checks Gain, which scales a buffer in place by a decibel level given either as one value or as a
 * per-sample block. The tests compare results with 10^(dB/20) and compare the two input forms with
 * each other. They also require steady, held and repeated blocks to match a fresh Gain bit for
 * bit, a null block to leave the signal untouched, and processing not to allocate.
 */
#include "dsp/Common/ProcessBlock/Mix/Gain.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace
{
// Amplitude 0.8, advancing 0.05 radians per sample, so sample 0 is exactly zero and 256 samples
// span about two cycles.
std::vector<float> sine(size_t n)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = 0.8f * (float) std::sin(0.05 * (double) i);
    return s;
}
} // namespace

TEST(Gain, DecibelsBecomeLinearFactors)
{
    const struct { float dB; double factor; } cases[] = {
        { 0.0f, 1.0 }, { -6.0206f, 0.5 }, { 20.0f, 10.0 }, { 12.0f, 3.98107 }, { -90.0f, 3.16228e-5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dB);
        const std::vector<float> input = sine(256);
        std::vector<float> constant = input, perSample = input, decibels(256, c.dB);
        Gain gain;
        gain.process(constant.data(), 256, GainParameters { { c.dB, nullptr, false } });
        gain.process(perSample.data(), 256, decibels.data());
        for (size_t i = 0; i < 256; ++i)
        {
            // -6.0206 dB gives 0.5 and 20 dB gives 10. The tolerance is relative, and the 1e-12
            // floor covers sample 0, where both sides are zero.
            EXPECT_NEAR(constant[i], input[i] * c.factor, std::fabs(input[i] * c.factor) * 2e-5 + 1e-12) << i;
            EXPECT_NEAR(perSample[i], constant[i], std::fabs(constant[i]) * 2e-6) << i;
        }
        if (c.dB == 0.0f)
        {
            // At 0 dB the factor is exactly 1, so every sample must keep its bits.
            EXPECT_EQ(constant, input);
        }
    }
}

TEST(Gain, PerSampleDecibelsApplySampleBySample)
{
    std::vector<float> decibels(64), buffer(64, 1.0f);
    for (size_t i = 0; i < 64; ++i)
        decibels[i] = -60.0f + (float) i;
    Gain gain;
    gain.process(buffer.data(), 64, GainParameters { { 100.0f, decibels.data(), true } }); // value ignored
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(buffer[i], std::pow(10.0, decibels[i] / 20.0), std::pow(10.0, decibels[i] / 20.0) * 2e-6) << i;
}

// A steady block takes one exponential instead of one per sample, with the same bits.
TEST(Gain, ASteadyDecibelBlockGivesTheBitsOfAMovingOne)
{
    const std::vector<float> input = sine(100);
    for (float level : { -90.0f, -12.5f, -0.1f, 0.0f, 3.0f, 24.0f })
    {
        std::vector<float> steady(100, level), moving(100, level);
        // Only the last level differs, so the block is not uniform; sample 99 is left out of the
        // comparison.
        moving[99] = level + 1.0f;
        std::vector<float> a = input, b = input;
        Gain gain;
        gain.process(a.data(), 100, steady.data());
        gain.process(b.data(), 100, moving.data());
        for (size_t i = 0; i < 99; ++i)
            ASSERT_EQ(a[i], b[i]) << level << " dB, sample " << i;
    }
}

// A block marked held is read at its first sample, and a level met again reuses its factor: both
// with the bits of the block read whole.
TEST(Gain, HeldAndRepeatedLevelsGiveTheBitsOfTheirBlocks)
{
    const std::vector<float> input = sine(100);
    Gain held, fresh;
    // The repeats, and 0 dB next to -0 dB, let the same Gain objects meet a level again.
    for (float level : { -12.5f, -12.5f, 3.0f, -12.5f, 0.0f, -0.0f, 0.0f, 24.0f })
    {
        std::vector<float> block(100, level);
        std::vector<float> a = input, b = input;
        held.process(a.data(), 100, GainParameters { ParameterInput::fromHeldBuffer(block.data()) });
        // A newly made Gain has seen no earlier level, so it serves as the reference.
        Gain().process(b.data(), 100, block.data());
        for (size_t i = 0; i < 100; ++i)
            ASSERT_EQ(a[i], b[i]) << level << " dB, sample " << i;
        // a and b are equal here, so a second pass through the reused Gain must again match a
        // fresh one.
        fresh.process(a.data(), 100, block.data());
        Gain().process(b.data(), 100, block.data());
        ASSERT_EQ(a, b) << level << " dB met again";
    }
}

TEST(Gain, NullDecibelBlockLeavesTheSignal)
{
    const std::vector<float> input = sine(100);
    std::vector<float> buffer = input;
    Gain gain;
    // The cast selects the per-sample overload rather than GainParameters.
    gain.process(buffer.data(), 100, (const float*) nullptr);
    EXPECT_EQ(buffer, input);
}

TEST(Gain, ProcessDoesNotAllocate)
{
    Gain gain;
    std::vector<float> buffer(4096, 0.5f), decibels(4096, -3.0f);
    // Counting starts here, after the vectors have already allocated.
    AllocationCounter counter;
    gain.process(buffer.data(), 4096, decibels.data());
    gain.process(buffer.data(), 4096, GainParameters { { -3.0f, nullptr, false } });
    EXPECT_EQ(counter.count(), 0u);
}
