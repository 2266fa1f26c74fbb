/*
 * Renders cosines per channel from the phasor's phase. Where the phasor adds nothing to the plain
 * phase, one kernel pass (phaseCos or phaseCosMoving) turns the start phase and the frequencies
 * straight into cosines, and the phasor is only moved on. Otherwise the phasor writes its phase
 * block, and shape scales it by 2 pi, folds in the modulation and takes the cosine in place. init
 * must run first so that the phasor has the channel count and the sample rate.
 */
#include "dsp/Common/ProcessBlock/Oscillators/CosOscillator.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

using SP = SignalProcessing;

void CosOscillator::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    phasor.init(numChannels, newSampleRate);
}

void CosOscillator::clear() { phasor.clear(); }

void CosOscillator::process(float* out, unsigned long frames, unsigned long channel, CosOscillatorParameters p)
{
    // A moving frequency in one pass where the kernels can; the pass declines a block that holds
    // one frequency, which the phasor takes on its steady ramp. (The pass reads the block anyway:
    // it tells a held one apart in the same loads.)
    if (p.frequency.useBuffer && frames > 0 && phasor.rendersPlainPhase())
    {
        double phase = phasor.startOf(channel);
        if (SP::phaseCosMoving(phase, phasor.secondsPerSample(), p.frequency.buffer, p.phaseModulation.buffer, twoPi,
                               out, frames))
        {
            // The kernel advanced phase through the block; handing it back keeps the next block
            // continuous with this one.
            phasor.continueFrom(channel, phase);
            return;
        }
    }
    // Only the frequency is copied: the phase modulation is not the phasor's business and is
    // applied afterwards by shape.
    PhasorParameters phasorParameters;
    phasorParameters.frequency = p.frequency;
    phasor.process(out, frames, channel, phasorParameters);
    shape(out, frames, p.phaseModulation.buffer);
}

bool CosOscillator::processMovingScaled(float* out, unsigned long frames, unsigned long channel, const float* hz,
                                        float ratio, const float* phaseModulation, float gain)
{
    // Declines before touching the phase, so a caller that falls back on process finds the state
    // unchanged.
    if (frames == 0 || !phasor.rendersPlainPhase())
        return false;
    double phase = phasor.startOf(channel);
    const VectorKernels::MovingScales scales { ratio, gain };
    if (!SP::phaseCosMoving(phase, phasor.secondsPerSample(), hz, phaseModulation, twoPi, out, frames, &scales))
        return false;
    phasor.continueFrom(channel, phase);
    return true;
}

void CosOscillator::processSteady(float* out, unsigned long frames, unsigned long channel, float frequency,
                                  const float* phaseModulation)
{
    // takeSteadyRamp moves the phase on exactly as processSteady would, and phaseCos renders the
    // cosines from that ramp without a phase block in between.
    if (frames > 0 && phasor.constantOffset == 0.0f)
    {
        const Phasor::Ramp ramp = phasor.takeSteadyRamp(frames, channel, frequency);
        SP::phaseCos(ramp.start, ramp.increment, phaseModulation, twoPi, out, frames);
        return;
    }
    phasor.processSteady(out, frames, channel, frequency);
    shape(out, frames, phaseModulation);
}

void CosOscillator::shape(float* phase, unsigned long frames, const float* phaseModulation)
{
    if (phaseModulation != nullptr)
        SP::add_mul_s(phase, phaseModulation, twoPi, phase, frames);
    else
        SP::mul_s(phase, twoPi, phase, frames);
    SP::cos(phase, phase, frames);
}
