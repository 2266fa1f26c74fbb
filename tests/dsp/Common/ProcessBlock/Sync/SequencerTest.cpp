#include "dsp/Common/ProcessBlock/Sync/Sequencer.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
TransportStateStruct transportAt(double ppq)
{
    TransportStateStruct t;
    t.ppqPosition = ppq;
    t.isPlaying = true;
    return t;
}

// A sequencer whose step k holds the value k + 1, so the output names the step (0: no step).
struct Rig
{
    Sequencer seq;
    std::vector<float> trigger = std::vector<float>(4096, 0.0f);
    std::vector<float> out = std::vector<float>(4096, 0.0f);

    explicit Rig(unsigned long steps = 16) : seq(steps)
    {
        seq.init(1, 44100.0);
        for (size_t k = 0; k < seq.steps.size(); ++k)
            seq.steps[k] = (float) k + 1.0f;
    }

    // One block with triggers at the given samples; answers the output at each trigger.
    std::vector<float> run(const std::vector<size_t>& at, unsigned long frames = 1000, unsigned long offset = 0)
    {
        std::fill(trigger.begin(), trigger.end(), 0.0f);
        for (size_t i : at)
        {
            EXPECT_LT(i, frames);
            trigger[i] = 1.0f;
        }
        seq.process(trigger.data(), out.data(), frames, offset);
        std::vector<float> v;
        for (size_t i : at)
            v.push_back(out[i]);
        return v;
    }

    // `count` triggers, one block each; answers the step position after each.
    std::vector<int> positions(int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i)
        {
            run({ 0 }, 16);
            v.push_back(seq.getStepPostion());
        }
        return v;
    }
};
} // namespace

TEST(Sequencer, TriggersPerStepAndLength)
{
    const struct
    {
        int triggersPerStep;
        unsigned long length;
        std::vector<int> positions;
    } cases[] = {
        { 1, 16, { 0, 1, 2, 3, 4, 5, 6 } },
        { 1, 3, { 0, 1, 2, 0, 1, 2, 0 } },
        { 2, 16, { -1, 0, 0, 1, 1, 2, 2 } },
        { 3, 2, { -1, -1, 0, 0, 0, 1, 1, 1, 0 } },
        { 1, 1, { 0, 0, 0 } },
        // No trigger count, or a negative one, would never be met: every trigger advances.
        { 0, 4, { 0, 1, 2, 3, 0 } },
        { -2, 4, { 0, 1, 2, 3, 0 } },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.seq.syncToPosition = false;
        rig.seq.triggersPerStep = c.triggersPerStep;
        rig.seq.setLength(c.length);
        EXPECT_EQ(rig.positions((int) c.positions.size()), c.positions)
            << c.triggersPerStep << " triggers per step, length " << c.length;
    }
}

TEST(Sequencer, ValuesFollowTheStepAndHoldBetweenTriggers)
{
    Rig rig;
    rig.seq.syncToPosition = false;
    rig.seq.triggersPerStep = 2;
    EXPECT_EQ(rig.run({ 10 }), (std::vector<float> { 0.0f })) << "the first trigger after reset: step -1, output 0";
    EXPECT_EQ(rig.seq.getStepPostion(), -1);
    EXPECT_EQ(rig.run({ 20, 400 }), (std::vector<float> { 1.0f, 1.0f }));
    // The output holds on every sample, through a block without triggers.
    EXPECT_TRUE(std::all_of(rig.out.begin() + 20, rig.out.begin() + 1000, [](float v) { return v == 1.0f; }));
    EXPECT_TRUE(std::all_of(rig.out.begin(), rig.out.begin() + 20, [](float v) { return v == 0.0f; }));
    rig.run({});
    EXPECT_TRUE(std::all_of(rig.out.begin(), rig.out.begin() + 1000, [](float v) { return v == 1.0f; }));
    EXPECT_EQ(rig.run({ 0 }), (std::vector<float> { 2.0f }));

    // Lowering the trigger count below the count already reached: the next trigger advances.
    rig.seq.reset();
    rig.seq.triggersPerStep = 4;
    rig.positions(3);
    rig.seq.triggersPerStep = 2;
    EXPECT_EQ(rig.positions(3), (std::vector<int> { 0, 0, 1 }));

    // reset returns to the state before the first step, value included.
    rig.seq.reset();
    EXPECT_EQ(rig.seq.getStepPostion(), -1);
    EXPECT_EQ(rig.seq.value, 0.0f);
    EXPECT_EQ(rig.seq.triggerCounter, 0);
    rig.seq.triggersPerStep = 1;
    EXPECT_EQ(rig.run({ 5 }), (std::vector<float> { 1.0f })) << "the first trigger plays step 0";

    // A reset step beyond the steps built reads no step.
    rig.seq.resetStep = 40;
    rig.seq.triggersPerStep = 2;
    rig.seq.reset();
    EXPECT_EQ(rig.run({ 5 }), (std::vector<float> { 0.0f }));
}

TEST(Sequencer, LengthStaysWithinTheStepsBuilt)
{
    Rig rig(16);
    const struct
    {
        unsigned long requested;
        int32_t length;
    } cases[] = { { 0, 1 }, { 1, 1 }, { 7, 7 }, { 16, 16 }, { 17, 16 }, { 1000000, 16 } };
    for (const auto& c : cases)
    {
        rig.seq.setLength(c.requested);
        EXPECT_EQ(rig.seq.length, c.length) << c.requested;
    }
    EXPECT_DEATH(Sequencer(0), "A sequencer needs between 1 and 65536 steps.");
}

TEST(Sequencer, PositionPlacesTheStep)
{
    // 4 steps per quarter and length 16 at 120 BPM: the step is the sixteenth within the bar of
    // four beats, taken at the trigger's sample (its position at the sample's end).
    const double sample = 2.0 / 44100.0; // beats
    const struct
    {
        double ppq, stepsPerQuarter;
        unsigned long offset;
        size_t at;
        int position;
    } cases[] = {
        { 0.0, 4, 0, 0, 0 },
        { 5511 * sample, 4, 0, 0, 0 },
        { 5512 * sample, 4, 0, 0, 1 },
        { 3.9, 4, 0, 0, 15 },
        { 4.0, 4, 0, 0, 0 },
        { 17.3, 4, 0, 0, 5 },
        { 0.2, 4, 0, 200, 0 },
        { 0.2, 4, 1000, 200, 1 }, // the sub-block's offset counts
        { 11024 * sample, 2, 0, 0, 1 },
        { 7.5, 2, 0, 0, 15 },
        // Before the song start the step is negative and the output 0.
        { -0.5, 4, 0, 0, -2 },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.seq.stepsPerQuarter = c.stepsPerQuarter;
        rig.seq.updateContext({ 120.0, 4.0, 4 }, transportAt(c.ppq));
        const auto v = rig.run({ c.at }, 4096 - c.offset, c.offset);
        EXPECT_EQ(rig.seq.getStepPostion(), c.position) << c.ppq << " + " << c.offset << " + " << c.at;
        EXPECT_EQ(v[0], c.position < 0 ? 0.0f : (float) c.position + 1.0f);
    }
}

TEST(Sequencer, PositionIsTheSameWhateverTheBlockSize)
{
    // A trigger on the first sample of each step of a 4 s run at 120 BPM, rendered in blocks
    // with the host position at each block's start.
    std::vector<int> first;
    for (unsigned long blockSize : { 4096ul, 1ul, 64ul, 441ul })
    {
        Rig rig;
        std::vector<float> trigger(4096), out(4096);
        std::vector<int> steps;
        for (int64_t start = 0; start < 176400; start += (int64_t) blockSize)
        {
            const auto n = (unsigned long) std::min<int64_t>((int64_t) blockSize, 176400 - start);
            std::fill(trigger.begin(), trigger.end(), 0.0f);
            for (unsigned long i = 0; i < n; ++i)
            {
                const int64_t s = start + (int64_t) i;
                // The first sample of each sixteenth: (s + 1) reaches a multiple of 5512.5.
                if ((s + 1) * 2 / 11025 != s * 2 / 11025 || s == 0)
                    trigger[i] = 1.0f;
            }
            rig.seq.updateContext({ 120.0, 4.0, 4 }, transportAt((double) start * 2.0 / 44100.0));
            rig.seq.process(trigger.data(), out.data(), n, 0);
            for (unsigned long i = 0; i < n; ++i)
                if (trigger[i] > 0.0f)
                    steps.push_back((int) out[i] - 1);
        }
        ASSERT_EQ(steps.size(), 33u);
        if (first.empty())
        {
            first = steps;
            for (int k = 0; k < 33; ++k)
                EXPECT_EQ(steps[(size_t) k], k % 16) << "trigger " << k;
        }
        else
            EXPECT_EQ(steps, first) << "block size " << blockSize;
    }
}

TEST(Sequencer, RandomDeviationByRangeAndDistribution)
{
    for (float amount : { 0.0f, 25.0f, 100.0f })
    {
        Rig rig(1);
        rig.seq.steps[0] = 0.25f;
        rig.seq.syncToPosition = false;
        rig.seq.randomAmount = amount;
        std::vector<float> deviations;
        for (int block = 0; block < 4; ++block)
        {
            std::vector<size_t> at;
            for (size_t i = 0; i < 1000; ++i)
                at.push_back(i);
            for (float v : rig.run(at))
                deviations.push_back(v - 0.25f);
        }
        const float limit = amount / 100.0f;
        float lowest = 1.0f, highest = -1.0f;
        double sum = 0.0;
        int quarters[4] = {};
        for (float d : deviations)
        {
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
            sum += d;
            if (limit > 0.0f)
                ++quarters[std::clamp((int) ((d + limit) / (2.0f * limit) * 4.0f), 0, 3)];
        }
        EXPECT_GE(lowest, -limit - 1e-6f) << amount;
        EXPECT_LE(highest, limit + 1e-6f) << amount;
        EXPECT_NEAR(sum / 4000.0, 0.0, 0.05 * limit + 1e-9) << amount;
        if (limit > 0.0f)
        {
            // Uniform over the range: each quarter of it gets about a quarter of the draws, and
            // the draws reach close to both ends.
            for (int q : quarters)
                EXPECT_NEAR(q / 4000.0, 0.25, 0.04) << amount;
            EXPECT_LT(lowest, -0.95f * limit);
            EXPECT_GT(highest, 0.95f * limit);
        }
    }

    // A trigger that does not advance still draws a new deviation for the current step.
    Rig rig;
    rig.seq.syncToPosition = false;
    rig.seq.triggersPerStep = 1000;
    rig.seq.randomAmount = 100.0f;
    rig.seq.stepPosition = 3;
    std::vector<size_t> at;
    for (size_t i = 0; i < 100; ++i)
        at.push_back(i * 10);
    const auto v = rig.run(at);
    EXPECT_EQ(rig.seq.getStepPostion(), 3);
    const auto distinct = (size_t) std::count_if(v.begin() + 1, v.end(), [&](float x) { return x != v[0]; });
    EXPECT_GT(distinct, 90u);
    for (float x : v)
        EXPECT_NEAR(x, 4.0f, 1.0f);
}

TEST(Sequencer, TempoOfZeroOrBelowKeepsTheLastValidTempo)
{
    Rig rig;
    for (double bpm : { 0.0, -1.0, std::nan("") })
        rig.seq.updateContext({ bpm, 4.0, 4 }, transportAt(0.0));
    EXPECT_EQ(rig.seq.tempo, 120.0);
    rig.run({}, 4000);
    rig.run({ 1600 }, 2000);
    EXPECT_EQ(rig.seq.getStepPostion(), 1) << "steps of 5512.5 samples, as at 120 BPM";
    rig.seq.updateContext({ 60.0, 4.0, 4 }, transportAt(0.0));
    rig.seq.updateContext({ 0.0, 4.0, 4 }, transportAt(0.0));
    EXPECT_EQ(rig.seq.tempo, 60.0);
}

TEST(Sequencer, ProcessDoesNotAllocate)
{
    Rig rig;
    std::vector<float> trigger(4096);
    for (size_t i = 0; i < trigger.size(); i += 300)
        trigger[i] = 1.0f;
    AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        rig.seq.syncToPosition = block % 2 == 0;
        rig.seq.setLength((unsigned long) block * 3);
        rig.seq.updateContext({ 130.0, 4.0, 4 }, transportAt(block * 2.0 - 4.0));
        rig.seq.process(trigger.data(), rig.out.data(), 4096, 0);
        rig.seq.process(nullptr, rig.out.data(), 4096, 0);
        if (block == 5)
            rig.seq.reset();
    }
    EXPECT_EQ(counter.count(), 0u);
}
