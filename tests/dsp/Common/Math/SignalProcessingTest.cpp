/*
 * Exercises SignalProcessing's block operations and the VectorKernels sets under them.
 * Element-wise operations come from a table of cases checked against their scalar definitions at
 * several lengths; sentinel-filled slots past n catch overruns, and a second run checks in-place
 * use. Reductions, clipping, rounding, table reads and zero crossings use small hand-made inputs.
 * The biquad tests hold split blocks, section pairs, gliding coefficients and biquadLanes to the
 * samples and AccelerateBiquadState histories of plain runs, bit for bit. The parameterised suite
 * runs each kernel set the build and processor offer for accuracy, and holds each one-pass kernel
 * to the bits of the passes it stands for.
 */
#include "dsp/Common/Math/PhaseRamp.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/SteppedSettling.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ctime>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The full block length SignalProcessing is built for; input and output buffers here hold this
// many floats plus guard.
constexpr size_t maxFrames = SignalProcessing::maxFrames;
// Block lengths around the vector widths: empty, one, a lone tail, and a full buffer.
const size_t lengths[] = { 0, 1, 7, maxFrames };
// Written past n before each call; any other value there afterwards is an overrun.
constexpr size_t guard = 16;
// Output buffers start filled with this. Being an ordinary finite value, it compares equal to
// itself, so ASSERT_EQ against it fails on any other value written there, NaN included.
constexpr float sentinel = -12345.0f;

// NaN never equals itself, so any two NaNs count as the same here, whatever their payloads.
// Everything else is compared as bytes, which tells +0 from -0 where == would not.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }
bool sameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

// Counts the representable floats between a and b, for results allowed to differ by a rounding or
// two.
int32_t ulpsApart(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Float bits are sign and magnitude, so negative patterns are mapped to minus their magnitude,
    // which makes the integers run in the floats' order. -0 (bits INT32_MIN) maps to 0 like +0,
    // and 1.0f and the float after it come out 1 apart.
    if (ia < 0) ia = INT32_MIN - ia;
    if (ib < 0) ib = INT32_MIN - ib;
    return std::abs(ia - ib);
}

// Inputs with the values that catch faults: signed zeros (division meets infinity and NaN),
// exact halves, integers, values past the int32 range, and spread values.
std::vector<float> makeInput(uint32_t seed)
{
    // 8388607.5 is 2^23 - 0.5, the largest float with a half. From 2^23 up every float is a whole
    // number, so -8388609, 3e9 and -1e20 have no fraction to round.
    static const float specials[] = { 0.0f, -0.0f, 0.5f, -0.5f, 2.5f, -2.5f, 0.49999997f, -1.5f, 3.0f, -7.0f,
                                      8388607.5f, -8388609.0f, 3e9f, -1e20f, 1e-3f, -0.3f };
    std::vector<float> v(maxFrames + guard);
    // Each seed gives its own fixed stream, so a failure reproduces.
    uint32_t state = seed;
    for (size_t i = 0; i < v.size(); ++i)
    {
        // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give [0, 1), which is then centred and scaled to [-10,
        // 10).
        const float spread = ((float) (state >> 8) / 16777216.0f - 0.5f) * 20.0f;
        // Element 3 takes specials[0], element 8 takes specials[1], and so on round the 16. These
        // positions are the same for every seed, so in a, b and c specials meet specials, giving
        // divisions such as 0 / 0 and -0 / -0.
        v[i] = i % 5 == 3 ? specials[(i / 5) % 16] : spread;
    }
    return v;
}

// One element-wise operation as the table sees it: how to call it and what it must give for each
// element.
struct ElementwiseCase
{
    const char* name;
    // Runs the operation on a, b, c into out; operations that work in place only copy a first.
    std::function<void(const float* a, const float* b, const float* c, float* out, size_t n)> run;
    // The scalar definition for element i. Only ramp uses i, because its value depends on the
    // position alone.
    std::function<float(float a, float b, float c, size_t i)> expected;
    // Operations with a product and a sum may be fused into one rounding by the compiler.
    int32_t ulps;
};

// Built once as a function-local static, so its std::function objects already exist when the
// allocation test starts counting.
const std::vector<ElementwiseCase>& elementwiseCases()
{
    using SP = SignalProcessing;
    // The clip-like definitions are written as a > low ? … : low, so a NaN, which fails every
    // comparison, gives low, as the clip test expects. powTwo and frac work in place, so their
    // cases copy a into out first. For modulateClip and modulateCentredClip, b is the source, c
    // the amount and a the base.
    static const std::vector<ElementwiseCase> cases = {
        { "add", [](auto a, auto b, auto, auto o, auto n) { SP::add(a, b, o, n); }, [](float a, float b, float, size_t) { return a + b; }, 0 },
        { "add_s", [](auto a, auto, auto, auto o, auto n) { SP::add_s(a, 0.75f, o, n); }, [](float a, float, float, size_t) { return a + 0.75f; }, 0 },
        { "sub", [](auto a, auto b, auto, auto o, auto n) { SP::sub(a, b, o, n); }, [](float a, float b, float, size_t) { return a - b; }, 0 },
        { "mul", [](auto a, auto b, auto, auto o, auto n) { SP::mul(a, b, o, n); }, [](float a, float b, float, size_t) { return a * b; }, 0 },
        { "mul_s", [](auto a, auto, auto, auto o, auto n) { SP::mul_s(a, -1.5f, o, n); }, [](float a, float, float, size_t) { return a * -1.5f; }, 0 },
        { "add_mul", [](auto a, auto b, auto c, auto o, auto n) { SP::add_mul(a, b, c, o, n); }, [](float a, float b, float c, size_t) { return (a + b) * c; }, 0 },
        { "add_mul_s", [](auto a, auto b, auto, auto o, auto n) { SP::add_mul_s(a, b, 0.3f, o, n); }, [](float a, float b, float, size_t) { return (a + b) * 0.3f; }, 0 },
        { "mul_mul_s", [](auto a, auto b, auto, auto o, auto n) { SP::mul_mul_s(a, b, 0.3f, o, n); }, [](float a, float b, float, size_t) { return (a * b) * 0.3f; }, 0 },
        { "mul_s_mul_s", [](auto a, auto, auto, auto o, auto n) { SP::mul_s_mul_s(a, 0.3f, -7.0f, o, n); }, [](float a, float, float, size_t) { return (a * 0.3f) * -7.0f; }, 0 },
        { "mul_add", [](auto a, auto b, auto c, auto o, auto n) { SP::mul_add(a, b, c, o, n); }, [](float a, float b, float c, size_t) { return a * b + c; }, 1 },
        { "mul_s_add", [](auto a, auto b, auto, auto o, auto n) { SP::mul_s_add(a, 0.3f, b, o, n); }, [](float a, float b, float, size_t) { return a * 0.3f + b; }, 1 },
        { "mul_s_add_s", [](auto a, auto, auto, auto o, auto n) { SP::mul_s_add_s(a, 0.3f, -2.0f, o, n); }, [](float a, float, float, size_t) { return a * 0.3f - 2.0f; }, 1 },
        { "mul_s_add_mul_s", [](auto a, auto b, auto, auto o, auto n) { SP::mul_s_add_mul_s(a, 0.3f, b, -1.5f, o, n); }, [](float a, float b, float, size_t) { return a * 0.3f + b * -1.5f; }, 1 },
        { "div", [](auto a, auto b, auto, auto o, auto n) { SP::div(a, b, o, n); }, [](float a, float b, float, size_t) { return a / b; }, 0 },
        { "div_s", [](auto a, auto, auto, auto o, auto n) { SP::div_s(a, 3.0f, o, n); }, [](float a, float, float, size_t) { return a / 3.0f; }, 0 },
        { "s_div", [](auto, auto b, auto, auto o, auto n) { SP::s_div(3.0f, b, o, n); }, [](float, float b, float, size_t) { return 3.0f / b; }, 0 },
        { "powTwo", [](auto a, auto, auto, auto o, auto n) { SP::copy(a, o, n); SP::powTwo(o, n); }, [](float a, float, float, size_t) { return a * a; }, 0 },
        { "abs", [](auto a, auto, auto, auto o, auto n) { SP::abs(a, o, n); }, [](float a, float, float, size_t) { return std::fabs(a); }, 0 },
        { "frac", [](auto a, auto, auto, auto o, auto n) { SP::copy(a, o, n); SP::frac(o, n); }, [](float a, float, float, size_t) { return a - std::trunc(a); }, 0 },
        { "add_add_s_frac", [](auto a, auto b, auto, auto o, auto n) { SP::add_add_s_frac(a, b, 1.0f, o, n); }, [](float a, float b, float, size_t) { const float x = (a + b) + 1.0f; return x - std::trunc(x); }, 0 },
        { "truncToInt", [](auto a, auto, auto, auto o, auto n) { SP::truncToInt(a, o, n); }, [](float a, float, float, size_t) { return std::trunc(a); }, 0 },
        { "roundToInt", [](auto a, auto, auto, auto o, auto n) { SP::roundToInt(a, o, n); }, [](float a, float, float, size_t) { return std::round(a); }, 0 },
        { "clip", [](auto a, auto, auto, auto o, auto n) { SP::clip(a, -2.0f, 3.5f, o, n); }, [](float a, float, float, size_t) { return a > -2.0f ? (a < 3.5f ? a : 3.5f) : -2.0f; }, 0 },
        { "modulateClip", [](auto a, auto b, auto c, auto o, auto n) { SP::modulateClip(b, 0.3f, c, a, -2.0f, 3.5f, o, n); }, [](float a, float b, float c, size_t) { const float x = (b * 0.3f) * c + a; return x > -2.0f ? (x < 3.5f ? x : 3.5f) : -2.0f; }, 1 },
        { "modulateCentredClip", [](auto a, auto b, auto c, auto o, auto n) { SP::modulateCentredClip(b, -0.5f, 0.3f, c, a, -2.0f, 3.5f, o, n); }, [](float a, float b, float c, size_t) { const float x = ((b - 0.5f) * 0.3f) * c + a; return x > -2.0f ? (x < 3.5f ? x : 3.5f) : -2.0f; }, 1 },
        { "limit", [](auto a, auto, auto, auto o, auto n) { SP::limit(a, 0.5f, 2.0f, o, n); }, [](float a, float, float, size_t) { return a >= 0.5f ? 2.0f : -2.0f; }, 0 },
        { "booleanLimit", [](auto a, auto, auto, auto o, auto n) { SP::booleanLimit(a, 0.5f, 2.0f, o, n); }, [](float a, float, float, size_t) { return a >= 0.5f ? 2.0f : 0.0f; }, 0 },
        { "min_compare", [](auto a, auto b, auto, auto o, auto n) { SP::min_compare(a, b, o, n); }, [](float a, float b, float, size_t) { return std::min(a, b); }, 0 },
        { "copy", [](auto a, auto, auto, auto o, auto n) { SP::copy(a, o, n); }, [](float a, float, float, size_t) { return a; }, 0 },
        { "fill", [](auto, auto, auto, auto o, auto n) { SP::fill(o, 0.125f, n); }, [](float, float, float, size_t) { return 0.125f; }, 0 },
        { "clear", [](auto, auto, auto, auto o, auto n) { SP::clear(o, n); }, [](float, float, float, size_t) { return 0.0f; }, 0 },
        { "ramp", [](auto, auto, auto, auto o, auto n) { SP::ramp(0.25f, -0.001f, o, n); }, [](float, float, float, size_t i) { return 0.25f + (float) i * -0.001f; }, 1 },
    };
    return cases;
}
} // namespace

// Every element-wise operation at every length: the result of its definition for each element,
// nothing written past n, and the same result in place (out == a).
TEST(SignalProcessing, ElementwiseOperationsFollowTheirDefinitionAtEveryLength)
{
    // Three seeds give three different streams, while the specials sit at the same indices in
    // each.
    const std::vector<float> a = makeInput(1), b = makeInput(2), c = makeInput(3);
    for (const ElementwiseCase& op : elementwiseCases())
        for (size_t n : lengths)
        {
            SCOPED_TRACE(std::string(op.name) + ", n = " + std::to_string(n));
            // Sized for the longest n plus guard, so slots n to n + guard - 1 exist for every
            // length.
            std::vector<float> out(maxFrames + guard, sentinel);
            op.run(a.data(), b.data(), c.data(), out.data(), n);
            for (size_t i = 0; i < n; ++i)
            {
                const float want = op.expected(a[i], b[i], c[i], i);
                // A tolerance applies only to cases that declare ulps. All others must match bit
                // for bit, sign of zero and NaN included.
                const bool close = op.ulps > 0 && ulpsApart(out[i], want) <= op.ulps;
                ASSERT_TRUE(sameFloat(out[i], want) || close) << "element " << i << ": inputs " << a[i] << ", " << b[i]
                                                              << ", " << c[i] << " gave " << out[i] << ", want " << want;
            }
            // Every slot from n on must still hold the sentinel.
            for (size_t i = n; i < n + guard; ++i)
                ASSERT_EQ(out[i], sentinel) << "written past n at " << i;

            // The same operation, with out and the first input on one buffer, must give the
            // out-of-place bits.
            std::vector<float> inPlace(a);
            op.run(inPlace.data(), b.data(), c.data(), inPlace.data(), n);
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(sameFloat(inPlace[i], out[i])) << "in place differs at " << i;
        }
}

// The modulation slots take their fused pass in place of three: it must give the bits of those
// passes for every input, the signs of zero, NaN and infinities included.
TEST(SignalProcessing, FusedModulationGivesTheBitsOfItsPasses)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> source = makeInput(1), amount = makeInput(2), base = makeInput(3);
    const float special[] = { 0.0f, -0.0f, 0.5f, -0.5f, 1e-40f, -1e-40f, inf, -inf, nan, 1e30f, -3.0f, 4.0f };
    const size_t count = sizeof special / sizeof special[0];
    // Fills the first count³ = 1728 slots (count is 12) with every combination of specials, up to
    // the buffer's size, with source varying fastest. For example, slot 13 gets source -0, amount
    // -0 and base 0.
    for (size_t i = 0; i < count * count * count && i < source.size(); ++i)
    {
        source[i] = special[i % count];
        amount[i] = special[(i / count) % count];
        base[i] = special[(i / (count * count)) % count];
    }
    // The whole buffer, specials and spread values alike.
    const size_t n = source.size();
    // A scale of -0 turns each finite product into a signed zero, so the sign rules of the fused
    // pass show.
    for (bool centred : { false, true })
        for (float scale : { 0.3f, -0.0f, 2.0f })
        {
            SCOPED_TRACE(::testing::Message() << (centred ? "centred" : "plain") << ", scale " << scale);
            // passes starts as a copy of base, because the mul_add below writes scaled source ×
            // amount + base into it in place.
            std::vector<float> scratch(n), passes(base), fused(n);
            if (centred)
            {
                // The separate passes: add -0.5, then scale.
                SignalProcessing::add_s(source.data(), -0.5f, scratch.data(), n);
                SignalProcessing::mul_s(scratch.data(), scale, scratch.data(), n);
                SignalProcessing::modulateCentredClip(source.data(), -0.5f, scale, amount.data(), base.data(), -2.0f,
                                                      3.5f, fused.data(), n);
            }
            else
            {
                SignalProcessing::mul_s(source.data(), scale, scratch.data(), n);
                SignalProcessing::modulateClip(source.data(), scale, amount.data(), base.data(), -2.0f, 3.5f,
                                               fused.data(), n);
            }
            // Both variants then take the product with amount plus base, and then the clip to [-2,
            // 3.5].
            SignalProcessing::mul_add(scratch.data(), amount.data(), passes.data(), passes.data(), n);
            SignalProcessing::clip(passes.data(), -2.0f, 3.5f, passes.data(), n);
            for (size_t i = 0; i < n; ++i)
                ASSERT_TRUE(sameFloat(fused[i], passes[i]))
                    << i << ": " << source[i] << ", " << amount[i] << ", " << base[i] << " gave " << fused[i]
                    << ", the passes " << passes[i];
        }
}

// With 5 and 2, sub gives 3 and not -3, and div and div_s give 2.5 and not 0.4. s_div puts its
// scalar on top.
TEST(SignalProcessing, SubAndDivTakeTheFirstOperandFirst)
{
    const float a[] = { 5.0f }, b[] = { 2.0f };
    float out[1];
    SignalProcessing::sub(a, b, out, 1);
    EXPECT_EQ(out[0], 3.0f);
    SignalProcessing::div(a, b, out, 1);
    EXPECT_EQ(out[0], 2.5f);
    SignalProcessing::div_s(a, 2.0f, out, 1);
    EXPECT_EQ(out[0], 2.5f);
    SignalProcessing::s_div(5.0f, b, out, 1);
    EXPECT_EQ(out[0], 2.5f);
}

// limit gives +level at or above the threshold and -level below it; booleanLimit gives level or 0.
TEST(SignalProcessing, LimitsTurnValuesIntoLevels)
{
    const float in[] = { -0.1f, 0.0f, 0.3f, -0.0f, NAN };
    const struct
    {
        const char* name;
        void (*op)(const float*, float, float, float*, size_t);
        float expected[5];
    } cases[] = {
        // -0 equals the threshold 0; NaN fails every comparison and counts as below.
        { "booleanLimit", SignalProcessing::booleanLimit, { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f } },
        { "limit", SignalProcessing::limit, { -1.0f, 1.0f, 1.0f, 1.0f, -1.0f } },
    };
    for (const auto& c : cases)
    {
        float out[5];
        // Threshold 0, level 1.
        c.op(in, 0.0f, 1.0f, out, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.name << " of " << in[i];
    }
}

// Each row gives the results of roundToInt, truncToInt and frac for one input. All three write
// floats that hold whole numbers or fractions, not ints.
TEST(SignalProcessing, RoundingKeepsSignsAndRoundsHalvesAwayFromZero)
{
    const struct
    {
        float in, rounded, truncated, fraction;
    } cases[] = {
        { 0.5f, 1.0f, 0.0f, 0.5f },
        { -0.5f, -1.0f, -0.0f, -0.5f },
        { 2.5f, 3.0f, 2.0f, 0.5f },
        { -2.5f, -3.0f, -2.0f, -0.5f },
        { 0.49999997f, 0.0f, 0.0f, 0.49999997f },
        { -1.25f, -1.0f, -1.0f, -0.25f },
        { -0.3f, -0.0f, -0.0f, -0.3f },
        { 8388607.5f, 8388608.0f, 8388607.0f, 0.5f },
        { 3e9f, 3e9f, 3e9f, 0.0f },
        { -1e20f, -1e20f, -1e20f, 0.0f },
        { INFINITY, INFINITY, INFINITY, NAN },
        { NAN, NAN, NAN, NAN },
    };
    // -0.3 must round and truncate to -0, keeping its sign. An infinity's fraction is NaN, because
    // ∞ - trunc(∞) is ∞ - ∞. 8388607.5 rounds up to 8388608, away from zero.
    for (const auto& c : cases)
    {
        // frac works in place, so fraction starts as the input.
        float rounded, truncated, fraction = c.in;
        SignalProcessing::roundToInt(&c.in, &rounded, 1);
        SignalProcessing::truncToInt(&c.in, &truncated, 1);
        SignalProcessing::frac(&fraction, 1);
        EXPECT_TRUE(sameFloat(rounded, c.rounded)) << "roundToInt(" << c.in << ") = " << rounded;
        EXPECT_TRUE(sameFloat(truncated, c.truncated)) << "truncToInt(" << c.in << ") = " << truncated;
        EXPECT_TRUE(sameFloat(fraction, c.fraction)) << "frac(" << c.in << ") = " << fraction;
    }
}

// NaN lands on the low end, as in the element-wise clip cases.
TEST(SignalProcessing, ClipLimitsToTheRangeAndTurnsNaNIntoLow)
{
    const float in[] = { -3.0f, -1.0f, 0.25f, 2.0f, 7.0f, NAN, INFINITY, -INFINITY };
    const float expected[] = { -1.0f, -1.0f, 0.25f, 2.0f, 2.0f, -1.0f, 2.0f, -1.0f };
    float out[8];
    SignalProcessing::clip(in, -1.0f, 2.0f, out, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << "clip of " << in[i];
}

// Indices read the table with linear interpolation: 1.25 lies a quarter of the way from 10 to 20,
// giving 12.5. Indices below 0, NaN and -∞ give the first entry; indices at or past the last give
// the last entry.
TEST(SignalProcessing, TableReadInterpolatesAndHoldsTheEnds)
{
    const float table[] = { 0.0f, 10.0f, 20.0f };
    const struct
    {
        float index, value;
    } cases[] = {
        { -1.0f, 0.0f }, { 0.5f, 5.0f }, { 1.25f, 12.5f }, { 5.0f, 20.0f }, // the documented cases
        { 0.0f, 0.0f }, { 2.0f, 20.0f }, { 1.9999999f, 19.999998f }, { -INFINITY, 0.0f }, { INFINITY, 20.0f },
        { NAN, 0.0f }, { 1e30f, 20.0f },
    };
    for (const auto& c : cases)
    {
        float out;
        SignalProcessing::tableRead(&c.index, table, 3, &out, 1);
        EXPECT_FLOAT_EQ(out, c.value) << "index " << c.index;
    }

    // A one-entry table gives that entry at every index.
    const float single[] = { 7.0f };
    const float indices[] = { -2.0f, 0.0f, 0.5f, 9.0f };
    float out[4];
    SignalProcessing::tableRead(indices, single, 1, out, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 7.0f) << "one-entry table at " << indices[i];
    // With no entries and a null table, every index gives 0.
    SignalProcessing::tableRead(indices, nullptr, 0, out, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0f) << "empty table at " << indices[i];
}

// The end entries come back exactly: a table of values that do not add up exactly.
TEST(SignalProcessing, TableReadReturnsTheLastEntryExactly)
{
    // 0.3 - 0.1 in float need not be exact, so 0.1 + 1 × (0.3 - 0.1) need not give 0.3's bits. The
    // last entry must come back as stored, at index 1 and past it.
    const float table[] = { 0.1f, 0.3f };
    const float indices[] = { 1.0f, 2.5f };
    float out[2];
    SignalProcessing::tableRead(indices, table, 2, out, 2);
    EXPECT_EQ(out[0], 0.3f);
    EXPECT_EQ(out[1], 0.3f);
}

TEST(SignalProcessing, ReductionsFindTheExtremesAtAnyPosition)
{
    // For n = 1, all three positions are 0.
    for (size_t n : { (size_t) 1, (size_t) 7, maxFrames })
        for (size_t where : { (size_t) 0, n / 2, n - 1 })
        {
            SCOPED_TRACE("n = " + std::to_string(n) + ", extremes at " + std::to_string(where));
            std::vector<float> v(n);
            // sin times 0.5 keeps the background within ±0.5, so the planted 3, -3 and -4 are the
            // only extremes.
            for (size_t i = 0; i < n; ++i)
                v[i] = std::sin((float) i) * 0.5f;
            // high gets the planted maximum, low the minimum, and loud the largest magnitude as a
            // negative value.
            std::vector<float> high(v), low(v), loud(v);
            high[where] = 3.0f;
            low[where] = -3.0f;
            loud[where] = -4.0f;
            // A second occurrence after the first must not move the index.
            if (where + 1 < n)
                high[n - 1] = 3.0f;

            float value = 0.0f, minimum = 0.0f, maximum = 0.0f;
            size_t index = 99;
            SignalProcessing::max(high.data(), &value, n);
            EXPECT_EQ(value, 3.0f);
            SignalProcessing::max_index(high.data(), &value, &index, n);
            EXPECT_EQ(value, 3.0f);
            EXPECT_EQ(index, where);
            SignalProcessing::min(low.data(), &value, n);
            EXPECT_EQ(value, -3.0f);
            SignalProcessing::minMax(low.data(), &minimum, &maximum, n);
            EXPECT_EQ(minimum, -3.0f);
            // The maximum of low is the background's, except for n = 1, where the lone element -3
            // is both.
            EXPECT_EQ(maximum, n == 1 ? -3.0f : *std::max_element(low.begin(), low.end()));
            SignalProcessing::peak(loud.data(), &value, n);
            EXPECT_EQ(value, 4.0f);
        }
}

// steady answers what minMax's extremes would, with the same value, also around NaN and zeros of
// either sign, wherever the one differing element lies.
TEST(SignalProcessing, SteadyAnswersAsMinMaxDoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float fill, odd;
        bool nanFirst;
    };
    const Case cases[] = { { "constant", 0.25f, 0.25f, false },   { "one differs", 0.25f, 0.5f, false },
                           { "NaN among them", 0.25f, nan, false }, { "NaN first", -2.0f, -2.0f, true },
                           { "NaN first, one differs", -2.0f, 3.0f, true }, { "all NaN", nan, nan, false },
                           { "zeros of both signs", 0.0f, -0.0f, false }, { "negative zeros", -0.0f, -0.0f, false },
                           { "zero and a value", 0.0f, 1e-30f, false } };
    // Lengths from 0 to 128, with the odd element at the start, at 1, on either side of 8, and
    // last. Positions at or past n leave the block uniform.
    for (const Case& c : cases)
        for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 3, (size_t) 8, (size_t) 9, (size_t) 128 })
            for (size_t where : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, n - 1 })
            {
                // For n = 0 the position n - 1 wraps to the largest size_t; one empty run is
                // enough.
                if (n == 0 && where > 0)
                    continue;
                SCOPED_TRACE(::testing::Message() << c.name << ", n " << n << ", odd one at " << where);
                std::vector<float> v(n, c.fill);
                if (where < n)
                    v[where] = c.odd;
                if (c.nanFirst && n > 0)
                    v[0] = nan;
                float low = 0.0f, high = 0.0f, value = 0.0f;
                SignalProcessing::minMax(v.data(), &low, &high, n);
                const bool steady = SignalProcessing::steady(v.data(), &value, n);
                // steady must say yes exactly when minMax's extremes agree. If minMax skips NaN
                // and gives +∞ and -∞ for an empty block, as the next test expects, then an
                // all-NaN or empty block is not steady. +0 with -0 is steady, since 0 == -0.
                ASSERT_EQ(steady, low == high);
                if (steady)
                {
                    // The value must carry the minimum's bits, so it matters which zero steady
                    // reports.
                    ASSERT_TRUE(sameFloat(value, low)) << value << " for " << low;
                }
            }
}

// NaN is skipped wherever it lies, first and last included; max_index reports 3, where 5 sits.
TEST(SignalProcessing, ReductionsSkipNaNAndHaveNeutralResultsWhenEmpty)
{
    const float in[] = { NAN, -2.0f, NAN, 5.0f, NAN, -6.0f, 1.0f, NAN, NAN };
    float value = 0.0f, minimum = 0.0f, maximum = 0.0f;
    size_t index = 0;
    SignalProcessing::max(in, &value, 9);
    EXPECT_EQ(value, 5.0f);
    SignalProcessing::min(in, &value, 9);
    EXPECT_EQ(value, -6.0f);
    SignalProcessing::peak(in, &value, 9);
    EXPECT_EQ(value, 6.0f);
    SignalProcessing::max_index(in, &value, &index, 9);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(index, 3u);

    // An empty input gives +∞ and -∞ as minMax's extremes, 0 as the peak, and 0 as max_index's
    // index.
    SignalProcessing::minMax(in, &minimum, &maximum, 0);
    EXPECT_EQ(minimum, INFINITY);
    EXPECT_EQ(maximum, -INFINITY);
    SignalProcessing::peak(in, &value, 0);
    EXPECT_EQ(value, 0.0f);
    SignalProcessing::max_index(in, &value, &index, 0);
    EXPECT_EQ(index, 0u);
}

// A crossing is a change of sign bit between neighbours, so -0 is negative and +0 positive.
// lastIndex is the second sample of the last counted crossing, and counting stops at maxCount: {1,
// -1, 1, -1, 1} with a count of 3 stops at index 3.
TEST(SignalProcessing, ZeroCrossingsStopAtTheMaximumCount)
{
    const struct
    {
        const char* name;
        std::vector<float> signal;
        size_t maxCount, lastIndex, count;
    } cases[] = {
        { "-0 counts as negative", { 1.0f, -0.0f, 2.0f }, 1, 1, 1 },
        { "second crossing", { 1.0f, -0.0f, 2.0f }, 2, 2, 2 },
        { "stops at the count", { 1.0f, -1.0f, 1.0f, -1.0f, 1.0f }, 3, 3, 3 },
        { "fewer than asked", { -1.0f, -2.0f, 3.0f, 4.0f }, 5, 2, 1 },
        { "+0 counts as positive", { 0.0f, 1.0f, -1.0f }, 1, 2, 1 },
        { "none", { 1.0f, 2.0f, 0.0f }, 1, 0, 0 },
        { "one element", { -1.0f }, 1, 0, 0 },
        { "empty", {}, 1, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // 99 is no valid answer in any case, so an output left untouched fails.
        size_t lastIndex = 99, count = 99;
        SignalProcessing::zero_crossings_index(c.signal.data(), c.maxCount, &lastIndex, &count, c.signal.size());
        EXPECT_EQ(lastIndex, c.lastIndex) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
}

// init must seed rand with the current second: after it, rand gives what it gives after
// srand(time).
TEST(SignalProcessing, InitSeedsRandFromTheClock)
{
    // Retried in the rare case that the second changes between the two seedings.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const std::time_t before = std::time(nullptr);
        SignalProcessing::init();
        const int seeded = std::rand();
        // If the second ticked during init, the seed it used is unknown, so try again.
        if (std::time(nullptr) != before)
            continue;
        std::srand((unsigned) before);
        EXPECT_EQ(std::rand(), seeded);
        return;
    }
    FAIL() << "the clock kept changing second";
}

// --- Biquad ---------------------------------------------------------------------------------

namespace
{
// Runs the input through one fresh state in blocks of the given lengths, each continuing from the
// history the last one left, then destroys the state. The lengths should add up to the input's
// size; any samples past them keep the sentinel.
std::vector<float> runBiquad(const float* coefficients, const std::vector<float>& input, std::vector<size_t> blocks)
{
    AccelerateBiquadState* state = SignalProcessing::biquad_createState();
    std::vector<float> out(input.size(), sentinel);
    size_t start = 0;
    for (size_t length : blocks)
    {
        SignalProcessing::biquad(input.data() + start, coefficients, out.data() + start, length, state);
        start += length;
    }
    SignalProcessing::biquad_destroyState(state);
    return out;
}

// A unit impulse of length n; n must be at least 1.
std::vector<float> impulse(size_t n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = 1.0f;
    return v;
}
} // namespace

// One coefficient at a time: shows the order b0, b1, b2, a1, a2 and that a1 and a2 are subtracted.
TEST(SignalProcessing, BiquadImpulseResponsesFollowTheDifferenceEquation)
{
    // Coefficients are b0, b1, b2, a1, a2 in y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] -
    // a2 y[n-2]. With a1 = -0.5, y[n] = x[n] + 0.5 y[n-1] halves at each step: 1, 0.5, 0.25,
    // 0.125. With a2 = 0.25, y[2] = -0.25 × y[0] and y[4] = -0.25 × y[2] = 0.0625.
    const struct
    {
        const char* name;
        float coefficients[5];
        std::vector<float> response;
    } cases[] = {
        { "b0", { 2.0f, 0, 0, 0, 0 }, { 2.0f, 0.0f, 0.0f, 0.0f } },
        { "b1", { 0, 2.0f, 0, 0, 0 }, { 0.0f, 2.0f, 0.0f, 0.0f } },
        { "b2", { 0, 0, 2.0f, 0, 0 }, { 0.0f, 0.0f, 2.0f, 0.0f } },
        { "a1", { 1.0f, 0, 0, -0.5f, 0 }, { 1.0f, 0.5f, 0.25f, 0.125f } },
        { "a2", { 1.0f, 0, 0, 0, 0.25f }, { 1.0f, 0.0f, -0.25f, 0.0f, 0.0625f } },
        { "smoothing", { 0.25f, 0.5f, 0.25f, 0, 0 }, { 0.25f, 0.5f, 0.25f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        const std::vector<float> out = runBiquad(c.coefficients, impulse(c.response.size()), { c.response.size() });
        for (size_t i = 0; i < c.response.size(); ++i)
            EXPECT_EQ(out[i], c.response[i]) << c.name << " at " << i;
    }
}

TEST(SignalProcessing, BiquadContinuesAcrossCallsBitForBit)
{
    // A resonant low-pass near 1 kHz at 48 kHz fed with noise: every sample depends on the history.
    const float coefficients[5] = { 0.00391613f, 0.00783225f, 0.00391613f, -1.8153197f, 0.83098421f };
    // fmod by 1 keeps each value's sign and brings it into (-1, 1). The huge specials become
    // zeros, and 8388607.5 becomes 0.5.
    std::vector<float> input = makeInput(7);
    input.resize(512);
    for (float& x : input)
        x = std::fmod(x, 1.0f);
    const std::vector<float> whole = runBiquad(coefficients, input, { 512 });
    // Splits right after the start, at odd lengths, into three blocks, and after an empty first
    // block; every split adds up to 512.
    for (const std::vector<size_t>& blocks : { std::vector<size_t> { 256, 256 }, { 1, 511 }, { 7, 505 }, { 500, 11, 1 }, { 0, 512 } })
    {
        const std::vector<float> split = runBiquad(coefficients, input, blocks);
        for (size_t i = 0; i < 512; ++i)
            ASSERT_TRUE(sameFloat(split[i], whole[i])) << "blocks starting " << blocks.front() << ", sample " << i;
    }
}

// Two sections in one pass give the samples and the histories of two passes, with held
// coefficients and with gliding ones.
TEST(SignalProcessing, ABiquadPairIsTwoBiquadsInSeries)
{
    // Two designs; step moves each coefficient from the first design to the second over 4096
    // samples.
    const float coefficients[5] = { 0.00391613f, 0.00783225f, 0.00391613f, -1.8153197f, 0.83098421f };
    const float towards[5] = { 0.0200834f, 0.0401667f, 0.0200834f, -1.5610181f, 0.6413515f };
    float step[5];
    for (size_t m = 0; m < 5; ++m)
        step[m] = (towards[m] - coefficients[m]) / 4096.0f;
    // Only the first 4096 samples are processed and compared: the block lengths 1, 7, 64, 500 and
    // 3524 add up to that.
    std::vector<float> input = makeInput(11);
    for (float& x : input)
        x = std::fmod(x, 1.0f);
    for (bool gliding : { false, true })
    {
        SCOPED_TRACE(gliding ? "gliding" : "held");
        // a and b hold the two single sections' histories, and c and d the pair's, so the
        // histories can be compared as well.
        AccelerateBiquadState a, b, c, d;
        std::vector<float> twice(input), once(input);
        size_t at = 0;
        for (size_t n : { 1, 7, 64, 500, 3524 })
        {
            float* t = twice.data() + at;
            float* o = once.data() + at;
            if (gliding)
            {
                // "twice" runs the same section in place twice; "once" runs the pair in one call.
                // All three glide calls get the same first-step argument, at + 1, so the sections
                // stay in step.
                SignalProcessing::biquadGliding(t, coefficients, step, at + 1, t, n, &a);
                SignalProcessing::biquadGliding(t, coefficients, step, at + 1, t, n, &b);
                SignalProcessing::biquadGlidingPair(o, coefficients, step, at + 1, o, n, &c, &d);
            }
            else
            {
                SignalProcessing::biquad(t, coefficients, t, n, &a);
                SignalProcessing::biquad(t, coefficients, t, n, &b);
                SignalProcessing::biquadPair(o, coefficients, o, n, &c, &d);
            }
            at += n;
        }
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_TRUE(sameFloat(once[i], twice[i])) << i;
        // The x histories are floats and the y histories doubles; each is compared by its bits.
        for (auto [p, q] : { std::pair { &a, &c }, { &b, &d } })
        {
            EXPECT_TRUE(sameFloat(p->x1, q->x1) && sameFloat(p->x2, q->x2));
            EXPECT_TRUE(sameDouble(p->y1, q->y1) && sameDouble(p->y2, q->y2));
        }
    }
}

// Filters side by side, single sections and pairs, held inputs and discarded outputs among them:
// each gives the samples and histories it gives alone.
TEST(SignalProcessing, BiquadLanesGiveEachFilterItsOwnSamples)
{
    // Lanes that only settle take their steps here; the next test bounds their closed form.
    const SteppedSettling stepped;
    // Counts on both sides of 8 and 16, and one well past them.
    for (size_t count : { 1u, 3u, 8u, 9u, 14u, 17u, 40u })
    {
        SCOPED_TRACE(count);
        std::vector<std::vector<float>> inputs, alone, together;
        std::vector<std::array<float, 5>> coefficients;
        // Two states per filter, at 2k and 2k + 1; the second serves only pairs.
        std::vector<AccelerateBiquadState> aloneStates(2 * count), laneStates(2 * count);
        std::vector<SignalProcessing::BiquadLane> lanes(count);
        std::vector<std::array<SignalProcessing::GlideSegment, 3>> segments(count);
        for (size_t k = 0; k < count; ++k)
        {
            std::vector<float> input = makeInput((uint32_t) (20 + k));
            input.resize(300);
            for (float& x : input)
                x = std::fmod(x, 1.0f);
            inputs.push_back(input);
            // a1 = -2r cos w and a2 = r² put the poles at radius r, here 0.8 to 0.94, so each
            // filter is stable. For example, k = 0 gives r = 0.8 and w = 0.05.
            const float r = 0.8f + 0.01f * (float) (k % 15), w = 0.05f + 0.02f * (float) k;
            coefficients.push_back({ 0.1f, 0.05f * (float) (k % 3), 0.02f, -2.0f * r * std::cos(w), r * r });
            for (size_t s = 0; s < 2; ++s)
            {
                // The alone states and the lane states start from the same nonzero histories.
                aloneStates[2 * k + s].y1 = laneStates[2 * k + s].y1 = 0.01f * (float) k; // a history to carry on
                aloneStates[2 * k + s].x2 = laneStates[2 * k + s].x2 = -0.02f * (float) s;
            }
        }
        alone = inputs;
        together = inputs;
        for (size_t k = 0; k < count; ++k)
        {
            // Pairs fall at k % 3 == 1, held inputs at k % 4 == 2 and discarded outputs at k % 5
            // == 3. The patterns overlap, so combinations turn up at the larger counts.
            const bool pair = k % 3 == 1, held = k % 4 == 2, discarded = k % 5 == 3;
            // k % 6 == 5 or k % 7 == 6 picks the lanes driven by stretches of coefficients; the
            // first are k = 5, 6, 11 and 13.
            if (k % 6 == 5 || k % 7 == 6)
            {
                // Coefficients in stretches, their ends apart from lane to lane: a glide from the
                // lane's design, the next design held, a glide from it; the histories cleaned where a
                // stretch says, the first time out of a silence they carry values too small to keep.
                std::fill(inputs[k].begin(), inputs[k].begin() + 30, 0.0f);
                alone[k] = together[k] = inputs[k];
                // Both sections start with y1 = 1e-17, so the histories carry a tiny value into
                // the cleaning after each stretch.
                for (size_t s = 0; s < 2; ++s)
                    aloneStates[2 * k + s].y1 = laneStates[2 * k + s].y1 = 1e-17;
                std::array<float, 5> next = coefficients[k];
                next[3] *= 0.97f;
                next[0] *= 1.3f;
                std::array<SignalProcessing::GlideSegment, 3>& g = segments[k];
                // The first stretch ends between 40 and 68, the second between 150 and 169, and
                // the last at 300, the block's end.
                const size_t ends[3] = { 40 + 7 * (k % 5), 150 + (3 * k) % 20, 300 };
                // The middle stretch holds next and is cleaned only for even k; both glides are
                // cleaned after they run.
                g[0] = { ends[0], {}, {}, 3, true, true };
                g[1] = { ends[1], {}, {}, 0, false, k % 2 == 0 };
                g[2] = { ends[2], {}, {}, 1, true, true };
                for (size_t m = 0; m < 5; ++m)
                {
                    g[0].from[m] = coefficients[k][m];
                    // Per-sample steps: 64 of them would carry the design to next, and 200 of the
                    // last glide's steps would carry it back.
                    g[0].step[m] = (next[m] - coefficients[k][m]) / 64.0f;
                    g[1].from[m] = next[m];
                    g[2].from[m] = next[m];
                    g[2].step[m] = (coefficients[k][m] - next[m]) / 200.0f;
                }
                size_t start = 0;
                // The reference runs each stretch alone, with the call that matches gliding and
                // pair, and cleans where the stretch says.
                for (const SignalProcessing::GlideSegment& stretch : g)
                {
                    float* x = alone[k].data() + start;
                    // Each stretch's length comes from its end; start runs from 0 through the
                    // earlier ends.
                    const size_t n = stretch.end - start;
                    AccelerateBiquadState* first = &aloneStates[2 * k];
                    AccelerateBiquadState* second = &aloneStates[2 * k + 1];
                    if (stretch.gliding && pair)
                        SignalProcessing::biquadGlidingPair(x, stretch.from, stretch.step, stretch.first, x, n, first, second);
                    else if (stretch.gliding)
                        SignalProcessing::biquadGliding(x, stretch.from, stretch.step, stretch.first, x, n, first);
                    else if (pair)
                        SignalProcessing::biquadPair(x, stretch.from, x, n, first, second);
                    else
                        SignalProcessing::biquad(x, stretch.from, x, n, first);
                    if (stretch.cleanAfter)
                    {
                        first->clearBadStateValue();
                        if (pair)
                            second->clearBadStateValue();
                    }
                    start = stretch.end;
                }
                // A stretch lane has no single coefficient set; it gets a null pointer and the
                // three stretches instead.
                lanes[k] = { together[k].data(), false, together[k].data(), nullptr, &laneStates[2 * k],
                             pair ? &laneStates[2 * k + 1] : nullptr, g.data() };
                continue;
            }
            // The reference for a held input runs on the input's first sample throughout.
            if (held)
                std::fill(alone[k].begin(), alone[k].end(), inputs[k][0]);
            if (pair)
                SignalProcessing::biquadPair(alone[k].data(), coefficients[k].data(), alone[k].data(), 300,
                                             &aloneStates[2 * k], &aloneStates[2 * k + 1]);
            else
                SignalProcessing::biquad(alone[k].data(), coefficients[k].data(), alone[k].data(), 300, &aloneStates[2 * k]);
            // A discarded output leaves the lane's buffer, which is also its input, as it was, so
            // the reference is put back to the input. Its histories are still compared.
            if (discarded)
                alone[k] = inputs[k];
            // A held input is read at its first sample throughout, so it does not lie where the
            // output goes.
            lanes[k] = { held ? inputs[k].data() : together[k].data(), held, discarded ? nullptr : together[k].data(),
                         coefficients[k].data(), &laneStates[2 * k], pair ? &laneStates[2 * k + 1] : nullptr };
        }
        // All lanes in one call, 300 samples each.
        SignalProcessing::biquadLanes(lanes.data(), count, 300);
        for (size_t k = 0; k < count; ++k)
        {
            for (size_t i = 0; i < 300; ++i)
                ASSERT_TRUE(sameFloat(together[k][i], alone[k][i])) << "filter " << k << ", sample " << i;
            for (size_t s = 0; s < 2; ++s)
            {
                const AccelerateBiquadState& a = aloneStates[2 * k + s];
                const AccelerateBiquadState& b = laneStates[2 * k + s];
                // Histories must match as well as samples, so a later block would continue alike.
                EXPECT_TRUE(sameFloat(a.x1, b.x1) && sameFloat(a.x2, b.x2) && sameDouble(a.y1, b.y1) && sameDouble(a.y2, b.y2))
                    << "filter " << k << ", section " << s;
            }
        }
    }
}

// Filters that only settle on one held value (a voice's DC blocker before its first note), many
// side by side: each must end with the histories its own run over a block of that value leaves,
// in blocks too short to reach the steps after the first two and in long ones, with groups of
// lanes full and partly used. Some start where the held value has already left them, which
// spares their recursion, some one rounding away from it, which must not; some keep their output.
// A lane that keeps nothing but its histories reaches them in closed form, within a few roundings
// of its steps' (taken one by one, they are those bits).
TEST(SignalProcessing, SteadyBiquadLanesEndWithTheHistoriesOfTheirOwnRuns)
{
    // Moving starts with arbitrary histories; AtRest starts where the held level has left them;
    // NextToRest starts one rounding off that; Silent starts at level 0 from zero histories.
    enum Start { Moving, AtRest, NextToRest, Silent };
    // stepped keeps a SteppedSettling alive over the lanes' call. Without it, single-section lanes
    // that keep no output are held only to a tolerance on their y histories.
    for (const bool stepped : { true, false })
        for (size_t count : { 1u, 5u, 9u, 14u, 16u, 17u, 35u })
            for (size_t n : { 0u, 1u, 2u, 3u, 4u, 5u, 37u, 2048u, 4096u })
            {
                SCOPED_TRACE(::testing::Message() << count << " filters, " << n << " samples, "
                                                  << (stepped ? "stepped" : "closed form"));
                std::vector<std::array<float, 5>> coefficients;
                std::vector<float> levels;
                std::vector<AccelerateBiquadState> aloneStates(2 * count), laneStates(2 * count);
                std::vector<SignalProcessing::BiquadLane> lanes(count);
                std::vector<std::vector<float>> aloneOut(count), laneOut(count);
                for (size_t k = 0; k < count; ++k)
                {
                    // For k = 0, b0 + b1 + b2 = 0.97 - 1.96 + 0.99 = 0, so a held level is largely
                    // blocked. The poles lie at radius 0.9 to 0.98.
                    const float r = 0.9f + 0.005f * (float) (k % 17), w = 0.002f + 0.01f * (float) k;
                    coefficients.push_back({ 0.97f + 0.001f * (float) k, -1.96f + 0.01f * (float) (k % 4), 0.99f,
                                             -2.0f * r * std::cos(w), r * r });
                    const Start start = (Start) (k % 4);
                    // Levels fall by 0.07 per filter from 0.3 and turn negative from k = 5; Silent
                    // filters get 0.
                    levels.push_back(start == Silent ? 0.0f : 0.3f - 0.07f * (float) k);
                    const bool pair = k % 3 == 2;
                    AccelerateBiquadState* s = &aloneStates[2 * k];
                    for (size_t q = 0; q < 2; ++q)
                    {
                        AccelerateBiquadState& a = s[q];
                        if (start == Moving)
                        {
                            a.x1 = 0.1f * (float) (k % 5);
                            a.x2 = -0.03f * (float) q;
                            a.y1 = 0.013 * (double) k;
                            a.y2 = -0.004 * (double) k;
                        }
                    }
                    // Runs blocks of 4096 at the level, at most 20, until a block leaves both
                    // states unchanged byte for byte.
                    if (start == AtRest || start == NextToRest)
                    {
                        // Run alone on the value until the histories stop changing.
                        std::vector<float> block(4096);
                        for (int run = 0; run < 20; ++run)
                        {
                            const AccelerateBiquadState before[2] = { s[0], s[1] };
                            std::fill(block.begin(), block.end(), levels[k]);
                            if (pair)
                                SignalProcessing::biquadPair(block.data(), coefficients[k].data(), block.data(),
                                                             block.size(), &s[0], &s[1]);
                            else
                                SignalProcessing::biquad(block.data(), coefficients[k].data(), block.data(),
                                                         block.size(), &s[0]);
                            if (std::memcmp(&before[0], &s[0], sizeof before) == 0)
                                break;
                        }
                        // y1 and y2 both become the double just above y1, so the state is one
                        // rounding away from rest and must still run its recursion.
                        if (start == NextToRest)
                            s[0].y1 = s[0].y2 = std::nextafter(s[0].y1, 1.0);
                    }
                    // The lane starts from the same histories as the reference.
                    laneStates[2 * k] = s[0];
                    laneStates[2 * k + 1] = s[1];
                }
                std::vector<bool> closedForm(count);
                for (size_t k = 0; k < count; ++k)
                {
                    const bool pair = k % 3 == 2, kept = k % 5 == 1;
                    // Only single-section lanes whose output is discarded, run without
                    // SteppedSettling, may differ within the tolerance below.
                    closedForm[k] = !stepped && !pair && !kept;
                    // At least one element, so the block has storage even for n = 0; only n
                    // samples are run.
                    std::vector<float> block(std::max<size_t>(n, 1), levels[k]);
                    if (pair)
                        SignalProcessing::biquadPair(block.data(), coefficients[k].data(), block.data(), n,
                                                     &aloneStates[2 * k], &aloneStates[2 * k + 1]);
                    else
                        SignalProcessing::biquad(block.data(), coefficients[k].data(), block.data(), n,
                                                 &aloneStates[2 * k]);
                    // Output is compared only for kept lanes. laneOut starts at -1, so an
                    // unwritten sample fails.
                    aloneOut[k] = kept ? block : std::vector<float>();
                    laneOut[k].assign(kept ? block.size() : 0, -1.0f);
                    // The input is the single level, read as held throughout.
                    lanes[k] = { &levels[k], true, kept ? laneOut[k].data() : nullptr, coefficients[k].data(),
                                 &laneStates[2 * k], pair ? &laneStates[2 * k + 1] : nullptr };
                }
                {
                    // The SteppedSettling, if there is one, lives only for the biquadLanes call.
                    std::unique_ptr<SteppedSettling> steps(stepped ? new SteppedSettling : nullptr);
                    SignalProcessing::biquadLanes(lanes.data(), count, n);
                }
                for (size_t k = 0; k < 2 * count; ++k)
                {
                    const AccelerateBiquadState& a = aloneStates[k];
                    const AccelerateBiquadState& b = laneStates[k];
                    EXPECT_TRUE(sameFloat(a.x1, b.x1) && sameFloat(a.x2, b.x2)) << "filter " << k / 2 << ", section " << k % 2;
                    if (closedForm[k / 2])
                    {
                        // The histories' own size, or the level they settle towards.
                        const double scale = std::max({ std::fabs(a.y1), std::fabs(a.y2), 1.0 });
                        EXPECT_NEAR(a.y1, b.y1, 1e-12 * scale) << "filter " << k / 2 << ", section " << k % 2;
                        EXPECT_NEAR(a.y2, b.y2, 1e-12 * scale) << "filter " << k / 2 << ", section " << k % 2;
                    }
                    else
                        EXPECT_TRUE(sameDouble(a.y1, b.y1) && sameDouble(a.y2, b.y2))
                            << "filter " << k / 2 << ", section " << k % 2;
                }
                for (size_t k = 0; k < count; ++k)
                    for (size_t i = 0; i < n && !aloneOut[k].empty(); ++i)
                        ASSERT_TRUE(sameFloat(aloneOut[k][i], laneOut[k][i])) << "filter " << k << ", sample " << i;
            }
}

// A section tuned far below the sample rate, like the waveshaper's 20 Hz DC blocker, feeds the
// rounding of each output back with a gain of about 10^5 near its poles. In single precision that
// left a noise floor near -80 dB, which moved with every last-bit difference of its input; the
// recursion runs in double precision and stays within a rounding of the exact result.
TEST(SignalProcessing, BiquadFarBelowTheSampleRateKeepsItsRoundingFarDown)
{
    // A 20 Hz high-pass at 48 kHz, from the filter design code.
    BiquadCoefficients design;
    design.sampleRate = 48000.0f;
    design.calculateParams(20.0f, -3.0f, 0.0f, BiquadFilterType::HighPass);
    const float coefficients[5] = { design.b0, design.b1, design.b2, design.a1, design.a2 };
    // One second of 0.6 DC plus a modulated sine.
    std::vector<float> input(48000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.6f + 0.35f * (float) std::sin(0.002 * (double) i) * (float) std::sin(0.0137 * (double) i);
    // Eleven blocks of 4096 and one of 2944 make 48000 samples.
    const std::vector<float> out = runBiquad(coefficients, input, { 4096, 4096, 4096, 4096, 4096, 4096, 4096,
                                                                  4096, 4096, 4096, 4096, 2944 });

    // The reference recursion runs in long double on the same float coefficients and inputs.
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0, worst = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const long double x = input[i];
        const long double y = coefficients[0] * x + coefficients[1] * x1 + coefficients[2] * x2
                              - coefficients[3] * y1 - coefficients[4] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        worst = std::max(worst, std::fabs(y - (long double) out[i]));
    }
    // The absolute error must stay under 1e-6, about -120 dB, across the whole second.
    EXPECT_LT((double) worst, 1e-6);
}

// createState starts all histories at zero, and clear must return them there. Without it, after an
// impulse, zeros in would give 0.5, 0.25 and onwards from the a1 = -0.5 feedback.
TEST(SignalProcessing, BiquadStateStartsAndClearsToSilence)
{
    const float coefficients[5] = { 1.0f, 0, 0, -0.5f, 0 };
    AccelerateBiquadState* state = SignalProcessing::biquad_createState();
    EXPECT_EQ(state->x1, 0.0f);
    EXPECT_EQ(state->x2, 0.0f);
    EXPECT_EQ(state->y1, 0.0f);
    EXPECT_EQ(state->y2, 0.0f);

    const float one[] = { 1.0f };
    const float zeros[4] = {};
    float out[4];
    SignalProcessing::biquad(one, coefficients, out, 1, state);
    state->clear();
    SignalProcessing::biquad(zeros, coefficients, out, 4, state);
    for (float y : out)
        EXPECT_EQ(y, 0.0f);
    SignalProcessing::biquad_destroyState(state);
    // destroyState must accept null.
    SignalProcessing::biquad_destroyState(nullptr);
}

// Among the cases, magnitudes from 2e-15 up to 9e14 are kept. 1e-20, the denormal 1e-40, 2e15,
// -1e16, NaN and the infinities are zeroed. Zero comes out zero either way.
TEST(SignalProcessing, ClearBadStateValueZeroesOnlyUnsafeHistory)
{
    const struct
    {
        float value;
        bool kept;
    } cases[] = {
        { 0.5f, true }, { 1e-10f, true }, { -3.0f, true }, { 9e14f, true }, { -2e-15f, true },
        { 1e-20f, false }, { 2e15f, false }, { NAN, false }, { INFINITY, false }, { -INFINITY, false },
        { 0.0f, false }, { 1e-40f, false }, { -1e16f, false },
    };
    for (const auto& c : cases)
    {
        AccelerateBiquadState state;
        // y1 and y2 are doubles and here hold a float's value. All four are read back as float,
        // since each started as one.
        state.x1 = state.x2 = state.y1 = state.y2 = c.value;
        state.clearBadStateValue();
        for (double v : { (double) state.x1, (double) state.x2, (double) state.y1, (double) state.y2 })
            EXPECT_TRUE(sameFloat((float) v, c.kept ? c.value : 0.0f)) << c.value;
    }
}

// A NaN that reached the filter is gone after clearBadStateValue: the next block is clean.
TEST(SignalProcessing, BiquadRecoversFromNaNAfterClearingBadState)
{
    const float coefficients[5] = { 0.00391613f, 0.00783225f, 0.00391613f, -1.8153197f, 0.83098421f };
    AccelerateBiquadState* state = SignalProcessing::biquad_createState();
    std::vector<float> block(64, 0.25f), out(64);
    // The NaN at sample 10 spreads through the feedback into later outputs, the last one included.
    block[10] = NAN;
    SignalProcessing::biquad(block.data(), coefficients, out.data(), 64, state);
    ASSERT_TRUE(std::isnan(out.back()));
    state->clearBadStateValue();
    std::fill(block.begin(), block.end(), 0.25f);
    SignalProcessing::biquad(block.data(), coefficients, out.data(), 64, state);
    for (float y : out)
        ASSERT_TRUE(std::isfinite(y));
    SignalProcessing::biquad_destroyState(state);
}

// Every operation runs at full length inside the counter's scope, the transcendental ones and the
// biquad included. Only biquad_createState, which runs outside it, may allocate.
TEST(SignalProcessing, OnlyCreatingABiquadStateAllocates)
{
    std::vector<float> a(maxFrames, 0.5f), b(maxFrames, 0.25f), c(maxFrames, 2.0f), out(maxFrames);
    const float coefficients[5] = { 0.5f, 0.25f, 0.125f, -0.5f, 0.25f };
    AccelerateBiquadState* state = SignalProcessing::biquad_createState();
    const std::vector<ElementwiseCase>& cases = elementwiseCases(); // built before counting
    {
        AllocationCounter counter;
        const size_t n = maxFrames;
        float v = 0.0f, w = 0.0f;
        size_t index = 0, count = 0;
        for (const ElementwiseCase& op : cases)
            op.run(a.data(), b.data(), c.data(), out.data(), n);
        SignalProcessing::pow(a.data(), b.data(), out.data(), n);
        SignalProcessing::pow_s(a.data(), 3.0f, out.data(), n);
        SignalProcessing::squareRoot(a.data(), out.data(), n);
        // These share one signature, so a list of function pointers covers them.
        for (auto f : { SignalProcessing::cos, SignalProcessing::sin, SignalProcessing::tanh, SignalProcessing::atan,
                        SignalProcessing::exp, SignalProcessing::log, SignalProcessing::log_ten })
            f(a.data(), out.data(), n);
        // b serves as a 16-entry table, read at the indices in a.
        SignalProcessing::tableRead(a.data(), b.data(), 16, out.data(), n);
        SignalProcessing::max(a.data(), &v, n);
        SignalProcessing::min(a.data(), &v, n);
        SignalProcessing::minMax(a.data(), &v, &w, n);
        SignalProcessing::peak(a.data(), &v, n);
        SignalProcessing::max_index(a.data(), &v, &index, n);
        SignalProcessing::zero_crossings_index(a.data(), 4, &index, &count, n);
        SignalProcessing::biquad(a.data(), coefficients, out.data(), n, state);
        state->clearBadStateValue();
        state->clear();
        EXPECT_EQ(counter.count(), 0u);
    }
    SignalProcessing::biquad_destroyState(state);
}

// --- Transcendental functions, for every kernel set this processor runs ---------------------

namespace
{
// A kernel set's name and its getter. The getter gives null where the set doesn't run, and SetUp
// then skips the test.
struct KernelSetName
{
    const char* name;
    const VectorKernels* (*get)();
};

// gtest prints a parameter through PrintTo, so failures name the set.
void PrintTo(const KernelSetName& set, std::ostream* os) { *os << set.name; }

const KernelSetName kernelSets[] = { { "portable", VectorKernels::portable }, { "sse2", VectorKernels::sse2 }, { "avx2", VectorKernels::avx2 } };

class VectorKernelSet : public ::testing::TestWithParam<KernelSetName>
{
protected:
    void SetUp() override
    {
        set = GetParam().get();
        if (set == nullptr)
            GTEST_SKIP() << GetParam().name << " does not run on this build or processor";
    }

    // The separate passes a one-pass phase cosine stands for, from the phases in want: the
    // fraction, the modulation added (if any) at the full turn, the set's cosine.
    void cosinesOfPhases(float* want, const float* modulation, size_t n) const
    {
        // frac keeps the sign, computing a - trunc(a). The fraction, plus any modulation, is then
        // scaled by 6.28318548, 2π in float, and passed through the set's own cosine in place.
        SignalProcessing::frac(want, n);
        if (modulation != nullptr)
            SignalProcessing::add_mul_s(want, modulation, 6.28318548f, want, n);
        else
            SignalProcessing::mul_s(want, 6.28318548f, want, n);
        set->cos(want, want, n);
    }

    const VectorKernels* set = nullptr;
};

// count evenly spaced values from low to high, worked out in double and rounded to float; count
// must be at least 2.
std::vector<float> linearRange(double low, double high, size_t count)
{
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = (float) (low + (high - low) * (double) i / (double) (count - 1));
    return v;
}

// Values spaced by a constant ratio from low to high; low must be positive.
std::vector<float> logarithmicRange(double low, double high, size_t count)
{
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = (float) (low * std::pow(high / low, (double) i / (double) (count - 1)));
    return v;
}

// The largest error seen and the input that gave it.
struct Accuracy
{
    double worstError = 0.0;
    float worstInput = 0.0f;
};

// Relative error against the double-precision function of the same float input. Results smaller
// in magnitude than floor are held to floor * 1e-6 absolute instead.
Accuracy measure(const std::vector<float>& in, const std::vector<float>& out, const std::function<double(double)>& exact, double floor)
{
    Accuracy a;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double want = exact((double) in[i]);
        // floor keeps near-zero results from blowing up the ratio: with a floor of 1e-3, a sine of
        // 1e-5 that is off by 1e-9 scores 1e-6.
        const double error = std::fabs((double) out[i] - want) / std::fmax(std::fabs(want), floor);
        // Written as !(error <= worst) so that a NaN error takes the worst slot and then fails the
        // limit.
        if (!(error <= a.worstError))
        {
            a.worstError = error;
            a.worstInput = in[i];
        }
    }
    return a;
}

struct UnaryAccuracyCase
{
    const char* name;
    // A pointer to the set's member of that function type, called on the fixture's set.
    VectorKernels::Unary VectorKernels::*function;
    double (*exact)(double);
    std::vector<float> inputs;
    double floor;
};

std::vector<float> joined(std::initializer_list<std::vector<float>> parts)
{
    std::vector<float> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<UnaryAccuracyCase>& unaryAccuracyCases()
{
    const double twoPi = 6.283185307179586;
    // Oscillator phases: one turn either way, long-running phases, and far beyond.
    const std::vector<float> phases = joined({ linearRange(-twoPi, twoPi, 200001), linearRange(-1e4, 1e4, 200001), linearRange(-1e7, 1e7, 20001) });
    // Built on the first call and kept afterwards.
    static const std::vector<UnaryAccuracyCase> cases = {
        // Near their zeros sin and cos are held to 1e-9 absolute (1e-6 relative to a floor of
        // 1e-3): 180 dB below full scale, far under anything audible.
        { "sin", &VectorKernels::sin, [](double x) { return std::sin(x); }, phases, 1e-3 },
        { "cos", &VectorKernels::cos, [](double x) { return std::cos(x); }, phases, 1e-3 },
        // Below the smallest normal float a result has fewer bits than 1e-6 needs.
        { "exp", &VectorKernels::exp, [](double x) { return std::exp(x); }, linearRange(-100.0, 10.0, 400001), FLT_MIN },
        { "log", &VectorKernels::log, [](double x) { return std::log(x); }, joined({ logarithmicRange(1e-6, 1e6, 400001), linearRange(0.99, 1.01, 100001) }), 0.0 },
        { "log_ten", &VectorKernels::log_ten, [](double x) { return std::log10(x); }, joined({ logarithmicRange(1e-6, 1e6, 400001), linearRange(0.99, 1.01, 100001) }), 0.0 },
        { "tanh", &VectorKernels::tanh, [](double x) { return std::tanh(x); }, joined({ linearRange(-20.0, 20.0, 400001), logarithmicRange(1e-7, 1e-2, 10001) }), 0.0 },
        { "atan", &VectorKernels::atan, [](double x) { return std::atan(x); }, joined({ linearRange(-20.0, 20.0, 400001), logarithmicRange(1e-7, 1e-2, 10001) }), 0.0 },
        { "squareRoot", &VectorKernels::squareRoot, [](double x) { return std::sqrt(x); }, logarithmicRange(1e-30, 1e30, 100001), 0.0 },
    };
    return cases;
}

// The largest relative error allowed, 1e-6.
constexpr double accuracyLimit = 1e-6;

// Written into the test report (--gtest_output), where the measured accuracy can be read.
std::string scientific(double v)
{
    std::ostringstream s;
    // Three digits, as in 1.234e-07.
    s.precision(3);
    s << std::scientific << v;
    return s.str();
}
} // namespace

TEST_P(VectorKernelSet, TranscendentalFunctionsAreAccurateOverTheRangesTheDSPUses)
{
    for (const UnaryAccuracyCase& c : unaryAccuracyCases())
    {
        std::vector<float> out(c.inputs.size());
        (set->*c.function)(c.inputs.data(), out.data(), c.inputs.size());
        const Accuracy a = measure(c.inputs, out, c.exact, c.floor);
        EXPECT_LT(a.worstError, accuracyLimit) << c.name << " at " << a.worstInput;
        // Stored as a property in the report, whether the test passes or not.
        RecordProperty(std::string(c.name) + "_max_error", scientific(a.worstError));
    }
}

TEST_P(VectorKernelSet, PowIsAccurateForTheCurvesExponents)
{
    // Bases from 0 to 1000, and from 1e-6 to 1.
    const std::vector<float> bases = joined({ linearRange(0.0, 1e3, 400001), logarithmicRange(1e-6, 1.0, 100001) });
    std::vector<float> out(bases.size());
    // 0.33333334 is 1/3 in float; the other exponents are exact.
    for (float exponent : { 0.33333334f, 2.0f, 3.0f, 0.25f, 1.5f })
    {
        set->pow_s(bases.data(), exponent, out.data(), bases.size());
        const Accuracy a = measure(bases, out, [exponent](double x) { return std::pow(x, (double) exponent); }, 0.0);
        EXPECT_LT(a.worstError, accuracyLimit) << "pow_s " << exponent << " at " << a.worstInput;
        RecordProperty("pow_s_" + std::to_string(exponent) + "_max_error", scientific(a.worstError));
    }

    // A per-sample exponent, as the waveshaper's power curve uses it.
    const std::vector<float> unitBases = linearRange(0.0, 1.0, 200001);
    const std::vector<float> exponents = linearRange(0.25, 1.0, 200001);
    std::vector<float> result(unitBases);
    // In place: result holds the bases and receives the powers.
    set->pow(result.data(), exponents.data(), result.data(), result.size());
    double worst = 0.0;
    for (size_t i = 0; i < unitBases.size(); ++i)
    {
        const double want = std::pow((double) unitBases[i], (double) exponents[i]);
        // A zero result has no relative error, so there the absolute value counts.
        const double error = want == 0.0 ? std::fabs(result[i]) : std::fabs(result[i] - want) / want;
        worst = std::fmax(worst, error);
    }
    EXPECT_LT(worst, accuracyLimit);
    RecordProperty("pow_buffer_max_error", scientific(worst));
}

// Every special operand takes the path that matches std::pow, in any lane and in the tail.
TEST_P(VectorKernelSet, PowMatchesStdPowForSpecialOperands)
{
    // Zeros of both signs, negative bases with whole and fractional exponents, 1 with NaN and
    // infinities, denormal bases, and results that overflow or fall below the normal range.
    const struct
    {
        float base, exponent;
    } cases[] = {
        { 0.0f, 2.0f }, { 0.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 0.5f }, { 0.0f, INFINITY }, { 0.0f, -INFINITY }, { 0.0f, NAN },
        { -0.0f, 3.0f }, { -0.0f, -1.0f }, { -0.0f, 2.0f }, { -2.0f, 3.0f }, { -2.0f, 2.0f }, { -2.0f, 0.5f }, { -8.0f, -1.0f },
        { 1.0f, NAN }, { 1.0f, INFINITY }, { NAN, 0.0f }, { NAN, 1.0f }, { INFINITY, -1.0f }, { INFINITY, 0.5f },
        { -INFINITY, 3.0f }, { 2.0f, INFINITY }, { 0.5f, INFINITY }, { 2.0f, -INFINITY }, { 1e-40f, 0.5f }, { 1e-40f, 2.0f },
        { 3.0f, 300.0f }, { 3.0f, -300.0f }, { 1e30f, 2.0f }, { 1e-30f, 2.0f }, { 1e-20f, 2.0f }, { 2.0f, -149.0f },
        { 2.0f, 127.99f }, { 0.5f, 0.0f }, { 7.0f, 1.0f },
    };
    // Lengths 1, 9 and 16, with the special operand in the first, middle or last lane.
    for (const auto& c : cases)
        for (size_t n : { (size_t) 1, (size_t) 9, (size_t) 16 })
            for (size_t lane : { (size_t) 0, n / 2, n - 1 })
            {
                // The special operand among ordinary ones, so both paths run in one vector.
                std::vector<float> base(n, 0.7f), exponent(n, 1.3f);
                // Every other lane keeps base 0.7 and exponent 1.3.
                base[lane] = c.base;
                exponent[lane] = c.exponent;
                std::vector<float> viaBuffer(base), viaScalar(n);
                set->pow(viaBuffer.data(), exponent.data(), viaBuffer.data(), n);
                set->pow_s(base.data(), c.exponent, viaScalar.data(), n);
                // The target is std::pow for these same float operands.
                const float want = std::pow(c.base, c.exponent);
                // Within 4 ulps for both the buffer form and the scalar-exponent form, or the same
                // bits, which is what a NaN result needs.
                const bool close = ulpsApart(viaBuffer[lane], want) <= 4 && ulpsApart(viaScalar[lane], want) <= 4;
                EXPECT_TRUE(close || (sameFloat(viaBuffer[lane], want) && sameFloat(viaScalar[lane], want)))
                    << "pow(" << c.base << ", " << c.exponent << ") gave " << viaBuffer[lane] << " and " << viaScalar[lane]
                    << ", want " << want << " (n " << n << ", lane " << lane << ")";
            }
}

// Tails around both vector widths, an unaligned start, nothing written past n, and in place.
TEST_P(VectorKernelSet, EveryFunctionHandlesTailsAndInPlaceBuffers)
{
    // maxFrames + guard + 1 values from 0.05 to 3.0, all positive, so log, square root and x^x
    // stay real.
    const std::vector<float> source = linearRange(0.05, 3.0, maxFrames + guard + 1);
    // pow uses the input as both base and exponent: x^x.
    const std::vector<std::pair<const char*, std::function<void(const float*, float*, size_t)>>> functions = {
        { "cos", set->cos }, { "sin", set->sin }, { "tanh", set->tanh }, { "atan", set->atan }, { "exp", set->exp },
        { "log", set->log }, { "log_ten", set->log_ten }, { "squareRoot", set->squareRoot },
        { "pow", [this](const float* a, float* o, size_t n) { set->pow(a, a, o, n); } }, // x^x
        { "pow_s", [this](const float* a, float* o, size_t n) { set->pow_s(a, 1.7f, o, n); } },
    };
    for (const auto& f : functions)
        for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 3, (size_t) 4, (size_t) 5, (size_t) 7, (size_t) 8,
                          (size_t) 9, (size_t) 15, (size_t) 17, maxFrames })
        {
            SCOPED_TRACE(std::string(f.first) + ", n = " + std::to_string(n));
            const float* in = source.data() + 1; // not aligned to any vector width
            // out carries guard sentinel slots past n.
            std::vector<float> out(n + guard, sentinel), reference(n);
            f.second(in, out.data(), n);
            for (size_t i = n; i < n + guard; ++i)
                ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
            // Each element alone (n = 1) is the reference: a tail must equal a full vector.
            for (size_t i = 0; i < n; ++i)
                f.second(in + i, &reference[i], 1);
            // A copy run in place must give the same bits.
            std::vector<float> inPlace(in, in + n);
            f.second(inPlace.data(), inPlace.data(), n);
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_TRUE(sameFloat(out[i], reference[i])) << "element " << i;
                ASSERT_TRUE(sameFloat(inPlace[i], out[i])) << "in place, element " << i;
            }
        }
}

// A set's one-pass phase cosine gives the bits of the separate passes with that set's cosine,
// also for ramps far from their first cycle, negative steps and modulation of several cycles.
TEST_P(VectorKernelSet, PhaseCosGivesTheBitsOfItsSeparatePasses)
{
    // Sets without this kernel leave it null.
    if (set->phaseCos == nullptr)
        GTEST_SKIP() << GetParam().name << " has no one-pass phase cosine";
    std::vector<float> modulation = linearRange(-4.0, 4.0, maxFrames);
    // Rotated so that a block's start doesn't coincide with the start of the range.
    std::rotate(modulation.begin(), modulation.begin() + 1000, modulation.end());
    // Angles on both sides of 125 radians, where the cosine changes its reduction, and the values
    // no reduction handles.
    std::vector<float> wide = linearRange(-30.0, 30.0, maxFrames);
    std::rotate(wide.begin(), wide.begin() + 2048 - 9, wide.end());
    const float specials[] = { NAN, INFINITY, -INFINITY, 19.8944f, 19.8945f, -19.8945f, 1.0e6f, 3.0e38f };
    // The specials go to slots 3, 14, 25 and on, every 11th.
    for (size_t k = 0; k < std::size(specials); ++k)
        wide[3 + 11 * k] = specials[k];
    struct Ramp
    {
        double start, increment;
    };
    // Phases from the start of a cycle and from its end, rising and falling, a frequency near the
    // top of the range, and one whose ramp runs far past its first cycle.
    const Ramp ramps[] = { { 0.0, 440.0 / 48000.0 },  { 0.9999999, 19000.0 / 48000.0 }, { 0.123456, 0.01 / 44100.0 },
                           { 0.3, -220.0 / 48000.0 }, { 0.75, 1.0e5 / 192000.0 },      { 0.5, 37.3 } };
    // Each ramp runs without modulation, with the smooth modulation, and with the wide one that
    // carries the specials.
    for (const Ramp& r : ramps)
        for (const float* m : { (const float*) nullptr, (const float*) modulation.data(), (const float*) wide.data() })
            for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 15, (size_t) 17,
                              (size_t) 128, maxFrames })
            {
                SCOPED_TRACE(::testing::Message() << "start " << r.start << ", increment " << r.increment << ", n "
                                                  << n << (m != nullptr ? ", modulated" : ""));
                std::vector<float> out(n + guard, sentinel), want(n + 1);
                // 6.28318548, 2π in float, is the same factor cosinesOfPhases uses.
                set->phaseCos(r.start, r.increment, m, 6.28318548f, out.data(), n);
                // The reference is phaseRamp's phases, then cosinesOfPhases with this set's cos.
                KrelixDSP::phaseRamp(r.start, r.increment, want.data(), n);
                cosinesOfPhases(want.data(), m, n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_TRUE(sameFloat(out[i], want[i])) << "element " << i << ": " << out[i] << " for " << want[i];
                for (size_t i = n; i < n + guard; ++i)
                    ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
            }
}

TEST_P(VectorKernelSet, PhaseCosMovingGivesTheBitsOfTheRunningSumOrDeclines)
{
    if (set->phaseCosMoving == nullptr)
        GTEST_SKIP() << GetParam().name << " has no one-pass moving phase cosine";
    std::vector<float> modulation = linearRange(-4.0, 4.0, maxFrames);
    std::rotate(modulation.begin(), modulation.begin() + 777, modulation.end());
    // blockOf fills a maxFrames block from a function of the index.
    auto blockOf = [](std::function<float(size_t)> f) {
        std::vector<float> block(maxFrames);
        for (size_t i = 0; i < maxFrames; ++i)
            block[i] = f(i);
        return block;
    };
    // One sample's time at 48 kHz: each sample moves the phase by frequency × perSample.
    const double perSample = 1.0 / 48000.0;
    const struct
    {
        const char* name;
        std::vector<float> frequency;
        bool exact; // whether no running sum of the block can round
    } cases[] = {
        { "a glide", blockOf([](size_t i) { return 110.0f + 0.731f * (float) i; }), true },
        { "a vibrato", blockOf([](size_t i) { return 440.0f * (1.0f + 0.05f * std::sin(0.01f * (float) i)); }), true },
        { "falling through zero", blockOf([](size_t i) { return 200.0f - 0.1f * (float) i; }), true },
        { "with silences", blockOf([](size_t i) { return i % 5 == 0 ? 0.0f : 3000.0f + (float) (i % 7); }), true },
        { "signed zeros", blockOf([](size_t i) { return i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : -250.0f); }), true },
        { "near the top", blockOf([](size_t i) { return 23999.0f - 0.5f * (float) (i % 3); }), true },
        { "a sub-audio tail", blockOf([](size_t i) { return i % 9 == 0 ? 1.0e-6f : 5000.0f; }), false },
        { "far too fast", blockOf([](size_t i) { return 1.0e13f + 1.0e6f * (float) i; }), false },
        { "a NaN", blockOf([](size_t i) { return i == 10 ? NAN : 440.0f; }), false },
        { "an infinity", blockOf([](size_t i) { return i == 3 ? INFINITY : 440.0f; }), false },
        { "held", blockOf([](size_t) { return 440.0f; }), true },
        { "held at zero", blockOf([](size_t) { return 0.0f; }), true },
        { "moving only in the last sample", blockOf([](size_t i) { return i + 1 == maxFrames ? 441.0f : 440.0f; }), true },
        { "moving only in a zero's sign", blockOf([](size_t i) { return i == 100 ? -0.0f : 0.0f; }), true },
    };
    // Scaled: the frequencies and the cosines each through mul_s first, by numbers that round.
    const VectorKernels::MovingScales scaling { 1.4983071f, 0.3162278f };
    // Every case runs without and with scaling, from four starts (-0 and a phase near 1 among
    // them), unmodulated and modulated, at six lengths.
    for (const auto& c : cases)
        for (const VectorKernels::MovingScales* scales : { (const VectorKernels::MovingScales*) nullptr, &scaling })
            for (double start : { 0.0, -0.0, 0.99999, -0.25 })
                for (const float* m : { (const float*) nullptr, (const float*) modulation.data() })
                    for (size_t n : { (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 13, (size_t) 128, maxFrames })
                    {
                        SCOPED_TRACE(::testing::Message() << c.name << ", start " << start << ", n " << n
                                                          << (m != nullptr ? ", modulated" : "")
                                                          << (scales != nullptr ? ", scaled" : ""));
                        // The reference works on the first n frequencies, scaled first where
                        // scales are given.
                        std::vector<float> frequency(c.frequency.begin(), c.frequency.begin() + (ptrdiff_t) n);
                        if (scales != nullptr)
                            SignalProcessing::mul_s(frequency.data(), scales->frequencyScale, frequency.data(), n);
                        // Phasor's running sum, frac, add_mul_s by radians and cos.
                        std::vector<float> want(n);
                        double sum = 0.0;
                        // Element k's phase uses the sum of the frequencies before it: element 0
                        // is start, wrapped, and element 1 is start + f0 / 48000.
                        for (size_t k = 0; k < n; ++k)
                        {
                            want[k] = (float) KrelixDSP::wrapPhase(start + sum * perSample);
                            sum += frequency[k];
                        }
                        // Then the same frac, turn and cosine as in phaseCos's reference.
                        cosinesOfPhases(want.data(), m, n);
                        if (scales != nullptr)
                            SignalProcessing::mul_s(want.data(), scales->gain, want.data(), n);

                        std::vector<float> out(n + guard, sentinel);
                        double phase = start;
                        // phaseCosMoving gets the unscaled frequencies together with the scales,
                        // so it must apply frequencyScale itself. phase is passed by reference and
                        // may move only when the call does the work.
                        const bool done = set->phaseCosMoving(phase, perSample, c.frequency.data(), m, 6.28318548f,
                                                              out.data(), n, scales);
                        // A block whose running sums could round must be declined once it is
                        // longer than 8 samples; shorter blocks may go either way.
                        if (!c.exact && n > 8)
                        {
                            EXPECT_FALSE(done) << "a block whose sums may round";
                        }
                        const bool moves = std::any_of(frequency.begin(), frequency.end(),
                                                       [&](float f) { return !sameFloat(f, frequency[0]); });
                        // A block whose frequencies all share the first one's bits must be
                        // declined.
                        if (!moves)
                        {
                            EXPECT_FALSE(done) << "a held frequency taken";
                        }
                        // Exact, unscaled blocks must be taken exactly when their frequency moves.
                        if (c.exact && scales == nullptr)
                        {
                            EXPECT_EQ(done, moves) << "a moving frequency declined";
                        }
                        // Declining leaves the phase and every output slot untouched.
                        if (!done)
                        {
                            EXPECT_EQ(phase, start);
                            for (float v : out)
                                ASSERT_EQ(v, sentinel) << "written though declined";
                            continue;
                        }
                        // When taken, the phase ends at the wrapped sum over all n samples,
                        // exactly in double as well as after rounding to float.
                        EXPECT_TRUE(sameFloat((float) phase, (float) KrelixDSP::wrapPhase(start + sum * perSample)));
                        EXPECT_EQ(phase, KrelixDSP::wrapPhase(start + sum * perSample));
                        for (size_t i = 0; i < n; ++i)
                            ASSERT_TRUE(sameFloat(out[i], want[i]))
                                << "element " << i << ": " << out[i] << " for " << want[i];
                        for (size_t i = n; i < n + guard; ++i)
                            ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
                    }
}

// A set's one-pass scaled tanh gives the bits of mul_s, that set's tanh and div_s, at every
// length, in place too, for the waveshaper's strengths and for scales that saturate or overflow.
TEST_P(VectorKernelSet, ScaledTanhGivesTheBitsOfItsSeparatePasses)
{
    // scaledTanh(x) = tanh(scale × x) / divisor.
    if (set->scaledTanh == nullptr)
        GTEST_SKIP() << GetParam().name << " has no one-pass scaled tanh";
    std::vector<float> in = linearRange(-3.0, 3.0, maxFrames);
    std::rotate(in.begin(), in.begin() + 77, in.end());
    const float specials[] = { NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1.0e-40f, 3.0e38f };
    for (size_t k = 0; k < std::size(specials); ++k)
        in[5 + 13 * k] = specials[k];
    // A divisor of tanh(scale) maps x = 1 to 1. A scale of 1e30 takes 3e38 to infinity. A zero
    // divisor gives infinities, and NaN at x = 0.
    const struct
    {
        float scale, divisor;
    } cases[] = { { 0.5f, std::tanh(0.5f) }, { 2.5f, std::tanh(2.5f) }, { 10.5f, 1.0f }, { 1.0e30f, 0.75f },
                  { -3.0f, 0.0f } };
    for (const auto& c : cases)
        for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 17, (size_t) 128, maxFrames })
        {
            SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", divisor " << c.divisor << ", n " << n);
            // want starts as the input, then takes the three passes in place.
            std::vector<float> out(n + guard, sentinel), want(in.begin(), in.begin() + (long) n);
            std::vector<float> inPlace(in.begin(), in.begin() + (long) n);
            set->scaledTanh(in.data(), c.scale, c.divisor, out.data(), n);
            set->scaledTanh(inPlace.data(), c.scale, c.divisor, inPlace.data(), n);
            SignalProcessing::mul_s(want.data(), c.scale, want.data(), n);
            set->tanh(want.data(), want.data(), n);
            SignalProcessing::div_s(want.data(), c.divisor, want.data(), n);
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_TRUE(sameFloat(out[i], want[i])) << "element " << i << ": " << out[i] << " for " << want[i];
                ASSERT_TRUE(sameFloat(inPlace[i], want[i])) << "in place, element " << i;
            }
            for (size_t i = n; i < n + guard; ++i)
                ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
        }
}

// Likewise the tanh curve at per-sample strengths: across the strengths' range and past it, with
// signals that saturate, NaN and infinities in both inputs.
TEST_P(VectorKernelSet, TanhCurveGivesTheBitsOfItsSeparatePasses)
{
    if (set->tanhCurve == nullptr)
        GTEST_SKIP() << GetParam().name << " has no one-pass tanh curve";
    // A strength becomes k = 10 × strength + 0.5, so -0.2 to 1.2 gives k from -1.5 to 12.5; the
    // result is tanh(x k) / tanh(k).
    std::vector<float> in = linearRange(-3.0, 3.0, maxFrames), strength = linearRange(-0.2, 1.2, maxFrames);
    std::rotate(strength.begin(), strength.begin() + 1001, strength.end());
    // A strength of -0.05 brings k to about 0, where tanh(k) becomes a zero or near-zero divisor.
    const float specials[] = { NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1.0e-40f, 3.0e38f, -0.05f };
    for (size_t k = 0; k < std::size(specials); ++k)
    {
        in[5 + 13 * k] = specials[k];
        strength[9 + 17 * k] = specials[k];
    }
    for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 17, (size_t) 128, maxFrames })
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        std::vector<float> out(n + guard, sentinel), k(n), want(n);
        std::vector<float> inPlace(in.begin(), in.begin() + (long) n);
        set->tanhCurve(in.data(), strength.data(), out.data(), n);
        set->tanhCurve(inPlace.data(), strength.data(), inPlace.data(), n);
        SignalProcessing::mul_s_add_s(strength.data(), 10.0f, 0.5f, k.data(), n);
        SignalProcessing::mul(in.data(), k.data(), want.data(), n);
        set->tanh(want.data(), want.data(), n);
        set->tanh(k.data(), k.data(), n);
        SignalProcessing::div(want.data(), k.data(), want.data(), n);
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(sameFloat(out[i], want[i])) << "element " << i << ": " << out[i] << " for " << want[i];
            ASSERT_TRUE(sameFloat(inPlace[i], want[i])) << "in place, element " << i;
        }
        for (size_t i = n; i < n + guard; ++i)
            ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
    }
}

// Likewise the scaled exponential, as pitches turn into Hz: across the notes, past where the
// exponential overflows and underflows, NaN and infinities.
TEST_P(VectorKernelSet, ScaledExpGivesTheBitsOfItsSeparatePasses)
{
    if (set->scaledExp == nullptr)
        GTEST_SKIP() << GetParam().name << " has no one-pass scaled exponential";
    // Pitches reach ±2500. 2500 × 0.0578 ≈ 144 is past 88.7, beyond which exp overflows in float,
    // and exp(-144) falls below the smallest denormal.
    std::vector<float> in = linearRange(-2500.0, 2500.0, maxFrames);
    const float specials[] = { NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 1.0e-40f, 3.0e38f, 69.0f };
    for (size_t k = 0; k < std::size(specials); ++k)
        in[5 + 13 * k] = specials[k];
    // Each pitch becomes noteZero × exp(pitch × semitoneLog). At 69 this comes to about 440 Hz,
    // and at 0 to noteZero, 8.176 Hz.
    const float semitoneLog = 0.0577622652f, noteZero = 8.17579937f;
    for (size_t n : { (size_t) 0, (size_t) 1, (size_t) 7, (size_t) 8, (size_t) 9, (size_t) 17, (size_t) 128, maxFrames })
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        std::vector<float> out(n + guard, sentinel), want(n);
        std::vector<float> inPlace(in.begin(), in.begin() + (long) n);
        set->scaledExp(in.data(), semitoneLog, noteZero, out.data(), n);
        set->scaledExp(inPlace.data(), semitoneLog, noteZero, inPlace.data(), n);
        // mul_s, the set's exp, then mul_s again: the passes scaledExp stands for.
        SignalProcessing::mul_s(in.data(), semitoneLog, want.data(), n);
        set->exp(want.data(), want.data(), n);
        SignalProcessing::mul_s(want.data(), noteZero, want.data(), n);
        for (size_t i = 0; i < n; ++i)
        {
            ASSERT_TRUE(sameFloat(out[i], want[i])) << "element " << i << ": " << out[i] << " for " << want[i];
            ASSERT_TRUE(sameFloat(inPlace[i], want[i])) << "in place, element " << i;
        }
        for (size_t i = n; i < n + guard; ++i)
            ASSERT_EQ(out[i], sentinel) << "written past n at " << i;
    }
}

#if defined(__x86_64__)
// The library's AVX2 tanh, which the AVX2 set's inline one stands for.
extern "C" __m256 Sleef_tanhf8_u35avx2(__m256);

namespace
{
// The target attribute lets this one function use AVX2 intrinsics without building the whole file
// for AVX2. It handles whole groups of 8 only, so check is given multiples of 8.
__attribute__((target("avx2,fma"))) void libraryTanh(const float* a, float* out, size_t n)
{
    for (size_t i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, Sleef_tanhf8_u35avx2(_mm256_loadu_ps(a + i)));
}
} // namespace

// The AVX2 set's tanh gives the bits of the library's, NaN payloads too, across the floats: both
// signs, every binade, the saturation edge, infinities and NaNs.
TEST(SignalProcessing, Avx2TanhGivesTheLibrarysBits)
{
    const VectorKernels* set = VectorKernels::avx2();
    if (set == nullptr)
        GTEST_SKIP() << "avx2 does not run on this build or processor";
    // Inputs go through in chunks of 4096.
    constexpr size_t chunk = 4096;
    std::vector<float> in(chunk), got(chunk), want(chunk);
    auto check = [&](size_t n) {
        // Compares bytes, so NaN payloads and the signs of zero must match too.
        set->tanh(in.data(), got.data(), n);
        libraryTanh(in.data(), want.data(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(float)), 0)
                << "tanh(" << in[i] << "): " << got[i] << " for " << want[i];
    };
    // Every 29th bit pattern (odd, so that every low-bit residue comes round).
    uint64_t bits = 0;
    // Stepping by 29 covers about 1.48e8 of the 2^32 patterns.
    while (bits < (1ull << 32))
    {
        for (size_t i = 0; i < chunk; ++i, bits += 29)
        {
            const uint32_t b = (uint32_t) bits;
            std::memcpy(&in[i], &b, sizeof b);
        }
        check(chunk);
        // A failed ASSERT inside check leaves only the lambda, so the test stops here.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Around the saturation edge and the reduction's steps, densely.
    size_t n = 0;
    // From each edge, x walks up and y walks down one float at a time, taking x and -y. Breaking
    // at each multiple of 800 gives each edge 400 pairs, 4000 values in all, which leaves room for
    // the specials.
    for (float edge : { 8.66434f, 0.34657359f, 0.0f, 1.0f, 4.0f })
        for (float x = edge, y = edge; n + 2 <= chunk - 16; x = std::nextafter(x, INFINITY), y = std::nextafter(y, -INFINITY))
        {
            in[n++] = x;
            in[n++] = -y;
            if (n % 800 == 0)
                break;
        }
    // The specials include -NAN and the smallest denormal, 1e-45.
    const float specials[] = { INFINITY, -INFINITY, NAN, -NAN, FLT_MAX, FLT_MIN, -0.0f, 1.0e-45f };
    for (float v : specials)
        in[n++] = v;
    // 4000 + 8 = 4008 is already a multiple of 8; the trim keeps libraryTanh's whole groups and
    // check's count equal.
    n -= n % 8;
    check(n);
}
#endif

// Test names carry the set's name, as in AllSets/VectorKernelSet.<test>/avx2.
INSTANTIATE_TEST_SUITE_P(AllSets, VectorKernelSet, ::testing::ValuesIn(kernelSets),
                         [](const ::testing::TestParamInfo<KernelSetName>& info) { return std::string(info.param.name); });

// active must be the AVX2 set where it runs, else SSE2, else the portable set.
TEST(SignalProcessing, UsesTheWidestKernelSetTheProcessorRuns)
{
    const VectorKernels* widest = VectorKernels::avx2();
    if (widest == nullptr)
        widest = VectorKernels::sse2();
    if (widest == nullptr)
        widest = VectorKernels::portable();
    EXPECT_EQ(&VectorKernels::active(), widest) << VectorKernels::active().name;
}

// Each operation reaches its own function: a small table through the public operations.
TEST(SignalProcessing, TranscendentalOperationsComputeTheirFunctions)
{
    // 3.14159274 is π in float, where sin is near zero and the 1e-3 floor applies.
    const float in[] = { 0.001f, 0.5f, 1.0f, 2.0f, 3.14159274f, 7.5f, 20.0f };
    const struct
    {
        const char* name;
        void (*op)(const float*, float*, size_t);
        double (*exact)(double);
    } cases[] = {
        { "cos", SignalProcessing::cos, [](double x) { return std::cos(x); } },
        { "sin", SignalProcessing::sin, [](double x) { return std::sin(x); } },
        { "tanh", SignalProcessing::tanh, [](double x) { return std::tanh(x); } },
        { "atan", SignalProcessing::atan, [](double x) { return std::atan(x); } },
        { "exp", SignalProcessing::exp, [](double x) { return std::exp(x); } },
        { "log", SignalProcessing::log, [](double x) { return std::log(x); } },
        { "log_ten", SignalProcessing::log_ten, [](double x) { return std::log10(x); } },
        { "squareRoot", SignalProcessing::squareRoot, [](double x) { return std::sqrt(x); } },
    };
    for (const auto& c : cases)
    {
        float out[7];
        c.op(in, out, 7);
        for (int i = 0; i < 7; ++i)
        {
            const double want = c.exact(in[i]);
            // Relative 1e-6, or absolute 1e-9 where the result is below 1e-3.
            EXPECT_NEAR(out[i], want, std::fmax(std::fabs(want), 1e-3) * accuracyLimit) << c.name << "(" << in[i] << ")";
        }
    }
    float powers[] = { 0.0f, 0.5f, 2.0f, 10.0f };
    const float exponents[] = { 2.0f, 3.0f, 0.5f, 1.0f / 3.0f };
    // In place: 0² = 0, 0.5³ = 0.125, 2^0.5 ≈ 1.414 and 10^(1/3) ≈ 2.154.
    SignalProcessing::pow(powers, exponents, powers, 4);
    EXPECT_EQ(powers[0], 0.0f);
    EXPECT_NEAR(powers[1], 0.125, 0.125 * accuracyLimit);
    EXPECT_NEAR(powers[2], 1.41421356, 1.41421356 * accuracyLimit);
    EXPECT_NEAR(powers[3], 2.15443469, 2.15443469 * accuracyLimit);
    // Squaring 0.125 gives 0.015625. Its tolerance is doubled, because squaring doubles the
    // relative error carried in.
    SignalProcessing::pow_s(powers, 2.0f, powers, 4);
    EXPECT_EQ(powers[0], 0.0f);
    EXPECT_NEAR(powers[1], 0.015625, 0.015625 * 2 * accuracyLimit);
}
