/*
 * A chorus. An LFO sweeps the read time of a delay line, the delayed signal passes a fixed 250 Hz
 * high pass, is added back to the input with a clipped feedback gain and written into the line,
 * and DryWet mixes it with the dry signal. process handles one channel. processChannels handles
 * two, running both high passes as stereo lanes and writing the feedback straight into the line
 * where it can. Both read and write the line chunk by chunk, so each chunk's read sees what
 * earlier chunks wrote. Every scratch block holds SP::maxFrames samples, which bounds frames.
 */
#include "instrument/dsp/SimpleChorus.h"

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
constexpr float longestDelayMs = 1000.0f;
constexpr float highPassHz = 250.0f;

// lfo x depth x 0.002 ms + 0.001, times the time, in one pass with the roundings of one pass per
// step.
SPRAX_WIDE_LOOP void sweep(float* lfo, const float* depth, const float* time, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
    {
        // For example, lfo 1, depth 100 and time 30 give swing 100 and factor 100 × 0.000002 +
        // 0.001 = 0.0012. The result is 0.036 s. With lfo -1 it is 0.024 s.
        const float swing = lfo[i] * depth[i];
        const float factor = swing * (0.002f * 0.001f) + 0.001f;
        lfo[i] = factor * time[i];
    }
}
} // namespace

SimpleChorus::SimpleChorus()
    : lfo(new Lfo()), delayLine(new DelayLine(longestDelayMs)),
      highPass(new BiquadFilter(BiquadFilterType::HighPass, 1, 1)), mixer(new KrelixDSP::DryWet()),
      modulatedTime { block(), block() }, wet { block(), block() }, feedbackInput(block()), feedbackGain(block()),
      lfoOffsets { block(), block() }, constants { block(), block(), block(), block() }
{
    // Channel 1's LFO reads an offset block of 0.5 throughout. Channel 0's offsets stay at the
    // zeros block() gives.
    SP::fill(lfoOffsets[1].get(), 0.5f, SP::maxFrames);
}

SimpleChorus::~SimpleChorus() = default;

void SimpleChorus::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    delayLine->init(numChannels, newSampleRate);
    // The LFO gets one or two channels. process ignores any channel at or beyond the smaller of
    // the two counts.
    lfo->init(std::clamp(numChannels, 1, 2), newSampleRate);
    highPass->init(numChannels, newSampleRate);
    mixer->init(numChannels, newSampleRate);
    highPass->controlBlockSize = SP::maxFrames;
    mixer->twoSided = true;
    mixer->powerCurve = false;
    lfo->randomSteps = false;
    lfo->clear();
}

void SimpleChorus::clear()
{
    delayLine->clear();
    highPass->clear();
}

void SimpleChorus::restart()
{
    clear();
    // clear leaves the LFO running; restart also resets it.
    lfo->clear();
}

bool SimpleChorus::readTimes(unsigned long channel, unsigned long frames, const SimpleChorusParameters& p,
                            const float* depth, float* seconds)
{
    // Delay times, in seconds for the read tap: time x (1 + 0.002 x depth x LFO), so that 100 %
    // depth swings between 0.8 and 1.2 times the time.
    const Lfo::LfoParameters lfoParameters { p.rate.useBuffer ? p.rate.buffer : &p.rate.value, nullptr,
                                             lfoOffsets[channel].get(), nullptr };
    lfo->process(seconds, frames, channel, lfoParameters, nullptr);
    sweep(seconds, depth, parameterBlock(p.time, constants[1].get(), frames), frames);
    // With any depth the LFO moves the time; only without it can the time be steady.
    if (depth[0] != 0.0f)
        return false;
    float shortest = 0.0f, longest = 0.0f;
    SP::minMax(seconds, &shortest, &longest, frames);
    // Only when every sample holds one time can readChunk read with a single delay time.
    return shortest == longest;
}

void SimpleChorus::readChunk(unsigned long channel, bool steady, const float* seconds, float* delayed,
                             unsigned long frames)
{
    if (steady)
        delayLine->read(channel, seconds[0], delayed, frames);
    else
        delayLine->read(channel, seconds, delayed, frames);
}

SignalProcessing::BiquadLane SimpleChorus::highPassLane(unsigned long channel, float* delayed)
{
    SignalProcessing::BiquadLane lane;
    // The design is the same as process passes the filter: 250 Hz, -3 and 0.
    highPass->laneOf(delayed, delayed, channel, highPassHz, -3.0f, 0.0f, lane);
    return lane;
}

void SimpleChorus::process(float* x, unsigned long frames, unsigned long channel, SimpleChorusParameters p)
{
    // This returns early while the effect is off, handing bypassWhileOff the clear of the line and
    // filter.
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;
    if (channel >= (unsigned long) std::min(channels, lfo->channels))
        return;

    // The single-channel path always uses block 0 of modulatedTime and wet. Per-channel state
    // lives in the LFO, line and filter, which take the channel index.
    float* seconds = modulatedTime[0].get();
    const bool steady = readTimes(channel, frames, p, parameterBlock(p.depth, constants[0].get(), frames), seconds);
    float* gain = feedbackGain.get();
    // The feedback is clipped to ±largestFeedback.
    SP::clip(parameterBlock(p.feedback, constants[2].get(), frames), -largestFeedback, largestFeedback, gain, frames);

    const BiquadFilterParameters design { ParameterInput::fromValue(highPassHz), ParameterInput::fromValue(-3.0f),
                                          ParameterInput::fromValue(0.0f) };
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        float* delayed = wet[0].get() + s;
        readChunk(channel, steady, seconds + s, delayed, m);
        highPass->process(delayed, m, channel, design);
        float* back = feedbackInput.get() + s;
        // The line receives the delayed, high-passed signal times the gain plus the dry input.
        SP::mul_add(delayed, gain + s, x + s, back, m);
        delayLine->write(channel, back, m);
    }

    // x holds the dry signal until here, when the mixer overwrites it with the blend.
    mixer->process(x, wet[0].get(), x, frames, parameterBlock(p.mix, constants[3].get(), frames));
}

void SimpleChorus::processChannels(float* const* x, unsigned long frames, SimpleChorusParameters p)
{
    // With fewer than two channels, each channel goes through process. Channel 1 then stops at
    // process's channel check, but x[1] is still read.
    if (std::min(channels, lfo->channels) < 2)
    {
        for (unsigned long c = 0; c < 2; ++c)
            process(x[c], frames, c, p);
        return;
    }
    if (KrelixDSP::bypassWhileOff(on, wasOn, [this] { clear(); }))
        return;

    const float* depth = parameterBlock(p.depth, constants[0].get(), frames);
    bool steady[2];
    for (unsigned long c = 0; c < 2; ++c)
        steady[c] = readTimes(c, frames, p, depth, modulatedTime[c].get());
    // A held feedback gain is one number: a product with it has the bits of one with its block.
    float heldGain = 0.0f;
    const bool gainHeld = knownHeld(p.feedback, heldGain);
    float* gain = feedbackGain.get();
    if (gainHeld)
        SP::clip(&heldGain, -largestFeedback, largestFeedback, &heldGain, 1);
    else
        SP::clip(p.feedback.buffer, -largestFeedback, largestFeedback, gain, frames);

    // The high pass keeps one design: the lanes, once described, serve every chunk.
    SignalProcessing::BiquadLane lanes[2] = { highPassLane(0, wet[0].get()), highPassLane(1, wet[1].get()) };
    for (unsigned long s = 0; s < frames; s += controlBlockSize)
    {
        const unsigned long m = std::min(controlBlockSize, frames - s);
        for (unsigned long c = 0; c < 2; ++c)
        {
            float* delayed = wet[c].get() + s;
            readChunk(c, steady[c], modulatedTime[c].get() + s, delayed, m);
            // The lanes were described once. Only their in and out pointers move to each chunk.
            lanes[c].in = lanes[c].out = delayed;
        }
        StereoBiquad::run(lanes, m);
        for (unsigned long c = 0; c < 2; ++c)
        {
            // The feedback goes straight into the line where its chunk lies side by side there.
            float* span = delayLine->writeSpan(c, m);
            // Where the line has no contiguous span, the feedback goes to scratch and is copied in
            // by write. Both channels share that scratch, since each finishes with it before the
            // next starts.
            float* back = span != nullptr ? span : feedbackInput.get() + s;
            if (gainHeld)
                SP::mul_s_add(wet[c].get() + s, heldGain, x[c] + s, back, m);
            else
                SP::mul_add(wet[c].get() + s, gain + s, x[c] + s, back, m);
            if (span != nullptr)
                delayLine->advanceWrite(c, m);
            else
                delayLine->write(c, back, m);
        }
    }

    // The mix input is made once for both channels, so DryWet decides steadiness once.
    const ParameterInput mix = mixInput(p.mix, constants[3].get(), frames);
    for (unsigned long c = 0; c < 2; ++c)
        mixer->process(x[c], wet[c].get(), x[c], frames, mix);
}
