#pragma once

#include <vector>

// Finds the sample positions of triggers in a block: the successive maxima of a trigger signal,
// or the upward zero crossings of a signal, continuing across block boundaries.
class TriggerFinder
{
public:
    enum FinderMethod : int
    {
        SuccessiveMaxima = 0,
        UpwardZeroCrossings = 1,
    };

    // centre: the zero-crossing method looks at the signal minus 0.5, so a unipolar 0..1 signal
    // crosses at its middle.
    TriggerFinder(FinderMethod method, bool centre);

    // The positions found in this block, valid until the next call; empty for a null buffer. At
    // most 4096 frames are examined.
    const std::vector<unsigned long>& processTriggerIndices(const float* buffer, unsigned long frames);

private:
    void findMaxima(const float* buffer, unsigned long frames);
    void findUpwardCrossings(const float* buffer, unsigned long frames);

    bool centre;
    FinderMethod method;
    std::vector<unsigned long> indices;
    std::vector<float> work;
    float lastValue = 0.0f;
};
