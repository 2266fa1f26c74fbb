/*
 * Tests a pan stage with a linear law. Channel 0 gets gain 1 - pan and channel 1 gets 1 + pan,
 * each clamped to 0..1, so the centre leaves both channels at full gain. process takes a
 * per-sample pan block, a constant, or, with neither, the stage's own pan buffer.
 */
#include "dsp/Common/Stages/PanStage.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace
{
std::vector<float> panned(PanStage& stage, unsigned long channel, const std::vector<float>& pan)
{
    // A constant 0.5 input makes each output sample half the gain applied.
    std::vector<float> buffer(pan.size(), 0.5f);
    stage.process(buffer.data(), pan.size(), channel, pan.data());
    return buffer;
}
} // namespace

TEST(PanStage, LinearLawKeepsTheCentreAndNeverAmplifies)
{
    const struct { float pan, left, right; } cases[] = {
        { 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 1.0f }, { -1.0f, 1.0f, 0.0f }, { -0.5f, 1.0f, 0.5f },
        { 0.25f, 0.75f, 1.0f }, { 2.0f, 0.0f, 1.0f }, { -2.0f, 1.0f, 0.0f },
    };
    PanStage stage;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pan);
        const std::vector<float> block(128, c.pan);
        EXPECT_EQ(panned(stage, 0, block), std::vector<float>(128, 0.5f * c.left));
        EXPECT_EQ(panned(stage, 1, block), std::vector<float>(128, 0.5f * c.right));

        std::vector<float> left(128, 0.5f), right(128, 0.5f);
        stage.process(left.data(), 128, 0, c.pan);
        stage.process(right.data(), 128, 1, c.pan);
        EXPECT_EQ(left, std::vector<float>(128, 0.5f * c.left));
        EXPECT_EQ(right, std::vector<float>(128, 0.5f * c.right));
    }
}

TEST(PanStage, ABlockThatMovesIsAppliedSampleBySample)
{
    std::vector<float> pan(200);
    for (size_t i = 0; i < pan.size(); ++i)
        pan[i] = (float) i / 100.0f; // starts at the centre, ends beyond the right
    PanStage stage;
    const std::vector<float> left = panned(stage, 0, pan), right = panned(stage, 1, pan);
    for (size_t i = 0; i < pan.size(); ++i)
    {
        EXPECT_FLOAT_EQ(left[i], 0.5f * std::max(0.0f, 1.0f - pan[i])) << i;
        EXPECT_EQ(right[i], 0.5f) << i;
    }
}

TEST(PanStage, OwnBlockStartsAndResetsAtTheCentre)
{
    PanStage stage;
    std::vector<float> buffer(64, 0.5f);
    // With no pan given, the stage reads its own buffer, which starts at the centre.
    stage.process(buffer.data(), 64, 0);
    EXPECT_EQ(buffer, std::vector<float>(64, 0.5f));

    // Writing through getPanBuffer is what the next process call applies.
    std::fill(stage.getPanBuffer(), stage.getPanBuffer() + 64, 1.0f);
    stage.process(buffer.data(), 64, 0);
    EXPECT_EQ(buffer, std::vector<float>(64, 0.0f));

    // reset returns the first 64 entries of the own buffer to the centre.
    stage.reset(64);
    std::fill(buffer.begin(), buffer.end(), 0.5f);
    stage.process(buffer.data(), 64, 0);
    EXPECT_EQ(buffer, std::vector<float>(64, 0.5f));
}

TEST(PanStage, ProcessDoesNotAllocate)
{
    PanStage stage;
    std::vector<float> buffer(4096, 0.5f), pan(4096, 0.3f);
    AllocationCounter counter;
    // Covers all three forms of process: a block, a constant and the stage's own buffer.
    stage.process(buffer.data(), 4096, 0, pan.data());
    stage.process(buffer.data(), 4096, 1, 0.3f);
    stage.process(buffer.data(), 4096, 1);
    EXPECT_EQ(counter.count(), 0u);
}
