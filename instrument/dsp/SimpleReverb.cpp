#include "instrument/dsp/SimpleReverb.h"

#include "instrument/dsp/EffectSwitch.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/StereoBiquad.h"
#include "instrument/dsp/ParameterBlock.h"

using SP = SignalProcessing;

namespace
{
std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[SP::maxFrames]()); }
constexpr float preDelayLongestMs = 400.0f;
constexpr float dampingPercent = 70.0f;
constexpr float wetLevel = 0.7f;
constexpr float networkOutputGain = 0.58f;
} // namespace

SimpleReverb::SimpleReverb()
    : network(new KrelixDSP::Reverb()), mixer(new KrelixDSP::DryWet()), preDelay(new DelayLine(preDelayLongestMs)),
      lowCut(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), damping(block()), wetBlocks { block(), block() },
      constants { block(), block(), block() }
{
    network->outputGain = networkOutputGain;
    mixer->powerCurve = false;
    lowCut->controlBlockSize = SP::maxFrames;
    SP::fill(damping.get(), dampingPercent, SP::maxFrames);
}

SimpleReverb::~SimpleReverb() = default;

void SimpleReverb::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    mixer->init(numChannels, newSampleRate);
    network->init(numChannels, newSampleRate);
    preDelay->init(numChannels, newSampleRate);
    lowCut->init(numChannels, newSampleRate);
}

void SimpleReverb::clear()
{
    lowCut->clear();
    network->clear();
    preDelay->clear();
}

void SimpleReverb::process(float*, unsigned long, unsigned long, SimpleReverbParameters) {}

void SimpleReverb::processChannels(float* const* buffers, unsigned long frames, SimpleReverbParameters p)
{
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;

    const unsigned long count = (unsigned long) std::clamp(channels, 0, 2);
    if (count == 0)
        return;
    const float* color = parameterBlock(p.color, constants[0].get(), frames);
    const float* mix = parameterBlock(p.mix, constants[1].get(), frames);
    const float* preDelayMs = parameterBlock(p.preDelay, constants[2].get(), frames);

    // Everything runs in 64-frame chunks with settings taken at each chunk's start, so the result
    // does not depend on how the host cuts the stream into blocks.
    for (unsigned long c = 0; c < count; ++c)
        SP::copy(buffers[c], wetBlocks[c].get(), frames);
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        if (count == 2)
        {
            // Both channels' low cuts side by side.
            SignalProcessing::BiquadLane lanes[2];
            for (unsigned long c = 0; c < 2; ++c)
                lowCut->laneOf(wetBlocks[c].get() + s, wetBlocks[c].get() + s, c, p.lowCut.at(s), -3.0f, 0.0f, lanes[c]);
            StereoBiquad::run(lanes, m);
            lowCut->finishLane(0);
            lowCut->finishLane(1);
        }
        else
            lowCut->process(wetBlocks[0].get() + s, m, 0,
                            { ParameterInput::fromValue(p.lowCut.at(s)), ParameterInput::fromValue(-3.0f),
                              ParameterInput::fromValue(0.0f) });
    }
    for (unsigned long c = 0; c < count; ++c)
        preDelay->process(wetBlocks[c].get(), frames, c, preDelayMs, nullptr, true, false);

    KrelixDSP::Reverb& net = *network;
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
        net.rampDecayGain(p.length.at(s), s, std::min(controlBlockSize, frames - s));
    SP::copy(wetBlocks[0].get(), net.leftInput(), frames);
    if (count > 1)
        SP::copy(wetBlocks[1].get(), net.rightInput(), frames);
    net.doReverb(frames, color, damping.get(), nullptr);

    const float* outputs[2] = { net.leftOutput(), net.rightOutput() };
    for (unsigned long c = 0; c < count; ++c)
    {
        float* wet = wetBlocks[c].get();
        SP::mul_s(outputs[c], wetLevel, wet, frames);
        mixer->process(buffers[c], wet, buffers[c], frames, mix);
    }
}
