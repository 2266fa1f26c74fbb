#pragma once

#include "dsp/Common/ProcessBlock/Oscillators/PhasorBase.h"

// A phase ramp in cycles per channel, from a frequency given per sample or as one value.
// Audio thread only, after init.
class Phasor : public PhasorBase<PhasorParameters>
{
public:
    // Writes the phase of each sample in cycles into out (at most 4096 frames).
    void process(float* out, unsigned long frames, unsigned long channel, PhasorParameters parameters) override;

private:
    // The phase of each sample from `start` (cycles) for a frequency that moves, restarting at the
    // triggers when a trigger block is given; returns the phase of the sample after the block.
    double accumulate(const float* frequency, unsigned long frames, double start, const float* trigger, float* out);
};
