/*
 * Tests SimpleTremolo, whose gain on each sample swings around 1 by the amount in percent at the
 * rate in Hz. The helpers build a tremolo initialised at 48 kHz and fill buffers with constant
 * signals, so the output shows the gain directly. run turns one rate and one amount into
 * per-sample parameter buffers and hands them to processInBlocks with a block length and an
 * optional sample range. The tests cover the gain's range, its starting phase and frequency,
 * bypass with a paused LFO, and independence from block length. They also cover mono handling,
 * processing without allocation, and bit-identical output between processChannels and per-channel
 * processing.
 */
#include "instrument/dsp/SimpleTremolo.h"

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
constexpr double sampleRate = 48000.0;

// Both channels get the same value; the default 1 makes every output sample equal to the tremolo's
// gain.
Stereo constant(size_t n, float value = 1.0f) { return { std::vector<float>(n, value), std::vector<float>(n, value) }; }

std::unique_ptr<SimpleTremolo> makeTremolo(int channels = 2)
{
    std::unique_ptr<SimpleTremolo> t(new SimpleTremolo());
    // init sets the channel count before any processing; makeTremolo(1) builds the mono case.
    t->init(channels, sampleRate);
    return t;
}

void run(SimpleTremolo& tremolo, Stereo& signal, float rate, float amount, size_t block, size_t from = 0,
         size_t to = 0)
{
    // The 4096 values cover the longest block these tests pass, 4096.
    const std::vector<float> rates(4096, rate), amounts(4096, amount);
    const SimpleTremoloParameters p { ParameterInput::fromBuffer(rates.data()), ParameterInput::fromBuffer(amounts.data()) };
    processInBlocks(tremolo, signal, p, block, from, to);
}
} // namespace

TEST(SimpleTremolo, GainSwingsAroundOneByTheAmount)
{
    // With a constant input of 1 the gain is 1 ± amount/100. For example, 100 gives 0 to 2, 50
    // gives 0.5 to 1.5, and 0 stays at 1.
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
    // A sine rather than a constant shows that 0 % passes a changing signal through exactly.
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
        // The LFO starts at its lowest gain, which is 0 at 100 %.
        EXPECT_NEAR(signal.left[0], 0.0f, 1e-6f);
        // Subtracting 1 centres the swing on zero before its frequency is estimated.
        std::vector<float> swing(signal.left);
        for (float& v : swing)
            v -= 1.0f;
        // The tolerance is 0.1 % of the rate, for example 0.02 Hz at 20 Hz.
        EXPECT_NEAR(estimateFrequency(swing.data(), swing.size(), sampleRate), rate, rate * 1e-3);
    }
}

TEST(SimpleTremolo, SwitchedOffItBypassesAndTheLfoWaits)
{
    auto paused = makeTremolo(), continuous = makeTremolo();
    Stereo a = constant(48000), b = constant(48000);
    // Processes samples 0 to 4608, nine blocks of 512, before switching off.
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
    // Goes on with the same buffer from sample 4608 to its end.
    run(*paused, a, 4.0f, 80.0f, 512, 4608);
    // The paused run goes on where it stopped: the same as a run that never paused.
    run(*continuous, b, 4.0f, 80.0f, 512);
    // The two runs match only if the LFO's phase did not advance while the tremolo was off.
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
    // The right channel holds 0.25 as a marker: a one-channel tremolo must leave it as it is.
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
    // Counts only allocations made after this point, so the buffers built above are left out.
    AllocationCounter counter;
    // process handles one channel, named by its index, in one call.
    tremolo->process(signal.left.data(), 4096, 0, p);
    tremolo->process(signal.right.data(), 4096, 1, p);
    float* channels[2] = { signal.left.data(), signal.right.data() };
    tremolo->processChannels(channels, 4096, p);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(SimpleTremolo, BothChannelsInOneCallHaveTheBitsOfOneCallEach)
{
    struct Stream
    {
        const char* name;
        Handing handing;
        bool switching; // off for every third stretch of 20000 samples
        Glide rate, amount;
    };
    const Stream streams[] = {
        { "at rest", Handing::Held, false, holding(4.0f), holding(50.0f) },
        { "moving", Handing::Blocks, true, gliding(0.1f, 30.0f, 0, 96000), stepping(0.0f, 35.0f, 9000) },
        { "values", Handing::Values, false, holding(6.0f), holding(80.0f) },
    };
    for (const Stream& st : streams)
    {
        SCOPED_TRACE(st.name);
        // outputs[pair][channel]: pair 0 goes through processStereo, pair 1 through
        // processChannels.
        std::vector<float> outputs[2][2];
        for (int pair = 0; pair < 2; ++pair)
        {
            // Flushing denormals puts both paths under the same floating-point mode.
            KrelixDSP::ScopedFlushDenormals flush;
            auto tremolo = makeTremolo();
            EffectStream stream;
            SettingBlocks blocks(2);
            stream.run([&](float* left, float* right, size_t at, size_t n) {
                if (st.switching)
                    tremolo->on = (at / 20000) % 3 != 1;
                const SimpleTremoloParameters p { blocks.input(0, st.rate, at, n, st.handing),
                                                  blocks.input(1, st.amount, at, n, st.handing) };
                float* channels[2] = { left, right };
                if (pair == 1)
                    tremolo->processChannels(channels, (unsigned long) n, p);
                else
                    processStereo(*tremolo, channels, (unsigned long) n, p, 0L);
            });
            outputs[pair][0] = stream.signal.left;
            outputs[pair][1] = stream.signal.right;
        }
        // memcmp compares bits, so even a 0 against a -0 counts as a difference.
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(outputs[0][c].data(), outputs[1][c].data(), outputs[0][c].size() * sizeof(float)), 0)
                << "channel " << c;
    }
}
