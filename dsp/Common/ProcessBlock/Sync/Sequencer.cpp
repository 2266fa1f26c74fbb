#include "dsp/Common/ProcessBlock/Sync/Sequencer.h"

#include "dsp/Common/Assert.h"
#include "dsp/Common/ProcessBlock/Sync/Clock.h"

#include <algorithm>
#include <cmath>

Sequencer::Sequencer(unsigned long stepCount) : steps(stepCount, 0.0f), length((int32_t) stepCount)
{
    SPRAX_REQUIRE(stepCount >= 1 && stepCount <= 65536, "A sequencer needs between 1 and 65536 steps.");
}

void Sequencer::updateContext(MusicalContextStruct context, TransportStateStruct transport)
{
    if (Clock::isValidTempo(context.bpm))
        tempo = context.bpm;
    if (std::isfinite(transport.ppqPosition))
        beatPosition = transport.ppqPosition;
}

void Sequencer::reset()
{
    stepPosition = resetStep;
    value = 0.0f;
    randomOffset = 0.0f;
    triggerCounter = 0;
}

void Sequencer::setLength(unsigned long n)
{
    length = (int32_t) std::clamp<unsigned long>(n, 1, steps.size());
}

void Sequencer::process(const float* trigger, float* out, unsigned long frames, unsigned long offset)
{
    const double beatsPerSample = tempo / 60.0 / sampleRate;
    // Positions from the sub-block's start, as the clock takes them, so that a pulse on a step's
    // first sample and the step it places always agree.
    const double start = beatPosition + (double) offset * beatsPerSample;
    // A trigger count of 0 or less, or one lowered below the count already reached, would
    // otherwise never be met again and stall the sequence.
    const int32_t triggersNeeded = std::max(triggersPerStep, 1);
    const int32_t n = std::clamp<int32_t>(length, 1, (int32_t) steps.size());

    for (unsigned long i = 0; i < frames; ++i)
    {
        if (trigger != nullptr && trigger[i] > 0.0f)
        {
            const double r = ((double) random.next() / 2147483648.0 - 0.5) * 2.0;
            randomOffset = (float) ((double) randomAmount / 100.0 * r);
            if (syncToPosition)
            {
                const double beat = start + (double) (i + 1) * beatsPerSample;
                // The remainder keeps its sign: before the song start the step is negative and
                // the value 0.
                stepPosition = (int32_t) (Clock::gridIndex(beat * stepsPerQuarter) % n);
            }
            else if (++triggerCounter >= triggersNeeded)
            {
                stepPosition = (int32_t) (((int64_t) stepPosition + 1) % n);
                triggerCounter = 0;
            }
            // A reset step beyond the steps built reads nothing.
            const bool onStep = stepPosition >= 0 && (size_t) stepPosition < steps.size();
            value = onStep ? randomOffset + steps[(size_t) stepPosition] : 0.0f;
        }
        out[i] = value;
    }
    beatPosition = start + (double) frames * beatsPerSample;
}
