#include "dsp/Common/ProcessBlock/Sync/Clock.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cmath>

namespace
{
// A count of samples or ticks that a step lasts: at least 1, so that a step of 0 or less (a
// full swing, a rate of 0, more steps per quarter than ticks) still ends.
int64_t atLeastOne(int64_t n) noexcept { return std::max<int64_t>(n, 1); }

// The remainder and quotient that keep counting across 0 (the host may play before the song
// start): -1 lies in the last step before 0, not in a step of its own.
int64_t floorMod(int64_t a, int64_t n) noexcept { return ((a % n) + n) % n; }
int64_t floorDiv(int64_t a, int64_t n) noexcept { return (a - floorMod(a, n)) / n; }
} // namespace

bool Clock::isValidTempo(double bpm) noexcept { return bpm > 0.0 && std::isfinite(bpm); }

void Clock::process(float* out, unsigned long frames, unsigned long offset, const float* reset)
{
    SignalProcessing::clear(out, frames);
    if (sync)
        processSync(out, frames, offset);
    else
        processFree(out, frames, reset);
}

void Clock::updateContext(MusicalContextStruct context, TransportStateStruct transport)
{
    if (transport.isPlaying && !playing)
        lastTick = -1;
    playing = transport.isPlaying;
    if (isValidTempo(context.bpm))
        tempo = context.bpm;
    if (!playing)
        armed = false;
    // A position that is not a number would poison every later tick; the clock runs on instead.
    if (std::isfinite(transport.ppqPosition))
        beatPosition = transport.ppqPosition;
}

bool Clock::getSignal() { return std::round(chance * 10.0) >= (double) (random.next() % 1001); }

void Clock::processFree(float* out, unsigned long frames, const float* reset)
{
    const double period = (double) rate / 1000.0 * sampleRate;
    // The swung pair: the step after a phase change is the long one when swing is positive.
    const int64_t lengths[2] = { atLeastOne(floorToInt(period * (1.0 + swing))),
                                 atLeastOne(floorToInt(period * (1.0 - swing))) };

    if (reset != nullptr)
    {
        for (unsigned long i = 0; i < frames; ++i)
        {
            if (reset[i] > 0.0f)
                sampleCounter = 0;
            if (sampleCounter == 0 && getSignal())
                out[i] = 1.0f;
            // Reaching or passing the end: a rate shortened mid-step must not leave the counter
            // beyond a length it would never meet again.
            if (++sampleCounter >= lengths[swingPhase ? 1 : 0])
            {
                sampleCounter = 0;
                swingPhase = !swingPhase;
            }
        }
        return;
    }

    // Without resets the clock runs from step end to step end instead of sample by sample.
    for (unsigned long i = 0; i < frames;)
    {
        if (sampleCounter == 0 && getSignal())
            out[i] = 1.0f;
        const int64_t length = lengths[swingPhase ? 1 : 0];
        const auto span = (unsigned long) std::min<int64_t>(std::max<int64_t>(length - sampleCounter, 1),
                                                            (int64_t) (frames - i));
        sampleCounter += (int64_t) span;
        i += span;
        if (sampleCounter >= length)
        {
            sampleCounter = 0;
            swingPhase = !swingPhase;
        }
    }
}

void Clock::processSync(float* out, unsigned long frames, unsigned long offset)
{
    const double beatsPerSample = tempo / 60.0 / sampleRate;
    // Each sample's position is taken from the sub-block's start rather than summed sample by
    // sample, so a run cut into blocks of any size sees the same positions.
    const double start = beatPosition + (double) offset * beatsPerSample;
    beatPosition = start;
    if (frames == 0)
        return;

    const double samplesPerBeat = 60.0 / tempo * sampleRate;
    const auto tpq = (double) ticksPerQuarter;
    const int64_t ticksPerStep = atLeastOne(floorToInt(std::round(tpq / stepsPerQuarter)));
    const int64_t samplesPerStep = atLeastOne(floorToInt(std::floor(samplesPerBeat) / stepsPerQuarter));
    const double swingDelay = std::floor(swing * (double) samplesPerStep);
    const double swingEnd = 0.95 * (double) samplesPerStep;

    for (unsigned long i = 0; i < frames; ++i)
    {
        const double beat = start + (double) (i + 1) * beatsPerSample;
        const int64_t tick = gridIndex(tpq * beat);
        if (tick != lastTick)
        {
            if (floorMod(tick - tickOffset, ticksPerStep) == 0)
                armed = true;
            lastTick = tick;
        }
        if (!armed)
            continue;

        if (swing > 0.0 && floorDiv(tick - tickOffset, ticksPerStep) % 2 != 0)
        {
            // The sample's place in its step, counted from the step's start on the beat grid:
            // a grid of whole samples per step would drift from the beats by a fraction of a
            // sample each step, and the swing with it over a song.
            const int64_t place = floorMod(tick - tickOffset, ticksPerStep);
            const double stepStart = (double) (tick - place) / tpq;
            const auto p = (double) std::max<int64_t>(0, gridIndex((beat - stepStart) * samplesPerBeat));
            if (p < swingDelay || p >= swingEnd)
                continue;
        }
        armed = false;
        if (playing && getSignal())
            out[i] = 1.0f;
    }
    beatPosition = start + (double) frames * beatsPerSample;
}
