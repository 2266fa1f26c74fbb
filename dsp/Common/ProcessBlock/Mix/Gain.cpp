/*
 * Multiplies audio by a gain given in decibels, turning each dB value into a factor with exp(dB ·
 * ln10 / 20). A block of gains that changes within itself is converted sample by sample into the
 * factors scratch buffer. A single value, or a block that steady reports as unchanging, becomes
 * one factor. A block's steady factor is cached against the dB value's bits.
 */
#include "dsp/Common/ProcessBlock/Mix/Gain.h"

#include <cmath>
#include <cstring>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

// Scratch space for per-sample factors; each block must fit in maxFrames.
Gain::Gain() : factors(new float[SignalProcessing::maxFrames]()) {}

Gain::~Gain() = default;

void Gain::process(float* buffer, unsigned long frames, GainParameters gain) { process(buffer, buffer, frames, gain); }

void Gain::process(const float* in, float* out, unsigned long frames, GainParameters gain)
{
    if (gain.useBuffer && !gain.held)
    {
        float value = 0.0f;
        if (!SignalProcessing::steady(gain.buffer, &value, frames))
        {
            // For example, -6 dB · 0.115129 = -0.691, and exp(-0.691) ≈ 0.501.
            SignalProcessing::mul_s(gain.buffer, 0.115129255f, factors.get(), frames); // ln(10) / 20
            SignalProcessing::exp(factors.get(), factors.get(), frames);
            SignalProcessing::mul(in, factors.get(), out, frames);
            return;
        }
        gain.value = value;
        gain.held = true;
    }
    const float factor = steadyFactorOf(gain);
    // A factor of exactly 1 (0 dB) just copies the input.
    if (factor != 1.0f)
        SignalProcessing::mul_s(in, factor, out, frames);
    else
        SignalProcessing::copy(in, out, frames);
}

float Gain::steadyFactorOf(const GainParameters& gain) noexcept
{
    if (!gain.useBuffer)
        return (float) std::exp((double) gain.value * 0.11512925465);
    // A steady block, the usual case: one exponential through the same routine gives the bits a
    // whole block of them would.
    uint32_t bits = 0;
    std::memcpy(&bits, &gain.value, sizeof bits);
    if (!steadyKnown || bits != steadyDecibelBits)
    {
        float factor = 0.0f;
        SignalProcessing::mul_s(&gain.value, 0.115129255f, &factor, 1);
        SignalProcessing::exp(&factor, &factor, 1);
        steadyKnown = true;
        steadyDecibelBits = bits;
        steadyFactor = factor;
    }
    return steadyFactor;
}

void Gain::process(float* buffer, unsigned long frames, const float* decibels)
{
    // A null block makes useBuffer false with a value of 0 dB, so the audio passes through
    // unchanged.
    process(buffer, frames, GainParameters { { 0.0f, decibels, decibels != nullptr } });
}
