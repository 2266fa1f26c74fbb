#include "instrument/dsp/SimpleDelay.h"

#include "instrument/dsp/EffectSwitch.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Math/Vector/StereoBiquad.h"
#include "dsp/Common/Math/Vector/WideLoop.h"
#include "instrument/dsp/ParameterBlock.h"

using SP = SignalProcessing;

namespace
{
std::unique_ptr<float[]> block() { return std::unique_ptr<float[]>(new float[SP::maxFrames]()); }
constexpr unsigned long filterControlBlockSize = 1024;

// The ping-pong taps of one channel at a held spread w and feedback gain g, in one pass with the
// roundings of one pass per step: the wet signal (channel 0 hears w x first + (1 - w) x second,
// the others the mirror image), both taps times the gain, and the input plus the second tap for
// the first line. Every block is one of its own.
SPRAX_WIDE_LOOP void pingPongTaps(const float* __restrict first, const float* __restrict second,
                                  const float* __restrict x, bool channel0, float w, float g, float* __restrict wet,
                                  float* __restrict scaledFirst, float* __restrict back, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        const float f = first[i], s = second[i];
        const float mine = channel0 ? f : s, other = channel0 ? s : f;
        const float difference = mine - other;
        wet[i] = difference * w + other;
        const float scaledSecond = s * g;
        scaledFirst[i] = f * g;
        back[i] = scaledSecond + x[i];
    }
}
} // namespace

SimpleDelay::SimpleDelay()
    : firstLine(new DelayLine(longestDelayMs)), secondLine(new DelayLine(longestDelayMs)),
      mixer(new KrelixDSP::DryWet()), lowPass(new BiquadFilter(BiquadFilterType::LowPass, 1, 1)),
      highPass(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), syncTime(block()), spread(block()),
      feedbackGain(block()), firstDelayed { block(), block() }, secondDelayed { block(), block() },
      feedbackInput { block(), block() }, scaledTaps { block(), block() }, wet { block(), block() },
      mixConstant(block())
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

    // Delay times in seconds. Held settings are numbers: a product with one has the bits of one
    // with its block.
    const ParameterInput& time = sync ? p.syncTime : p.freeTime;
    const float toSeconds = sync ? (float) (60.0 / (double) tempo * 1000.0 * 4.0) * 0.001f : 0.001f;
    float held = 0.0f;
    if (knownHeld(time, held))
    {
        SP::mul_s(&held, toSeconds, &steadySeconds, 1);
        steady = true;
    }
    else
    {
        float* seconds = syncTime.get();
        SP::mul_s(time.buffer, toSeconds, seconds, frames);
        float shortest = 0.0f, longest = 0.0f;
        SP::minMax(seconds, &shortest, &longest, frames);
        steady = shortest == longest;
        steadySeconds = seconds[0];
    }

    gainHeld = knownHeld(p.feedback, heldGain);
    if (gainHeld)
        SP::clip(&heldGain, -largestFeedback, largestFeedback, &heldGain, 1);
    else
        SP::clip(p.feedback.buffer, -largestFeedback, largestFeedback, feedbackGain.get(), frames);
    if (!pingPong)
        return;
    spreadHeld = knownHeld(p.stereo, heldSpread);
    if (spreadHeld)
        SP::mul_s_add_s(&heldSpread, 0.5f, 0.5f, &heldSpread, 1);
    else
        SP::mul_s_add_s(p.stereo.buffer, 0.5f, 0.5f, spread.get(), frames);
}

SimpleDelay::Targets SimpleDelay::targetsOf(unsigned long channel, unsigned long s, unsigned long m)
{
    // Straight into the lines where the chunk lies side by side there.
    Targets t;
    t.back = firstLine->writeSpan(channel, m);
    t.backInLine = t.back != nullptr;
    if (!t.backInLine)
        t.back = feedbackInput[channel].get() + s;
    t.scaledFirst = pingPong ? secondLine->writeSpan(channel, m) : nullptr;
    t.firstInLine = t.scaledFirst != nullptr;
    if (!t.firstInLine)
        t.scaledFirst = scaledTaps[channel].get() + s;
    return t;
}

void SimpleDelay::tapChunk(unsigned long channel, const float* x, unsigned long s, unsigned long m, const Targets& t)
{
    const float* seconds = syncTime.get();
    float* second = secondDelayed[channel].get() + s;
    float* back = t.back;
    float* wetChunk = wet[channel].get() + s;
    // Without ping-pong the first tap is the wet signal itself, read where it is kept.
    float* first = pingPong ? firstDelayed[channel].get() + s : wetChunk;

    if (steady)
        firstLine->read(channel, steadySeconds, first, m);
    else
        firstLine->read(channel, seconds + s, first, m);
    if (pingPong)
    {
        if (steady)
            secondLine->read(channel, steadySeconds, second, m);
        else
            secondLine->read(channel, seconds + s, second, m);
        if (gainHeld && spreadHeld)
        {
            pingPongTaps(first, second, x + s, channel == 0, heldSpread, heldGain, wetChunk, t.scaledFirst, back, m);
            return;
        }
        // Channel 0 hears w x first + (1 - w) x second, the others the mirror image.
        const float* mine = channel == 0 ? first : second;
        const float* other = channel == 0 ? second : first;
        SP::sub(mine, other, wetChunk, m);
        if (spreadHeld)
            SP::mul_s_add(wetChunk, heldSpread, other, wetChunk, m);
        else
            SP::mul_add(wetChunk, spread.get() + s, other, wetChunk, m);
        if (gainHeld)
        {
            SP::mul_s(first, heldGain, t.scaledFirst, m);
            SP::mul_s(second, heldGain, second, m);
        }
        else
        {
            SP::mul(first, feedbackGain.get() + s, t.scaledFirst, m);
            SP::mul(second, feedbackGain.get() + s, second, m);
        }
        SP::add(second, x + s, back, m);
    }
    else
    {
        if (gainHeld)
            SP::mul_s_add(first, heldGain, x + s, back, m);
        else
            SP::mul_add(first, feedbackGain.get() + s, x + s, back, m);
    }
}

void SimpleDelay::writeChunk(unsigned long channel, unsigned long m, const Targets& t)
{
    if (t.backInLine)
        firstLine->advanceWrite(channel, m);
    else
        firstLine->write(channel, t.back, m);
    if (!pingPong)
        return;
    if (t.firstInLine)
        secondLine->advanceWrite(channel, m);
    else
        secondLine->write(channel, t.scaledFirst, m);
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
        const Targets targets = targetsOf(channel, s, m);
        tapChunk(channel, x, s, m, targets);
        // The filters follow the chunk's own first setting, as the times and gains do.
        float* back = targets.back;
        highPass->process(back, m, channel,
                          { ParameterInput::fromValue(p.highPass.at(s)), ParameterInput::fromValue(-3.0f),
                            ParameterInput::fromValue(0.0f) });
        lowPass->process(back, m, channel,
                         { ParameterInput::fromValue(p.lowPass.at(s)), ParameterInput::fromValue(-3.0f),
                           ParameterInput::fromValue(0.0f) });
        writeChunk(channel, m, targets);
    }

    mixer->process(x, wet[channel].get(), x, frames, parameterBlock(p.mix, mixConstant.get(), frames));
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
    float ignored = 0.0f;
    const bool filtersHeld = knownHeld(p.highPass, ignored) && knownHeld(p.lowPass, ignored);
    SignalProcessing::BiquadLane high[2], low[2];
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        Targets targets[2];
        for (unsigned long c = 0; c < 2; ++c)
        {
            targets[c] = targetsOf(c, s, m);
            tapChunk(c, x[c], s, m, targets[c]);
            float* back = targets[c].back;
            // The filters follow the chunk's own first setting, as the times and gains do; held
            // settings keep the lanes of the first chunk.
            if (s == 0 || !filtersHeld)
            {
                highPass->laneOf(back, back, c, p.highPass.at(s), -3.0f, 0.0f, high[c]);
                lowPass->laneOf(back, back, c, p.lowPass.at(s), -3.0f, 0.0f, low[c]);
            }
            high[c].in = low[c].in = back;
            high[c].out = low[c].out = back;
        }
        StereoBiquad::runSeries(high, low, m);
        for (unsigned long c = 0; c < 2; ++c)
            writeChunk(c, m, targets[c]);
    }

    const ParameterInput mix = mixInput(p.mix, mixConstant.get(), frames);
    for (unsigned long c = 0; c < 2; ++c)
        mixer->process(x[c], wet[c].get(), x[c], frames, mix);
}
