/*
 * Motion sequencer whose steps are driven by note triggers in mode 0 and by the clock otherwise.
 * preProcess clears the output and runs the clock before the sequencer reads it.
 */
#include "dsp/Common/Stages/MotionSequencerStage.h"

MotionSequencerStage::MotionSequencerStage(unsigned long stepCount) : SequencerStage<Sequencer>(stepCount) {}

void MotionSequencerStage::setStepValue(unsigned long index, float value)
{
    // Out-of-range indices are dropped.
    if (index < sequencer.steps.size())
        sequencer.steps[index] = value;
}

void MotionSequencerStage::process(float* out, unsigned long frames, unsigned long offset,
                                   const float* stepsPerQuarter, const float* trigger)
{
    preProcess(out, frames, offset, stepsPerQuarter, trigger);
    // When disabled, the output stays as preProcess cleared it, which is zeros.
    if (enabled)
        sequencer.process(triggerMode != 0 ? clockBlock.get() : trigger, out, frames, offset);
}
