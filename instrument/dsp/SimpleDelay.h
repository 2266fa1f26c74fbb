#pragma once

#include <memory>

#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"
#include "instrument/dsp/DelayLine.h"
#include "instrument/dsp/DryWet.h"

// feedback as a gain (0 to 1), mix in percent, syncTime as a note length in whole notes,
// freeTime in milliseconds, lowPass and highPass in Hz, stereo from -1 to 1.
struct SimpleDelayParameters
{
    ParameterInput feedback;
    ParameterInput mix;
    ParameterInput syncTime;
    ParameterInput freeTime;
    ParameterInput lowPass;
    ParameterInput highPass;
    ParameterInput stereo;
};

// The echo effect: per channel one delay line with high- and low-passed feedback, or, in
// ping-pong mode, two lines in series whose taps the stereo setting spreads across the image.
// The time is free in milliseconds or a note length at `tempo`. Audio thread only, after init;
// channel 0 is processed before channel 1 in every block, or both in one processChannels call.
class SimpleDelay : public MultiChannelProcessBlock<SimpleDelayParameters>
{
public:
    SimpleDelay();
    ~SimpleDelay() override;
    SimpleDelay(const SimpleDelay&) = delete;
    SimpleDelay& operator=(const SimpleDelay&) = delete;

    void init(int numChannels, double newSampleRate) override;
    void clear() override;

    // In place. While off, the effect is cleared once and then leaves the signal untouched. A
    // channel the effect was not prepared for passes unchanged.
    void process(float* buffer, unsigned long frames, unsigned long channel, SimpleDelayParameters parameters) override;
    // process for channel 0 and then channel 1, with the same bits, both channels' filters side by
    // side. In place on the first two buffers; an effect prepared for fewer channels than two runs
    // process on those it has.
    void processChannels(float* const* buffers, unsigned long frames, SimpleDelayParameters parameters);

    // Feedback gains are held below this on every path back into a line: at 1 the filtered loop
    // sits so close to unity that a sustained input builds up without bound.
    static constexpr float largestFeedback = 0.98f;
    static constexpr float longestDelayMs = 2100.0f;

    bool on = true;
    bool pingPong = true;
    bool sync = true;
    float tempo = 120.0f; // beats per minute, written by the owner before every block

private:
    // What every channel of a block shares: the lines' state, the times, the gains, the spread.
    void beginBlock(unsigned long frames, const SimpleDelayParameters& p);
    // Where the chunk's samples for the lines go: the first line's (filtered in place afterwards)
    // and, in ping-pong mode, the second's; in a line where they already lie there.
    struct Targets
    {
        float* back = nullptr;
        float* scaledFirst = nullptr;
        bool backInLine = false, firstInLine = false;
    };
    Targets targetsOf(unsigned long channel, unsigned long s, unsigned long m);
    // The chunk at s of the channel's taps: its wet signal and what goes back into the lines,
    // before the filters.
    void tapChunk(unsigned long channel, const float* x, unsigned long s, unsigned long m, const Targets& targets);
    void writeChunk(unsigned long channel, unsigned long m, const Targets& targets);

    bool wasOn = false;
    // The block's settings: a delay time that holds one value, and held feedback and spread.
    bool steady = false;
    float steadySeconds = 0.0f;
    bool gainHeld = false, spreadHeld = false;
    float heldGain = 0.0f, heldSpread = 0.0f;
    bool secondLineLive = false;
    std::unique_ptr<DelayLine> firstLine, secondLine;
    std::unique_ptr<KrelixDSP::DryWet> mixer;
    std::unique_ptr<BiquadFilter> lowPass, highPass;
    std::unique_ptr<float[]> syncTime, spread, feedbackGain;
    // per channel
    std::unique_ptr<float[]> firstDelayed[2], secondDelayed[2], feedbackInput[2], scaledTaps[2], wet[2];
    std::unique_ptr<float[]> mixConstant; // a value-form mix spread over a block
};
