#pragma once

#include <cstddef>
#include <cstdint>

// The instrument's modulators by rank. A modulator may reach the settings of every modulator of
// lower rank and never its own or a higher one's, so applying them from the highest rank down
// lets each one see its modulated rates and amounts in the same block.
enum EModulator : int32_t
{
    ModulatorLfo2 = 0,
    ModulatorLfo1 = 1,
    ModulatorEnvelope = 2,
    ModulatorMotionSeq = 3,
    ModulatorPerformance = 4, // modulation wheel, pressure and slide
};

constexpr size_t modulatorCount = 5;
