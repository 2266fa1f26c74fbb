/*
 * Tremolo by amplitude modulation with a dry/wet blend. Each block copies the input, renders the
 * LFO at the given rate and offsets it by one into a gain, multiplies the copy by that gain, and
 * lets the DryWet mixer blend the untouched input with the modulated copy by the amount. init must
 * run before processing: it sizes the mixer and the LFO and switches off the LFO features a plain
 * sine does not use. processChannels renders the LFO once and applies that block to both channels.
 */
#include "instrument/dsp/SimpleTremolo.h"

#include <algorithm>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "instrument/dsp/ParameterBlock.h"

using SP = SignalProcessing;

// Each scratch buffer holds SP::maxFrames zeroed samples, so no call may pass more frames than
// that.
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
    // The LFO is prepared for one or two channels whatever the effect gets: 6 channels give an LFO
    // of 2, 0 channels an LFO of 1.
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
    // Prepared for 4 channels, the LFO has 2, so channels 2 and 3 pass unchanged.
    if (!on || channel >= (unsigned long) std::min(channels, lfo->channels))
        return;
    // x stays the dry signal for the mixer, and only the copy in wet is modulated.
    SP::copy(x, wet.get(), frames);
    const Lfo::LfoParameters lfoParameters { p.rate.useBuffer ? p.rate.buffer : &p.rate.value, nullptr, nullptr,
                                             nullptr };
    lfo->process(lfoBlock.get(), frames, channel, lfoParameters, nullptr);
    // An LFO sample of -0.5 becomes a gain of 0.5, and one of 0.5 becomes 1.5.
    SP::add_s(lfoBlock.get(), 1.0f, lfoBlock.get(), frames);
    SP::mul(wet.get(), lfoBlock.get(), wet.get(), frames);
    // The amount is turned into a block, with constant as its scratch, before the mixer writes the
    // blend back into x.
    mixer->process(x, wet.get(), x, frames, parameterBlock(p.amount, constant.get(), frames));
}

void SimpleTremolo::processChannels(float* const* x, unsigned long frames, SimpleTremoloParameters p)
{
    // With a one-channel LFO, process's own guard leaves channel 1 untouched, and process also
    // checks on.
    if (std::min(channels, lfo->channels) < 2)
    {
        for (unsigned long c = 0; c < 2; ++c)
            process(x[c], frames, c, p);
        return;
    }
    if (!on)
        return;
    // Channel 1 of a free sine without a stereo offset renders channel 0's phase through the same
    // sine, and changes nothing in the LFO: its block is channel 0's.
    const Lfo::LfoParameters lfoParameters { p.rate.useBuffer ? p.rate.buffer : &p.rate.value, nullptr, nullptr,
                                             nullptr };
    float* gain = lfoBlock.get();
    // The block is rendered from channel 0 only and serves as the gain for both channels.
    lfo->process(gain, frames, 0, lfoParameters, nullptr);
    SP::add_s(gain, 1.0f, gain, frames);
    // The amount input is prepared once and shared by both channels.
    const ParameterInput amount = mixInput(p.amount, constant.get(), frames);
    // Both channels get the same gain block and amount, so they are modulated identically.
    for (unsigned long c = 0; c < 2; ++c)
        mixer->processScaled(x[c], x[c], gain, x[c], frames, amount);
}
