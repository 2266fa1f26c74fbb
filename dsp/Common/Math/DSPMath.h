#pragma once

#include <cmath>

// Conversions shared by the parameter model, the modulation helper and the kernels, in single
// precision so that every caller lands on the same bits.
namespace KrelixDSP
{
// Pitch in semitones above 8.175799 Hz (MIDI note 0). Not-positive frequencies map to -1500 so a
// log never produces -inf or NaN that would then travel through a whole block.
inline float pitchFromFrequency(float hz) noexcept
{
    return hz > 0.0f ? 17.31234f * std::log(0.1223122f * hz) : -1500.0f;
}

inline float frequencyFromPitch(float semitones) noexcept
{
    return 8.175799f * std::exp(0.05776227f * semitones);
}

// frequencyFromPitch with the ends of the pitch scale: -1500 and below stand for no frequency at
// all (as pitchFromFrequency gives it), above 1499 for the largest frequency a float holds there.
inline float frequencyFromPitchScale(float semitones) noexcept
{
    if (semitones <= -1500.0f)
        return 0.0f;
    if (semitones > 1499.0f)
        return 3.2824080e38f;
    return frequencyFromPitch(semitones);
}

inline float gainFromDecibels(float dB) noexcept { return std::exp(dB * 0.11512925465f); }

// The response curve: c = 0 is linear, positive c bends small values towards 0, negative c
// pushes them outward; -1, 0 and 1 are fixed points for every c in -1..1.
inline float responseCurve(float x, float c) noexcept
{
    return (x - x * c) / (1.0f + c - 2.0f * std::fabs(x) * c);
}

// The one rounding rule of the parameter model and the kernels: halves away from zero.
inline float roundHalfAway(float x) noexcept { return std::round(x); }
inline int roundToInt(float x) noexcept { return (int) std::lround(x); }
} // namespace KrelixDSP
