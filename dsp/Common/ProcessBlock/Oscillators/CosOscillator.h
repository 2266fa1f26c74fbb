#pragma once

#include "dsp/Common/ProcessBlock/Oscillators/Phasor.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

struct CosOscillatorParameters
{
    ParameterInput frequency;       // Hz
    ParameterInput phaseModulation; // only the buffer counts: cycles added to the phase
};

// cos(2 pi (phase + phase modulation)) per channel: the oscillator of every FM operator.
// Audio thread only, after init.
class CosOscillator : public MultiChannelProcessBlock<CosOscillatorParameters>
{
public:
    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    void process(float* out, unsigned long frames, unsigned long channel, CosOscillatorParameters parameters) override;
    // What process writes for a frequency block that holds `frequency` in every sample (see
    // Phasor::processSteady); phaseModulation may be null.
    void processSteady(float* out, unsigned long frames, unsigned long channel, float frequency,
                       const float* phaseModulation);
    // What process writes for the frequency block hz x ratio (mul_s), then multiplied by gain
    // (mul_s), in one pass where the kernels take the block; false, with nothing done, where
    // they do not.
    bool processMovingScaled(float* out, unsigned long frames, unsigned long channel, const float* hz, float ratio,
                             const float* phaseModulation, float gain);

    // 2 pi in single precision, shared with the operator's sample-by-sample path.
    static constexpr float twoPi = 6.28318548f;

    Phasor phasor;

private:
    // The phase block, plus the modulation, into the cosine in place.
    static void shape(float* phase, unsigned long frames, const float* phaseModulation);
};
