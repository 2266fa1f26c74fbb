#include "dsp/Common/ProcessBlock/Mix/Gain.h"

#include <cmath>
#include <cstring>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

Gain::Gain() : factors(new float[SignalProcessing::maxFrames]()) {}

Gain::~Gain() = default;

void Gain::process(float* buffer, unsigned long frames, GainParameters gain)
{
    if (gain.useBuffer)
    {
        float low = gain.value, high = gain.value;
        if (!gain.held)
            SignalProcessing::minMax(gain.buffer, &low, &high, frames);
        if (low == high)
        {
            // A steady level, the usual case: one exponential through the same routine gives the
            // bits a whole block of them would.
            uint32_t bits = 0;
            std::memcpy(&bits, &low, sizeof bits);
            if (!steadyKnown || bits != steadyDecibelBits)
            {
                steadyKnown = true;
                float factor = 0.0f;
                SignalProcessing::mul_s(&low, 0.115129255f, &factor, 1);
                SignalProcessing::exp(&factor, &factor, 1);
                steadyDecibelBits = bits;
                steadyFactor = factor;
            }
            if (steadyFactor != 1.0f)
                SignalProcessing::mul_s(buffer, steadyFactor, buffer, frames);
            return;
        }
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
