/*
 * Checks the BiquadCoefficients that design() fills by setting sampleRate and then calling
 * calculateParams with a cutoff, a resonance in dB, a gain in dB and a type, producing b0, b1, b2,
 * a1 and a2. magnitudeForFrequency takes a frequency as a fraction of Nyquist, which at() derives
 * from hertz. The tests compare that magnitude with known levels and with the transfer function
 * evaluated directly, and compare a reused object's coefficients bit for bit with those of a fresh
 * design. Further tests hold the design below 0.49 times the rate, keep the coefficients on an
 * unknown type and make shelves ignore the gain argument.
 */
#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"

#include <cmath>
#include <complex>
#include <cstring>

#include <gtest/gtest.h>

namespace
{
constexpr float sampleRate = 44100.0f;
constexpr double pi = 3.14159265358979323846;

// sampleRate must be set before calculateParams, because the design depends on it. The rate
// argument lets a test design at rates other than 44100.
BiquadCoefficients design(BiquadFilterType type, float frequency, float resonance, float gain, float rate = sampleRate)
{
    BiquadCoefficients c;
    c.sampleRate = rate;
    c.calculateParams(frequency, resonance, gain, type);
    return c;
}

// Converts hertz to a fraction of Nyquist: 1000 Hz at 44100 gives 1000 / 22050, about 0.0454, and
// 22050 Hz gives 1.
double at(const BiquadCoefficients& c, double hz) { return c.magnitudeForFrequency(hz / (c.sampleRate / 2.0)); }

double decibels(double v) { return 20.0 * std::log10(v); }

// Poles strictly inside the unit circle: the stability triangle of a second-order denominator.
bool isStable(const BiquadCoefficients& c)
{
    return std::isfinite(c.a1) && std::isfinite(c.a2) && std::fabs(c.a2) < 1.0f && std::fabs(c.a1) < 1.0f + c.a2;
}
} // namespace

TEST(BiquadCoefficients, MagnitudePerTypeAtKnownFrequencies)
{
    using T = BiquadFilterType;
    // Resonance in dB sets Q as 10^(dB/20), so -3 gives 0.70795 and 6 gives 1.99526. A Peak gain
    // of 12 dB gives 3.98107 at its centre.
    const struct { T type; float frequency, resonance, gain; double hz, expected, tolerance; } cases[] = {
        { T::LowPass, 1000, -3, 0, 0.0, 1.0, 1e-5 },
        { T::LowPass, 1000, -3, 0, 1000.0, 0.70795, 1e-4 }, // |H| at the cutoff is Q
        { T::LowPass, 1000, 6, 0, 1000.0, 1.99526, 2e-4 },
        { T::LowPass, 1000, -3, 0, 10000.0, 0.0068, 2e-4 },
        { T::LowPass, 1000, -3, 0, 22050.0, 0.0, 1e-6 },
        { T::HighPass, 1000, -3, 0, 0.0, 0.0, 1e-9 },
        { T::HighPass, 1000, -3, 0, 1000.0, 0.70795, 1e-4 },
        { T::HighPass, 1000, -3, 0, 100.0, 0.00997, 1e-4 },
        { T::HighPass, 1000, -3, 0, 22050.0, 1.0, 1e-5 },
        { T::BandPass, 2000, 0, 0, 2000.0, 1.0, 1e-5 },
        { T::BandPass, 2000, 0, 0, 0.0, 0.0, 1e-9 },
        { T::Notch, 2000, 0, 0, 2000.0, 0.0, 1e-3 },
        { T::Notch, 2000, 0, 0, 0.0, 1.0, 1e-5 },
        { T::Peak, 3000, 0, 12, 3000.0, 3.98107, 1e-3 },
        { T::Peak, 3000, 0, -12, 3000.0, 0.25119, 1e-4 },
        { T::Peak, 3000, 0, 12, 10.0, 1.0, 1e-3 },
        { T::LowShelf, 500, 6, -40, 0.0, 1.99526, 1e-4 }, // the shelf gain comes from the resonance
        { T::LowShelf, 500, 6, 40, 20000.0, 1.0, 1e-3 },
        { T::LowShelf, 500, -6, 0, 0.0, 0.50119, 1e-4 },
        { T::HighShelf, 5000, 6, 0, 22050.0, 1.99526, 1e-4 },
        { T::HighShelf, 5000, -6, 0, 22050.0, 0.50119, 1e-4 },
        { T::HighShelf, 5000, 6, 0, 0.0, 1.0, 1e-5 },
        { T::AllPass, 1000, 3, 0, 300.0, 1.0, 1e-5 },
        { T::AllPass, 1000, 3, 0, 15000.0, 1.0, 1e-5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << (int) c.type << " at " << c.hz << " Hz");
        EXPECT_NEAR(at(design(c.type, c.frequency, c.resonance, c.gain), c.hz), c.expected, c.tolerance);
    }
}

TEST(BiquadCoefficients, PeakWithoutGainIsFlat)
{
    for (float frequency : { 50.0f, 1000.0f, 15000.0f })
        for (float resonance : { -12.0f, 0.0f, 12.0f })
        {
            const BiquadCoefficients c = design(BiquadFilterType::Peak, frequency, resonance, 0.0f);
            // With 0 dB gain the Peak design's numerator equals its denominator, so b0 is 1 and
            // b1, b2 match a1, a2 for any cutoff or resonance. Here k is tan(pi f / rate) and q is
            // the Q from dB.
            const float k = std::tan((float) (frequency * pi / sampleRate)), q = std::pow(10.0f, resonance / 20.0f);
            EXPECT_NEAR(c.b0, (1.0f + k / q + k * k) / (1.0f + k / q + k * k), 1e-6f);
            EXPECT_FLOAT_EQ(c.b1, c.a1);
            EXPECT_FLOAT_EQ(c.b2, c.a2);
            for (double x : { 0.0, 0.01, 0.3, 0.7, 1.0 })
                EXPECT_NEAR(c.magnitudeForFrequency(x), 1.0, 1e-5) << frequency << " " << resonance << " " << x;
        }
}

TEST(BiquadCoefficients, ShelfGainIgnoresTheGainArgument)
{
    for (float gain : { -24.0f, 0.0f, 24.0f })
    {
        // A frequency of 1e-6 of Nyquist stands for DC and 1.0 for Nyquist itself. Each shelf
        // reaches its resonance in dB, 6 or -9, whatever the gain.
        EXPECT_NEAR(decibels(design(BiquadFilterType::LowShelf, 300.0f, 6.0f, gain).magnitudeForFrequency(1e-6)), 6.0, 1e-3);
        EXPECT_NEAR(decibels(design(BiquadFilterType::HighShelf, 3000.0f, -9.0f, gain).magnitudeForFrequency(1.0)), -9.0, 1e-3);
    }
}

// Designing at or above half the sample rate put tan() at or past its pole: infinite or
// negative coefficients and a filter that blows up. The design now stops at 0.49 x the rate.
TEST(BiquadCoefficients, FrequencyStaysBelowNyquist)
{
    // Every type value from 0 to 7 is tried. At 22050 Hz the limit is 0.49 x 22050 = 10804.5 Hz,
    // so even a 20000 Hz request is clamped there.
    for (float rate : { 22050.0f, 32000.0f, 44100.0f })
        for (float frequency : { 0.49f * rate, 0.5f * rate, 0.7f * rate, 20000.0f, 1e9f })
            for (int type = 0; type < 8; ++type)
            {
                SCOPED_TRACE(::testing::Message() << rate << " Hz, " << frequency << " Hz, type " << type);
                const BiquadCoefficients c = design((BiquadFilterType) type, frequency, 3.0f, 6.0f, rate);
                // This is the reference design at min(frequency, 0.49 x rate). For example, a 1e9
                // Hz request at 44100 must match the 21609 Hz design to within 1e-4 of its size.
                const BiquadCoefficients limit = design((BiquadFilterType) type, std::min(frequency, 0.49f * rate), 3.0f, 6.0f, rate);
                EXPECT_TRUE(isStable(c));
                for (float v : { c.b0, c.b1, c.b2 })
                    EXPECT_TRUE(std::isfinite(v));
                EXPECT_NEAR(c.b0, limit.b0, 1e-4f * std::fabs(limit.b0));
                EXPECT_NEAR(c.a1, limit.a1, 1e-4f * std::fabs(limit.a1));
            }
}

TEST(BiquadCoefficients, UnknownTypeLeavesTheCoefficients)
{
    BiquadCoefficients c = design(BiquadFilterType::LowPass, 1000.0f, 0.0f, 0.0f);
    const BiquadCoefficients before = c;
    // 8 and -1 lie outside the type values designed elsewhere, and neither call may change any of
    // the five low-pass coefficients.
    c.calculateParams(3000.0f, 3.0f, 3.0f, (BiquadFilterType) 8);
    c.calculateParams(3000.0f, 3.0f, 3.0f, (BiquadFilterType) -1);
    EXPECT_EQ(c.b0, before.b0);
    EXPECT_EQ(c.b1, before.b1);
    EXPECT_EQ(c.b2, before.b2);
    EXPECT_EQ(c.a1, before.a1);
    EXPECT_EQ(c.a2, before.a2);
}

// One object designs over and over (a voice's filter); what it designed before must not show in
// the next design, whose bits are those of a fresh object's.
TEST(BiquadCoefficients, ADesignHasTheBitsOfAFreshOneWhateverCameBefore)
{
    struct Step
    {
        BiquadFilterType type;
        float frequency, resonance, gain;
    };
    // Consecutive steps mostly change one input at a time, down to resonance going from -0.0 to
    // 0.0, so anything carried over from the previous design would show.
    const Step steps[] = { { BiquadFilterType::LowPass, 1000.0f, 3.0f, 0.0f },
                           { BiquadFilterType::LowPass, 1200.0f, 3.0f, 0.0f },
                           { BiquadFilterType::LowPass, 1200.0f, -2.5f, 0.0f },
                           { BiquadFilterType::Peak, 800.0f, -2.5f, 6.0f },
                           { BiquadFilterType::LowShelf, 800.0f, 4.0f, 6.0f },
                           { BiquadFilterType::HighPass, 5000.0f, 4.0f, 0.0f },
                           { BiquadFilterType::HighPass, 5000.0f, -0.0f, 0.0f },
                           { BiquadFilterType::HighPass, 5000.0f, 0.0f, 0.0f } };
    BiquadCoefficients reused;
    reused.sampleRate = sampleRate;
    for (const Step& step : steps)
    {
        reused.calculateParams(step.frequency, step.resonance, step.gain, step.type);
        const BiquadCoefficients fresh = design(step.type, step.frequency, step.resonance, step.gain);
        const float got[5] = { reused.b0, reused.b1, reused.b2, reused.a1, reused.a2 };
        const float expected[5] = { fresh.b0, fresh.b1, fresh.b2, fresh.a1, fresh.a2 };
        // memcmp compares bit patterns, so it tells -0.0 from 0.0 where a float comparison would
        // not.
        EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0)
            << (int) step.type << " " << step.frequency << " " << step.resonance;
    }
}

TEST(BiquadCoefficients, MagnitudeMatchesTheTransferFunction)
{
    const BiquadCoefficients c = design(BiquadFilterType::Peak, 2500.0f, 4.0f, -7.0f);
    for (double x : { 0.02, 0.2, 0.5, 0.9 })
    {
        // z = e^(i pi x) is the unit-circle point for x of Nyquist. H is the b terms over 1 plus
        // the a terms, in powers of 1/z and computed in double, and the 1e-12 tolerance requires
        // the method to agree to double precision.
        const std::complex<double> z = std::polar(1.0, pi * x);
        const std::complex<double> h = ((double) c.b0 + (double) c.b1 / z + (double) c.b2 / (z * z))
                                       / (1.0 + (double) c.a1 / z + (double) c.a2 / (z * z));
        EXPECT_NEAR(c.magnitudeForFrequency(x), std::abs(h), 1e-12) << x;
    }
}
