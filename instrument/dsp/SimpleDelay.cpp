#include "instrument/dsp/SimpleDelay.h"

#include "instrument/dsp/EffectSwitch.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/StereoBiquad.h"
#include "instrument/dsp/ParameterBlock.h"

using SP = SignalProcessing;

namespace
{
std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[SP::maxFrames]()); }
constexpr unsigned long filterControlBlockSize = 1024;
} // namespace

SimpleDelay::SimpleDelay()
    : firstLine(new DelayLine(longestDelayMs)), secondLine(new DelayLine(longestDelayMs)),
      mixer(new KrelixDSP::DryWet()), lowPass(new BiquadFilter(BiquadFilterType::LowPass, 1, 1)),
      highPass(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), syncTime(block()), spread(block()),
      feedbackGain(block()), firstDelayed { block(), block() }, secondDelayed { block(), block() },
      feedbackInput { block(), block() }, wet { block(), block() }, constants { block(), block(), block(), block() }
{
    mixer->powerCurve = false;
}

SimpleDelay::~SimpleDelay() = default;

void SimpleDelay::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    mixer->init(numChannels, newSampleRate);
    firstLine->init(numChannels, newSampleRate);
    secondLine->init(numChannels, newSampleRate);
    lowPass->init(numChannels, newSampleRate);
    highPass->init(numChannels, newSampleRate);
    lowPass->controlBlockSize = filterControlBlockSize;
    highPass->controlBlockSize = filterControlBlockSize;
}

void SimpleDelay::clear()
{
    firstLine->clear();
    secondLine->clear();
    lowPass->clear();
    highPass->clear();
}

void SimpleDelay::beginBlock(unsigned long frames, const SimpleDelayParameters& p)
{
    // The second line is left alone in single mode; what it still holds from an earlier
    // ping-pong stretch must not come back as a stale echo when ping-pong returns.
    if (!pingPong)
        secondLineLive = false;
    else if (!secondLineLive)
    {
        secondLine->clear();
        secondLineLive = true;
    }

    // Delay times in seconds.
    float* seconds = syncTime.get();
    if (sync)
    {
        const float msPerWholeNote = (float) (60.0 / (double) tempo * 1000.0 * 4.0);
        SP::mul_s(parameterBlock(p.syncTime, constants[0].get(), frames), msPerWholeNote * 0.001f, seconds, frames);
    }
    else
        SP::mul_s(parameterBlock(p.freeTime, constants[0].get(), frames), 0.001f, seconds, frames);

    float shortest = 0.0f, longest = 0.0f;
    SP::minMax(seconds, &shortest, &longest, frames);
    steady = shortest == longest;

    SP::clip(parameterBlock(p.feedback, constants[1].get(), frames), -largestFeedback, largestFeedback,
             feedbackGain.get(), frames);
    if (pingPong)
        SP::mul_s_add_s(parameterBlock(p.stereo, constants[2].get(), frames), 0.5f, 0.5f, spread.get(), frames);
}

void SimpleDelay::tapChunk(unsigned long channel, const float* x, unsigned long s, unsigned long m)
{
    const float* seconds = syncTime.get();
    float* first = firstDelayed[channel].get() + s;
    float* second = secondDelayed[channel].get() + s;
    float* back = feedbackInput[channel].get() + s;
    float* wetChunk = wet[channel].get() + s;
    const float* w = spread.get() + s;
    const float* gain = feedbackGain.get() + s;

    if (steady)
        firstLine->read(channel, seconds[0], first, m);
    else
        firstLine->read(channel, seconds + s, first, m);
    if (pingPong)
    {
        if (steady)
            secondLine->read(channel, seconds[0], second, m);
        else
            secondLine->read(channel, seconds + s, second, m);
        // Channel 0 hears w x first + (1 - w) x second, the others the mirror image.
        const float* mine = channel == 0 ? first : second;
        const float* other = channel == 0 ? second : first;
        SP::sub(mine, other, wetChunk, m);
        SP::mul_add(wetChunk, w, other, wetChunk, m);
        SP::mul(first, gain, first, m);
        SP::mul(second, gain, second, m);
        SP::add(second, x + s, back, m);
    }
    else
    {
        SP::copy(first, wetChunk, m);
        SP::mul_add(first, gain, x + s, back, m);
    }
}

void SimpleDelay::writeChunk(unsigned long channel, unsigned long s, unsigned long m)
{
    firstLine->write(channel, feedbackInput[channel].get() + s, m);
    if (pingPong)
        secondLine->write(channel, firstDelayed[channel].get() + s, m);
}

void SimpleDelay::process(float* x, unsigned long frames, unsigned long channel, SimpleDelayParameters p)
{
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;
    if (channel >= (unsigned long) firstLine->getChannelCount())
        return;

    beginBlock(frames, p);
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        tapChunk(channel, x, s, m);
        // The filters follow the chunk's own first setting, as the times and gains do.
        float* back = feedbackInput[channel].get() + s;
        highPass->process(back, m, channel,
                          { ParameterInput::fromValue(p.highPass.at(s)), ParameterInput::fromValue(-3.0f),
                            ParameterInput::fromValue(0.0f) });
        lowPass->process(back, m, channel,
                         { ParameterInput::fromValue(p.lowPass.at(s)), ParameterInput::fromValue(-3.0f),
                           ParameterInput::fromValue(0.0f) });
        writeChunk(channel, s, m);
    }

    mixer->process(x, wet[channel].get(), x, frames, parameterBlock(p.mix, constants[3].get(), frames));
}

void SimpleDelay::processChannels(float* const* x, unsigned long frames, SimpleDelayParameters p)
{
    if (firstLine->getChannelCount() < 2)
    {
        for (unsigned long c = 0; c < 2; ++c)
            process(x[c], frames, c, p);
        return;
    }
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;

    beginBlock(frames, p);
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        SignalProcessing::BiquadLane high[2], low[2];
        for (unsigned long c = 0; c < 2; ++c)
        {
            tapChunk(c, x[c], s, m);
            float* back = feedbackInput[c].get() + s;
            highPass->laneOf(back, back, c, p.highPass.at(s), -3.0f, 0.0f, high[c]);
            lowPass->laneOf(back, back, c, p.lowPass.at(s), -3.0f, 0.0f, low[c]);
        }
        StereoBiquad::runSeries(high, low, m);
        for (unsigned long c = 0; c < 2; ++c)
        {
            highPass->finishLane(c);
            lowPass->finishLane(c);
            writeChunk(c, s, m);
        }
    }

    const float* mix = parameterBlock(p.mix, constants[3].get(), frames);
    for (unsigned long c = 0; c < 2; ++c)
        mixer->process(x[c], wet[c].get(), x[c], frames, mix);
}
