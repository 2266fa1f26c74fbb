#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "instrument/dsp/DelayLine.h"
#include "instrument/dsp/DryWet.h"
#include "instrument/dsp/Reverb.h"

// preDelay in milliseconds, lowCut and color in Hz, length in seconds (60 dB of decay), mix in
// percent.
struct SimpleReverbParameters
{
    ParameterInput preDelay;
    ParameterInput lowCut;
    ParameterInput length;
    ParameterInput color;
    ParameterInput mix;
};

// The reverb effect: low cut, pre-delay, the feedback network, wet level and dry/wet mix. The
// network mixes the channels, so the effect runs over all channels of a block in one call
// (processChannels) instead of one channel per call. Audio thread only, after init.
class SimpleReverb : public MultiChannelProcessBlock<SimpleReverbParameters>
{
public:
    SimpleReverb();
    ~SimpleReverb() override;
    SimpleReverb(const SimpleReverb&) = delete;
    SimpleReverb& operator=(const SimpleReverb&) = delete;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // Does nothing: see processChannels.
    void process(float* buffer, unsigned long frames, unsigned long channel, SimpleReverbParameters parameters) override;

    // In place on the first min(channels, 2) buffers. While off, the effect is cleared once and
    // then leaves the signal untouched; switched on again it starts from silence.
    void processChannels(float* const* buffers, unsigned long frames, SimpleReverbParameters parameters);

    KrelixDSP::Reverb& getNetwork() noexcept { return *network; }

    bool on = true;

private:
    // The chunk's filters: the network's lanes first, then the low cuts'.
    void runLanes(const SignalProcessing::BiquadLane* lanes, size_t networkLanes, size_t count, unsigned long frames);

    bool wasOn = false;
    std::unique_ptr<KrelixDSP::Reverb> network;
    std::unique_ptr<KrelixDSP::DryWet> mixer;
    std::unique_ptr<DelayLine> preDelay;
    std::unique_ptr<BiquadFilter> lowCut;
    std::unique_ptr<float[]> damping; // percent, 70 throughout
    std::unique_ptr<float[]> preDelaySeconds;
    std::unique_ptr<float[]> wetBlocks[2];
    std::unique_ptr<float[]> constants[2]; // value-form inputs spread over a block
};
