#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"
#include "instrument/dsp/DryWet.h"

// rate in Hz (first sample per call), amount in percent.
struct SimpleTremoloParameters
{
    ParameterInput rate;
    ParameterInput amount;
};

// Amplitude modulation by a sine LFO: the gain x (1 + amount x LFO) swings between 1 - amount
// and 1 + amount, with the same phase on every channel. Audio thread only, after init; channel 0
// is processed before channel 1 in every block, or both in one processChannels call.
class SimpleTremolo : public MultiChannelProcessBlock<SimpleTremoloParameters>
{
public:
    SimpleTremolo();
    ~SimpleTremolo() override;
    SimpleTremolo(const SimpleTremolo&) = delete;
    SimpleTremolo& operator=(const SimpleTremolo&) = delete;

    void init(int numChannels, double newSampleRate) override;
    void clear() override {} // switching off only bypasses: the LFO keeps its phase
    // The LFO starts its cycle again: the effect as first prepared.
    void restart();

    // In place. While off, the signal passes untouched and the LFO pauses. A channel the effect
    // was not prepared for passes unchanged.
    void process(float* buffer, unsigned long frames, unsigned long channel, SimpleTremoloParameters parameters) override;
    // process for channel 0 and then channel 1, with the same bits, the LFO rendered once. In place
    // on the first two buffers; an effect prepared for fewer channels than two runs process on
    // those it has.
    void processChannels(float* const* buffers, unsigned long frames, SimpleTremoloParameters parameters);

    bool on = true;

private:
    std::unique_ptr<KrelixDSP::DryWet> mixer;
    std::unique_ptr<Lfo> lfo;
    std::unique_ptr<float[]> lfoBlock, wet, constant;
};
