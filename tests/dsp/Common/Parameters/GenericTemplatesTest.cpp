/*
 * Tests GenericTemplates: the value curves that map a 0..1 position into a parameter's
 * minimum..maximum range and back, in place over a buffer, and the 4096-entry exponent blocks they
 * read. It also checks the fields of 23 parameter templates. The curve cases check worked values,
 * the clipping of inputs outside the range, strict growth and round trips. One case runs a curve
 * while statics are still being initialised, to show the blocks are filled by then.
 */
#include "dsp/Common/Parameters/GenericTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Runs a curve over a one-element buffer in place and returns the result.
float through(ValueCurve curve, float minimum, float maximum, float x)
{
    curve(minimum, maximum, &x, 1);
    return x;
}

// Evaluated while the program's statics are being initialised: the exponent blocks must already
// hold their values (with empty blocks the cube would come out as 0.5^0 x 8 = 8).
const float cubeAtStartUp = through(GenericTemplates::powThree, 0.0f, 8.0f, 0.5f);
} // namespace

TEST(GenericTemplates, ExponentBlocksAreReadyBeforeMain)
{
    // 0 + (8 - 0) × 0.5³ = 1.
    EXPECT_FLOAT_EQ(cubeAtStartUp, 1.0f);
    for (size_t i = 0; i < 4096; ++i)
    {
        ASSERT_EQ(GenericTemplates::three()[i], 3.0f) << i;
        // 0.33333334f is the float nearest to one third.
        ASSERT_EQ(GenericTemplates::invertThree()[i], 0.33333334f) << i;
    }
}

TEST(GenericTemplates, CurvesForward)
{
    // The cases match minimum + (maximum - minimum) × f(x): powTwo at 0.5 on -60..12 gives -60 +
    // 72 × 0.25 = -42, powThree at 0.5 on 2..16000 gives 2 + 15998 × 0.125 = 2001.75, and
    // squareRoot at 0.25 on -90..0 gives -90 + 90 × 0.5 = -45. Inputs outside 0..1 come out at the
    // ends of the range.
    const struct { ValueCurve curve; float minimum, maximum, in, out, tolerance; } cases[] = {
        { GenericTemplates::powTwo, 0.0f, 100.0f, 0.5f, 25.0f, 1e-5f },
        { GenericTemplates::powTwo, 0.0f, 100.0f, 1.5f, 100.0f, 0.0f }, // clipped first
        { GenericTemplates::powTwo, 0.0f, 100.0f, -1.0f, 0.0f, 0.0f },
        { GenericTemplates::powTwo, -60.0f, 12.0f, 0.5f, -42.0f, 1e-5f },
        { GenericTemplates::powThree, 0.0f, 4000.0f, 0.5f, 500.0f, 1e-3f },
        { GenericTemplates::powThree, 2.0f, 16000.0f, 0.5f, 2001.75f, 1e-2f },
        { GenericTemplates::powThree, 2.0f, 16000.0f, 2.0f, 16000.0f, 1e-2f },
        { GenericTemplates::squareRoot, -90.0f, 0.0f, 0.25f, -45.0f, 1e-5f },
        { GenericTemplates::squareRoot, -90.0f, 0.0f, -0.5f, -90.0f, 0.0f },
        { GenericTemplates::ratioToFrequencies, 20.0f, 20000.0f, 0.0f, 20.0f, 1e-3f },
        { GenericTemplates::ratioToFrequencies, 20.0f, 20000.0f, 1.0f, 20000.0f, 1.0f },
        { GenericTemplates::ratioToFrequencies, 20.0f, 20000.0f, 0.5f, 632.46f, 0.05f }, // geometric middle
        { GenericTemplates::ratioToFrequencies, 0.0f, 20000.0f, 0.0f, 0.0f, 1e-30f },
    };
    // ratioToFrequencies matches minimum × (maximum / minimum)^x, so 0.5 on 20..20000 gives 20 ×
    // √1000 ≈ 632.46; with minimum 0, the case checks only the output at 0.
    for (const auto& c : cases)
        EXPECT_NEAR(through(c.curve, c.minimum, c.maximum, c.in), c.out, c.tolerance)
            << c.minimum << ".." << c.maximum << " at " << c.in;
}

TEST(GenericTemplates, CurvesInverse)
{
    // Values outside minimum..maximum are clipped before inverting. invertPowTwo takes 25 on
    // 0..100 to √0.25 = 0.5. frequenciesToRatio takes 632.5 to log(632.5 / 20) / log(1000) ≈ 0.5,
    // and takes 5, below the minimum, to 0.
    const struct { ValueCurve curve; float minimum, maximum, in, out, tolerance; } cases[] = {
        { GenericTemplates::invertPowTwo, 0.0f, 100.0f, 25.0f, 0.5f, 1e-6f },
        { GenericTemplates::invertPowTwo, 0.0f, 100.0f, 200.0f, 1.0f, 0.0f }, // clipped to the range
        { GenericTemplates::invertPowTwo, 0.0f, 100.0f, -5.0f, 0.0f, 0.0f },
        { GenericTemplates::invertPowThree, 0.0f, 4000.0f, 500.0f, 0.5f, 1e-6f },
        { GenericTemplates::invertPowThree, 0.0f, 4000.0f, 0.0f, 0.0f, 0.0f },
        { GenericTemplates::invertSquareRoot, -90.0f, 0.0f, -45.0f, 0.25f, 1e-6f },
        { GenericTemplates::frequenciesToRatio, 20.0f, 20000.0f, 632.5f, 0.5f, 1e-4f },
        { GenericTemplates::frequenciesToRatio, 20.0f, 20000.0f, 5.0f, 0.0f, 1e-6f },
        { GenericTemplates::frequenciesToRatio, 20.0f, 20000.0f, 20000.0f, 1.0f, 1e-6f },
        // Minimum 0 has the floor pitch: every audible frequency lies near the top.
        { GenericTemplates::frequenciesToRatio, 0.0f, 20000.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(through(c.curve, c.minimum, c.maximum, c.in), c.out, c.tolerance)
            << c.minimum << ".." << c.maximum << " at " << c.in;
}

TEST(GenericTemplates, CurvePairsRoundTrip)
{
    const struct { ValueCurve forward, inverse; float minimum, maximum; } pairs[] = {
        { GenericTemplates::powTwo, GenericTemplates::invertPowTwo, -60.0f, 12.0f },
        { GenericTemplates::powThree, GenericTemplates::invertPowThree, 2.0f, 16000.0f },
        { GenericTemplates::squareRoot, GenericTemplates::invertSquareRoot, -90.0f, 0.0f },
        { GenericTemplates::ratioToFrequencies, GenericTemplates::frequenciesToRatio, 20.0f, 20000.0f },
    };
    // 101 points, 0, 0.01, …, 1; they are refilled for each pair because the curves overwrite them
    // in place.
    std::vector<float> grid(101);
    for (const auto& p : pairs)
    {
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = (float) i / 100.0f;
        p.forward(p.minimum, p.maximum, grid.data(), grid.size());
        // Each forward curve must rise strictly across the grid, so that the inverse can lead back
        // to a single position.
        for (size_t i = 1; i < grid.size(); ++i)
            ASSERT_GT(grid[i], grid[i - 1]) << p.minimum << ".." << p.maximum << " at " << i;
        p.inverse(p.minimum, p.maximum, grid.data(), grid.size());
        for (size_t i = 0; i < grid.size(); ++i)
            ASSERT_NEAR(grid[i], (float) i / 100.0f, 2e-4f) << p.minimum << ".." << p.maximum << " at " << i;
    }
}

TEST(GenericTemplates, FrequencyCurveStepsAreEqualIntervals)
{
    float steps[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    // On 20..20000 the quarter steps land near 20, 112.5, 632.5, 3557 and 20000, each about
    // 1000^0.25 ≈ 5.62 times the one before.
    GenericTemplates::ratioToFrequencies(20.0f, 20000.0f, steps, 5);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(steps[i + 1] / steps[i], steps[i] / steps[i - 1], 1e-3f) << i;
}

TEST(GenericTemplates, TheTwentyThreeTemplates)
{
    // Each case below binds a reference to a member of t, so t must outlive the table.
    const GenericTemplates t;
    const struct
    {
        const char* name;
        const ParameterTemplate& shape;
        float minimum, maximum;
        ParameterUnit unit;
        int32_t flags;
        float scale;
        ValueCurve forward, inverse;
        // Expected entries in valueList; only arpeggiatorSyncRate has any, 16, as many as there
        // are integers in its 0..15 range.
        size_t listLength;
    } cases[] = {
        { "onOff", t.onOff, 0, 1, UnitOnOff, NotSmoothed, 1, nullptr, nullptr, 0 },
        { "unitInterval", t.unitInterval, 0, 1, UnitPlain, 0, 1, nullptr, nullptr, 0 },
        { "percent", t.percent, 0, 100, UnitPercent, 0, 1, nullptr, nullptr, 0 },
        { "percentImmediate", t.percentImmediate, 0, 100, UnitPercent, NotSmoothed, 1, nullptr, nullptr, 0 },
        { "bipolarPercent", t.bipolarPercent, -100, 100, UnitPercent, 0, 1, nullptr, nullptr, 0 },
        { "percentScaled", t.percentScaled, 0, 100, UnitPercent, 0, 0.01f, nullptr, nullptr, 0 },
        { "bipolarPercentScaled", t.bipolarPercentScaled, -100, 100, UnitPercent, 0, 0.01f, nullptr, nullptr, 0 },
        { "tune", t.tune, -12, 12, UnitInteger, 0, 1, nullptr, nullptr, 0 },
        { "delayFilterFrequency", t.delayFilterFrequency, 20, 20000, UnitFrequency, LinearFrequency, 1,
          GenericTemplates::powThree, GenericTemplates::invertPowThree, 0 },
        { "filterResonance", t.filterResonance, -24, 24, UnitDecibels, RawFeedback, 1, nullptr, nullptr, 0 },
        { "lfoFreeRate", t.lfoFreeRate, 0.0625f, 40, UnitRate, 0, 1, GenericTemplates::powThree,
          GenericTemplates::invertPowThree, 0 },
        { "filterCutoff", t.filterCutoff, 20, 20000, UnitFrequency, RawFeedback, 1,
          GenericTemplates::ratioToFrequencies, GenericTemplates::frequenciesToRatio, 0 },
        { "volume", t.volume, -60, 12, UnitDecibels, 0, 1, GenericTemplates::powTwo, GenericTemplates::invertPowTwo, 0 },
        { "glide", t.glide, 0, 4000, UnitMilliseconds, 0, 1, GenericTemplates::powThree,
          GenericTemplates::invertPowThree, 0 },
        { "vibratoSpeed", t.vibratoSpeed, 0.25f, 20, UnitRate, 0, 1, GenericTemplates::powTwo,
          GenericTemplates::invertPowTwo, 0 },
        { "arpeggiatorPlayMode", t.arpeggiatorPlayMode, 0, 4, UnitInteger, NotSmoothed, 1, nullptr, nullptr, 0 },
        { "arpeggiatorSyncRate", t.arpeggiatorSyncRate, 0, 15, UnitInteger, 0, 1, nullptr, nullptr, 16 },
        { "arpeggiatorRepeat", t.arpeggiatorRepeat, 1, 8, UnitInteger, NotSmoothed, 1, nullptr, nullptr, 0 },
        { "arpeggiatorFreeRate", t.arpeggiatorFreeRate, 20, 4000, UnitMilliseconds, 0, 1, GenericTemplates::powThree,
          GenericTemplates::invertPowThree, 0 },
        { "operatorVolume", t.operatorVolume, -90, 0, UnitDecibels, 0, 1, GenericTemplates::squareRoot,
          GenericTemplates::invertSquareRoot, 0 },
        { "envelopeTime", t.envelopeTime, 2, 16000, UnitMilliseconds, AlwaysShowFeedback, 1,
          GenericTemplates::powThree, GenericTemplates::invertPowThree, 0 },
        { "algorithm", t.algorithm, 0, 10, UnitInteger, 0, 1, nullptr, nullptr, 0 },
        { "octave", t.octave, -2, 2, UnitInteger, 0, 1, nullptr, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shape.minimum, c.minimum);
        EXPECT_EQ(c.shape.maximum, c.maximum);
        EXPECT_EQ(c.shape.unit, c.unit);
        EXPECT_EQ(c.shape.flags, c.flags);
        EXPECT_EQ(c.shape.scale, c.scale);
        EXPECT_EQ(c.shape.forwardValueCurve, c.forward);
        EXPECT_EQ(c.shape.inverseValueCurve, c.inverse);
        EXPECT_EQ(c.shape.valueList.size(), c.listLength);
        // None of the 23 templates sets valueNames, destinationGroup or indexFormatter.
        EXPECT_TRUE(c.shape.valueNames.empty());
        EXPECT_EQ(c.shape.destinationGroup, nullptr);
        EXPECT_EQ(c.shape.indexFormatter, nullptr);
    }
    // Checked apart from the table, whose fields are the ones every template shares.
    EXPECT_EQ(t.arpeggiatorSyncRate.storeMode, SyncRateParameterTemplate::StoreRateValue);
}

TEST(GenericTemplates, ScaledPercentReachesOne)
{
    const GenericTemplates t;
    // percentScaled has scale 0.01, so its shown range 0..100 stands for 0..1.
    Parameter p(7, "VibratoAmount", t.percentScaled, 0.0f, 1);
    EXPECT_EQ(p.stringFromValue(100.0f), "100%");
    // 100 × 0.01 = 1: the top of the shown range reaches exactly one.
    EXPECT_FLOAT_EQ(100.0f * p.scale, 1.0f);
    // The UI conversion undoes the scale: 1 becomes 1 / 0.01 = 100.
    EXPECT_FLOAT_EQ(p.convertValueForUI(1.0f), 100.0f);
}
