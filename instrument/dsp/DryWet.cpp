#include "instrument/dsp/DryWet.h"

#include <algorithm>
#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/WideLoop.h"

using SP = SignalProcessing;

namespace
{
// dry x d and wet x w + that, in one pass with the roundings of two.
SPRAX_WIDE_LOOP void blendSteady(const float* dry, float d, const float* wet, float w, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float scaledDry = dry[i] * d;
        out[i] = wet[i] * w + scaledDry;
    }
}

// The same with the wet signal first scaled, per sample or by one number, as a pass of its own
// would scale it.
SPRAX_WIDE_LOOP void blendSteadyScaled(const float* dry, float d, const float* wet, const float* scales, float w,
                                       float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float scaledDry = dry[i] * d;
        const float scaledWet = wet[i] * scales[i];
        out[i] = scaledWet * w + scaledDry;
    }
}

SPRAX_WIDE_LOOP void blendSteadyScaledBy(const float* dry, float d, const float* wet, float scale, float w, float* out,
                                         size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float scaledDry = dry[i] * d;
        const float scaledWet = wet[i] * scale;
        out[i] = scaledWet * w + scaledDry;
    }
}
// A moving mix without a power curve or a wet scale, in one pass: each sample's gains and blend
// with the bits of the separate passes (mul_s, clip, mul_s_add_s, mul, mul_add) that the other
// forms take.
template <bool TwoSided>
SPRAX_WIDE_LOOP void blendMoving(const float* dry, const float* wet, const float* mixPercent, float* out, size_t n)
{
    auto clip = [](float x) {
        const float low = x > 0.0f ? x : 0.0f; // NaN fails the compare and becomes 0, as in SP::clip
        return low < 1.0f ? low : 1.0f;
    };
    for (size_t i = 0; i < n; ++i)
    {
        const float m = clip(mixPercent[i] * 0.01f);
        const float w = TwoSided ? clip(m * 2.0f) : m;
        const float d = TwoSided ? clip(m * -2.0f + 2.0f) : m * -1.0f + 1.0f;
        const float scaledDry = dry[i] * d;
        out[i] = wet[i] * w + scaledDry;
    }
}
} // namespace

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
    process(dry, wet, out, frames, ParameterInput::fromBuffer(mixPercent));
}

void DryWet::process(const float* dry, const float* wet, float* out, unsigned long frames, ParameterInput mix)
{
    blend(dry, wet, nullptr, 1.0f, out, frames, mix);
}

void DryWet::processScaled(const float* dry, const float* wet, const float* wetScale, float* out, unsigned long frames,
                           ParameterInput mix)
{
    blend(dry, wet, wetScale, 1.0f, out, frames, mix);
}

void DryWet::processScaled(const float* dry, const float* wet, float wetScale, float* out, unsigned long frames,
                           ParameterInput mix)
{
    blend(dry, wet, nullptr, wetScale, out, frames, mix);
}

void DryWet::blend(const float* dry, const float* wet, const float* scales, float scale, float* out,
                   unsigned long frames, ParameterInput mix)
{
    if (frames == 0)
        return;
    const bool scaled = scales != nullptr || scale != 1.0f;
    const float* mixPercent = mix.buffer;
    float low = mix.value;
    if (mix.held || SP::steady(mixPercent, &low, frames))
    {
        // A steady mix, the usual case, needs its two gains once.
        const float m = std::min(std::max(low * 0.01f, 0.0f), 1.0f);
        float d = 1.0f - m, w = m;
        if (twoSided)
        {
            w = std::min(std::max(m * 2.0f, 0.0f), 1.0f);
            d = std::min(std::max(m * -2.0f + 2.0f, 0.0f), 1.0f);
            if (powerCurve)
            {
                w = std::pow(w, 1.5f);
                d = std::pow(d, 1.5f);
            }
        }
        if (scales != nullptr)
            blendSteadyScaled(dry, d, wet, scales, w, out, frames);
        else if (scaled)
            blendSteadyScaledBy(dry, d, wet, scale, w, out, frames);
        else
            blendSteady(dry, d, wet, w, out, frames);
        return;
    }

    if (!scaled && !(twoSided && powerCurve))
    {
        if (twoSided)
            blendMoving<true>(dry, wet, mixPercent, out, frames);
        else
            blendMoving<false>(dry, wet, mixPercent, out, frames);
        return;
    }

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
    // The mix block is free again: the scaled wet signal goes there.
    if (scales != nullptr)
        SP::mul(wet, scales, m, frames);
    else if (scaled)
        SP::mul_s(wet, scale, m, frames);
    SP::mul(dry, d, d, frames);
    SP::mul_add(scaled ? m : wet, w, d, out, frames);
}
} // namespace KrelixDSP
