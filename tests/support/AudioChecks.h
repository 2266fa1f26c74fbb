#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

// What a listener must never get: NaN, infinity, or subnormal values (which stall the CPU).
inline ::testing::AssertionResult isCleanAudio(const float* samples, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float v = samples[i];
        if (std::isnan(v) || std::isinf(v))
            return ::testing::AssertionFailure() << "non-finite sample " << v << " at " << i;
        if (v != 0.0f && std::fpclassify(v) == FP_SUBNORMAL)
            return ::testing::AssertionFailure() << "subnormal sample " << v << " at " << i;
    }
    return ::testing::AssertionSuccess();
}

inline float peakOf(const float* samples, size_t n)
{
    float p = 0.0f;
    for (size_t i = 0; i < n; ++i)
        p = std::fmax(p, std::fabs(samples[i]));
    return p;
}

inline float rmsOf(const float* samples, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += (double) samples[i] * samples[i];
    return n ? (float) std::sqrt(sum / (double) n) : 0.0f;
}

// Largest jump between neighbouring samples: a click shows up as a step far above the signal's
// own slope.
inline float largestStep(const float* samples, size_t n)
{
    float s = 0.0f;
    for (size_t i = 1; i < n; ++i)
        s = std::fmax(s, std::fabs(samples[i] - samples[i - 1]));
    return s;
}

// Largest second difference |x[i] - 2 x[i-1] + x[i-2]|. A sine of amplitude a and frequency f
// reaches 4 a sin^2(pi f / rate): content near Nyquist, a burst the ear takes for a click, counts
// up to 4 times its amplitude and stands out against tones far below it.
inline float largestSecondDifference(const float* samples, size_t n)
{
    float s = 0.0f;
    for (size_t i = 2; i < n; ++i)
        s = std::fmax(s, std::fabs(samples[i] - 2.0f * samples[i - 1] + samples[i - 2]));
    return s;
}

// Frequency from upward zero crossings with linear interpolation; good to a fraction of a cent
// on a few hundred periods of a clean periodic signal.
inline double estimateFrequency(const float* samples, size_t n, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + samples[i - 1] / (double) (samples[i - 1] - samples[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? sampleRate * (crossings - 1) / (last - first) : 0.0;
}
