#include "instrument/dsp/DryWet.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace KrelixDSP
{
DryWet::DryWet()
    : mixBlock(new float[SP::maxFrames]()), dryGain(new float[SP::maxFrames]()), wetGain(new float[SP::maxFrames]()),
      exponent(new float[SP::maxFrames])
{
    SP::fill(exponent.get(), 1.5f, SP::maxFrames);
}

DryWet::~DryWet() = default;

void DryWet::process(const float* dry, const float* wet, float* out, unsigned long frames, const float* mixPercent)
{
    float* m = mixBlock.get();
    float* d = dryGain.get();
    float* w = wetGain.get();
    SP::mul_s(mixPercent, 0.01f, m, frames);
    SP::clip(m, 0.0f, 1.0f, m, frames);
    if (twoSided)
    {
        SP::mul_s(m, 2.0f, w, frames);
        SP::clip(w, 0.0f, 1.0f, w, frames);
        SP::mul_s_add_s(m, -2.0f, 2.0f, d, frames);
        SP::clip(d, 0.0f, 1.0f, d, frames);
        if (powerCurve)
        {
            SP::pow(w, exponent.get(), w, frames);
            SP::pow(d, exponent.get(), d, frames);
        }
    }
    else
    {
        SP::copy(m, w, frames);
        SP::mul_s_add_s(m, -1.0f, 1.0f, d, frames);
    }
    SP::mul(dry, d, d, frames);
    SP::mul_add(wet, w, d, out, frames);
}
} // namespace KrelixDSP
