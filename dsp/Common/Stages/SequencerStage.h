#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Stages/SyncStage.h"

#include <cmath>
#include <cstdint>

// A step sequencer as a tempo-aware stage: the sequencer and the clock that can drive it. The
// clock stays synced to the host, so it pulses only while the host plays.
//
// Threads: the audio thread only (see SyncStage).
template <class SequencerType>
class SequencerStage : public SyncStage
{
public:
    explicit SequencerStage(unsigned long stepCount) : sequencer(stepCount) {}

    void init(double sampleRate) override
    {
        SyncStage::init(sampleRate);
        sequencer.init(1, sampleRate);
    }

    void restart() override
    {
        SyncStage::restart();
        sequencer.reset();
    }

    void updateContext(MusicalContextStruct context, TransportStateStruct transport) override
    {
        SyncStage::updateContext(context, transport);
        sequencer.updateContext(context, transport);
    }

    virtual void setStepValue(unsigned long index, float value) = 0;

    // Clears `out`; while enabled, sets the steps per quarter (the first sample of the block, 4
    // when absent; a value that is not positive keeps the last one that was), runs the clock
    // into clockBlock and chooses between position and pulse counting.
    virtual void preProcess(float* out, unsigned long frames, unsigned long offset, const float* stepsPerQuarter,
                            const float* /*trigger*/)
    {
        SignalProcessing::clear(out, frames);
        if (!enabled)
            return;
        if (stepsPerQuarter == nullptr)
            stepsPerQuarterValue = 4.0;
        else if (stepsPerQuarter[0] > 0.0f && std::isfinite(stepsPerQuarter[0]))
            stepsPerQuarterValue = stepsPerQuarter[0];
        clock.stepsPerQuarter = sequencer.stepsPerQuarter = stepsPerQuarterValue;
        clock.process(clockBlock.get(), frames, offset, nullptr);
        sequencer.syncToPosition = triggerMode == 1;
    }

    // 0: the external trigger block drives the steps; 1: the clock drives them and the host
    // position places them; any other value: each clock pulse advances one step.
    int32_t triggerMode = 0;
    SequencerType sequencer;
    bool enabled = false;

private:
    double stepsPerQuarterValue = 4.0;
};
