#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/ProcessBlock.h"

namespace KrelixDSP
{
// Blends a dry and a wet signal by a mix percentage, clipped to 0..100. Two-sided: both signals at
// full level at 50 %, the wet one fading in over the lower half and the dry one out over the
// upper half (optionally along a 1.5 power curve); otherwise a linear crossfade. Audio thread only.
class DryWet : public ProcessBlock
{
public:
    DryWet();
    ~DryWet() override;

    void clear() override {} // no history

    // out may be dry or wet.
    void process(const float* dry, const float* wet, float* out, unsigned long frames, const float* mixPercent);
    // The same with a mix that may be marked held (ParameterInput::held), which spares looking.
    void process(const float* dry, const float* wet, float* out, unsigned long frames, ParameterInput mixPercent);
    // process of the wet signal times wetScale, per sample or one number, with the bits of that
    // product taken first in a pass of its own (out may be dry).
    void processScaled(const float* dry, const float* wet, const float* wetScale, float* out, unsigned long frames,
                       ParameterInput mixPercent);
    void processScaled(const float* dry, const float* wet, float wetScale, float* out, unsigned long frames,
                       ParameterInput mixPercent);

    bool twoSided = true;
    bool powerCurve = true;

private:
    // scales null and scale 1: the wet signal as it is.
    void blend(const float* dry, const float* wet, const float* scales, float scale, float* out, unsigned long frames,
               ParameterInput mixPercent);

    std::unique_ptr<float[]> mixBlock;
    std::unique_ptr<float[]> dryGain;
    std::unique_ptr<float[]> wetGain;
    std::unique_ptr<float[]> exponent; // 1.5 throughout
};
} // namespace KrelixDSP
