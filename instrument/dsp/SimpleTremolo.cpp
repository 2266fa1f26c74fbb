#include "instrument/dsp/SimpleTremolo.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "instrument/dsp/ParameterBlock.h"

using SP = SignalProcessing;

SimpleTremolo::SimpleTremolo()
    : mixer(new KrelixDSP::DryWet()), lfo(new Lfo()), lfoBlock(new float[SP::maxFrames]()),
      wet(new float[SP::maxFrames]()), constant(new float[SP::maxFrames]())
{
}

SimpleTremolo::~SimpleTremolo() = default;

void SimpleTremolo::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    mixer->init(numChannels, newSampleRate);
    lfo->init(std::clamp(numChannels, 1, 2), newSampleRate);
    lfo->smoothing = false;
    lfo->squareAmount = false;
    // The random-step timer only serves the random waveform; a sine never reads it.
    lfo->randomSteps = false;
    mixer->twoSided = false;
}

void SimpleTremolo::restart() { lfo->clear(); }

void SimpleTremolo::process(float* x, unsigned long frames, unsigned long channel, SimpleTremoloParameters p)
{
    if (!on || channel >= (unsigned long) std::min(channels, lfo->channels))
        return;
    SP::copy(x, wet.get(), frames);
    const Lfo::LfoParameters lfoParameters { p.rate.useBuffer ? p.rate.buffer : &p.rate.value, nullptr, nullptr,
                                             nullptr };
    lfo->process(lfoBlock.get(), frames, channel, lfoParameters, nullptr);
    SP::add_s(lfoBlock.get(), 1.0f, lfoBlock.get(), frames);
    SP::mul(wet.get(), lfoBlock.get(), wet.get(), frames);
    mixer->process(x, wet.get(), x, frames, parameterBlock(p.amount, constant.get(), frames));
}
