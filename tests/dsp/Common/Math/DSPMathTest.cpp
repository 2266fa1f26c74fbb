/*
 * Tests DSPMath's pitch conversions and small numeric helpers: pitch 69 as 440 Hz, with pitch and
 * Hz converting both ways; -1500 as the pitch of any frequency at or below zero;
 * frequencyFromPitchScale's fixed ends; responseCurve's fixed points and bend; and rounding of
 * halves away from zero.
 */
#include "dsp/Common/Math/DSPMath.h"

#include <gtest/gtest.h>

using namespace KrelixDSP;

TEST(DSPMath, PitchAndFrequencyAreInverse)
{
    const struct { float hz; float pitch; } cases[] = {
        { 8.175799f, 0.0f }, { 440.0f, 69.0f }, { 261.6256f, 60.0f }, { 20000.0f, 135.076f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(pitchFromFrequency(c.hz), c.pitch, 2e-3f) << c.hz;
        // The Hz tolerance is relative, 2e-5 of the frequency, so 20000 Hz may be off by 0.4 Hz.
        EXPECT_NEAR(frequencyFromPitch(c.pitch), c.hz, c.hz * 2e-5f) << c.pitch;
    }
}

TEST(DSPMath, NonPositiveFrequencyHasTheFloorPitch)
{
    for (float hz : { 0.0f, -0.0f, -5.0f, -1e30f })
        EXPECT_EQ(pitchFromFrequency(hz), -1500.0f) << hz;
    EXPECT_LT(frequencyFromPitch(-1500.0f), 1e-30f); // practically 0 Hz
}

TEST(DSPMath, ThePitchScalesEndsStandForNoFrequencyAndTheLargest)
{
    const struct { float pitch; float hz; } cases[] = {
        { -1500.0f, 0.0f }, { -3000.0f, 0.0f }, { 1499.5f, 3.282408e38f }, { 5000.0f, 3.282408e38f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(frequencyFromPitchScale(c.pitch), c.hz) << c.pitch;
    for (float pitch : { -1499.0f, 0.0f, 69.0f, 1499.0f })
        EXPECT_EQ(frequencyFromPitchScale(pitch), frequencyFromPitch(pitch)) << pitch;
}

TEST(DSPMath, ResponseCurveKeepsEndsAndBends)
{
    for (float c : { -0.9f, 0.0f, 0.5f, 0.98f })
    {
        EXPECT_FLOAT_EQ(responseCurve(1.0f, c), 1.0f);
        EXPECT_FLOAT_EQ(responseCurve(-1.0f, c), -1.0f);
        EXPECT_FLOAT_EQ(responseCurve(0.0f, c), 0.0f);
    }
    EXPECT_FLOAT_EQ(responseCurve(0.3f, 0.0f), 0.3f);
    EXPECT_LT(responseCurve(0.3f, 0.5f), 0.3f);
    EXPECT_GT(responseCurve(0.3f, -0.5f), 0.3f);
}

TEST(DSPMath, RoundsHalvesAwayFromZero)
{
    // 0.49999997 is the float just below 0.5. Adding 0.5 to it gives 1 - 2^-25, which float
    // rounding turns into 1.0, so this case catches rounding done by adding a half.
    const struct { float in; int out; } cases[] = {
        { 0.5f, 1 }, { -0.5f, -1 }, { 0.49999997f, 0 }, { 2.5f, 3 }, { -2.5f, -3 }, { 1.4999f, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
}
