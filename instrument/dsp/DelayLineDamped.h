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

    // The low-pass of preFeedbackProcess on channel 0 alone, at the cutoffs of the call's samples,
    // so that an owner of many lines runs their filters side by side (SignalProcessing::
    // biquadLanes) and blends as preFeedbackProcess does: lowPassLane, the lanes, finishLowPass.
    // lowPassLane describes the low-pass of x into low; where it answers false, lowPass filters
    // low (a copy of x) alone instead.
    bool lowPassLane(const float* x, float* low, unsigned long frames, const float* cutoff,
                     SignalProcessing::BiquadLane& lane);
    void lowPass(float* low, unsigned long frames, const float* cutoff);
    void finishLowPass() noexcept { dampingFilter.finishLane(0); }

    float* getDampingCutoff() noexcept { return dampingCutoff.get(); }
    float* getDampingAmount() noexcept { return dampingAmount.get(); }

private:
    BiquadFilterParameters design(const float* cutoff) const noexcept;

    std::unique_ptr<float[]> dampingQ; // resonance in dB, -3 throughout
    BiquadFilter dampingFilter { BiquadFilterType::LowPass, 1, 1 };
    std::unique_ptr<float[]> dampingWork;
    std::unique_ptr<float[]> dampingCutoff;
    std::unique_ptr<float[]> dampingAmount;
};
