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
// channel 0 is processed before channel 1 in every block.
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

    // Feedback gains are held below this on every path back into a line: at 1 the filtered loop
    // sits so close to unity that a sustained input builds up without bound.
    static constexpr float largestFeedback = 0.98f;
    static constexpr float longestDelayMs = 2100.0f;

    bool on = true;
    bool pingPong = true;
    bool sync = true;
    float tempo = 120.0f; // beats per minute, written by the owner before every block

private:
    bool wasOn = false;
    bool secondLineLive = false;
    std::unique_ptr<DelayLine> firstLine, secondLine;
    std::unique_ptr<KrelixDSP::DryWet> mixer;
    std::unique_ptr<BiquadFilter> lowPass, highPass;
    std::unique_ptr<float[]> syncTime, firstDelayed, secondDelayed, feedbackInput, wet, spread, feedbackGain;
    std::unique_ptr<float[]> constants[4]; // value-form inputs spread over a block
};
