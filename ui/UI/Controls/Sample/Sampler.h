#pragma once

// The read heads of a sampler as the sample views mark them over a waveform. This program has no
// sampler of its own: whoever owns one fills these.
namespace Sampler
{
struct ReadPosition
{
    float position = 0.0f; // 0 to 1 of the width
    float alpha = 0.0f;
};
} // namespace Sampler
