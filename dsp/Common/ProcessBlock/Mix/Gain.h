#pragma once

#include <cstdint>
#include <memory>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"

// The gain in decibels, constant or per sample.
struct GainParameters : ParameterInput
{
};

// Multiplies a buffer in place by a gain given in decibels. Audio thread only.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    Gain();
    ~Gain() override;

    void clear() override {} // no history to forget
    void process(float* buffer, unsigned long frames, GainParameters gain) override;
    // A null block means 0 dB.
    void process(float* buffer, unsigned long frames, const float* decibels);
    // process from in into out (which may be in): the copy and the gain in one pass where the
    // gain holds one value.
    void process(const float* in, float* out, unsigned long frames, GainParameters gain);
    // The factor process applies for a gain that holds one value (a value, or a block marked
    // held); process leaves the signal alone where it is 1.
    float steadyFactorOf(const GainParameters& gain) noexcept;

private:
    std::unique_ptr<float[]> factors;
    // The last steady level and its factor: the level rarely moves, and each new one costs an
    // exponential.
    bool steadyKnown = false;
    uint32_t steadyDecibelBits = 0;
    float steadyFactor = 1.0f;
};
