#include "instrument/dsp/SimpleTremolo.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

namespace
{
constexpr double sampleRate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo constant(size_t n, float value = 1.0f) { return { std::vector<float>(n, value), std::vector<float>(n, value) }; }

std::unique_ptr<SimpleTremolo> makeTremolo(int channels = 2)
{
    std::unique_ptr<SimpleTremolo> t(new SimpleTremolo());
    t->init(channels, sampleRate);
    return t;
}

void run(SimpleTremolo& tremolo, Stereo& signal, float rate, float amount, size_t block, size_t from = 0,
         size_t to = 0)
{
    const std::vector<float> rates(4096, rate), amounts(4096, amount);
    const SimpleTremoloParameters p { ParameterInput::fromBuffer(rates.data()), ParameterInput::fromBuffer(amounts.data()) };
    const size_t end = to ? to : signal.left.size();
    for (size_t s = from; s < end; s += block)
    {
        const unsigned long n = (unsigned long) std::min(block, end - s);
        tremolo.process(signal.left.data() + s, n, 0, p);
        tremolo.process(signal.right.data() + s, n, 1, p);
    }
}
} // namespace

TEST(SimpleTremolo, GainSwingsAroundOneByTheAmount)
{
    const struct { float amount, lowest, highest; } cases[] = { { 100, 0, 2 }, { 50, 0.5f, 1.5f }, { 0, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "amount " << c.amount);
        auto tremolo = makeTremolo();
        Stereo signal = constant(48000);
        run(*tremolo, signal, 4.0f, c.amount, 512);
        float low, high;
        low = *std::min_element(signal.left.begin(), signal.left.end());
        high = *std::max_element(signal.left.begin(), signal.left.end());
        EXPECT_NEAR(low, c.lowest, 1e-4f);
        EXPECT_NEAR(high, c.highest, 1e-4f);
        EXPECT_EQ(signal.left, signal.right); // one phase on both channels
        // A steady LFO gain: no step bigger than the sine's own slope.
        EXPECT_LT(largestStep(signal.left.data(), signal.left.size()), 2.0f * 3.1416f * 4.0f / 48000.0f * 1.01f + 1e-6f);
    }
    // At 0 % the signal is unchanged, bit for bit.
    auto tremolo = makeTremolo();
    Stereo signal { std::vector<float>(4096), std::vector<float>(4096) };
    for (size_t i = 0; i < 4096; ++i)
        signal.left[i] = signal.right[i] = std::sin(0.01f * (float) i);
    const Stereo input = signal;
    run(*tremolo, signal, 4.0f, 0.0f, 512);
    EXPECT_EQ(signal.left, input.left);
}

TEST(SimpleTremolo, RateSetsTheCyclesPerSecondStartingAtTheLowestGain)
{
    for (float rate : { 1.0f, 4.0f, 20.0f })
    {
        SCOPED_TRACE(::testing::Message() << "rate " << rate);
        auto tremolo = makeTremolo();
        Stereo signal = constant(4 * 48000);
        run(*tremolo, signal, rate, 100.0f, 512);
        EXPECT_NEAR(signal.left[0], 0.0f, 1e-6f);
        std::vector<float> swing(signal.left);
        for (float& v : swing)
            v -= 1.0f;
        EXPECT_NEAR(estimateFrequency(swing.data(), swing.size(), sampleRate), rate, rate * 1e-3);
    }
}

TEST(SimpleTremolo, SwitchedOffItBypassesAndTheLfoWaits)
{
    auto paused = makeTremolo(), continuous = makeTremolo();
    Stereo a = constant(48000), b = constant(48000);
    run(*paused, a, 4.0f, 80.0f, 512, 0, 4608);
    paused->on = false;
    Stereo passed { std::vector<float>(4096), std::vector<float>(4096) };
    for (size_t i = 0; i < 4096; ++i)
        passed.left[i] = passed.right[i] = std::sin(0.02f * (float) i);
    const Stereo input = passed;
    run(*paused, passed, 4.0f, 80.0f, 512);
    EXPECT_EQ(passed.left, input.left);
    EXPECT_EQ(passed.right, input.right);
    paused->on = true;
    run(*paused, a, 4.0f, 80.0f, 512, 4608);
    // The paused run goes on where it stopped: the same as a run that never paused.
    run(*continuous, b, 4.0f, 80.0f, 512);
    EXPECT_EQ(a.left, b.left);
}

TEST(SimpleTremolo, NearlyTheSameWhateverTheBlockLength)
{
    // The LFO's phase, summed per block, rounds differently for different block lengths.
    Stereo reference;
    for (size_t block : { 64, 512, 4096 })
    {
        auto tremolo = makeTremolo();
        Stereo signal = constant(5 * 48000, 0.5f);
        run(*tremolo, signal, 7.0f, 60.0f, block);
        ASSERT_TRUE(isCleanAudio(signal.left.data(), signal.left.size()));
        if (reference.left.empty())
            reference = signal;
        else
            for (size_t i = 0; i < signal.left.size(); i += 101)
                ASSERT_NEAR(signal.left[i], reference.left[i], 1e-3f) << "blocks of " << block << " at " << i;
    }
}

TEST(SimpleTremolo, MonoOutputTouchesOneChannelOnly)
{
    auto tremolo = makeTremolo(1);
    Stereo signal { std::vector<float>(4096, 1.0f), std::vector<float>(4096, 0.25f) };
    run(*tremolo, signal, 4.0f, 100.0f, 512);
    EXPECT_NEAR(signal.left[0], 0.0f, 1e-6f);
    EXPECT_EQ(signal.right, std::vector<float>(4096, 0.25f));
}

TEST(SimpleTremolo, ProcessingAllocatesNothing)
{
    auto tremolo = makeTremolo();
    Stereo signal = constant(4096);
    const std::vector<float> rates(4096, 4.0f), amounts(4096, 50.0f);
    const SimpleTremoloParameters p { ParameterInput::fromBuffer(rates.data()), ParameterInput::fromBuffer(amounts.data()) };
    AllocationCounter counter;
    tremolo->process(signal.left.data(), 4096, 0, p);
    tremolo->process(signal.right.data(), 4096, 1, p);
    EXPECT_EQ(counter.count(), 0u);
}
