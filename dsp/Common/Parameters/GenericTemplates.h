#pragma once

#include "dsp/Common/Parameters/ParameterTemplate.h"

#include <cstddef>

// The templates every instrument of the family shares, and the value curves that templates pair
// up: each forward curve maps 0..1 onto minimum..maximum in place, its inverse maps back. Inputs
// are clipped first, so a curve never leaves its range.
class GenericTemplates
{
public:
    GenericTemplates();
    virtual ~GenericTemplates();

    ParameterTemplate onOff;
    ParameterTemplate unitInterval;
    ParameterTemplate percent;
    ParameterTemplate percentImmediate;
    ParameterTemplate bipolarPercent;
    ParameterTemplate percentScaled;
    ParameterTemplate bipolarPercentScaled;
    ParameterTemplate tune;
    ParameterTemplate delayFilterFrequency;
    ParameterTemplate filterResonance;
    ParameterTemplate lfoFreeRate;
    ParameterTemplate filterCutoff;
    ParameterTemplate volume;
    ParameterTemplate glide;
    ParameterTemplate vibratoSpeed;
    ParameterTemplate arpeggiatorPlayMode;
    SyncRateParameterTemplate arpeggiatorSyncRate;
    ParameterTemplate arpeggiatorRepeat;
    ParameterTemplate arpeggiatorFreeRate;
    ParameterTemplate operatorVolume;
    ParameterTemplate envelopeTime;
    ParameterTemplate algorithm;
    ParameterTemplate octave;

    static void powTwo(float minimum, float maximum, float* buffer, size_t count);
    static void invertPowTwo(float minimum, float maximum, float* buffer, size_t count);
    static void powThree(float minimum, float maximum, float* buffer, size_t count);
    static void invertPowThree(float minimum, float maximum, float* buffer, size_t count);
    static void squareRoot(float minimum, float maximum, float* buffer, size_t count);
    static void invertSquareRoot(float minimum, float maximum, float* buffer, size_t count);
    // Exponential in frequency: equal steps of the normalised value are equal musical intervals.
    static void ratioToFrequencies(float minimum, float maximum, float* buffer, size_t count);
    static void frequenciesToRatio(float minimum, float maximum, float* buffer, size_t count);

    // Exponent blocks for the vector power: 4096 times 3 and 4096 times 1/3. They are constants
    // of the program image, valid before any constructor runs.
    static const float* three() noexcept;
    static const float* invertThree() noexcept;
};
