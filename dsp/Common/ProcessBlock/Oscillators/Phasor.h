#pragma once

#include "dsp/Common/ProcessBlock/Oscillators/PhasorBase.h"

// A phase ramp in cycles per channel, from a frequency given per sample or as one value.
// Audio thread only, after init.
class Phasor : public PhasorBase<PhasorParameters>
{
public:
    // Writes the phase of each sample in cycles into out (at most 4096 frames).
    void process(float* out, unsigned long frames, unsigned long channel, PhasorParameters parameters) override;
    // What process writes for a frequency block that holds `frequency` in every sample, without
    // offsets, shape or trigger, where the block itself is not at hand.
    void processSteady(float* out, unsigned long frames, unsigned long channel, float frequency);
    // The ramp of that block as KrelixDSP::phaseRamp takes it, where there is no offset to add
    // (constantOffset 0): the phase moves on as processSteady moves it. frames > 0.
    struct Ramp
    {
        double start, increment;
    };
    Ramp takeSteadyRamp(unsigned long frames, unsigned long channel, float frequency);
    // The phase process would leave for the next block, without the block's samples: for an
    // oscillator that nobody hears in this block. No trigger restarts the phase.
    void advance(unsigned long frames, unsigned long channel, ParameterInput frequency);
    void advanceSteady(unsigned long frames, unsigned long channel, float frequency);
    // For a caller that renders process's phases of a moving frequency block itself
    // (SignalProcessing::phaseCosMoving): whether process would add nothing to the plain phase
    // (no offset, no trigger), the phase the block starts from, the seconds per sample the
    // frequencies are summed with, and the phase to go on from.
    bool rendersPlainPhase() const noexcept { return constantOffset == 0.0f && !triggerEnabled; }
    double startOf(unsigned long channel) const noexcept { return phases[channel]; }
    double secondsPerSample() const noexcept { return 1.0 / sampleRate; }
    void continueFrom(unsigned long channel, double phase) noexcept { phases[channel] = phase; }

private:
    // The phase of each sample from `start` (cycles) for a frequency that moves, restarting at the
    // triggers when a trigger block is given; returns the phase of the sample after the block.
    double accumulate(const float* frequency, unsigned long frames, double start, const float* trigger, float* out);
};
