#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "instrument/dsp/DelayLine.h"

// A delay line whose fed-back signal is blended towards its own low-passed copy: the owner fills
// the cutoff (Hz) and the blend (0 to 1) per sample before every use.
class DelayLineDamped : public DelayLine
{
public:
    explicit DelayLineDamped(float longestDelayMs);
    ~DelayLineDamped() override;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    // x = x + amount (lowpass(x) - x)
    void preFeedbackProcess(float* buffer, unsigned long frames, unsigned long channel, unsigned long offset) override;

    float* getDampingCutoff() noexcept { return dampingCutoff.get(); }
    float* getDampingAmount() noexcept { return dampingAmount.get(); }

private:
    std::unique_ptr<float[]> dampingQ; // resonance in dB, -3 throughout
    BiquadFilter dampingFilter { BiquadFilterType::LowPass, 1, 1 };
    std::unique_ptr<float[]> dampingWork;
    std::unique_ptr<float[]> dampingCutoff;
    std::unique_ptr<float[]> dampingAmount;
};
