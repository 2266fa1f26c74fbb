/*
 * Computes the five coefficients of one biquad section by prewarping the cutoff into k = tan(pi f
 * / fs) and forming each type's numerator and denominator, both normalised so that a0 = 1.
 * magnitudeForFrequency then evaluates the section those coefficients define on the unit circle.
 * The power that turns resonance into Q is cached against the resonance's bit pattern, so a design
 * with a held resonance and a moving cutoff skips it. The cut forms of the peak and the shelves
 * swap numerator and denominator of the matching boost form, so a cut of g dB is the exact inverse
 * of a boost of g dB.
 */
#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sqrtTwo = 1.41421356237309504880;
} // namespace

void BiquadCoefficients::calculateParams(float frequency, float resonance, float gain, BiquadFilterType type)
{
    // At fs = 48000 any request above 0.49 * 48000 = 23520 Hz is designed at 23520 Hz.
    const double f = std::min((double) frequency, highestFrequencyRatio * (double) sampleRate);
    // The division is done in double and only the tangent in float; at f = fs / 4, k = tan(pi / 4)
    // = 1.
    const float k = std::tan((float) (f * pi / (double) sampleRate));
    const float kk = k * k;
    uint32_t resonanceBits = 0;
    // Comparing bits rather than values means -0.0 and 0.0 count as different resonances, and a
    // repeated NaN counts as the same one.
    std::memcpy(&resonanceBits, &resonance, sizeof resonanceBits);
    if (!qKnown || resonanceBits != qResonanceBits)
    {
        // Q = 10^(resonance / 20): 0 dB gives Q = 1, and 6 dB gives a Q of about 2.
        qOfResonance = std::pow(10.0f, resonance * 0.05f);
        qResonanceBits = resonanceBits;
        qKnown = true;
    }
    const float q = qOfResonance;
    // Only the peak and the shelves read v.
    const bool gained = type == BiquadFilterType::Peak || type == BiquadFilterType::LowShelf
                        || type == BiquadFilterType::HighShelf;
    // The sign of the dB value is handled by cut below, so v is always at least 1; for example, a
    // gain of -6 dB gives v of about 2.
    const float v =
        gained ? std::pow(10.0f, std::fabs(type == BiquadFilterType::Peak ? gain : resonance) / 20.0f) : 1.0f;
    // This normaliser is shared by every form whose denominator is 1 + k/q + k².
    const float n = 1.0f / (1.0f + k / q + kk);
    // A value of exactly 0 dB takes the boost branch, where v = 1 makes the numerator equal to the
    // denominator, so the filter is flat.
    const bool cut = (type == BiquadFilterType::Peak ? gain : resonance) < 0.0f;

    switch (type)
    {
        case BiquadFilterType::LowPass:
            b0 = kk * n;
            b1 = 2.0f * b0;
            b2 = b0;
            a1 = 2.0f * (kk - 1.0f) * n;
            a2 = (1.0f - k / q + kk) * n;
            break;
        case BiquadFilterType::HighPass:
            b0 = n;
            b1 = -2.0f * n;
            b2 = n;
            a1 = 2.0f * (kk - 1.0f) * n;
            a2 = (1.0f - k / q + kk) * n;
            break;
        case BiquadFilterType::BandPass:
            b0 = k / q * n;
            b1 = 0.0f;
            b2 = -b0;
            a1 = 2.0f * (kk - 1.0f) * n;
            a2 = (1.0f - k / q + kk) * n;
            break;
        case BiquadFilterType::Notch:
            b0 = (1.0f + kk) * n;
            b1 = 2.0f * (kk - 1.0f) * n;
            b2 = b0;
            a1 = b1;
            a2 = (1.0f - k / q + kk) * n;
            break;
        case BiquadFilterType::Peak:
            if (!cut)
            {
                b0 = (1.0f + v * k / q + kk) * n;
                b1 = 2.0f * (kk - 1.0f) * n;
                b2 = (1.0f - v * k / q + kk) * n;
                a1 = b1;
                a2 = (1.0f - k / q + kk) * n;
            }
            else
            {
                // The boost numerator becomes the denominator here, so this normaliser uses v.
                const float m = 1.0f / (1.0f + v * k / q + kk);
                b0 = (1.0f + k / q + kk) * m;
                b1 = 2.0f * (kk - 1.0f) * m;
                b2 = (1.0f - k / q + kk) * m;
                a1 = b1;
                a2 = (1.0f - v * k / q + kk) * m;
            }
            break;
        case BiquadFilterType::LowShelf:
        case BiquadFilterType::HighShelf:
        {
            // The shelves' slope is fixed; their gain comes from the resonance argument.
            const float rootTwoK = (float) (sqrtTwo * k);
            // The shelves' gain enters through sqrt(2v)·k and v·k², while their denominator keeps
            // the fixed slope term sqrt(2)·k.
            const float rootTwoVK = (float) (std::sqrt(2.0 * v) * k);
            const float r = 1.0f / (1.0f + rootTwoK + kk);
            if (type == BiquadFilterType::LowShelf && !cut)
            {
                b0 = (1.0f + rootTwoVK + v * kk) * r;
                b1 = 2.0f * (v * kk - 1.0f) * r;
                b2 = (1.0f - rootTwoVK + v * kk) * r;
                a1 = 2.0f * (kk - 1.0f) * r;
                a2 = (1.0f - rootTwoK + kk) * r;
            }
            else if (type == BiquadFilterType::LowShelf)
            {
                const float m = 1.0f / (1.0f + rootTwoVK + v * kk);
                b0 = (1.0f + rootTwoK + kk) * m;
                b1 = 2.0f * (kk - 1.0f) * m;
                b2 = (1.0f - rootTwoK + kk) * m;
                a1 = 2.0f * (v * kk - 1.0f) * m;
                a2 = (1.0f - rootTwoVK + v * kk) * m;
            }
            else if (!cut)
            {
                b0 = (v + rootTwoVK + kk) * r;
                b1 = 2.0f * (kk - v) * r;
                b2 = (v - rootTwoVK + kk) * r;
                a1 = 2.0f * (kk - 1.0f) * r;
                a2 = (1.0f - rootTwoK + kk) * r;
            }
            else
            {
                const float m = 1.0f / (v + rootTwoVK + kk);
                b0 = (1.0f + rootTwoK + kk) * m;
                b1 = 2.0f * (kk - 1.0f) * m;
                b2 = (1.0f - rootTwoK + kk) * m;
                a1 = 2.0f * (kk - v) * m;
                a2 = (v - rootTwoVK + kk) * m;
            }
            break;
        }
        case BiquadFilterType::AllPass:
            b0 = (1.0f - k / q + kk) * n;
            b1 = 2.0f * (kk - 1.0f) * n;
            b2 = (1.0f + k / q + kk) * n;
            a1 = b1;
            a2 = b0;
            break;
        // The coefficients of the previous design stay in place.
        default: break;
    }
}

// This evaluates (b0 z² + b1 z + b2) / (z² + a1 z + a2) at z = e^{j pi x}, using the double-angle
// identities to get z². At x = 0 it reduces to (b0 + b1 + b2) / (1 + a1 + a2), the DC gain. At x =
// 1 it reduces to (b0 - b1 + b2) / (1 - a1 + a2), the gain at Nyquist.
double BiquadCoefficients::magnitudeForFrequency(double x) const
{
    const double w = pi * x;
    const double c = std::cos(w), s = std::sin(w);
    const double c2 = c * c - s * s, s2 = 2.0 * s * c;
    const double numeratorRe = b0 * c2 + b1 * c + b2, numeratorIm = b0 * s2 + b1 * s;
    const double denominatorRe = c2 + a1 * c + a2, denominatorIm = s2 + a1 * s;
    return std::hypot(numeratorRe, numeratorIm) / std::hypot(denominatorRe, denominatorIm);
}
