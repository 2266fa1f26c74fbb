#pragma once

#include "dsp/Common/Math/RandomGenerator.h"
#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

#include <cstdint>
#include <vector>

// A step sequencer of control values: one step value at a time, advanced by trigger pulses or
// placed by the host's beat position, with a random deviation drawn at each trigger. The output
// holds the current value between triggers. Audio thread only; nothing allocates after
// construction.
class Sequencer : public ProcessBlock
{
public:
    // `length` steps, all 0, all in use. A sequencer without steps is a programming error.
    explicit Sequencer(unsigned long length);

    void clear() override {}

    // Writes `frames` output samples; `offset` is the sub-block's start in the host block. A null
    // trigger block has no triggers.
    virtual void process(const float* trigger, float* out, unsigned long frames, unsigned long offset);
    // Back to the state before the first step.
    virtual void reset();

    void updateContext(MusicalContextStruct context, TransportStateStruct transport);
    // The number of steps in use, held between 1 and the number of steps built.
    void setLength(unsigned long n);
    // The current step, -1 before the first.
    int32_t getStepPostion() const noexcept { return stepPosition; }

    int32_t resetStep = -1;     // the step position that reset restores
    bool syncToPosition = true; // the step follows the beat position; else triggers advance it
    float randomAmount = 0.0f;  // percent of deviation per step
    int32_t triggersPerStep = 1;
    std::vector<float> steps;
    double stepsPerQuarter = 4.0;
    int32_t stepPosition = -1;
    int32_t length;
    double beatPosition = 0.0;
    double tempo = 120.0;
    int32_t triggerCounter = 0;
    float value = 0.0f;        // the current output value
    float randomOffset = 0.0f; // the deviation drawn at the last trigger
    RandomGenerator random;    // the deviations; the owning kernel seeds it
};
