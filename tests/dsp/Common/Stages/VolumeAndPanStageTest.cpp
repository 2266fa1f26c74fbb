/*
 * Checks VolumeAndPanStage, which scales one channel of a block at a time by a volume buffer read
 * as linear factors or as decibels, after applying a pan buffer. Frame-by-frame buffers are filled
 * in place through volumeBuffer and panBuf(), or process is given a fixed volume and pan. The
 * tests cover four things: that reset makes both buffers neutral in either mode, that pan comes
 * before volume, that addToPair matches two process calls bit for bit, and that neither reset nor
 * process allocates.
 */
#include "dsp/Common/Stages/VolumeAndPanStage.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace
{
// Renders a constant 0.5 through both channels with the stage's own blocks.
std::pair<float, float> stereoOf(VolumeAndPanStage& stage, unsigned long frames = 32)
{
    std::vector<float> left(frames, 0.5f), right(frames, 0.5f);
    stage.process(left.data(), frames, 0);
    stage.process(right.data(), frames, 1);
    // Every frame must equal frame 0, so the buffers held a single value across the block and one
    // pair describes the whole output.
    for (unsigned long i = 1; i < frames; ++i)
        EXPECT_TRUE(left[i] == left[0] && right[i] == right[0]);
    return { left[0], right[0] };
}
} // namespace

TEST(VolumeAndPanStage, LinearStageAfterResetLeavesTheSignal)
{
    VolumeAndPanStage stage(false);
    EXPECT_EQ(stereoOf(stage), std::make_pair(0.5f, 0.5f));
    // Off-neutral values at frames 3 and 5: reset(32) must refill both buffers, or the per-frame
    // check in stereoOf or the pair comparison fails.
    stage.volumeBuffer[3] = 7.0f;
    stage.panBuf()[5] = 0.5f;
    stage.reset(32);
    EXPECT_EQ(stereoOf(stage), std::make_pair(0.5f, 0.5f));
}

TEST(VolumeAndPanStage, PansThenScales)
{
    for (bool decibels : { false, true })
    {
        SCOPED_TRACE(decibels);
        VolumeAndPanStage stage(decibels);
        stage.reset(32);
        // -6.0206 dB is 20·log10(0.5), so both modes apply the same gain of 0.5.
        std::fill(stage.volumeBuffer.get(), stage.volumeBuffer.get() + 32, decibels ? -6.0206f : 0.5f);
        std::fill(stage.panBuf(), stage.panBuf() + 32, -0.5f);
        const auto [left, right] = stereoOf(stage);
        // Traced: pan -0.5 keeps the left gain at 1 and halves the right, then volume 0.5 scales
        // both, giving 0.5·1·0.5 = 0.25 and 0.5·0.5·0.5 = 0.125.
        EXPECT_NEAR(left, 0.25f, 1e-6f);
        EXPECT_NEAR(right, 0.125f, 1e-6f);

        std::vector<float> l(16, 0.5f), r(16, 0.5f);
        // Explicit volume and pan arguments take the place of the buffers; pan 1.0 gives the left
        // a gain of 0 and the right 1, so only the right keeps 0.5·0.5 = 0.25.
        stage.process(l.data(), 16, 0, decibels ? -6.0206f : 0.5f, 1.0f);
        stage.process(r.data(), 16, 1, decibels ? -6.0206f : 0.5f, 1.0f);
        EXPECT_EQ(l[7], 0.0f);
        EXPECT_NEAR(r[7], 0.25f, 1e-6f);
    }
}

// reset fills the volume with the neutral value of the mode: 0 dB in decibel mode, not +1 dB.
TEST(VolumeAndPanStage, DecibelModeResetIsNeutral)
{
    VolumeAndPanStage stage(true);
    stage.reset(32);
    EXPECT_EQ(stereoOf(stage), std::make_pair(0.5f, 0.5f));
}

TEST(VolumeAndPanStage, SwitchingVolumeMode)
{
    VolumeAndPanStage stage(false);
    // Setting decibel mode a second time must leave the stage in decibel mode.
    stage.setVolumeMode(true);
    stage.setVolumeMode(true);
    EXPECT_TRUE(stage.isInDecibelMode());
    std::fill(stage.volumeBuffer.get(), stage.volumeBuffer.get() + 32, 20.0f);
    // 20 dB is a factor of 10, so 0.5 becomes 5.
    EXPECT_NEAR(stereoOf(stage).first, 5.0f, 1e-5f);

    stage.setVolumeMode(false);
    EXPECT_FALSE(stage.isInDecibelMode());
    std::fill(stage.volumeBuffer.get(), stage.volumeBuffer.get() + 32, 2.0f);
    // Back in linear mode the buffer value is a plain factor: 0.5·2 = 1.
    EXPECT_EQ(stereoOf(stage).first, 1.0f);
}

// The pair in one pass adds what process gives each channel, bit for bit: pans held at the centre
// or moving past both ends, volumes held or moving; a stage that leaves the block as it is adds
// the block.
TEST(VolumeAndPanStage, AddingToAPairGivesTheSamplesOfProcess)
{
    constexpr unsigned long frames = 37;
    struct Case
    {
        const char* name;
        float panStart, panStep, volumeStart, volumeStep;
    };
    // In the last case the pan runs from -1.5 to about -1.5 + 0.083·36 ≈ 1.49, outside [-1, 1] at
    // both ends, while the volume falls from 1.3 to about 0.184.
    const Case cases[] = { { "centred", 0.0f, 0.0f, 1.0f, 0.0f },
                           { "centred, moving volume", 0.0f, 0.0f, 0.3f, 0.05f },
                           { "held to one side", -0.4f, 0.0f, 0.7f, 0.0f },
                           { "moving past both ends", -1.5f, 0.083f, 1.3f, -0.031f } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VolumeAndPanStage stage(false);
        stage.reset(frames);
        std::vector<float> in(frames), left(frames), right(frames);
        for (unsigned long i = 0; i < frames; ++i)
        {
            in[i] = std::sin(0.37f * (float) i) * 0.9f;
            left[i] = 0.01f * (float) i;
            right[i] = -0.02f * (float) i;
            stage.panBuf()[i] = c.panStart + c.panStep * (float) i;
            stage.volumeBuffer[i] = c.volumeStart + c.volumeStep * (float) i;
        }
        std::vector<float> asIsLeft = left, asIsRight = right;
        // The static addAsIsToPair adds the input unchanged to both channels; it is checked
        // exactly on copies before the pair path runs.
        VolumeAndPanStage::addAsIsToPair(in.data(), asIsLeft.data(), asIsRight.data(), frames);
        for (unsigned long i = 0; i < frames; ++i)
            EXPECT_TRUE(asIsLeft[i] == left[i] + in[i] && asIsRight[i] == right[i] + in[i]) << i;
        std::vector<float> expectedLeft = in, expectedRight = in;
        stage.process(expectedLeft.data(), frames, 0);
        stage.process(expectedRight.data(), frames, 1);
        for (unsigned long i = 0; i < frames; ++i)
        {
            // Each expected value is the existing output plus the processed sample; EXPECT_EQ
            // below requires addToPair to produce the identical floats.
            expectedLeft[i] = left[i] + expectedLeft[i];
            expectedRight[i] = right[i] + expectedRight[i];
        }
        stage.addToPair(in.data(), left.data(), right.data(), frames);
        EXPECT_EQ(left, expectedLeft);
        EXPECT_EQ(right, expectedRight);
    }
}

TEST(VolumeAndPanStage, ProcessDoesNotAllocate)
{
    VolumeAndPanStage linear(false), decibels(true);
    std::vector<float> buffer(4096, 0.5f);
    // The counter starts after the stages and the buffer exist, so only the reset and process
    // calls are counted, reset for 4096 frames included.
    AllocationCounter counter;
    for (VolumeAndPanStage* stage : { &linear, &decibels })
    {
        stage->reset(4096);
        stage->panBuf()[10] = 0.3f;
        stage->process(buffer.data(), 4096, 0);
        // The second call passes an explicit volume of 0.5 and pan of 0.2, so the argument path is
        // counted too.
        stage->process(buffer.data(), 4096, 1, 0.5f, 0.2f);
    }
    EXPECT_EQ(counter.count(), 0u);
}
