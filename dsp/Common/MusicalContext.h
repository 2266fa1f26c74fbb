#pragma once

#include <cstdint>

// The host's tempo and transport, copied into the kernel before each block and handed by value
// to every tempo-aware block.
struct MusicalContextStruct
{
    double bpm = 120.0;
    double numerator = 4.0;
    int64_t denominator = 4;
};

struct TransportStateStruct
{
    double ppqPosition = 0.0;    // host position in quarter notes
    double unused1 = 0.0;        // kept for layout; nothing writes them
    double unused2 = 0.0;
    bool isPlaying = false;
    double timeInSamples = 0.0;
    double loopStart = 0.0;      // quarter notes
    double loopEnd = 0.0;        // quarter notes
};
