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
      lowCut(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), damping(block()), preDelaySeconds(block()), wetBlocks { block(), block() },
      constants { block(), block() }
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

void SimpleReverb::runLanes(const SignalProcessing::BiquadLane* lanes, size_t networkLanes, size_t count,
                            unsigned long frames)
{
    // The usual chunk: four network lanes of one design each and the two low cuts, in one pass.
    bool held = networkLanes == KrelixDSP::Reverb::lineCount && count == networkLanes + 2;
    for (size_t i = 0; i < networkLanes; ++i)
        held = held && lanes[i].segments == nullptr;
    if (!held)
    {
        SP::biquadLanes(lanes, count, frames);
        network->finishLanes();
        for (unsigned long c = 0; c < (unsigned long) std::clamp(channels, 0, 2); ++c)
            lowCut->finishLane(c);
        return;
    }
    const SignalProcessing::BiquadLane network[4] = { lanes[0], lanes[1], lanes[2], lanes[3] };
    const SignalProcessing::BiquadLane cuts[2] = { lanes[4], lanes[5] };
    StereoBiquad::runBeside(cuts, network, frames);
}

void SimpleReverb::processChannels(float* const* buffers, unsigned long frames, SimpleReverbParameters p)
{
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;

    const unsigned long count = (unsigned long) std::clamp(channels, 0, 2);
    if (count == 0)
        return;
    const float* color = parameterBlock(p.color, constants[0].get(), frames);

    // The pre-delay's times in seconds, steady where the whole block holds one. A held time is one
    // number: a product with it has the bits of one with its block.
    float* seconds = preDelaySeconds.get();
    float heldSeconds = 0.0f;
    const bool held = knownHeld(p.preDelay, heldSeconds);
    bool steady = held;
    if (held)
        SP::mul_s(&heldSeconds, 0.001f, &heldSeconds, 1);
    else
    {
        SP::mul_s(p.preDelay.buffer, 0.001f, seconds, frames);
        float shortest = 0.0f, longest = 0.0f;
        SP::minMax(seconds, &shortest, &longest, frames);
        steady = shortest == longest;
    }

    KrelixDSP::Reverb& net = *network;
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
        net.rampDecayGain(p.length.at(s), s, std::min(controlBlockSize, frames - s));
    net.beginReverb(frames, color, damping.get());
    float* networkInputs[2] = { net.leftInput(), net.rightInput() };

    // Everything runs in 64-frame chunks with settings taken at each chunk's start, so the result
    // does not depend on how the host cuts the stream into blocks. Within a chunk the low cut, the
    // pre-delay and the network use nothing of each other's (the pre-delay reads only what earlier
    // chunks wrote into it), so the low cuts' and the network's filters run side by side.
    float ignored = 0.0f;
    const bool cutHeld = knownHeld(p.lowCut, ignored);
    SignalProcessing::BiquadLane cuts[2];
    bool cutLane[2] = { false, false };
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        SignalProcessing::BiquadLane lanes[KrelixDSP::Reverb::lineCount + 2];
        bool inPreDelay[2] = { false, false };
        const size_t networkLanes = net.readChunk(s, m, lanes);
        size_t used = networkLanes;
        for (unsigned long c = 0; c < count; ++c)
        {
            if (steady)
                preDelay->read(c, held ? heldSeconds : seconds[s], networkInputs[c] + s, m);
            else
                preDelay->read(c, seconds + s, networkInputs[c] + s, m);
            // The low cut writes into the pre-delay where the chunk lies side by side there.
            float* span = preDelay->writeSpan(c, m);
            inPreDelay[c] = span != nullptr;
            float* wet = inPreDelay[c] ? span : wetBlocks[c].get() + s;
            // A held low cut keeps the lanes of the first chunk.
            if (s == 0 || !cutHeld)
                cutLane[c] = lowCut->laneOf(buffers[c] + s, wet, c, p.lowCut.at(s), -3.0f, 0.0f, cuts[c]);
            if (cutLane[c])
            {
                cuts[c].in = buffers[c] + s;
                cuts[c].out = wet;
                lanes[used++] = cuts[c];
            }
            else
            {
                SP::copy(buffers[c] + s, wet, m);
                lowCut->process(wet, m, c,
                                { ParameterInput::fromValue(p.lowCut.at(s)), ParameterInput::fromValue(-3.0f),
                                  ParameterInput::fromValue(0.0f) });
            }
        }
        runLanes(lanes, networkLanes, used, m);
        for (unsigned long c = 0; c < count; ++c)
        {
            if (inPreDelay[c])
                preDelay->advanceWrite(c, m);
            else
                preDelay->write(c, wetBlocks[c].get() + s, m);
        }
        net.finishChunk(s, m);
    }

    const float* outputs[2] = { net.leftOutput(), net.rightOutput() };
    const ParameterInput mixing = mixInput(p.mix, constants[1].get(), frames);
    for (unsigned long c = 0; c < count; ++c)
        mixer->processScaled(buffers[c], outputs[c], wetLevel, buffers[c], frames, mixing);
}
