#pragma once

#include "dsp/Common/Math/RandomGenerator.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

#include <cstdint>

// Trigger pulses (samples of 1.0 in a block of zeros) for the arpeggiator and the sequencers:
// free-running at a step length in milliseconds, or locked to the host's beat position at a
// number of steps per quarter note. Audio thread only; nothing here allocates.
class Clock : public ProcessBlock
{
public:
    // Positions on a beat grid (ticks, sequencer steps) are floored with this tolerance, in grid
    // units, so that rounding in a beat position summed over a block never moves a step by a
    // sample, whichever way the host cut its blocks. A sample is far wider than this.
    static constexpr double gridTolerance = 1.0e-6;

    // floor(x) as an integer, defined for every input: a NaN is 0 and infinities saturate. It
    // runs on every sample of a synced clock, so it converts rather than calling floor.
    static int64_t floorToInt(double x) noexcept
    {
        constexpr double largest = 4.0e18; // far beyond any count of samples or ticks
        if (!(x > -largest))
            return x != x ? 0 : (int64_t) -largest;
        if (x > largest)
            return (int64_t) largest;
        const auto i = (int64_t) x;
        return (double) i > x ? i - 1 : i;
    }

    // The grid index that a position in grid units lies in.
    static int64_t gridIndex(double position) noexcept { return floorToInt(position + gridTolerance); }
    // A host that reports no tempo (0, negative or not a number) keeps the last valid one:
    // every step length divides by it.
    static bool isValidTempo(double bpm) noexcept;

    // The counters as first prepared: the next step starts afresh.
    void clear() override
    {
        lastTick = -1;
        sampleCounter = 0;
        armed = false;
        swingPhase = false;
    }

    // Clears `out` and writes the pulses of `frames` samples starting `offset` samples into the
    // host block. `reset` (free mode only) may be null: a sample above 0 starts a new step there.
    void process(float* out, unsigned long frames, unsigned long offset, const float* reset);
    void processSync(float* out, unsigned long frames, unsigned long offset);
    void processFree(float* out, unsigned long frames, const float* reset);

    void updateContext(MusicalContextStruct context, TransportStateStruct transport);

    // The chance test: true for `chance` percent of the calls. Draws one random value.
    bool getSignal();

    bool sync = true;              // locked to the host position
    double swing = 0.0;            // -1 ... 1
    double chance = 100.0;         // percent of pulses kept
    double stepsPerQuarter = 4.0;
    int64_t ticksPerQuarter = 96;  // the resolution of the host position
    float rate = 250.0f;           // the free step length in milliseconds
    int64_t tickOffset = 0;        // shifts the ticks on which steps start
    double tempo = 120.0;
    double beatPosition = 0.0;     // quarter notes since the song start
    bool playing = false;
    int64_t lastTick = -1;
    int64_t sampleCounter = 0;     // free mode
    bool armed = false;            // synced mode: a step started, its pulse not yet sent
    bool swingPhase = false;       // free mode: the short step of a swung pair comes next
    RandomGenerator random;        // the chance tests; the owning kernel seeds it
};
