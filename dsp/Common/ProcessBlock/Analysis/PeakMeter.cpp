#include "dsp/Common/ProcessBlock/Analysis/PeakMeter.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PeakMeter::PeakMeter(bool offset) : offsetMode(offset)
{
    for (auto& h : history)
        h.assign(SignalProcessing::maxFrames, 0.0f);
}

void PeakMeter::init(int numChannels, double newSampleRate) { ProcessBlock::init(numChannels, newSampleRate); }

void PeakMeter::process(float* buffer, unsigned long frames, unsigned long channel, ProcessBlockParameters)
{
    // Only two histories exist; a third channel would write past them.
    if (buffer == nullptr || channel >= numMeteredChannels)
        return;

    if (frames > 0 && silentWindow[channel])
    {
        float largest = 0.0f;
        SignalProcessing::peak(buffer, &largest, frames);
        if (largest == 0.0f)
        {
            peak[channel] = levelOf(0.0f);
            return;
        }
    }

    float* h = history[channel].data();
    for (unsigned long done = 0; done < frames;)
    {
        const unsigned long k = std::min(window, frames - done);
        // Only the window is ever read, so only the part of it that survives needs moving.
        std::memmove(h + k, h, (window - k) * sizeof(float));
        // Newest first, so that the shift always drops the oldest samples even when a step is
        // shorter than the window.
        std::reverse_copy(buffer + done, buffer + done + k, h);

        float largest = 0.0f;
        SignalProcessing::peak(h, &largest, window);
        peak[channel] = levelOf(largest);
        silentWindow[channel] = largest == 0.0f;
        done += k;
    }
}

float PeakMeter::levelOf(float largest) const noexcept
{
    const float level = 20.0f * std::log10(std::max(largest, 1e-6f));
    return offsetMode ? std::max(level + 100.0f, 0.0f) : level;
}

float PeakMeter::getPeak(unsigned long channel) const noexcept
{
    return channel < numMeteredChannels ? peak[channel] : 0.0f;
}
