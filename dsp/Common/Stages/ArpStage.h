#pragma once

#include "dsp/Common/ProcessBlock/Sync/Arpeggiator.h"
#include "dsp/Common/Stages/SyncStage.h"

#include <cstdint>

// The arpeggiator stage: applies the arpeggiator parameters, chooses the clock's mode and rate
// from the sync mode, and runs clock and arpeggiator over each sub-block.
//
// Local parameter indices (the values of parameterMap): 0 sync mode (0 free rate, 1 tempo rate,
// 2 locked to the host while it plays), 1 gate in percent, 2 play mode, 3 octave range,
// 4 repeats, 5 chord, 6 reverse, 7 there and back.
//
// Threads: the audio thread only, updateParameter included (the kernel drains its hand-over
// before it calls in), so a rebuild never races the sequence it replaces. Nothing allocates.
class ArpStage : public SyncStage
{
public:
    explicit ArpStage(KrelixDSP::ArpeggiatorPlayModeList playModes);

    void init(double sampleRate) override;
    void restart() override;
    void updateContext(MusicalContextStruct context, TransportStateStruct transport) override;

    // Ids outside parameterMap, and local indices above 7, are ignored.
    void updateParameter(unsigned long id, float value);

    // One sub-block of `frames` samples starting `offset` samples into the host block. Only the
    // first sample of each block is read, and each may be null: syncRatio is the synced step as
    // a fraction of a whole note (1 when absent), freeRate the free step in milliseconds (250),
    // swing and chance in percent (50 % is no swing). A ratio or rate that is not a positive
    // number keeps the last one that was.
    void process(unsigned long frames, unsigned long offset, const float* syncRatio, const float* freeRate,
                 const float* swing, const float* chance);

    bool enabled = false;
    int32_t syncMode = 0;
    KrelixDSP::Arpeggiator arpeggiator;

private:
    float syncRatioValue = 1.0f;
    float freeRateValue = 250.0f;
};
