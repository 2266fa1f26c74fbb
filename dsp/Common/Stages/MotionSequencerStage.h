#pragma once

#include "dsp/Common/ProcessBlock/Sync/Sequencer.h"
#include "dsp/Common/Stages/SequencerStage.h"

// The instrument's motion sequencer: step values set from the editor's curve sequencer, driven
// by note triggers or by the clock, feeding a modulation source of every voice.
//
// Local parameter indices (the values of parameterMap), applied by the owner: 0 enabled,
// 1 trigger mode, 2 triggers per step, 3 random amount, 4 length, 5 arpeggiator reset.
//
// Threads: the audio thread only (see SyncStage).
class MotionSequencerStage : public SequencerStage<Sequencer>
{
public:
    explicit MotionSequencerStage(unsigned long stepCount);

    // Indices at or beyond the number of steps are ignored.
    void setStepValue(unsigned long index, float value) override;

    // One sub-block: the sequencer's output into `out` while enabled, else zeros. `trigger`
    // (one pulse per started note) drives the steps in trigger mode 0 and may be null.
    void process(float* out, unsigned long frames, unsigned long offset, const float* stepsPerQuarter,
                 const float* trigger);

    // The owner restarts the sequencer whenever it restarts the arpeggiator at a phrase start.
    bool arpeggiatorReset = false;
};
