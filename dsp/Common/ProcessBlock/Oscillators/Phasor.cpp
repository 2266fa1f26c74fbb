/*
 * Advances a double-precision phase in cycles per channel and writes each sample's phase, choosing
 * the path by how the frequency arrives. A single value uses a single-precision ramp, a constant
 * block uses a double ramp, and a moving or triggered block uses the exact running sum in
 * accumulate. advance and advanceSteady reproduce the phase these paths leave without writing
 * samples, and takeSteadyRamp hands the steady ramp to a caller that renders it itself. Every path
 * stores the wrapped phase for that channel's next block.
 */
#include "dsp/Common/ProcessBlock/Oscillators/Phasor.h"

#include <cmath>

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/PhaseRamp.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

using KrelixDSP::wrapPhase;

void Phasor::process(float* out, unsigned long frames, unsigned long channel, PhasorParameters p)
{
    // This check also guards the read of out[frames - 1] in the single-value path.
    if (frames == 0)
        return;
    double& phase = phases[channel];

    if (p.frequency.useBuffer)
    {
        const float* frequency = p.frequency.buffer;
        const float* trigger = triggerEnabled ? p.trigger : nullptr;
        // A constant block without triggers is the steady ramp, computed in double from frequency
        // / sampleRate.
        if (trigger == nullptr && KrelixDSP::isConstantBlock(frequency, frames))
            phase = KrelixDSP::phaseRamp(phase, (double) frequency[0] / sampleRate, out, frames);
        else
            phase = accumulate(frequency, frames, phase, trigger, out);
    }
    else
    {
        const float increment = (float) (p.frequency.value / sampleRate);
        SP::ramp((float) phase, increment, out, frames);
        // The phase after the block is one increment past the last written sample; subtracting
        // trunc keeps only the fractional part.
        const float next = increment + out[frames - 1];
        phase = next - std::trunc(next);
    }
    postProcessPhase(out, frames, channel, p);
}

void Phasor::processSteady(float* out, unsigned long frames, unsigned long channel, float frequency)
{
    if (frames == 0)
        return;
    double& phase = phases[channel];
    phase = KrelixDSP::phaseRamp(phase, (double) frequency / sampleRate, out, frames);
    postProcessPhase(out, frames, channel, PhasorParameters {});
}

Phasor::Ramp Phasor::takeSteadyRamp(unsigned long frames, unsigned long channel, float frequency)
{
    double& phase = phases[channel];
    const Ramp ramp { phase, (double) frequency / sampleRate };
    phase = wrapPhase(ramp.start + (double) frames * ramp.increment);
    return ramp;
}

void Phasor::advance(unsigned long frames, unsigned long channel, ParameterInput frequency)
{
    if (frames == 0)
        return;
    double& phase = phases[channel];
    if (!frequency.useBuffer)
    {
        // process's ramp at its last sample, then one step on.
        const float increment = (float) (frequency.value / sampleRate);
        const float next = increment + ((float) phase + (float) (int32_t) (frames - 1) * increment);
        phase = next - std::trunc(next);
        return;
    }
    if (frequency.held || KrelixDSP::isConstantBlock(frequency.buffer, frames))
    {
        advanceSteady(frames, channel, frequency.buffer[0]);
        return;
    }
    // accumulate's sum, without the samples.
    double sum = 0.0;
    for (unsigned long k = 0; k < frames; ++k)
        sum += frequency.buffer[k];
    // Example: 100 Hz for 480 frames at 48000 Hz sums to 48000, and times 1/48000 that is exactly
    // one cycle, so the phase ends where it began.
    phase = wrapPhase(phase + sum * (1.0 / sampleRate));
}

void Phasor::advanceSteady(unsigned long frames, unsigned long channel, float frequency)
{
    if (frames == 0)
        return;
    double& phase = phases[channel];
    phase = wrapPhase(phase + (double) frames * ((double) frequency / sampleRate));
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
        // Each listed index restarts the phase at 0 at that sample; a positive first trigger
        // sample also makes the block start from 0.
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
            // Each sample takes the phase before its own frequency is added, so out[0] is the
            // start. Example at 48000 Hz, 12000 Hz throughout, from 0.25: 0.25, 0.5, 0.75, 0.0,
            // and 0.25 is returned after four frames.
            out[k] = (float) wrapPhase(origin + sum * perSample);
            sum += frequency[k];
        }
        return wrapPhase(origin + sum * perSample);
    }

    for (unsigned long k = 0; k < frames; ++k)
    {
        out[k] = (float) wrapPhase(origin + sum * perSample);
        sum += frequency[k];
    }
    return wrapPhase(origin + sum * perSample);
}
