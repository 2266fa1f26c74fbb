#pragma once

#include "dsp/Common/ProcessBlock/ProcessBlock.h"

#include <vector>

// Peak level of the most recent 1024 samples of each channel, in decibels. The owner runs it on
// a finished block and reads the level afterwards; the audio passes through unchanged.
class PeakMeter : public MultiChannelProcessBlock<ProcessBlockParameters>
{
public:
    // In offset mode the level is dB + 100 floored at 0, the 0..100 scale of the output meter.
    explicit PeakMeter(bool offsetMode);
    ~PeakMeter() override = default;

    void init(int numChannels, double newSampleRate) override;
    void clear() override {}
    void process(float* buffer, unsigned long frames, unsigned long channel, ProcessBlockParameters parameters) override;

    // The level left by the last process call on that channel; 0 for a channel the meter has not.
    float getPeak(unsigned long channel) const noexcept;

    static constexpr unsigned long numMeteredChannels = 2;

private:
    unsigned long window = 1024;
    std::vector<float> history[numMeteredChannels]; // newest samples first
    float peak[numMeteredChannels] = { 0.0f, 0.0f };
    // Per channel: nothing but zeros (NaN is skipped) fills the window, which silence then leaves
    // as it is: the window's level stays that of silence, shifted or not.
    bool silentWindow[numMeteredChannels] = { true, true };
    bool offsetMode;
    float levelOf(float largest) const noexcept;
};
