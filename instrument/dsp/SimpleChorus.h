#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "dsp/Common/ProcessBlock/Oscillators/Lfo.h"
#include "instrument/dsp/DelayLine.h"
#include "instrument/dsp/DryWet.h"

// time in milliseconds, rate in Hz (first sample per call), feedback as a gain (0 to 0.98),
// depth and mix in percent.
struct SimpleChorusParameters
{
    ParameterInput time;
    ParameterInput rate;
    ParameterInput feedback;
    ParameterInput depth;
    ParameterInput mix;
};

// One delay per channel swept by a sine LFO (the right channel half a cycle ahead of the left),
// with a high-passed feedback path, blended with the dry signal. Audio thread only, after init;
// channel 0 is processed before channel 1 in every block, or both in one processChannels call.
class SimpleChorus : public MultiChannelProcessBlock<SimpleChorusParameters>
{
public:
    SimpleChorus();
    ~SimpleChorus() override;
    SimpleChorus(const SimpleChorus&) = delete;
    SimpleChorus& operator=(const SimpleChorus&) = delete;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;
    // clear, and the LFO starts its cycle again: the effect as first prepared.
    void restart();

    // In place. While off, the effect is cleared once and then leaves the signal untouched; the
    // LFO pauses. A channel the effect was not prepared for passes unchanged.
    void process(float* buffer, unsigned long frames, unsigned long channel, SimpleChorusParameters parameters) override;
    // process for channel 0 and then channel 1, with the same bits, both channels' filters side by
    // side. In place on the first two buffers; an effect prepared for fewer channels than two runs
    // process on those it has.
    void processChannels(float* const* buffers, unsigned long frames, SimpleChorusParameters parameters);

    // The loop gain stays below unity whatever the caller passes.
    static constexpr float largestFeedback = 0.98f;

    bool on = true;

private:
    // The channel's read times in seconds for the block; true where they hold one value.
    bool readTimes(unsigned long channel, unsigned long frames, const SimpleChorusParameters& p, const float* depth,
                   float* seconds);
    void readChunk(unsigned long channel, bool steady, const float* seconds, float* delayed, unsigned long frames);
    SignalProcessing::BiquadLane highPassLane(unsigned long channel, float* delayed);

    bool wasOn = false;
    std::unique_ptr<Lfo> lfo;
    std::unique_ptr<DelayLine> delayLine;
    std::unique_ptr<BiquadFilter> highPass;
    std::unique_ptr<KrelixDSP::DryWet> mixer;
    std::unique_ptr<float[]> modulatedTime[2], wet[2], feedbackInput, feedbackGain;
    std::unique_ptr<float[]> lfoOffsets[2]; // 0 and 0.5 cycles: channel 1 runs half a cycle ahead
    std::unique_ptr<float[]> constants[4]; // value-form inputs spread over a block
};
