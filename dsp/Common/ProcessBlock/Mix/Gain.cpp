#include "dsp/Common/ProcessBlock/Mix/Gain.h"

#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

Gain::Gain() : factors(new float[SignalProcessing::maxFrames]()) {}

Gain::~Gain() = default;

void Gain::process(float* buffer, unsigned long frames, GainParameters gain)
{
    if (gain.useBuffer)
    {
        SignalProcessing::mul_s(gain.buffer, 0.115129255f, factors.get(), frames); // ln(10) / 20
        SignalProcessing::exp(factors.get(), factors.get(), frames);
        SignalProcessing::mul(buffer, factors.get(), buffer, frames);
        return;
    }
    const float factor = (float) std::exp((double) gain.value * 0.11512925465);
    if (factor != 1.0f)
        SignalProcessing::mul_s(buffer, factor, buffer, frames);
}

void Gain::process(float* buffer, unsigned long frames, const float* decibels)
{
    process(buffer, frames, GainParameters { { 0.0f, decibels, decibels != nullptr } });
}
