#pragma once

#include "dsp/Common/MusicalContext.h"
#include "dsp/Common/ProcessBlock/Sync/Clock.h"

#include <cstdint>
#include <map>
#include <memory>

// Base of the kernel's tempo-aware stages: a clock with its pulse block, the map from the
// kernel's parameter ids to the stage's own small indices, and the host's tempo and transport.
//
// Threads: the audio thread only. Parameter changes made on other threads reach a stage through
// the kernel's hand-over, drained at the start of a block, so nothing here is shared.
class SyncStage
{
public:
    SyncStage();
    virtual ~SyncStage();

    SyncStage(const SyncStage&) = delete;
    SyncStage& operator=(const SyncStage&) = delete;

    virtual void init(double sampleRate);
    // The stage as first prepared: its clock and what it drives start again.
    virtual void restart();
    virtual void updateContext(MusicalContextStruct context, TransportStateStruct transport);

    // The stage's own index of a kernel parameter id; false for ids the stage does not take.
    bool findLocalIndex(uint64_t id, uint64_t& localIndex) const noexcept;

    // Filled by the owner before audio runs; looking an id up never allocates.
    std::map<uint64_t, uint64_t> parameterMap;
    Clock clock;
    // The clock's pulses of the current call.
    std::unique_ptr<float[]> clockBlock;
    bool playing = false;
    double tempo = 120.0;
};
