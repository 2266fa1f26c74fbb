#include "dsp/Common/ProcessBlock/Analysis/PeakMeter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> sine(float amplitude, size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = amplitude * std::sin(6.2831853f * 441.0f * (float) i / 44100.0f);
    return v;
}

float meter(PeakMeter& m, std::vector<float> block, unsigned long channel = 0)
{
    m.process(block.data(), block.size(), channel, {});
    return m.getPeak(channel);
}
} // namespace

TEST(PeakMeter, LevelsInBothModes)
{
    const struct
    {
        float amplitude;
        float dB;
        float offset;
    } cases[] = {
        { 1.0f, 0.0f, 100.0f },         // full scale
        { 0.5f, -6.0206f, 93.9794f },
        { 0.01f, -40.0f, 60.0f },
        { 0.0f, -120.0f, 0.0f },        // silence sits on the floor
        { 1e-5f, -100.0f, 0.0f },       // offset mode floors at -100 dB
        { 4.0f, 12.0412f, 112.0412f },  // above full scale is not clipped
    };
    for (const auto& c : cases)
    {
        PeakMeter plain(false), offset(true);
        plain.init(2, 44100.0);
        offset.init(2, 44100.0);
        // Every case peaks at the sine's first maximum, sample 25 at 441 Hz.
        EXPECT_NEAR(meter(plain, sine(c.amplitude, 512)), c.dB, 1e-3f) << c.amplitude;
        EXPECT_NEAR(meter(offset, sine(c.amplitude, 512)), c.offset, 1e-3f) << c.amplitude;
    }
}

TEST(PeakMeter, RemembersThePeakForOneWindow)
{
    // One sample of 0.5 at the start of the first of three 512-sample blocks: it stays within the
    // last 1024 samples for two blocks and has left them after the third.
    PeakMeter m(false);
    m.init(1, 44100.0);
    std::vector<float> first(512, 0.0f);
    first[0] = 0.5f;
    EXPECT_NEAR(meter(m, first), -6.0206f, 1e-3f);
    EXPECT_NEAR(meter(m, std::vector<float>(512, 0.0f)), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ(meter(m, std::vector<float>(512, 0.0f)), -120.0f);
}

TEST(PeakMeter, WindowIsTheLast1024SamplesWhateverTheBlockSize)
{
    // A peak 1023 samples before the end of a long block is still in the window, 1024 is not.
    for (unsigned long frames : { 1100ul, 2048ul, 3000ul, 4096ul })
    {
        PeakMeter inside(false), outside(false);
        std::vector<float> a(frames, 0.0f), b(frames, 0.0f);
        a[frames - 1024] = -0.25f;
        b[frames - 1025] = 0.25f;
        EXPECT_NEAR(meter(inside, a), -12.0412f, 1e-3f) << frames;
        EXPECT_FLOAT_EQ(meter(outside, b), -120.0f) << frames;
    }

    // Across blocks that do not divide the window: the peak at the end of the first 1000-sample
    // block is 1000 samples old after the second block (inside) and 2000 after the third (gone).
    PeakMeter m(false);
    std::vector<float> first(1000, 0.0f);
    first[999] = 0.5f;
    EXPECT_NEAR(meter(m, first), -6.0206f, 1e-3f);
    EXPECT_NEAR(meter(m, std::vector<float>(1000, 0.0f)), -6.0206f, 1e-3f);
    EXPECT_FLOAT_EQ(meter(m, std::vector<float>(1000, 0.0f)), -120.0f);
}

// Silence, bursts, a NaN and silence again in blocks of every size: each level is that of the
// largest magnitude among the last 1024 samples, however long the meter rested on silence.
TEST(PeakMeter, EveryLevelIsThatOfTheLastWindow)
{
    std::vector<float> signal(20000, 0.0f);
    for (size_t i = 3000; i < 3500; ++i)
        signal[i] = 0.3f * std::sin(0.05f * (float) i);
    signal[9000] = -0.9f;
    signal[9001] = NAN;
    signal[15000] = 1e-30f;
    const size_t sizes[] = { 8, 128, 37, 1, 1024, 2000, 64 };
    PeakMeter m(true);
    size_t done = 0;
    for (size_t call = 0; done < signal.size(); ++call)
    {
        const size_t n = std::min(sizes[call % std::size(sizes)], signal.size() - done);
        m.process(signal.data() + done, n, 0, {});
        done += n;
        float largest = 0.0f;
        for (size_t i = done > 1024 ? done - 1024 : 0; i < done; ++i)
            largest = std::fmax(largest, std::fabs(signal[i])); // NaN is skipped
        const float level = std::max(20.0f * std::log10(std::max(largest, 1e-6f)) + 100.0f, 0.0f);
        ASSERT_EQ(m.getPeak(0), level) << "after " << done;
    }
}

TEST(PeakMeter, ChannelsAreIndependentAndBufferIsUntouched)
{
    PeakMeter m(true);
    m.init(2, 48000.0);
    std::vector<float> loud = sine(1.0f, 256), quiet = sine(0.1f, 256);
    const std::vector<float> original = loud;
    m.process(loud.data(), loud.size(), 0, {});
    m.process(quiet.data(), quiet.size(), 1, {});
    EXPECT_EQ(loud, original);
    EXPECT_NEAR(m.getPeak(0), 100.0f, 1e-3f);
    EXPECT_NEAR(m.getPeak(1), 80.0f, 1e-3f);
}

TEST(PeakMeter, EmptyBlocksAndUnknownChannelsChangeNothing)
{
    PeakMeter m(false);
    m.init(2, 44100.0);
    meter(m, sine(0.5f, 64));
    const float before = m.getPeak(0);
    m.process(nullptr, 64, 0, {});
    std::vector<float> loud(64, 1.0f);
    m.process(loud.data(), 0, 0, {});
    EXPECT_EQ(m.getPeak(0), before);

    // Only two channels are metered: a third is ignored instead of writing past the histories.
    m.process(loud.data(), loud.size(), 2, {});
    EXPECT_EQ(m.getPeak(2), 0.0f);
    EXPECT_EQ(m.getPeak(0), before);
}

TEST(PeakMeter, ProcessDoesNotAllocate)
{
    PeakMeter m(true);
    m.init(2, 44100.0);
    std::vector<float> block = sine(0.7f, 4096);
    AllocationCounter counter;
    for (unsigned long frames : { 1ul, 64ul, 1024ul, 4096ul })
        for (unsigned long channel : { 0ul, 1ul })
            m.process(block.data(), frames, channel, {});
    EXPECT_EQ(counter.count(), 0u);
}
