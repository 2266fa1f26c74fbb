#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

// A fixed set of delay lines of one kind, each with its own delay time. Audio thread only, after
// init.
template <typename Line>
class DelayGroup : public ProcessBlock
{
public:
    struct Dly
    {
        std::unique_ptr<Line> line;
        float timeMs = 0.0f;
        std::unique_ptr<float[]> timeBlock; // timeMs in every sample
    };

    DelayGroup(const float* timesMs, size_t lineCount, float longestDelayMs) : count(lineCount)
    {
        for (size_t i = 0; i < lineCount; ++i)
        {
            lines.emplace_back();
            Dly& d = lines.back();
            d.line.reset(new Line(longestDelayMs));
            d.timeMs = timesMs[i];
            d.timeBlock.reset(new float[SignalProcessing::maxFrames]);
            SignalProcessing::fill(d.timeBlock.get(), timesMs[i], SignalProcessing::maxFrames);
        }
    }

    // Every line gets the same channel count and rate.
    void init(int numChannels, double newSampleRate) override
    {
        ProcessBlock::init(numChannels, newSampleRate);
        for (Dly& d : lines)
            d.line->init(numChannels, newSampleRate);
    }

    void clear() override
    {
        for (Dly& d : lines)
            d.line->clear();
    }

    virtual void setMinSampleTime(float samples)
    {
        for (Dly& d : lines)
            for (int c = 0; c < d.line->getChannelCount(); ++c)
                d.line->getTap((unsigned long) c).minimumDelaySamples = samples;
    }

    std::vector<Dly> lines;
    size_t count;
};
