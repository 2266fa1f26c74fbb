#include "instrument/dsp/SimpleDelay.h"

#include "instrument/dsp/EffectSwitch.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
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
      highPass(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), syncTime(block()), firstDelayed(block()),
      secondDelayed(block()), feedbackInput(block()), wet(block()), spread(block()), feedbackGain(block()),
      constants { block(), block(), block(), block() }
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

void SimpleDelay::process(float* x, unsigned long frames, unsigned long channel, SimpleDelayParameters p)
{
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;
    if (channel >= (unsigned long) firstLine->getChannelCount())
        return;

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
    const bool steady = shortest == longest;

    float* fb = feedbackGain.get();
    SP::clip(parameterBlock(p.feedback, constants[1].get(), frames), -largestFeedback, largestFeedback, fb, frames);
    if (pingPong)
        SP::mul_s_add_s(parameterBlock(p.stereo, constants[2].get(), frames), 0.5f, 0.5f, spread.get(), frames);

    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        float* first = firstDelayed.get() + s;
        float* second = secondDelayed.get() + s;
        float* back = feedbackInput.get() + s;
        float* wetChunk = wet.get() + s;
        float* w = spread.get() + s;
        const float* gain = fb + s;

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

        // The filters follow the chunk's own first setting, as the times and gains do.
        highPass->process(back, m, channel,
                          { ParameterInput::fromValue(p.highPass.at(s)), ParameterInput::fromValue(-3.0f),
                            ParameterInput::fromValue(0.0f) });
        lowPass->process(back, m, channel,
                         { ParameterInput::fromValue(p.lowPass.at(s)), ParameterInput::fromValue(-3.0f),
                           ParameterInput::fromValue(0.0f) });

        firstLine->write(channel, back, m);
        if (pingPong)
            secondLine->write(channel, first, m);
    }

    mixer->process(x, wet.get(), x, frames, parameterBlock(p.mix, constants[3].get(), frames));
}
