/*
 * Pans one channel in place, with per-sample gains built in gainBuffer or a single scalar gain.
 * Channel 0 gets 1 - pan and the other channel 1 + pan, both clipped to [0, 1]. A centred block
 * returns at once and leaves the signal untouched.
 */
#include "dsp/Common/Stages/PanStage.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

PanStage::PanStage()
    : panBuffer(new float[SignalProcessing::maxFrames]()), gainBuffer(new float[SignalProcessing::maxFrames]())
{
}

PanStage::~PanStage() = default;

void PanStage::reset(unsigned long frames) { SignalProcessing::clear(panBuffer.get(), frames); }

void PanStage::process(float* buffer, unsigned long frames, unsigned long channel)
{
    process(buffer, frames, channel, panBuffer.get());
}

void PanStage::process(float* buffer, unsigned long frames, unsigned long channel, const float* pan)
{
    // The block counts as centred only if its first sample is 0 and every sample holds that value.
    if (frames == 0 || isCentred(pan, frames))
        return; // unity on both sides

    float* gains = gainBuffer.get();
    // With pan 0.5, channel 0 gets 0.5 and the other channel gets 1.5, clipped to 1.
    if (channel == 0)
        SignalProcessing::mul_s_add_s(pan, -1.0f, 1.0f, gains, frames);
    else
        SignalProcessing::add_s(pan, 1.0f, gains, frames);
    // Positions beyond ±1 end at 0 and not below: pan 2 gives channel 0 a gain of -1, which
    // becomes 0.
    SignalProcessing::clip(gains, 0.0f, 1.0f, gains, frames);
    SignalProcessing::mul(buffer, gains, buffer, frames);
}

bool PanStage::isCentred(const float* pan, unsigned long frames) noexcept
{
    float steadyPan = 0.0f;
    return pan[0] == 0.0f && SignalProcessing::steady(pan, &steadyPan, frames);
}

void PanStage::process(float* buffer, unsigned long frames, unsigned long channel, float pan)
{
    if (pan == 0.0f)
        return;
    // The same law for one value: pan -0.5 gives channel 0 a gain of 1 and the other 0.5.
    const float gain = std::max(std::min(channel == 0 ? 1.0f - pan : 1.0f + pan, 1.0f), 0.0f);
    SignalProcessing::mul_s(buffer, gain, buffer, frames);
}
