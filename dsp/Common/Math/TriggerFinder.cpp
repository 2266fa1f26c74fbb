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
    // Taking the maximum of the rest of the block, then of the rest after it, and so on, finds
    // exactly the positive samples that no later sample exceeds. One backward pass finds those
    // too, where the repeated search costs frames^2 / 2 comparisons on a falling signal.
    float laterMaximum = -INFINITY;
    for (unsigned long i = frames; i-- > 0;)
    {
        const float v = buffer[i];
        if (v >= laterMaximum)
        {
            laterMaximum = v;
            if (v > 0.0f)
                indices.push_back(i);
        }
    }
    std::reverse(indices.begin(), indices.end());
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
