/*
 * Checks cosPi against cos(πx) worked out in double: an error under 2.5e-7 over dense and
 * far-reaching sweeps, results that never leave [-1, 1], bit-exact ±1 at integers up to 4194303,
 * and scaledCosPi as that cosine times a scale of either sign.
 */
#include "dsp/Common/Math/CosPi.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using KrelixDSP::cosPi;
using KrelixDSP::scaledCosPi;

namespace
{
double reference(float x) { return std::cos(M_PI * (double) x); }
} // namespace

TEST(CosPi, WithinAQuarterOfAMillionthEverywhere)
{
    // Two whole periods in steps of 2^-22, then many periods on both sides of 0 at odd points.
    double worst = 0.0;
    auto check = [&worst](float x) {
        const float c = cosPi(x);
        worst = std::max(worst, std::fabs(c - reference(x)));
        return std::fabs(c) <= 1.0f;
    };
    // i runs from -2^22 to 3·2^22 and is scaled by 2^-22, so x walks from -1 to 3: two periods of
    // 2, in 16777217 steps.
    for (int i = -(1 << 22); i <= 3 << 22; ++i)
        ASSERT_TRUE(check(std::ldexp((float) i, -22))) << i;
    // Steps of 1.0003e-3, offset by 0.3, reach about ±1000 without landing on simple fractions.
    for (int i = -1000000; i <= 1000000; ++i)
        ASSERT_TRUE(check(1.0003e-3f * (float) i + 0.3f)) << i;
    EXPECT_LT(worst, 2.5e-7); // -132 dB
}

TEST(CosPi, ExactAtWholeHalfCyclesAndLargeArguments)
{
    const struct
    {
        float x;
        float expected;
    } cases[] = {
        { 0.0f, 1.0f },       { -0.0f, 1.0f },       { 1.0f, -1.0f },       { -1.0f, -1.0f },
        { 2.0f, 1.0f },       { 7.0f, -1.0f },       { -12.0f, 1.0f },      { 4194303.0f, -1.0f },
        { 4194302.0f, 1.0f }, { -4194303.0f, -1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cosPi(c.x), c.expected) << c.x;
    // Near the end of the range the argument's own spacing is all that limits the result.
    for (float x : { 1000.25f, -65536.75f, 3000000.5f, -4194000.5f })
        EXPECT_NEAR(cosPi(x), reference(x), 2.5e-7) << x;
}

TEST(CosPi, ScaleMultipliesWithItsSign)
{
    for (float scale : { 1.0f, -1.0f, 0.37f, -2.5f, 1000.0f })
        for (float x : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f, 1.3f, -2.7f, 31.6f })
        {
            SCOPED_TRACE(::testing::Message() << scale << " x cos(pi " << x << ")");
            EXPECT_NEAR(scaledCosPi(x, scale), scale * reference(x), 3e-7 * std::fabs(scale));
        }
    // A zero scale must give exactly 0, and at x = 1 the scale must come back negated bit for bit.
    EXPECT_EQ(scaledCosPi(0.3f, 0.0f), 0.0f);
    EXPECT_EQ(scaledCosPi(1.0f, 0.25f), -0.25f);
}
