#pragma once

#include "dsp/Common/Math/DSPMath.h"

// Frequencies placed on a scale of pitch, where equal distances are equal musical intervals: the
// filter pads and the double slider spread a frequency between its bounds this way.
namespace PitchScale
{
// Where a frequency lies between two bounds, 0 at the lower and 1 at the upper, measured in pitch;
// 0 between bounds of one pitch.
inline float positionOf(float frequency, float minimum, float maximum) noexcept
{
    const float low = KrelixDSP::pitchFromFrequency(minimum);
    const float span = KrelixDSP::pitchFromFrequency(maximum) - low;
    return span != 0.0f ? (KrelixDSP::pitchFromFrequency(frequency) - low) / span : 0.0f;
}

// The frequency at a position between two bounds: the inverse of positionOf.
inline float frequencyAt(float position, float minimum, float maximum) noexcept
{
    const float low = KrelixDSP::pitchFromFrequency(minimum);
    const float high = KrelixDSP::pitchFromFrequency(maximum);
    return KrelixDSP::frequencyFromPitchScale(low + position * (high - low));
}
} // namespace PitchScale
