#include "dsp/Common/ProcessBlock/Oscillators/Phasor.h"

#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

void Phasor::process(float* out, unsigned long frames, unsigned long channel, PhasorParameters p)
{
    if (frames == 0)
        return;
    float& phase = phases[channel];

    if (p.frequency.useBuffer)
    {
        // The unwrapped phase is summed in cycles x sample rate: the frequencies in Hz add up as
        // they come, and one scaling per sample turns the sums into cycles.
        const float* frequency = p.frequency.buffer;
        const double next = accumulate(frequency, frames, (double) phase * sampleRate,
                                       triggerEnabled ? p.trigger : nullptr) / sampleRate;
        SP::mul_s(incrementBlock.get(), (float) (1.0 / sampleRate), out, frames);
        phase = (float) (next - std::trunc(next));
    }
    else
    {
        const float increment = (float) (p.frequency.value / sampleRate);
        SP::ramp(phase, increment, out, frames);
        const float next = increment + out[frames - 1];
        phase = next - std::trunc(next);
    }
    postProcessPhase(out, frames, channel, p);
}

void Phasor::processSteady(float* out, unsigned long frames, unsigned long channel, float frequency)
{
    if (frames == 0)
        return;
    if (constantOffset == 0.0f)
    {
        // The ramp, its scaling and the wrap of postProcessPhase in one pass.
        const Ramp ramp = takeSteadyRamp(frames, channel, frequency);
        SP::phaseRamp(ramp.start, ramp.step, ramp.scale, out, frames);
        return;
    }
    // accumulate's path for a block of one value, then process's scaling.
    float& phase = phases[channel];
    const double start = (double) phase * sampleRate;
    const double next = (start + (double) frames * frequency) / sampleRate;
    SP::ramp((float) start, frequency, incrementBlock.get(), frames);
    SP::mul_s(incrementBlock.get(), (float) (1.0 / sampleRate), out, frames);
    phase = (float) (next - std::trunc(next));
    postProcessPhase(out, frames, channel, PhasorParameters {});
}

Phasor::Ramp Phasor::takeSteadyRamp(unsigned long frames, unsigned long channel, float frequency)
{
    // accumulate's path for a block of one value; process scales by 1 / sample rate.
    float& phase = phases[channel];
    const double start = (double) phase * sampleRate;
    const double next = (start + (double) frames * frequency) / sampleRate;
    phase = (float) (next - std::trunc(next));
    return { (float) start, frequency, (float) (1.0 / sampleRate) };
}

void Phasor::advance(unsigned long frames, unsigned long channel, ParameterInput frequency)
{
    if (frames == 0)
        return;
    if (!frequency.useBuffer)
    {
        // process's ramp at its last sample, then one step on.
        float& phase = phases[channel];
        const float increment = (float) (frequency.value / sampleRate);
        const float next = increment + (phase + (float) (int32_t) (frames - 1) * increment);
        phase = next - std::trunc(next);
        return;
    }
    if (frequency.held)
    {
        advanceSteady(frames, channel, frequency.value);
        return;
    }
    float& phase = phases[channel];
    const double next = accumulate(frequency.buffer, frames, (double) phase * sampleRate, nullptr) / sampleRate;
    phase = (float) (next - std::trunc(next));
}

void Phasor::advanceSteady(unsigned long frames, unsigned long channel, float frequency)
{
    if (frames == 0)
        return;
    float& phase = phases[channel];
    const double next = ((double) phase * sampleRate + (double) frames * frequency) / sampleRate;
    phase = (float) (next - std::trunc(next));
}

double Phasor::accumulate(const float* frequency, unsigned long frames, double start, const float* trigger)
{
    float* block = incrementBlock.get();
    if (trigger != nullptr)
    {
        const auto& triggers = triggerFinder->processTriggerIndices(trigger, frames);
        double sum = trigger[0] > 0.0f ? 0.0 : start;
        size_t next = 0;
        for (unsigned long k = 0; k < frames; ++k)
        {
            if (next < triggers.size() && triggers[next] == k)
            {
                sum = 0.0;
                ++next;
            }
            block[k] = (float) sum;
            sum += frequency[k];
        }
        return sum;
    }

    float steadyFrequency = 0.0f;
    if (SP::steady(frequency, &steadyFrequency, frames))
    {
        SP::ramp((float) start, frequency[0], block, frames);
        return start + (double) frames * frequency[0];
    }
    // The sum runs in double: in float it would carry a rounding error of up to half a step of
    // values near 4096 x 20 kHz into every later sample of the block.
    double sum = start;
    for (unsigned long k = 0; k < frames; ++k)
    {
        block[k] = (float) sum;
        sum += frequency[k];
    }
    return sum;
}
