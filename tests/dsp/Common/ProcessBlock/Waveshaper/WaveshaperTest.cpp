/*
 * Tests the Waveshaper: each curve against a double-precision restatement, the constant and
 * per-sample strength paths, the offset and added sine inputs, the post filter that removes the
 * curve's DC, the stepped preparation and filtering used by voices side by side, clean output over
 * every setting, and processing without allocation. Parameters reach process as four
 * ParameterInputs, in the order strength, sine amount, sine frequency and offset, each built from
 * a single value or from a block. shaped() runs one curve at a constant strength, and reference()
 * gives the value each output sample is compared with.
 */
#include "dsp/Common/ProcessBlock/Waveshaper/Waveshaper.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/SteppedSettling.h"

namespace
{
constexpr double pi = 3.14159265358979323846;

// Strength is the first of the four inputs; sine amount, sine frequency and offset are fixed at 0.
WaveshaperParameters withStrength(ParameterInput strength)
{
    return { strength, ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f) };
}

// The curve alone: no post filter, constant strength.
std::vector<float> shaped(int algorithm, float strength, std::vector<float> x, bool positiveSigmoid = false)
{
    Waveshaper shaper(false);
    shaper.init(1, 44100.0);
    shaper.algorithm = algorithm;
    shaper.positiveSigmoid = positiveSigmoid;
    // Shapes x in place on channel 0 and returns the shaped copy.
    shaper.process(x.data(), x.size(), 0, withStrength(ParameterInput::fromValue(strength)));
    return x;
}

// The curves as written, in double precision.
double reference(int algorithm, double s, double x, bool positiveSigmoid)
{
    // Zero counts as positive here; Exp and Pow still give 0 at 0 because their magnitude term is
    // 0 there.
    auto sign = [](double v) { return v < 0.0 ? -1.0 : 1.0; };
    auto clip = [](double v, double lo, double hi) { return std::fmin(std::fmax(v, lo), hi); };
    // Steepness for Tanh and Exp: strength 0 gives 0.5, strength 1 gives 10.5; Exp at strength 0
    // and x = 1 is 1 − e^-0.5 ≈ 0.393469.
    const double k = 10.0 * s + 0.5;
    switch (algorithm)
    {
        case Waveshaper::HardClip: return clip(x, -1, 1);
        // Input is clipped to ±1 first; 0.5 gives 1.5 × (0.5 − 0.125 / 3) = 0.6875 and ±1 gives
        // exactly ±1.
        case Waveshaper::SoftClip: { const double c = clip(x, -1, 1); return 1.5 * (c - c * c * c / 3.0); }
        case Waveshaper::Tanh: return std::tanh(k * x) / std::tanh(k);
        case Waveshaper::Exp: return sign(x) * (1.0 - std::exp(-k * std::fabs(x)));
        case Waveshaper::Sin: return std::sin(pi / 2.0 * x);
        // Chebyshev polynomials of orders 2 to 5 clipped to ±1; order 2 turns silence into -1 and
        // order 4 into +1, which the post filter tests rely on.
        case Waveshaper::PolynomialOrder2: return clip(2 * x * x - 1, -1, 1);
        case Waveshaper::PolynomialOrder3: return clip(4 * std::pow(x, 3) - 3 * x, -1, 1);
        case Waveshaper::PolynomialOrder4: return clip(8 * std::pow(x, 4) - 8 * x * x + 1, -1, 1);
        case Waveshaper::PolynomialOrder5: return clip(16 * std::pow(x, 5) - 20 * std::pow(x, 3) + 5 * x, -1, 1);
        case Waveshaper::Sigmoid:
        {
            // At strength 1 and x = 0.5 the negative form gives 0.5 × 1.98 / 1.0 = 0.99 and the
            // positive form 0.5 × 0.02 / 1.0 = 0.01; at strength 0, c = 0 and x passes through.
            const double c = (positiveSigmoid ? 0.98 : -0.98) * s;
            return x * (1 - c) / (1 + c - 2 * c * std::fabs(x));
        }
        // Exponent 1 − 0.75 × strength: at strength 1 it is 0.25, so 0.0625 maps to 0.5.
        case Waveshaper::Pow: return sign(x) * std::pow(std::fabs(x), 1.0 - 0.75 * s);
        case Waveshaper::Asym1:
        {
            const double g = 6 * s + 1;
            return std::atan(g * x) / (std::atan(g) * (1 + 0.1 * s)) * (1 - 0.15 * s * (1 + std::atan(2 * x + 1) / std::atan(2.0)))
                   + 0.26 * s * (1 - std::cos(6 * pi * clip(x, 0, 1.0 / 3.0)));
        }
        case Waveshaper::KneedLimiter:
        {
            // Level in dBFS, with magnitudes floored at 1e-6 (−120 dB) so a zero sample has a
            // finite logarithm.
            const double level = 20 * std::log10(std::fmax(std::fabs(x), 1e-6));
            if (s <= 0.0) // no knee: a hard limit at 0 dBFS
                return x * std::pow(10.0, -std::fmax(level, 0.0) / 20.0);
            // Strength is the knee's half width in dB: below −s the gain is 0 dB, above +s the
            // output is held at 0 dBFS, and between them the gain is quadratic. With s = 6 and x =
            // 1, level 0 gives −36 / 24 = −1.5 dB, an output of 0.841395.
            const double gain = level < -s ? 0.0 : level > s ? -level : -(level + s) * (level + s) / (4 * s);
            return x * std::pow(10.0, gain / 20.0);
        }
        // Numbers outside the enum leave the input as it is, which the cases for 13 and -1 check.
        default: return x;
    }
}

// n evenly spaced values including both ends; n must be at least 2, or the step divides by zero.
std::vector<float> sweep(float from, float to, size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = from + (to - from) * (float) i / (float) (n - 1);
    return x;
}
} // namespace

TEST(Waveshaper, CurvesMapKnownPoints)
{
    using W = Waveshaper;
    // KneedLimiter takes its strength in dB, so 6 sets a knee from −6 to +6 dBFS; a tolerance of 0
    // requires exact results.
    const struct { int algorithm; float strength; bool positive; float in, out, tolerance; } cases[] = {
        { W::HardClip, 0, false, 1.5f, 1.0f, 0 }, { W::HardClip, 0, false, -3.0f, -1.0f, 0 },
        { W::HardClip, 0, false, 0.3f, 0.3f, 0 },
        { W::SoftClip, 0, false, 1.0f, 1.0f, 1e-6f }, { W::SoftClip, 0, false, 0.5f, 0.6875f, 1e-6f },
        { W::SoftClip, 0, false, 2.0f, 1.0f, 1e-6f }, { W::SoftClip, 0, false, -0.5f, -0.6875f, 1e-6f },
        { W::Tanh, 0, false, 1.0f, 1.0f, 1e-6f }, { W::Tanh, 0, false, -1.0f, -1.0f, 1e-6f },
        { W::Tanh, 1, false, 1.0f, 1.0f, 1e-6f },
        { W::Exp, 0, false, 0.0f, 0.0f, 0 }, { W::Exp, 1, false, 0.0f, 0.0f, 0 },
        { W::Exp, 0, false, 1.0f, 0.393469f, 1e-6f }, { W::Exp, 0, false, -1.0f, -0.393469f, 1e-6f },
        { W::Sin, 0, false, 1.0f, 1.0f, 1e-6f }, { W::Sin, 0, false, 0.5f, 0.707107f, 1e-6f },
        { W::PolynomialOrder2, 0, false, 0.0f, -1.0f, 0 }, { W::PolynomialOrder2, 0, false, 0.5f, -0.5f, 1e-6f },
        { W::PolynomialOrder3, 0, false, 0.5f, -1.0f, 1e-6f }, { W::PolynomialOrder3, 0, false, 1.0f, 1.0f, 1e-6f },
        { W::PolynomialOrder4, 0, false, 0.0f, 1.0f, 0 }, { W::PolynomialOrder4, 0, false, 0.5f, -0.5f, 1e-6f },
        { W::PolynomialOrder5, 0, false, 0.5f, 0.5f, 1e-6f }, { W::PolynomialOrder5, 0, false, 2.0f, 1.0f, 0 },
        { W::Sigmoid, 1, false, 0.5f, 0.99f, 1e-6f }, { W::Sigmoid, 1, true, 0.5f, 0.01f, 1e-6f },
        { W::Sigmoid, 1, false, 1.0f, 1.0f, 1e-6f }, { W::Sigmoid, 1, true, -1.0f, -1.0f, 1e-6f },
        { W::Pow, 1, false, 0.0625f, 0.5f, 1e-6f }, { W::Pow, 1, false, -0.0625f, -0.5f, 1e-6f },
        { W::Pow, 1, false, 0.0f, 0.0f, 0 },
        { W::Asym1, 0, false, 1.0f, 1.0f, 1e-6f }, { W::Asym1, 0, false, -1.0f, -1.0f, 1e-6f },
        { W::Asym1, 1, false, 0.0f, 0.0f, 1e-6f },
        { W::KneedLimiter, 6, false, 0.1f, 0.1f, 1e-6f }, { W::KneedLimiter, 6, false, 1.0f, 0.841395f, 1e-5f },
        { W::KneedLimiter, 6, false, 2.0f, 1.0f, 1e-5f },
        { 13, 0.5f, false, 7.0f, 7.0f, 0 }, { -1, 0.5f, false, -7.0f, -7.0f, 0 },
    };
    for (const auto& c : cases)
    {
        // Each case runs through a fresh shaper, so no filter or sine state carries between cases.
        const float out = shaped(c.algorithm, c.strength, { c.in }, c.positive)[0];
        EXPECT_NEAR(out, c.out, c.tolerance) << "curve " << c.algorithm << " strength " << c.strength << " in " << c.in;
    }
}

TEST(Waveshaper, CurvesFollowTheirFormulasWithConstantAndPerSampleStrength)
{
    const std::vector<float> x = sweep(-1.0f, 1.0f, 401);
    // Walks every enum value from HardClip through KneedLimiter, each at three strengths and both
    // sigmoid signs.
    for (int algorithm = Waveshaper::HardClip; algorithm <= Waveshaper::KneedLimiter; ++algorithm)
        for (bool positive : { false, true })
            for (float s : { 0.0f, 0.3f, 1.0f })
            {
                SCOPED_TRACE(::testing::Message() << "curve " << algorithm << " strength " << s << " positive " << positive);
                // The limiter gets 0, 3.6 and 12 dB of knee rather than the 0..1 range the other
                // curves use.
                const float strength = algorithm == Waveshaper::KneedLimiter ? 12.0f * s : s;
                const std::vector<float> constant = shaped(algorithm, strength, x, positive);

                Waveshaper shaper(false);
                shaper.algorithm = algorithm;
                shaper.positiveSigmoid = positive;
                // A block holding the same strength in every sample sends the second shaper down
                // the per-sample path, whose output must match the constant path as well as the
                // formula.
                std::vector<float> perSample = x, strengths(x.size(), strength);
                shaper.process(perSample.data(), x.size(), 0, withStrength(ParameterInput::fromBuffer(strengths.data())));

                for (size_t i = 0; i < x.size(); ++i)
                {
                    const double expected = reference(algorithm, strength, x[i], positive);
                    // The tolerance grows with the expected magnitude: 2e-5 near 0 and 4e-5 near
                    // ±1.
                    ASSERT_NEAR(constant[i], expected, 2e-5 * (1.0 + std::fabs(expected))) << "at " << x[i];
                    ASSERT_NEAR(perSample[i], constant[i], 2e-5 * (1.0 + std::fabs(expected))) << "at " << x[i];
                }
            }
}

TEST(Waveshaper, PerSampleStrengthAppliesSampleBySample)
{
    for (int algorithm : { Waveshaper::Tanh, Waveshaper::Exp, Waveshaper::Sigmoid, Waveshaper::Pow,
                           Waveshaper::Asym1, Waveshaper::KneedLimiter })
    {
        // Strength ramps 0..1 across the 64 samples while the input stays at 0.4, so sample i must
        // follow strength i alone.
        std::vector<float> strengths = sweep(0.0f, 1.0f, 64), x(64, 0.4f);
        Waveshaper shaper(false);
        shaper.algorithm = algorithm;
        shaper.process(x.data(), 64, 0, withStrength(ParameterInput::fromBuffer(strengths.data())));
        for (size_t i = 0; i < 64; ++i)
            EXPECT_NEAR(x[i], reference(algorithm, strengths[i], 0.4, false), 2e-5) << algorithm << " " << i;
    }
}

TEST(Waveshaper, SigmoidAtStrengthZeroLeavesTheBlockBitExact)
{
    const std::vector<float> x = { 0.1f, 0.123456789f, -0.7f, 0.99999994f, 3.0f, 1e-30f };
    const std::vector<float> zeros(x.size(), 0.0f);
    for (bool positive : { false, true })
    {
        // Compared with ==, so even 3.0 beyond the curve's range and the tiny 1e-30 must come out
        // unchanged, first through the value path and then through the block path.
        EXPECT_EQ(shaped(Waveshaper::Sigmoid, 0.0f, x, positive), x);
        Waveshaper shaper(false);
        shaper.algorithm = Waveshaper::Sigmoid;
        std::vector<float> y = x;
        shaper.process(y.data(), y.size(), 0, withStrength(ParameterInput::fromBuffer(zeros.data())));
        EXPECT_EQ(y, x);
    }
}

// The knee is 4 x strength wide in the divisor: at strength 0 a sample at exactly 0 dBFS used to
// give 0 / 0. The knee now closes into a hard limit at 0 dBFS.
TEST(Waveshaper, KneedLimiterAtStrengthZeroIsAHardLimit)
{
    const std::vector<float> x = { 1.0f, -1.0f, 0.5f, 2.0f, -4.0f, 0.0f };
    // Samples at or below 0 dBFS pass unchanged, 2 and −4 are limited to ±1, and 0 stays 0 because
    // the level's floor keeps it finite.
    const std::vector<float> expected = { 1.0f, -1.0f, 0.5f, 1.0f, -1.0f, 0.0f };
    const std::vector<float> zeros(x.size(), 0.0f);
    const std::vector<float> constant = shaped(Waveshaper::KneedLimiter, 0.0f, x);
    Waveshaper shaper(false);
    shaper.algorithm = Waveshaper::KneedLimiter;
    std::vector<float> perSample = x;
    shaper.process(perSample.data(), x.size(), 0, withStrength(ParameterInput::fromBuffer(zeros.data())));
    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_NEAR(constant[i], expected[i], 1e-5f) << x[i];
        EXPECT_NEAR(perSample[i], expected[i], 1e-5f) << x[i];
    }
}

TEST(Waveshaper, OffsetIsAddedInPercentBeforeTheCurve)
{
    Waveshaper shaper(false);
    shaper.algorithm = Waveshaper::HardClip;
    // Offsets are percent of full scale: 0.7 + 0.5 = 1.2 clips to 1, −0.2 − 1.0 = −1.2 clips to
    // −1, and 0 + 0.25 stays 0.25.
    std::vector<float> x = { 0.7f, -0.2f, 0.0f }, offsets = { 50.0f, -100.0f, 25.0f };
    WaveshaperParameters p = withStrength(ParameterInput::fromValue(0.0f));
    p.offset = ParameterInput::fromBuffer(offsets.data());
    shaper.process(x.data(), 3, 0, p);
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(x[1], -1.0f);
    EXPECT_FLOAT_EQ(x[2], 0.25f);

    std::vector<float> y = { 0.1f };
    p.offset = ParameterInput::fromValue(-30.0f);
    shaper.process(y.data(), 1, 0, p);
    // A constant −30 % moves 0.1 to −0.2, which HardClip passes through.
    EXPECT_FLOAT_EQ(y[0], -0.2f);
}

TEST(Waveshaper, AddedSineRidesOnTheShapedSignalExceptForHardClip)
{
    std::vector<float> amount(8, 0.5f), frequency(8, 0.2f);
    for (int algorithm : { Waveshaper::HardClip, Waveshaper::SoftClip })
        for (bool asBuffers : { true, false })
        {
            Waveshaper shaper(false);
            shaper.algorithm = algorithm;
            shaper.addSine = true;
            WaveshaperParameters p = withStrength(ParameterInput::fromValue(0.0f));
            // The ripple reads its blocks whatever useBuffer says; plain values serve when none are given.
            p.sineAmount = asBuffers ? ParameterInput { 9.0f, amount.data(), false } : ParameterInput::fromValue(0.5f);
            p.sineFrequency = asBuffers ? ParameterInput { 9.0f, frequency.data(), false } : ParameterInput::fromValue(0.2f);
            std::vector<float> x(8, 0.5f);
            shaper.process(x.data(), 8, 0, p);
            // Soft clip turns 0.5 into 0.6875, which gets a ripple of 0.3 × amount × sin(5π ×
            // 0.6875 × (5 × 0.2 + 0.1)); the ripple depends on the shaped value, not on time, so
            // any sample of the constant block serves. Had the 9.0f values been read, the result
            // would differ.
            const double curve = algorithm == Waveshaper::HardClip ? 0.5 : 0.6875;
            const double expected =
                algorithm == Waveshaper::HardClip ? curve : curve + 0.3 * 0.5 * std::sin(5.0 * pi * curve * (5.0 * 0.2 + 0.1));
            EXPECT_NEAR(x[3], expected, 1e-6) << algorithm << " " << asBuffers;
        }
}

// A ripple of depth 0, as a value or as a block, leaves the curve's output as it is.
TEST(Waveshaper, AnAddedSineOfDepthZeroChangesNothing)
{
    std::vector<float> zero(64, 0.0f), frequency(64, 0.3f), input(64);
    // Peaks reach 1.5, so the soft clip also works in its saturated range.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 1.5f * (float) std::sin(0.37 * (double) i);
    for (bool asBuffers : { true, false })
    {
        std::vector<float> plain = input, rippled = input;
        Waveshaper a(false), b(false);
        a.algorithm = b.algorithm = Waveshaper::SoftClip;
        b.addSine = true;
        WaveshaperParameters p = withStrength(ParameterInput::fromValue(0.0f));
        p.sineAmount = asBuffers ? ParameterInput::fromBuffer(zero.data()) : ParameterInput::fromValue(0.0f);
        p.sineFrequency = ParameterInput::fromBuffer(frequency.data());
        a.process(plain.data(), 64, 0, p);
        b.process(rippled.data(), 64, 0, p);
        // Exact equality: a ripple of depth 0 must not change a single bit.
        EXPECT_EQ(plain, rippled) << asBuffers;
    }
}

TEST(Waveshaper, PostFilterRemovesTheDcOfTheCurve)
{
    Waveshaper shaper(true);
    shaper.init(1, 44100.0);
    shaper.algorithm = Waveshaper::PolynomialOrder2; // silence becomes -1
    std::vector<float> silence(44100, 0.0f);
    // Fed in blocks of 4096, so the filter state has to carry from one call to the next.
    for (size_t start = 0; start < silence.size(); start += 4096)
        shaper.process(silence.data() + start, std::min<size_t>(4096, silence.size() - start), 0,
                       withStrength(ParameterInput::fromValue(0.0f)));
    // The first sample keeps the curve's −1; after one second of input the DC has decayed below
    // 0.01.
    EXPECT_NEAR(silence[0], -1.0f, 0.01f);
    EXPECT_LT(std::fabs(silence.back()), 0.01f);
    EXPECT_TRUE(isCleanAudio(silence.data(), silence.size()));
}

TEST(Waveshaper, PrepareSettlesEveryChannelOnTheCurvesSilence)
{
    Waveshaper shaper(true);
    shaper.init(2, 48000.0);
    shaper.algorithm = Waveshaper::PolynomialOrder4; // silence becomes +1
    const WaveshaperParameters p = withStrength(ParameterInput::fromValue(0.0f));
    // Settles the post filter on the output the curve gives for silence, +1 here, so the first
    // block starts without a step.
    shaper.prepare(p);
    // Constructed with true, the shaper still has its post filter on after prepare.
    EXPECT_TRUE(shaper.postFilterOn);
    for (unsigned long channel : { 0ul, 1ul })
    {
        std::vector<float> silence(256, 0.0f);
        shaper.process(silence.data(), 256, channel, p);
        EXPECT_LT(peakOf(silence.data(), 256), 0.1f) << channel; // no step of 1 at the start
        EXPECT_LT(largestStep(silence.data(), 256), 1e-3f) << channel;
    }
}

// The voices prepare their waveshapers, and run their post filters, side by side: in steps, each
// waveshaper ends where prepare and process leave it, from any history, note after note, whether
// the settings stay (the level of silence is then remembered) or one of them moves. The lanes
// settle step by step here, as prepare does (their closed form is bounded with the lanes').
TEST(Waveshaper, PreparingAndFilteringInStepsIsPrepareAndProcess)
{
    const SteppedSettling stepped;
    const int curves[] = { Waveshaper::PolynomialOrder2, Waveshaper::Tanh, Waveshaper::PolynomialOrder4,
                           Waveshaper::Exp, Waveshaper::Asym1 };
    // whole goes through prepare and process; steps through the same work split into curve, lanes
    // and finishing calls.
    std::vector<Waveshaper> whole(5), steps(5);
    for (size_t k = 0; k < 5; ++k)
        for (Waveshaper* shaper : { &whole[k], &steps[k] })
        {
            shaper->init(1, 48000.0);
            shaper->postFilterOn = true;
            shaper->algorithm = curves[k];
            // Each shaper gets a different ramp, so their filter states all differ when the first
            // note begins.
            std::vector<float> history = sweep(-0.5f, 0.3f * (float) k, 700); // leaves the post filter moving
            shaper->process(history.data(), history.size(), 0, withStrength(ParameterInput::fromValue(0.3f)));
        }
    const std::vector<float> strengths(300, 0.2f), offsets(300, 7.0f), moreOffset(300, 9.0f);
    WaveshaperParameters p = withStrength(ParameterInput::fromValue(0.2f));
    p.offset = ParameterInput::fromValue(7.0f);
    struct Note
    {
        const char* change;
        std::function<void(WaveshaperParameters&, Waveshaper&)> apply;
    };
    // Changes build on each other: whatever a note does to p or to the shapers stays for every
    // later note.
    const Note notes[] = {
        { "first", [](WaveshaperParameters&, Waveshaper&) {} },
        { "the same settings", [](WaveshaperParameters&, Waveshaper&) {} },
        { "the offset as a block of its value", [&](WaveshaperParameters& q, Waveshaper&) { q.offset = ParameterInput::fromBuffer(offsets.data()); } },
        { "another offset", [&](WaveshaperParameters& q, Waveshaper&) { q.offset = ParameterInput::fromBuffer(moreOffset.data()); } },
        { "the strength as a held block", [&](WaveshaperParameters& q, Waveshaper&) { q.strength = ParameterInput::fromHeldBuffer(strengths.data()); } },
        { "another curve", [](WaveshaperParameters&, Waveshaper& s) { s.algorithm = (s.algorithm + 3) % (Waveshaper::KneedLimiter + 1); } },
        { "a sine of depth", [](WaveshaperParameters& q, Waveshaper& s) { s.addSine = true; q.sineAmount = ParameterInput::fromValue(0.5f); } },
    };
    for (const Note& note : notes)
    {
        SCOPED_TRACE(note.change);
        std::vector<SignalProcessing::BiquadLane> lanes;
        std::vector<std::vector<float>> a, b;
        for (size_t k = 0; k < 5; ++k)
        {
            // Assigning the same input to p twice leaves it as once, so applying each note to both
            // shapers is harmless; the curve change is meant for each shaper.
            note.apply(p, whole[k]);
            note.apply(p, steps[k]);
            whole[k].prepare(p);
            steps[k].beginPreparation(p);
            // Channel 0's preparation lane is gathered so all five shapers settle in one
            // biquadLanes call.
            lanes.push_back(steps[k].preparationLane(0));
            // The level settled on is what the curve makes of silence now, remembered or not.
            Waveshaper fresh(false);
            fresh.algorithm = steps[k].algorithm;
            fresh.addSine = steps[k].addSine;
            float silence = 0.0f;
            fresh.shape(&silence, 1, p);
            EXPECT_EQ(std::memcmp(lanes.back().in, &silence, sizeof silence), 0) << curves[k];
        }
        // All lanes run for preparationFrames, the settling length that prepare uses.
        SignalProcessing::biquadLanes(lanes.data(), lanes.size(), Waveshaper::preparationFrames);
        lanes.clear();
        for (size_t k = 0; k < 5; ++k)
        {
            // Called only after the lanes have run, to complete channel 0's preparation before
            // shaping.
            steps[k].finishPreparation(0);
            a.push_back(sweep(-1.0f, 1.0f, 300));
            b.push_back(a.back());
            whole[k].process(a[k].data(), 300, 0, p);
            // shape applies only the curve; postFilterLane then sets up a lane over b and must
            // report the post filter as on.
            steps[k].shape(b[k].data(), 300, p);
            SignalProcessing::BiquadLane lane;
            ASSERT_TRUE(steps[k].postFilterLane(b[k].data(), 0, lane));
            lanes.push_back(lane);
        }
        // One call filters all 300 frames of the five lanes; finishPostFilter then closes the
        // step, and the result must equal process bit for bit.
        SignalProcessing::biquadLanes(lanes.data(), lanes.size(), 300);
        for (size_t k = 0; k < 5; ++k)
        {
            steps[k].finishPostFilter(0);
            EXPECT_EQ(a[k], b[k]) << curves[k];
        }
    }
}

// A tanh curve whose strength block holds one value throughout takes that value's path: the bits
// must be those of the block, held or not.
TEST(Waveshaper, TanhStrengthOfOneValueGivesTheBitsOfItsBlock)
{
    const std::vector<float> x = sweep(-2.0f, 2.0f, 301), strengths(x.size(), 0.37f);
    std::vector<float> moving = strengths;
    // Only the last sample moves, so the whole block takes the per-sample path while its first 300
    // samples hold one value.
    moving.back() = 0.38f; // moves at its last sample only
    const std::vector<float>* blocks[] = { &strengths, &moving };
    for (const std::vector<float>* block : blocks)
    {
        Waveshaper shaper(false);
        shaper.algorithm = Waveshaper::Tanh;
        std::vector<float> unheld = x, expected = x;
        shaper.process(unheld.data(), x.size(), 0, withStrength(ParameterInput::fromBuffer(block->data())));
        // The per-sample path, one sample at a time.
        for (size_t i = 0; i < x.size(); ++i)
            shaper.process(&expected[i], 1, 0, withStrength(ParameterInput::fromBuffer(block->data() + i)));
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(std::memcmp(&unheld[i], &expected[i], sizeof(float)), 0) << i;
    }
}

TEST(Waveshaper, EveryCurveAndStrengthGivesCleanOutput)
{
    std::vector<float> signal(4096);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) std::sin(2.0 * pi * 110.0 * (double) i / 44100.0) * (float) i / 4096.0f;
    // Exact zeros of both signs and exact ±1 at fixed places.
    signal[7] = 0.0f;
    signal[8] = -0.0f;
    signal[9] = 1.0f;
    signal[10] = -1.0f;
    std::vector<float> amount(4096, 1.0f), frequency(4096, 1.0f);
    // −1 and 13 lie outside the enum and take the pass-through path.
    for (int algorithm = -1; algorithm <= 13; ++algorithm)
        for (float s : { 0.0f, 0.001f, 0.5f, 1.0f })
            for (float offset : { -100.0f, 0.0f, 100.0f })
                for (bool perSample : { false, true })
                {
                    // The sigmoid shapes phases, which never leave 0..1: past 1.01 its positive
                    // form reaches its pole.
                    if (algorithm == Waveshaper::Sigmoid && offset != 0.0f)
                        continue;
                    Waveshaper shaper(true);
                    shaper.init(1, 44100.0);
                    shaper.algorithm = algorithm;
                    shaper.addSine = true;
                    // The positive sigmoid is used only at offset 0; the other curves run with it
                    // at that offset and with the negative form at the others.
                    shaper.positiveSigmoid = offset == 0.0f;
                    // The limiter's knee reaches 24 dB here.
                    const float strength = algorithm == Waveshaper::KneedLimiter ? 24.0f * s : s;
                    std::vector<float> strengths(4096, strength);
                    const WaveshaperParameters p { perSample ? ParameterInput::fromBuffer(strengths.data())
                                                             : ParameterInput::fromValue(strength),
                                                   ParameterInput::fromBuffer(amount.data()),
                                                   ParameterInput::fromBuffer(frequency.data()),
                                                   ParameterInput::fromValue(offset) };
                    shaper.prepare(p);
                    std::vector<float> x = signal;
                    shaper.process(x.data(), 4096, 0, p);
                    ASSERT_TRUE(isCleanAudio(x.data(), x.size()))
                        << "curve " << algorithm << " strength " << strength << " offset " << offset;
                    // Output must stay below 4, even with an offset of ±100 % and a full-depth
                    // sine added.
                    EXPECT_LT(peakOf(x.data(), x.size()), 4.0f);
                }
}

TEST(Waveshaper, ProcessAndClearDoNotAllocate)
{
    Waveshaper shaper(true);
    shaper.init(2, 44100.0);
    shaper.addSine = true;
    // One block serves all four inputs: strength 0.5, sine amount 0.5, sine frequency 0.5 and an
    // offset of 0.5 %.
    std::vector<float> x(4096, 0.3f), s(4096, 0.5f);
    const WaveshaperParameters p { ParameterInput::fromBuffer(s.data()), ParameterInput::fromBuffer(s.data()),
                                   ParameterInput::fromBuffer(s.data()), ParameterInput::fromBuffer(s.data()) };
    AllocationCounter counter;
    // Channel 1 is the second of the two set up by init, and the loop covers algorithms 0 to 12.
    for (int algorithm = 0; algorithm <= 12; ++algorithm)
    {
        shaper.algorithm = algorithm;
        shaper.process(x.data(), 4096, 1, p);
    }
    shaper.clear();
    EXPECT_EQ(counter.count(), 0u);
}
