/*
 * Shared base for the tempo-aware stages: it keeps the clock, the transport state and a tempo that
 * stays valid. It also maps the kernel's parameter ids to each stage's own indices.
 */
#include "dsp/Common/Stages/SyncStage.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

SyncStage::SyncStage() : clockBlock(new float[SignalProcessing::maxFrames]()) {}

SyncStage::~SyncStage() = default;

void SyncStage::init(double sampleRate) { clock.init(1, sampleRate); }

void SyncStage::restart() { clock.clear(); }

void SyncStage::updateContext(MusicalContextStruct context, TransportStateStruct transport)
{
    playing = transport.isPlaying;
    // A tempo that fails the clock's check keeps the last valid one, so step lengths derived from
    // it stay finite.
    if (Clock::isValidTempo(context.bpm))
        tempo = context.bpm;
    clock.updateContext(context, transport);
}

bool SyncStage::findLocalIndex(uint64_t id, uint64_t& localIndex) const noexcept
{
    // This is only a lookup, never an insertion, so an unknown id leaves the map unchanged.
    const auto entry = parameterMap.find(id);
    if (entry == parameterMap.end())
        return false;
    localIndex = entry->second;
    return true;
}
