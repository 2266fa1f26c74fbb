#include "dsp/Common/Math/TriggerFinder.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cmath>

TriggerFinder::TriggerFinder(FinderMethod m, bool c) : centre(c), method(m)
{
    // Every sample of a block can be a trigger: with this reserve the list never grows on the
    // audio thread.
    indices.reserve(SignalProcessing::maxFrames);
    work.assign(SignalProcessing::maxFrames, 0.0f);
}

const std::vector<unsigned long>& TriggerFinder::processTriggerIndices(const float* buffer, unsigned long frames)
{
    indices.clear();
    if (buffer == nullptr)
        return indices;
    frames = std::min<unsigned long>(frames, SignalProcessing::maxFrames);

    if (method == SuccessiveMaxima)
        findMaxima(buffer, frames);
    else
        findUpwardCrossings(buffer, frames);
    return indices;
}

void TriggerFinder::findMaxima(const float* buffer, unsigned long frames)
{
    for (unsigned long start = 0; start < frames;)
    {
        float largest = 0.0f;
        size_t at = 0;
        SignalProcessing::max_index(buffer + start, &largest, &at, frames - start);
        if (!(largest > 0.0f))
            break;
        indices.push_back(start + at);
        start += at + 1;
    }
}

void TriggerFinder::findUpwardCrossings(const float* buffer, unsigned long frames)
{
    if (frames == 0)
        return;
    const float* signal = buffer;
    if (centre)
    {
        SignalProcessing::add_s(buffer, -0.5f, work.data(), frames);
        signal = work.data();
    }

    // The sign is read from the sign bit throughout, as the crossing search does, so a -0 after a
    // positive sample is a downward crossing and never a trigger of its own.
    if (std::signbit(lastValue) && !std::signbit(signal[0]))
        indices.push_back(0);

    for (unsigned long from = 0; from + 1 < frames;)
    {
        size_t last = 0, count = 0;
        SignalProcessing::zero_crossings_index(signal + from, 1, &last, &count, frames - from);
        if (count == 0)
            break;
        from += last;
        if (!std::signbit(signal[from]))
            indices.push_back(from);
    }
    lastValue = signal[frames - 1];
}
