#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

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

// The largest ratio of a step between neighbouring samples to the local slope: the largest step
// within `reach` samples on either side, leaving out `guard` samples around it. A click, or a burst
// of a millisecond, stands out of the waveform around it; a waveform's own edges (a saw's reset)
// recur within reach, and a note starting from silence has its own steps after it. Steps below
// `floor` count as silence.
inline float largestStepAgainstLocalSlope(const float* samples, size_t n, size_t reach = 3000, size_t guard = 72,
                                          float floor = 1e-3f)
{
    if (n < 2)
        return 0.0f;
    std::vector<float> steps(n, 0.0f);
    for (size_t i = 1; i < n; ++i)
        steps[i] = std::fabs(samples[i] - samples[i - 1]);
    // Largest step of any range from a table of the largest of every power-of-two span.
    std::vector<std::vector<float>> spans { steps };
    for (size_t width = 2; width <= n; width *= 2)
    {
        const std::vector<float>& half = spans.back();
        std::vector<float> next(n - width + 1);
        for (size_t i = 0; i + width <= n; ++i)
            next[i] = std::fmax(half[i], half[i + width / 2]);
        spans.push_back(std::move(next));
    }
    auto largest = [&](size_t from, size_t to) { // inclusive, from <= to
        size_t level = 0;
        while ((size_t) 2 << level <= to - from + 1)
            ++level;
        return std::fmax(spans[level][from], spans[level][to + 1 - ((size_t) 1 << level)]);
    };

    float worst = 0.0f;
    for (size_t i = 1; i < n; ++i)
    {
        if (steps[i] < floor)
            continue;
        float local = 0.0f;
        if (i > guard)
            local = std::fmax(local, largest(i > reach ? i - reach : 0, i - guard));
        if (i + guard < n)
            local = std::fmax(local, largest(i + guard, std::min(n - 1, i + reach)));
        worst = std::fmax(worst, local > 0.0f ? steps[i] / local : INFINITY);
    }
    return worst;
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
