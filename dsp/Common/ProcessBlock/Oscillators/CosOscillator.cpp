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
    if (p.phaseModulation.buffer != nullptr)
        SP::add(out, p.phaseModulation.buffer, out, frames);
    SP::mul_s(out, twoPi, out, frames);
    SP::cos(out, out, frames);
}
