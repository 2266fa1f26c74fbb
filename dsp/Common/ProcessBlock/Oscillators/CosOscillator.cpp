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
    PhasorParameters phasorParameters;
    phasorParameters.frequency = p.frequency;
    phasor.process(out, frames, channel, phasorParameters);
    shape(out, frames, p.phaseModulation.buffer);
}

void CosOscillator::processSteady(float* out, unsigned long frames, unsigned long channel, float frequency,
                                  const float* phaseModulation)
{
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
