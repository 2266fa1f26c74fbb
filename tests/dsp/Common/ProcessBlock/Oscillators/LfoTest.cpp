#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"

namespace
{
constexpr double sampleRate = 48000.0;

// Settings of one rendering run; every block is constant over the run.
struct LfoSetup
{
    int32_t mode = Lfo::Free;
    int32_t shape = Lfo::Sine;
    float rate = 1.0f;
    float syncRatio = 0.5f; // with 4 beats per whole note: a period of 2 beats
    double bpm = 120.0;
    double startPpq = 0.0;
    bool playing = true;
    bool usePhaseOffset = false;
    float phaseOffset = 0.0f;
    bool useStereo = false;
    float stereoOffset = 0.0f;
    bool useAmount = false;
    float amount = 100.0f;
    bool squareAmount = true;
    bool smoothing = false;
    int channels = 1;
    std::vector<size_t> triggers; // absolute sample positions
};

// Renders `length` samples of every channel in blocks of blockSize. Host blocks are 4096 samples
// long and every rendered block is a sub-block of one, handed its offset as a kernel would.
struct LfoRun
{
    // firstOnlyEvery > 0: every block but each firstOnlyEvery-th renders its first sample alone.
    LfoRun(const LfoSetup& s, size_t length, size_t blockSize, size_t firstOnlyEvery = 0)
        : setup(s), firstOnlyEvery(firstOnlyEvery)
    {
        lfo.init(s.channels, sampleRate);
        configure();
        render(length, blockSize);
    }

    void configure()
    {
        lfo.mode = setup.mode;
        lfo.shape = setup.shape;
        lfo.syncRatio = setup.syncRatio;
        lfo.squareAmount = setup.squareAmount;
        lfo.smoothing = setup.smoothing;
    }

    void render(size_t length, size_t blockSize)
    {
        std::vector<float> rate(4096, setup.rate), phaseOffset(4096, setup.phaseOffset),
            stereo(4096, setup.stereoOffset), amount(4096, setup.amount), trigger(4096), block(4096);
        out.resize((size_t) setup.channels);
        for (size_t done = 0; done < length;)
        {
            const size_t position = rendered + done;
            const size_t hostStart = position - position % 4096;
            const size_t n = std::min({ blockSize, length - done, hostStart + 4096 - position });
            MusicalContextStruct context;
            context.bpm = setup.bpm;
            TransportStateStruct transport;
            // The host's clock runs at a real tempo, whatever tempo it reports.
            const double clockBpm = setup.bpm > 0.0 && std::isfinite(setup.bpm) ? setup.bpm : 120.0;
            transport.ppqPosition = setup.startPpq + (double) hostStart * clockBpm / 60.0 / sampleRate;
            transport.isPlaying = setup.playing;
            lfo.processContext(context, transport, (unsigned long) (position - hostStart));

            std::fill(trigger.begin(), trigger.end(), 0.0f);
            for (size_t t : setup.triggers)
                if (t >= position && t < position + n)
                    trigger[t - position] = 1.0f;
            Lfo::LfoParameters p;
            p.rate = rate.data();
            p.phaseOffset = setup.usePhaseOffset ? phaseOffset.data() : nullptr;
            p.stereoOffset = setup.useStereo ? stereo.data() : nullptr;
            p.amount = setup.useAmount ? amount.data() : nullptr;
            const bool firstOnly = firstOnlyEvery > 0 && blocks++ % firstOnlyEvery != 0;
            for (int channel = 0; channel < setup.channels; ++channel)
            {
                const float* triggers = setup.triggers.empty() ? nullptr : trigger.data();
                std::fill(block.begin(), block.end(), -7.0f);
                if (firstOnly)
                    lfo.processFirst(block.data(), n, p, triggers);
                else
                    lfo.process(block.data(), n, (unsigned long) channel, p, triggers);
                out[(size_t) channel].insert(out[(size_t) channel].end(), block.begin(), block.begin() + (long) n);
            }
            done += n;
        }
        rendered += length;
    }

    const std::vector<float>& channel(int c) const { return out[(size_t) c]; }

    LfoSetup setup;
    size_t firstOnlyEvery = 0;
    size_t blocks = 0;
    Lfo lfo;
    std::vector<std::vector<float>> out;
    size_t rendered = 0;
};

// Positions where the signal differs from the sample before.
std::vector<size_t> changes(const std::vector<float>& signal)
{
    std::vector<size_t> positions;
    for (size_t i = 1; i < signal.size(); ++i)
        if (signal[i] != signal[i - 1])
            positions.push_back(i);
    return positions;
}

// Random steps are timed by summing milliseconds in single precision, which drifts by a few
// samples over a second.
void expectStepsAt(const std::vector<size_t>& actual, const std::vector<size_t>& expected)
{
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR((double) actual[k], (double) expected[k], 1.0 + expected[k] * 2e-4) << "step " << k;
}

LfoSetup freeAt(float rate, int32_t shape)
{
    LfoSetup s;
    s.rate = rate;
    s.shape = shape;
    return s;
}

LfoSetup syncedAt(double bpm, float syncRatio, int32_t shape)
{
    LfoSetup s;
    s.mode = Lfo::Synced;
    s.bpm = bpm;
    s.syncRatio = syncRatio;
    s.shape = shape;
    return s;
}
} // namespace

TEST(Lfo, ShapesOverOnePeriod)
{
    // Free at 3 Hz and synced over 2 beats at 120 bpm: both periods are whole numbers of samples,
    // 16000 and 48000. Values at 0, 1/8, 3/8, 5/8 and 7/8 of the period.
    const float r = std::sqrt(0.5f);
    const struct
    {
        int32_t mode, shape;
        float expected[5];
    } cases[] = {
        { Lfo::Free, Lfo::Sine, { -1.0f, -r, r, r, -r } }, // from the bottom
        { Lfo::Free, Lfo::Triangle, { -1.0f, -0.5f, 0.5f, 0.5f, -0.5f } },
        { Lfo::Free, Lfo::RisingSaw, { -1.0f, -0.75f, -0.25f, 0.25f, 0.75f } },
        { Lfo::Free, Lfo::FallingSaw, { 1.0f, 0.75f, 0.25f, -0.25f, -0.75f } },
        { Lfo::Free, Lfo::Square, { 1.0f, 1.0f, 1.0f, -1.0f, -1.0f } },
        { Lfo::Synced, Lfo::Sine, { 0.0f, r, r, -r, -r } }, // from the middle, rising
        { Lfo::Synced, Lfo::Triangle, { 0.0f, 0.5f, 0.5f, -0.5f, -0.5f } },
        { Lfo::Synced, Lfo::RisingSaw, { -1.0f, -0.75f, -0.25f, 0.25f, 0.75f } },
        { Lfo::Synced, Lfo::FallingSaw, { 1.0f, 0.75f, 0.25f, -0.25f, -0.75f } },
        { Lfo::Synced, Lfo::Square, { 1.0f, 1.0f, 1.0f, -1.0f, -1.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " shape " << c.shape);
        const LfoSetup s = c.mode == Lfo::Free ? freeAt(3.0f, c.shape) : syncedAt(120.0, 0.5f, c.shape);
        const size_t period = c.mode == Lfo::Free ? 16000 : 48000;
        LfoRun run(s, period + period / 8 + 1, 512);
        const size_t at[5] = { 0, period / 8, 3 * period / 8, 5 * period / 8, 7 * period / 8 };
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(run.channel(0)[at[k]], c.expected[k], 1e-4f) << "at " << at[k];
        // One period later, away from the saw's and the square's jump, where the last rounding
        // step decides the side.
        EXPECT_NEAR(run.channel(0)[period + period / 8], c.expected[1], 1e-3f);
    }
}

TEST(Lfo, FreeRateIsClampedBetweenMinimumAnd80Hz)
{
    const struct
    {
        float rate, expectedHz;
    } cases[] = { { 0.0f, 0.01f }, { -5.0f, 0.01f }, { 0.005f, 0.01f }, { 0.0625f, 0.0625f },
                  { 40.0f, 40.0f }, { 80.0f, 80.0f }, { 200.0f, 80.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        LfoRun run(freeAt(c.rate, Lfo::RisingSaw), 1000, 256);
        EXPECT_NEAR(run.lfo.getPhase(), std::fmod(1000.0 * c.expectedHz / sampleRate, 1.0), 1e-5);
    }
}

TEST(Lfo, StoppedHostRunsTheSyncedPeriodFreely)
{
    // 60 / tempo x 4 x syncRatio seconds per cycle.
    const struct
    {
        double bpm;
        float syncRatio;
    } cases[] = { { 120.0, 0.5f }, { 90.0, 0.25f }, { 200.0, 4.0f }, { 60.0, 1.0f / 64.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bpm << " bpm, ratio " << c.syncRatio);
        LfoSetup s = syncedAt(c.bpm, c.syncRatio, Lfo::RisingSaw);
        s.playing = false;
        s.startPpq = 123.4; // no influence while stopped
        LfoRun run(s, 1000, 333);
        const double seconds = 60.0 / c.bpm * 4.0 * c.syncRatio;
        EXPECT_NEAR(run.lfo.getPhase(), std::fmod(1000.0 / (seconds * sampleRate), 1.0), 1e-5);
        EXPECT_EQ(run.channel(0)[0], -1.0f); // from phase 0, not from the host position
    }
}

TEST(Lfo, RetriggerRestartsPhaseAndRandomStep)
{
    for (int32_t shape : { Lfo::Sine, Lfo::Triangle, Lfo::RisingSaw, Lfo::Square })
    {
        SCOPED_TRACE(shape);
        LfoSetup s = freeAt(5.0f, shape);
        s.mode = Lfo::Retriggered;
        s.triggers = { 3000, 7100 };
        LfoRun restarted(s, 12000, 512);
        const LfoSetup fromStart = freeAt(5.0f, shape);
        LfoRun reference(fromStart, 6000, 512);
        for (size_t t : s.triggers)
            for (size_t i = 0; i < 4000 && t + i < 12000; i += 250)
                ASSERT_NEAR(restarted.channel(0)[t + i], reference.channel(0)[i], 1e-4f) << t << " + " << i;
    }

    // A trigger lands the random generator half way through its step: a new value at once, the
    // next a half period (100 ms at 5 Hz) later, counted from the end of the trigger's sample.
    // Single-sample blocks show every change.
    LfoSetup s = freeAt(5.0f, Lfo::RandomSteps);
    s.mode = Lfo::Retriggered;
    s.triggers = { 1000 };
    LfoRun run(s, 12000, 1);
    expectStepsAt(changes(run.channel(0)), { 1000, 5799, 10599 });
}

TEST(Lfo, FreeRandomStepsComeEveryHalfPeriodFromTheStart)
{
    // Past a long gap between steps (at start-up, or when the rate jumps up) exactly one new step
    // begins: no run of values drawn sample after sample.
    LfoSetup s = freeAt(40.0f, Lfo::RandomSteps); // a step each 12.5 ms, 600 samples
    LfoRun run(s, 6000, 1);
    std::vector<size_t> expected;
    for (size_t i = 600; i < 6000; i += 600)
        expected.push_back(i);
    expectStepsAt(changes(run.channel(0)), expected);
    EXPECT_NE(run.channel(0)[0], 0.0f); // the first value is drawn at once

    LfoSetup slow = freeAt(0.0625f, Lfo::RandomSteps);
    LfoRun jump(slow, 20000, 1);
    jump.setup.rate = 40.0f;
    jump.render(3000, 1);
    const std::vector<float> afterJump(jump.channel(0).begin() + 20000, jump.channel(0).end());
    expectStepsAt(changes(afterJump), { 600, 1200, 1800, 2400 });
}

TEST(Lfo, RandomStepsAreSpreadEvenlyOverMinusOneToOne)
{
    // 80 Hz: a step every 300 samples, 3000 steps; single-sample blocks show every one.
    LfoRun run(freeAt(80.0f, Lfo::RandomSteps), 900000, 1);
    std::vector<float> steps;
    for (size_t at : changes(run.channel(0)))
        steps.push_back(run.channel(0)[at]);
    ASSERT_GT(steps.size(), 2900u);
    double sum = 0.0;
    int quarters[4] = {};
    for (float v : steps)
    {
        ASSERT_TRUE(v >= -1.0f && v < 1.0f) << v;
        sum += v;
        ++quarters[std::clamp((int) ((v + 1.0f) * 2.0f), 0, 3)];
    }
    EXPECT_NEAR(sum / (double) steps.size(), 0.0, 0.05);
    for (int q : quarters)
        EXPECT_NEAR((double) q / (double) steps.size(), 0.25, 0.035);
}

TEST(Lfo, SyncedRandomStepsChangeTwicePerPeriod)
{
    // 120 bpm, a period of 2 beats: a new value on every beat, taken from the position.
    LfoSetup s = syncedAt(120.0, 0.5f, Lfo::RandomSteps);
    s.startPpq = 0.25;
    LfoRun run(s, 96000, 441);
    EXPECT_EQ(changes(run.channel(0)), (std::vector<size_t> { 18000, 42000, 66000, 90000 }));
    for (float v : run.channel(0))
        ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
}

TEST(Lfo, AmountScalesTheWaveform)
{
    const struct
    {
        bool useAmount;
        float amount;
        bool square;
        float scale;
    } cases[] = {
        { false, 0.0f, true, 1.0f },   { true, 50.0f, true, 0.25f }, { true, 50.0f, false, 0.5f },
        { true, -50.0f, true, 0.25f }, { true, -100.0f, false, -1.0f }, { true, 0.0f, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.amount << (c.square ? " squared" : ""));
        LfoSetup s = freeAt(1.0f, Lfo::Square);
        s.useAmount = c.useAmount;
        s.amount = c.amount;
        s.squareAmount = c.square;
        LfoRun run(s, 100, 64);
        EXPECT_FLOAT_EQ(run.channel(0)[50], c.scale);
    }
}

TEST(Lfo, StereoOffsetLeadsFreeAndLagsSynced)
{
    // Saw values at the same sample on both channels: the free form puts the later channel ahead
    // by the offset, the synced form behind it.
    const struct
    {
        int32_t mode;
        float offset;
        float lead; // channel 1's phase minus channel 0's, in cycles
    } cases[] = {
        { Lfo::Free, 0.25f, 0.25f },    { Lfo::Free, -0.25f, 0.25f }, { Lfo::Free, 0.0f, 0.0f },
        { Lfo::Synced, 0.25f, -0.25f }, { Lfo::Synced, -0.25f, 0.25f }, { Lfo::Synced, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " offset " << c.offset);
        LfoSetup s = c.mode == Lfo::Free ? freeAt(3.0f, Lfo::RisingSaw) : syncedAt(120.0, 0.5f, Lfo::RisingSaw);
        s.channels = 2;
        s.useStereo = true;
        s.stereoOffset = c.offset;
        LfoRun run(s, 20000, 512);
        for (size_t i = 0; i < 20000; i += 97)
        {
            const double phase0 = (run.channel(0)[i] + 1.0) / 2.0, phase1 = (run.channel(1)[i] + 1.0) / 2.0;
            double d = phase1 - phase0 - c.lead;
            d -= std::round(d);
            ASSERT_NEAR(d, 0.0, 1e-4) << i;
        }
    }
}

TEST(Lfo, FollowingChannelTakesTheRandomStepLater)
{
    // 1 Hz: a step every 500 ms. With offset 0.1 channel 1 takes channel 0's value 100 ms (4800
    // samples) into each step; with offset 0 both always hold the same value.
    LfoSetup s = freeAt(1.0f, Lfo::RandomSteps);
    s.channels = 2;
    s.useStereo = true;
    s.stereoOffset = 0.1f;
    LfoRun run(s, 60000, 1);
    const std::vector<size_t> leading = changes(run.channel(0)), following = changes(run.channel(1));
    expectStepsAt(leading, { 24000, 48000 });
    expectStepsAt(following, { 4800, 28800, 52800 });
    ASSERT_EQ(following.size(), 3u);
    EXPECT_EQ(run.channel(1)[following[0]], run.channel(0)[0]);
    EXPECT_EQ(run.channel(1)[following[1]], run.channel(0)[leading[0]]);
    EXPECT_EQ(following[1] - leading[0], 4800u);

    for (size_t blockSize : { 1, 441 })
    {
        SCOPED_TRACE(blockSize);
        s.stereoOffset = 0.0f;
        LfoRun together(s, 60000, blockSize);
        EXPECT_EQ(together.channel(0), together.channel(1));
    }
}

TEST(Lfo, PhaseIsContinuousAcrossBlockSizes)
{
    const size_t length = 3 * 4096 + 777;
    std::vector<LfoSetup> setups;
    for (int32_t shape : { Lfo::Sine, Lfo::Triangle, Lfo::RisingSaw, Lfo::FallingSaw, Lfo::Square })
    {
        LfoSetup free = freeAt(40.0f, shape);
        free.channels = 2;
        free.useStereo = true;
        free.stereoOffset = 0.3f;
        free.useAmount = true;
        free.amount = 80.0f;
        setups.push_back(free);

        LfoSetup retriggered = free;
        retriggered.mode = Lfo::Retriggered;
        retriggered.triggers = { 1000, 4096, 9001 };
        setups.push_back(retriggered);

        LfoSetup synced = syncedAt(137.0, 1.0f / 16.0f, shape);
        synced.channels = 2;
        synced.useStereo = true;
        synced.stereoOffset = -0.2f;
        synced.usePhaseOffset = true;
        synced.phaseOffset = 30.0f;
        synced.startPpq = 17.3;
        setups.push_back(synced);
    }
    // The synced random steps follow the position and the free ones come at the sample they are
    // drawn at, so they too are independent of the blocks.
    setups.push_back(syncedAt(137.0, 1.0f / 16.0f, Lfo::RandomSteps));
    LfoSetup freeSteps = freeAt(40.0f, Lfo::RandomSteps);
    freeSteps.channels = 2;
    freeSteps.useStereo = true;
    freeSteps.stereoOffset = 0.3f;
    setups.push_back(freeSteps);

    for (const LfoSetup& s : setups)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << s.mode << " shape " << s.shape);
        const LfoRun reference(s, length, 4096);
        for (size_t blockSize : { 1, 64, 441 })
        {
            SCOPED_TRACE(blockSize);
            const LfoRun run(s, length, blockSize);
            for (int c = 0; c < s.channels; ++c)
            {
                if (s.shape == Lfo::RandomSteps)
                {
                    // Every run draws its own values; the steps must come at the same samples.
                    EXPECT_EQ(changes(run.channel(c)), changes(reference.channel(c)));
                    continue;
                }
                for (size_t i = 0; i < length; ++i)
                {
                    // The square and saw jump at the cycle's edges, where a rounding difference
                    // of the phase moves the edge by a sample.
                    if (std::fabs(reference.channel(c)[i] - run.channel(c)[i]) > 1e-5f)
                    {
                        ASSERT_GT(largestStep(&reference.channel(c)[i > 0 ? i - 1 : i], 3), 0.5f)
                            << "channel " << c << " sample " << i;
                    }
                }
            }
        }
    }
}

TEST(Lfo, AFirstSampleAloneIsTheBlocksAndLeavesTheLfoAsTheBlockDoes)
{
    struct Case
    {
        const char* name;
        LfoSetup setup;
    };
    std::vector<Case> cases;
    for (int32_t shape : { Lfo::Sine, Lfo::Triangle, Lfo::RisingSaw, Lfo::FallingSaw, Lfo::Square, Lfo::RandomSteps })
    {
        LfoSetup free = freeAt(37.0f, shape);
        free.useAmount = true;
        free.amount = 70.0f;
        cases.push_back({ "free", free });
        LfoSetup retriggered = freeAt(23.0f, shape);
        retriggered.mode = Lfo::Retriggered;
        // Inside a block, at a block's first sample, and in a block rendered whole.
        retriggered.triggers = { 300, 512, 1100, 2900 };
        cases.push_back({ "retriggered", retriggered });
        LfoSetup synced = syncedAt(141.0, 1.0f / 32.0f, shape);
        synced.usePhaseOffset = true;
        synced.phaseOffset = 40.0f;
        synced.startPpq = 3.7;
        cases.push_back({ "synced", synced });
        LfoSetup stopped = synced;
        stopped.playing = false;
        cases.push_back({ "synced, host stopped", stopped });
    }

    const size_t length = 4096 + 1000, blockSize = 128;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.name << ", shape " << c.setup.shape);
        const LfoRun reference(c.setup, length, blockSize);
        const LfoRun run(c.setup, length, blockSize, 3);
        const std::vector<float>& expected = reference.channel(0);
        const std::vector<float>& actual = run.channel(0);
        for (size_t i = 0; i < length; ++i)
        {
            const bool wholeBlock = (i / blockSize) % 3 == 0;
            if (wholeBlock || i % blockSize == 0)
                ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
            else
                ASSERT_EQ(actual[i], -7.0f) << "sample " << i << " was written";
        }
    }
}

TEST(Lfo, RandomStepsRunOnUnderTheOtherShapes)
{
    // A switch to random steps finds the values it would have drawn all along.
    for (int32_t shape : { Lfo::Sine, Lfo::Triangle, Lfo::Square })
    {
        SCOPED_TRACE(shape);
        Lfo stepping, switching;
        for (Lfo* lfo : { &stepping, &switching })
        {
            lfo->init(1, sampleRate);
            lfo->shape = lfo == &stepping ? Lfo::RandomSteps : shape;
        }
        const std::vector<float> rate(128, 30.0f);
        Lfo::LfoParameters p;
        p.rate = rate.data();
        std::vector<float> expected(128), actual(128);
        for (int block = 0; block < 40; ++block)
        {
            if (block == 30)
                switching.shape = Lfo::RandomSteps;
            stepping.process(expected.data(), 128, 0, p, nullptr);
            switching.process(actual.data(), 128, 0, p, nullptr);
            if (block >= 30)
            {
                ASSERT_EQ(actual, expected) << "block " << block;
            }
        }
    }
}

TEST(Lfo, SmoothingRoundsTheEdges)
{
    LfoSetup s = freeAt(2.0f, Lfo::Square);
    const LfoRun hard(s, 48000, 512);
    s.smoothing = true;
    const LfoRun smooth(s, 48000, 512);
    EXPECT_FLOAT_EQ(largestStep(hard.channel(0).data(), 48000), 2.0f);
    EXPECT_LT(largestStep(smooth.channel(0).data(), 48000), 0.03f);
    EXPECT_NEAR(smooth.channel(0)[11999], 1.0f, 1e-3f); // settled by the end of each half
    EXPECT_NEAR(smooth.channel(0)[23999], -1.0f, 1e-3f);
}

TEST(Lfo, NonPositiveTempoKeepsTheLastValidOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct
    {
        std::vector<double> reported;
        float expected;
    } cases[] = {
        { { 0.0 }, 120.0f },       { { -30.0 }, 120.0f },       { { 90.0 }, 90.0f },
        { { 90.0, 0.0 }, 90.0f },  { { 90.0, -1.0 }, 90.0f },   { { 90.0, nan }, 90.0f },
        { { 90.0, inf }, 90.0f },  { { 90.0, 1e-300 }, 90.0f }, { { 90.0, 0.0, 150.0 }, 150.0f },
    };
    for (const auto& c : cases)
        for (bool playing : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << c.reported.size() << " reports, last " << c.reported.back()
                                              << (playing ? ", playing" : ", stopped"));
            LfoSetup s = syncedAt(120.0, 0.25f, Lfo::RisingSaw);
            s.playing = playing;
            LfoRun run(s, 0, 64);
            for (double bpm : c.reported)
            {
                run.setup.bpm = bpm;
                run.render(1, 1);
            }
            EXPECT_EQ(run.lfo.getTempo(), c.expected);
            run.render(4096, 512);
            EXPECT_TRUE(isCleanAudio(run.channel(0).data(), run.channel(0).size()));
            if (!playing)
            {
                // Free at the synced period of the last valid tempo: 60 / tempo x 4 x 0.25 s.
                const double cycles = (4096 + c.reported.size()) / (60.0 / c.expected * sampleRate);
                EXPECT_NEAR(run.lfo.getPhase(), std::fmod(cycles, 1.0), 1e-4);
            }
        }
}

TEST(Lfo, SyncedValuesStayInRangeBeforeTheSongStart)
{
    // A negative host position (pre-roll) or a lagging channel must read as the same point of the
    // period as the position one whole number of periods later.
    for (int32_t shape : { Lfo::Sine, Lfo::Triangle, Lfo::RisingSaw, Lfo::FallingSaw, Lfo::Square })
        for (double ppq : { -0.01, -3.3, -1000.7 })
            for (float stereo : { 0.0f, 0.4f })
            {
                SCOPED_TRACE(::testing::Message() << "shape " << shape << " at " << ppq << " stereo " << stereo);
                LfoSetup s = syncedAt(120.0, 0.5f, shape); // 2 beats per period
                s.channels = 2;
                s.useStereo = true;
                s.stereoOffset = stereo;
                s.usePhaseOffset = true;
                s.phaseOffset = 10.0f;
                s.startPpq = ppq;
                const LfoRun early(s, 24000, 512);
                s.startPpq = ppq + 2.0 * std::ceil(-ppq / 2.0 + 1.0);
                const LfoRun later(s, 24000, 512);
                for (int c = 0; c < 2; ++c)
                    for (size_t i = 0; i < 24000; ++i)
                    {
                        const float v = early.channel(c)[i];
                        ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v << " at " << i;
                        if (std::fabs(v - later.channel(c)[i]) > 1e-5f)
                        {
                            ASSERT_GT(largestStep(&later.channel(c)[i > 0 ? i - 1 : i], 3), 0.5f) << i;
                        }
                    }
            }
}

TEST(Lfo, SyncedPositionKeepsItsPrecisionLateInASong)
{
    // Fast synced rates late in a song: the position, an hour in at 120 bpm, must not advance in
    // the coarse steps of a single-precision beat count.
    for (double late : { 7200.0, 1.0e5 })
    {
        SCOPED_TRACE(late);
        LfoSetup s = syncedAt(120.0, 1.0f / 64.0f, Lfo::Sine); // a sixteenth of a beat per period
        s.startPpq = 0.3;
        const LfoRun early(s, 8192, 512);
        s.startPpq = late + 0.3;
        const LfoRun run(s, 8192, 512);
        for (size_t i = 0; i < 8192; ++i)
            ASSERT_NEAR(run.channel(0)[i], early.channel(0)[i], 1e-3f) << i;
    }
}

TEST(Lfo, NoNaNInfinityOrSubnormalForAnySettingInRange)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const struct
    {
        float rate;
        float syncRatio;
        double bpm, ppq;
        bool stereo;
        float stereoOffset, phaseOffset, amount;
        bool smoothing;
    } rows[] = {
        { 0.0625f, 4.0f, 20.0, 0.0, false, 0.0f, 0.0f, 100.0f, false },
        { 40.0f, 1.0f / 64.0f, 999.0, 1e7, true, 1.0f, 100.0f, -100.0f, true },
        { 0.0f, 0.5f, 0.0, -1e3, true, -1.0f, 50.0f, 0.0f, true },
        { 80.0f, 1.0f / 3.0f, -5.0, 3.7, true, 0.5f, 99.9f, 1e-3f, false },
        { 1e6f, 2.0f, 1e-9, -0.001, true, -0.5f, 0.0f, 37.0f, true },
    };
    for (int32_t mode : { Lfo::Free, Lfo::Synced, Lfo::Retriggered })
        for (int32_t shape = Lfo::Sine; shape <= Lfo::RandomSteps; ++shape)
            for (const auto& r : rows)
            {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " shape " << shape << " rate " << r.rate);
                LfoSetup s;
                s.mode = mode;
                s.shape = shape;
                s.rate = r.rate;
                s.syncRatio = r.syncRatio;
                s.bpm = r.bpm;
                s.startPpq = r.ppq;
                s.channels = 2;
                s.useStereo = r.stereo;
                s.stereoOffset = r.stereoOffset;
                s.usePhaseOffset = true;
                s.phaseOffset = r.phaseOffset;
                s.useAmount = true;
                s.amount = r.amount;
                s.smoothing = r.smoothing;
                s.triggers = { 5, 700 };
                const LfoRun run(s, 3000, 512);
                for (int c = 0; c < 2; ++c)
                {
                    ASSERT_TRUE(isCleanAudio(run.channel(c).data(), 3000)) << "channel " << c;
                    // A second-order smoothing filter overshoots a square's edge by a few percent.
                    ASSERT_LE(peakOf(run.channel(c).data(), 3000), r.smoothing ? 1.1f : 1.0f) << "channel " << c;
                }
            }
}

TEST(Lfo, ProcessDoesNotAllocate)
{
    Lfo lfo;
    lfo.init(2, sampleRate);
    lfo.smoothing = true;
    std::vector<float> rate(4096, 7.0f), offset(4096, 25.0f), stereo(4096, 0.25f), amount(4096, 60.0f),
        trigger(4096, 0.0f), out(4096);
    trigger[100] = 1.0f;
    const Lfo::LfoParameters p { rate.data(), offset.data(), stereo.data(), amount.data() };
    TransportStateStruct transport;
    transport.isPlaying = true;

    AllocationCounter counter;
    for (int32_t mode : { Lfo::Free, Lfo::Synced, Lfo::Retriggered })
        for (int32_t shape = Lfo::Sine; shape <= Lfo::RandomSteps; ++shape)
        {
            lfo.mode = mode;
            lfo.shape = shape;
            lfo.processContext(MusicalContextStruct {}, transport, 64);
            lfo.process(out.data(), 4096, 0, p, trigger.data());
            lfo.process(out.data(), 4096, 1, p, trigger.data());
        }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(LfoDeathTest, RendersAtMostTwoChannels)
{
    Lfo lfo;
    EXPECT_DEATH(lfo.init(3, sampleRate), "Lfo renders one or two channels\\.");
    lfo.init(1, sampleRate);
    float out[16];
    EXPECT_DEATH(lfo.process(out, 16, 1, Lfo::LfoParameters {}, nullptr), "Lfo channel out of range\\.");
}
