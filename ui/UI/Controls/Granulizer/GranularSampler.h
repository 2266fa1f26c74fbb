#pragma once

// The grains of a granular sampler as the sample views mark them over a waveform. This program
// has no sampler of its own: whoever owns one fills these.
namespace GranularSampler
{
struct GrainPosition
{
    int channel = 0;
    float position = 0.0f; // 0 to 1 of the width
    float offset = 0.0f;   // vertical, in rows
    float alpha = 0.0f;
};
} // namespace GranularSampler
