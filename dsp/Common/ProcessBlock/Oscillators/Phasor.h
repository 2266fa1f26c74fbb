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
    // The phase of each sample from `start` (cycles) for a frequency held over the block; returns
    // the phase of the sample after it. Each sample lands within a few single-precision steps of
    // the exact phase, wherever the block begins.
    double ramp(double start, double increment, float* out, unsigned long frames);
    // The same for a frequency that moves, restarting at the triggers when a trigger block is given.
    double accumulate(const float* frequency, unsigned long frames, double start, const float* trigger, float* out);
};
