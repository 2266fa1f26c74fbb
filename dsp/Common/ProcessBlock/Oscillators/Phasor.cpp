#include "dsp/Common/ProcessBlock/Oscillators/Phasor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

namespace
{
// Truncation toward zero like the vector layer's frac, for phases far below 2^63 cycles.
double wrap(double cycles) noexcept { return cycles - (double) (int64_t) cycles; }

// The value with its lower 12 mantissa bits cleared: its multiples by a sample index below 4096
// need at most 24 bits, so single precision holds them exactly.
float upperBits(float value) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= 0xFFFFF000u;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}
} // namespace

void Phasor::process(float* out, unsigned long frames, unsigned long channel, PhasorParameters p)
{
    if (frames == 0)
        return;
    double& phase = phases[channel];

    if (p.frequency.useBuffer)
    {
        const float* frequency = p.frequency.buffer;
        const float* trigger = triggerEnabled ? p.trigger : nullptr;
        if (trigger == nullptr && KrelixDSP::isConstantBlock(frequency, frames))
            phase = ramp(phase, (double) frequency[0] / sampleRate, out, frames);
        else
            phase = accumulate(frequency, frames, phase, trigger, out);
    }
    else
    {
        const float increment = (float) (p.frequency.value / sampleRate);
        SP::ramp((float) phase, increment, out, frames);
        const float next = increment + out[frames - 1];
        phase = next - std::trunc(next);
    }
    postProcessPhase(out, frames, channel, p);
}

double Phasor::ramp(double start, double increment, float* out, unsigned long frames)
{
    // k x increment split in two: the multiples of the upper part are exact and wrap exactly; the
    // lower part stays below a 4096th of the increment, so its multiples round by a negligible
    // amount. A plain single-precision ramp would round k x increment by up to a step of the
    // largest value, far more late in a long block than early in a short one.
    const float upper = upperBits((float) increment);
    const float lower = (float) (increment - (double) upper);
    const float base = (float) start;
    // Whole cycles of the upper part as 32-bit integers: enough for any frequency below a few
    // hundred times the sample rate.
    for (unsigned long k = 0; k < frames; ++k)
    {
        const float t = (float) (int32_t) k;
        const float cycles = t * upper;
        out[k] = (cycles - (float) (int32_t) cycles) + (base + t * lower);
    }
    return wrap(start + (double) frames * increment);
}

double Phasor::accumulate(const float* frequency, unsigned long frames, double start, const float* trigger,
                          float* out)
{
    // The frequencies in Hz are summed in double, and each sample's phase is taken from the sum
    // once, so no rounding carries from one sample into the next.
    const double perSample = 1.0 / sampleRate;
    double origin = start;
    double sum = 0.0;
    if (trigger != nullptr)
    {
        const auto& triggers = triggerFinder->processTriggerIndices(trigger, frames);
        if (trigger[0] > 0.0f)
            origin = 0.0;
        size_t next = 0;
        for (unsigned long k = 0; k < frames; ++k)
        {
            if (next < triggers.size() && triggers[next] == k)
            {
                origin = 0.0;
                sum = 0.0;
                ++next;
            }
            out[k] = (float) wrap(origin + sum * perSample);
            sum += frequency[k];
        }
        return wrap(origin + sum * perSample);
    }

    for (unsigned long k = 0; k < frames; ++k)
    {
        out[k] = (float) wrap(origin + sum * perSample);
        sum += frequency[k];
    }
    return wrap(origin + sum * perSample);
}
