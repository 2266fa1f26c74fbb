#include "instrument/dsp/FmMonoSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/Common/Math/ConstantBlock.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "instrument/dsp/BaseDestinations.h"
#include "instrument/dsp/FmParameterIds.h"
#include "instrument/dsp/ModulationDestinations.h"
#include "instrument/dsp/ParameterTemplates.h"

using SP = SignalProcessing;
using KrelixDSP::ADSR;

namespace
{
// Per LFO: its sync rate, sync offset, free rate, and its first slot.
struct LfoIds
{
    size_t syncRate;
    size_t syncOffset;
    size_t freeRate;
    size_t firstSlot;
};
constexpr LfoIds lfoIds[FmMonoSynth::lfoCount] = { { Lfo1SyncRate, Lfo1SyncOffset, Lfo1FreeRate, 0 },
                                                   { Lfo2SyncRate, Lfo2SyncOffset, Lfo2FreeRate, 2 } };

// The order the voice applies its first three sources in; the LFOs follow, run by the voice
// manager. Highest rank first, so each source sees the rates and amounts it modulates.
constexpr size_t performanceSlots[] = { 8, 9, 10, 11, 12, 13 };
constexpr size_t motionSlots[] = { 6, 7 };
constexpr size_t envelopeSlots[] = { 4, 5 };
// The one slot whose source is centred for symmetric destinations, so that the wheel at rest
// swings them fully to one side.
constexpr size_t unipolarSlot = 8;

const float silence[SP::maxFrames] = {};
// A voice whose carriers have finished renders on until its output has stayed below
// silentOutput (-120 dBFS before the output gains) for quietBeforeStop samples: what it leaves
// out then is far below anything audible, and a ringing tail passing through zero is not taken
// for its end.
constexpr float silentOutput = 1e-6f;
constexpr size_t quietBeforeStop = 256;
} // namespace

const std::array<FmMonoSynth::Slot, FmMonoSynth::slotCount> FmMonoSynth::slots { {
    { Lfo1Destination1, Lfo1Amount1, SourceLfo1, ModulatorLfo1 },
    { Lfo1Destination2, Lfo1Amount2, SourceLfo1, ModulatorLfo1 },
    { Lfo2Destination1, Lfo2Amount1, SourceLfo2, ModulatorLfo2 },
    { Lfo2Destination2, Lfo2Amount2, SourceLfo2, ModulatorLfo2 },
    { EnvelopeDestination1, EnvelopeAmount1, SourceEnvelope, ModulatorEnvelope },
    { EnvelopeDestination2, EnvelopeAmount2, SourceEnvelope, ModulatorEnvelope },
    { MotionSeqDestination1, MotionSeqAmount1, SourceMotion, ModulatorMotionSeq },
    { MotionSeqDestination2, MotionSeqAmount2, SourceMotion, ModulatorMotionSeq },
    { ModWheelDestination1, ModWheelAmount1, SourceModWheel, ModulatorPerformance },
    { SlideDestination1, SlideAmount1, SourceTimbre, ModulatorPerformance },
    { PressureDestination1, PressureAmount1, SourcePressure, ModulatorPerformance },
    { ModWheelDestination2, ModWheelAmount2, SourceModWheel, ModulatorPerformance },
    { SlideDestination2, SlideAmount2, SourceTimbre, ModulatorPerformance },
    { PressureDestination2, PressureAmount2, SourcePressure, ModulatorPerformance },
} };

const std::array<int32_t, 18> FmMonoSynth::timeRatioIds {
    EnvelopeAttack, EnvelopeDecay, EnvelopeRelease, FilterAttack, FilterDecay, FilterRelease,
    Operator1AmpAttack, Operator1AmpDecay, Operator1AmpRelease, Operator2AmpAttack, Operator2AmpDecay,
    Operator2AmpRelease, Operator3AmpAttack, Operator3AmpDecay, Operator3AmpRelease, Operator4AmpAttack,
    Operator4AmpDecay, Operator4AmpRelease,
};

int32_t FmMonoSynth::slotForSelector(int32_t destinationId) noexcept
{
    for (size_t slot = 0; slot < slotCount; ++slot)
        if (slots[slot].destinationId == destinationId)
            return (int32_t) slot;
    return -1;
}

FmMonoSynth::FmMonoSynth()
    : filterStage(std::make_unique<FilterStage>()),
      driveStage(std::make_unique<DriveStage>()),
      generator(std::make_unique<FmGenerator>()),
      workBlock(new float[SP::maxFrames]()),
      volumeAndPan(std::make_unique<VolumeAndPanStage>(false)),
      modulationEnvelope(std::make_unique<ADSR>()),
      envelopeBlock(new float[SP::maxFrames]()),
      outputBlock(new float[SP::maxFrames]()),
      heldMotionBlock(new float[SP::maxFrames]())
{
    for (size_t i = 0; i < lfoCount; ++i)
    {
        lfos[i] = std::make_unique<Lfo>();
        lfoBlocks[i].reset(new float[SP::maxFrames]());
        lfoOutputs[i] = lfoBlocks[i].get();
    }
    for (VelocityShaping& shaping : operatorVelocity)
        shaping.block.reset(new float[SP::maxFrames]());
    filterVelocity.block.reset(new float[SP::maxFrames]());
    envelopeVelocity.block.reset(new float[SP::maxFrames]());

    // Private copies: binding writes this voice's blocks into them.
    destinationLists[ModulatorLfo2] = std::make_unique<BaseDestinations>();
    for (int32_t rank = ModulatorLfo1; rank < (int32_t) modulatorCount; ++rank)
        destinationLists[(size_t) rank] = std::make_unique<ModulationDestinations>((EModulator) rank);

    // The shape is the same for every voice.
    static const KrelixFm::ParameterTemplates templates;
    const ParameterTemplate& envelopeTime = templates.envelopeTime;
    timeScale = { envelopeTime.minimum, envelopeTime.maximum, envelopeTime.forwardValueCurve,
                  envelopeTime.inverseValueCurve };
}

FmMonoSynth::~FmMonoSynth() = default;

void FmMonoSynth::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    operatorsCleared = false;
    generator->init(1, newSampleRate);
    modulationEnvelope->init(1, newSampleRate);
    for (auto& lfo : lfos)
    {
        lfo->init(1, newSampleRate);
        lfo->smoothing = false;
        lfo->squareAmount = false;
    }
    filterStage->init(1, newSampleRate);
    driveStage->init(newSampleRate);
    if (!bound)
        bindDestinations();
    perPartRoutes = findPerPartRoutes();
    timeRoutes = findTimeRoutes();
    forgetTimeRatio();
}

void FmMonoSynth::initBuffers(size_t index, ParameterBufferList* bufferList)
{
    MonoSynth::initBuffers(index, bufferList);
    generator->setBuffers(index, bufferList);
    forgetTimeRatio();
}

void FmMonoSynth::bindDestinations()
{
    for (auto& list : destinationLists)
        for (ModulationDestination& d : list->destinations)
        {
            // The voice's own blocks come first: "Volume" is also the name of the output volume.
            float* member = nullptr;
            if (d.name == "None")
                continue;
            if (d.name == "Pitch")
                member = pitchBlock.get();
            else if (d.name == "Volume")
                member = volumeAndPan->volumeBuffer.get();
            else if (d.name == "Pan")
                member = volumeAndPan->panBuf();
            if (member != nullptr)
            {
                d.directBuffer = member;
                d.active = true;
                continue;
            }

            if (parameterList == nullptr || buffers == nullptr)
                continue;
            Parameter* parameter = nullptr;
            for (Parameter* candidate : parameterList->getDSPParameters())
                if (candidate->name == d.name)
                {
                    parameter = candidate;
                    break;
                }
            if (parameter == nullptr)
                continue;

            d.bufferList = buffers;
            d.voice = voiceIndex;
            d.active = buffers->isParameterModulatedPerVoice((size_t) parameter->id);
            d.parameter = parameter;
            if (parameter->unit != UnitInteger)
            {
                d.minimum = parameter->minimum * parameter->scale;
                d.maximum = parameter->maximum * parameter->scale;
                d.depthScale = std::fabs(d.maximum - d.minimum) * ModulationDestination::ratioFactor;
                d.pitchDomain = parameter->unit == UnitFrequency && !parameter->hasFlag(LinearFrequency);
                d.forwardValueCurve = parameter->forwardValueCurve;
                d.inverseValueCurve = parameter->inverseValueCurve;
            }
            else
            {
                d.listIndex = true;
                if (parameter->isList())
                {
                    const float first = parameter->valueList.front();
                    const float last = parameter->valueList.back();
                    d.minimum = std::fmin(first, last);
                    d.maximum = std::fmax(first, last);
                    d.depthScale = (float) (parameter->valueList.size() - 1) * ModulationDestination::ratioFactor;
                }
                else
                {
                    d.minimum = parameter->minimum;
                    d.maximum = parameter->maximum;
                    d.depthScale = std::fabs(d.maximum - d.minimum) * ModulationDestination::ratioFactor;
                }
            }
        }
    bound = parameterList != nullptr && buffers != nullptr;
    for (size_t slot = 0; slot < slotCount; ++slot)
        resolveRoute(slot);
}

float* FmMonoSynth::parameterBlock(size_t id) noexcept
{
    return buffers != nullptr ? buffers->getBuffer(voiceIndex, id) : nullptr;
}

float FmMonoSynth::firstValue(size_t id) noexcept
{
    float value = 0.0f;
    if (buffers == nullptr || !buffers->getFirstValue(voiceIndex, id, value))
        return 0.0f;
    return value;
}

const float* FmMonoSynth::readBlock(size_t id) noexcept
{
    const float* block = buffers != nullptr ? buffers->getReadBuffer(voiceIndex, id) : nullptr;
    return block != nullptr ? block : silence;
}

ParameterInput FmMonoSynth::readInput(size_t id) noexcept
{
    const ParameterInput input = buffers != nullptr ? buffers->getReadInput(voiceIndex, id) : ParameterInput {};
    return input.useBuffer ? input : ParameterInput::fromHeldBuffer(silence);
}

void FmMonoSynth::clear()
{
    generator->clear();
    operatorsCleared = true;
    filterStage->restart();
    modulationEnvelope->clear();
    for (auto& lfo : lfos)
        lfo->clear();
    driveStage->clear();
    events.clear();
    SP::clear(pitchBlock.get(), SP::maxFrames);
    SP::clear(retriggerBlock.get(), SP::maxFrames);
    // The gate and velocity close with the blocks: a gate left held open would keep the voice
    // sounding with no note to release it.
    SP::clear(gate.block.get(), SP::maxFrames);
    SP::clear(velocity.block.get(), SP::maxFrames);
    retriggerEnd = 0;
    gate.held = velocity.held = 0.0f;
    gate.heldFrames = velocity.heldFrames = SP::maxFrames;
    currentNote.velocity = 0;
    quietSamples = 0;
    checkIsComputing();
}

bool FmMonoSynth::isFinished()
{
    // Every operator at rest answers without the block's routing, which costs a parameter read.
    bool resting = true;
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
        resting = resting && generator->getOperator(op).isFinished();
    if (resting)
        return true;
    for (uint64_t carrier : generator->routing().carriers)
        if (!generator->getOperator((size_t) carrier).isFinished())
            return false;
    return true;
}

void FmMonoSynth::rest()
{
    generator->clear();
    operatorsCleared = true;
    filterStage->clear();
    driveStage->prepared = false;
    modulationEnvelope->clear();
}

bool FmMonoSynth::checkIsComputing()
{
    // A voice that has fallen silent since it last rendered is put at rest first, also when a new
    // note has just been handed to it: whether a call happened to begin in the silence between two
    // notes must not decide where its operators' phases start.
    const bool fellSilent = computing && gate.held == 0.0f && quietSamples >= quietBeforeStop && isFinished();
    if (fellSilent)
        rest();
    if (currentNote.velocity != 0 || !(operatorsCleared || isFinished()) || gate.block[0] != 0.0f)
    {
        operatorsCleared = false;
        active = true;
        return true;
    }
    active = !events.empty();
    if (active)
    {
        operatorsCleared = false;
        return true;
    }
    // The carriers have finished, but the drive and the filter still ring out what they hold: a
    // DC blocker settling, a resonance. Stopping at once cut that tail at whichever call came
    // next, a click whose size followed the host's block size.
    if (computing && quietSamples < quietBeforeStop)
    {
        operatorsCleared = false;
        active = true;
        return true;
    }
    if (computing && !fellSilent)
        rest();
    return false;
}

void FmMonoSynth::process(float* out, unsigned long frames, unsigned long channel)
{
    SP::copy(outputBlock.get(), out, frames);
    if (!neutralMix)
        volumeAndPan->process(out, frames, channel);
}

void FmMonoSynth::resetVolumeAndPan(unsigned long frames)
{
    if (neutralFrames < frames)
    {
        volumeAndPan->reset(frames);
        neutralFrames = frames;
    }
    // A neutral volume of 1 multiplies nothing away and a centred pan is skipped: the stage would
    // hand the block back unchanged.
    neutralMix = !volumeAndPan->isInDecibelMode();
}

void FmMonoSynth::addTo(float* out, float* work, unsigned long frames, unsigned long channel)
{
    const float* voice = outputBlock.get();
    if (!neutralMix)
    {
        process(work, frames, channel);
        voice = work;
    }
    SP::add(out, voice, out, frames);
}

void FmMonoSynth::addToPair(float* left, float* right, float* work, unsigned long frames)
{
    const float* voice = outputBlock.get();
    if (neutralMix)
        VolumeAndPanStage::addAsIsToPair(voice, left, right, frames);
    else if (volumeAndPan->isInDecibelMode())
    {
        addTo(left, work, frames, 0);
        addTo(right, work, frames, 1);
    }
    else
        volumeAndPan->addToPair(voice, left, right, frames);
}

void FmMonoSynth::PendingContext::give(MusicalContextStruct newContext, const TransportStateStruct& newTransport,
                                       unsigned long newOffset) noexcept
{
    const float reported = (float) newContext.bpm;
    if (!(reported > 0.0f && std::isfinite(reported)))
        newContext.bpm = context.bpm;
    context = newContext;
    transport = newTransport;
    offset = newOffset;
    ++count;
}

void FmMonoSynth::processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset)
{
    // Kept for the LFOs until they run: most voices rest through most blocks.
    pendingContext.give(context, transport, offset);
}

void FmMonoSynth::applyContext(size_t lfo) noexcept
{
    const PendingContext& pending = *contextSource;
    if (lfoContexts[lfo] != pending.count)
        lfos[lfo]->processContext(pending.context, pending.transport, pending.offset);
    lfoContexts[lfo] = pending.count;
}

void FmMonoSynth::updateRetrigger()
{
    filterStage->setRetrigger(retrigger);
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
        generator->getOperator(op).setRetrigger(retrigger);
    modulationEnvelope->retrigger = retrigger;
}

void FmMonoSynth::releaseNow()
{
    operatorsCleared = false;
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
        generator->getOperator(op).releaseNow();
}

void FmMonoSynth::setDestination(size_t slot, float value) noexcept
{
    if (slot >= slotCount)
        return;
    const ModulationDestinationGroup& list = *destinationLists[(size_t) slots[slot].list];
    nodes[slot].destinationIndex = (int32_t) Parameter::entryIndex(value, list.size());
    resolveRoute(slot);
    perPartRoutes = findPerPartRoutes();
    const uint32_t routes = findTimeRoutes();
    if (routes != timeRoutes)
        forgetTimeRatio();
    timeRoutes = routes;
}

void FmMonoSynth::setControlRefresh(bool refresh) noexcept
{
    controlRefresh = refresh;
    generator->controlRefresh = refresh;
}

bool FmMonoSynth::findPerPartRoutes() const noexcept
{
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        const ModulationTarget* routed = routedDestination(slot);
        if (routed == nullptr || routed->parameter == nullptr)
            continue;
        const int32_t id = routed->parameter->id;
        if (id == Algorithm || id == TimeRatio || id == Lfo1FreeRate || id == Lfo2FreeRate
            || std::find(timeRatioIds.begin(), timeRatioIds.end(), id) != timeRatioIds.end())
            return true;
    }
    return false;
}

uint32_t FmMonoSynth::findTimeRoutes() const noexcept
{
    uint32_t found = 0;
    for (size_t slot = 0; slot < slotCount; ++slot)
    {
        const ModulationTarget* routed = routedDestination(slot);
        if (routed == nullptr || routed->parameter == nullptr)
            continue;
        const int32_t id = routed->parameter->id;
        if (id == TimeRatio)
            found |= 1u << timeRatioIds.size();
        for (size_t i = 0; i < timeRatioIds.size(); ++i)
            if (timeRatioIds[i] == id)
                found |= 1u << i;
    }
    return found;
}

void FmMonoSynth::setOperatorVelocityAmount(size_t op, float percent) noexcept
{
    if (op < FmAlgorithm::operatorCount)
        operatorVelocity[op].amount = percent;
}

const float* FmMonoSynth::sourceBlock(Source source, unsigned long frames) noexcept
{
    switch (source)
    {
        case SourceLfo1: return lfoOutputs[0];
        case SourceLfo2: return lfoOutputs[1];
        case SourceEnvelope: return envelopeBlock.get();
        case SourceMotion:
            if (dispatch)
            {
                SP::fill(heldMotionBlock.get(), heldMotionValue, frames);
                return heldMotionBlock.get();
            }
            return motionBlock != nullptr ? motionBlock : silence;
        case SourceModWheel: return modWheelBlock != nullptr ? modWheelBlock : silence;
        case SourceTimbre: return getTimbreBlock();
        case SourcePressure: return getPressureBlock();
    }
    return silence;
}

bool FmMonoSynth::isSourceHeld(Source source, unsigned long frames) const noexcept
{
    switch (source)
    {
        case SourceEnvelope: return envelopeHeldFrames >= frames;
        case SourceMotion: return dispatch || motionBlock == nullptr;
        case SourceModWheel: return modWheelHeld || modWheelBlock == nullptr;
        case SourceTimbre: return isTimbreHeld(frames);
        case SourcePressure: return isPressureHeld(frames);
        default: return false;
    }
}

float FmMonoSynth::heldSourceValue(Source source, unsigned long frames) noexcept
{
    switch (source)
    {
        case SourceMotion:
            if (dispatch)
                return heldMotionValue;
            break;
        case SourceTimbre: return heldTimbre();
        case SourcePressure: return heldPressure();
        default: break;
    }
    return sourceBlock(source, frames)[0];
}

ParameterInput FmMonoSynth::shapedVelocity(VelocityShaping& shaping, unsigned long frames) noexcept
{
    const ParameterInput v = velocityInput(frames);
    float* block = shaping.block.get();
    if (!v.held)
    {
        shapeVelocity(v.buffer, shaping.amount, block, frames);
        shaping.heldFrames = 0;
        return ParameterInput::fromBuffer(block);
    }
    uint32_t velocityBits = 0, amountBits = 0;
    std::memcpy(&velocityBits, &v.value, sizeof velocityBits);
    std::memcpy(&amountBits, &shaping.amount, sizeof amountBits);
    if (shaping.heldFrames >= frames && frames > 0 && velocityBits == shaping.shapedVelocity
        && amountBits == shaping.shapedAmount)
        return { shaping.shaped, block, true, true };
    // One sample through the same curve gives every sample's bits.
    float shaped = 0.0f;
    shapeVelocity(&v.value, shaping.amount, &shaped, 1);
    KrelixDSP::fillHeld(block, shaping.heldFrames, shaped, frames);
    shaping.shapedVelocity = velocityBits;
    shaping.shapedAmount = amountBits;
    shaping.shaped = shaped;
    return ParameterInput::fromHeldBuffer(block);
}

void FmMonoSynth::resolveRoute(size_t slot) noexcept
{
    const ModulationDestination& destination =
        (*destinationLists[(size_t) slots[slot].list])[(size_t) nodes[slot].destinationIndex];
    Route& route = routes[slot];
    route.target = destination;
    route.parameterId = destination.parameter != nullptr ? (size_t) destination.parameter->id : 0;
    // "None" and unbound names route nowhere; most slots rest there. A parameter without per-voice
    // copies hands out its ramp's own block, which every voice and, while the ramp rests, every
    // later block reads again: modulation added there would pile up.
    route.routed = !(destination.directBuffer == nullptr
                     && (destination.bufferList == nullptr || destination.parameter == nullptr))
                   && !(destination.parameter != nullptr && !destination.active);
    slotMarks[slot] = (uint8_t) ((route.routed ? SlotRouted : 0)
                                 | (slot == unipolarSlot && destination.symmetric ? SlotCentred : 0));
}

bool FmMonoSynth::readsLfo(size_t lfo) noexcept
{
    for (size_t slot : { lfoIds[lfo].firstSlot, lfoIds[lfo].firstSlot + 1 })
        if (routedDestination(slot) != nullptr && buffers != nullptr
            && buffers->getReadBuffer(voiceIndex, (size_t) slots[slot].amountId) != nullptr)
            return true;
    return false;
}

void FmMonoSynth::applySlot(size_t slot, unsigned long frames)
{
    const uint8_t marks = slotMarks[slot];
    if ((marks & SlotRouted) == 0)
        return;
    const Slot& s = slots[slot];
    // A source that rests at 0 moves nothing, whatever the amount (the wheel, slide and pressure
    // mostly rest there): the slot ends before it reads anything else. A centred source is not
    // silent at 0.
    if (frames > 0 && (marks & SlotCentred) == 0 && isSourceHeld(s.source, frames))
    {
        if (heldSourceValue(s.source, frames) == 0.0f)
            return;
    }
    const Route& route = routes[slot];
    ModulationNode& node = nodes[slot];
    const ModulationTarget& destination = route.target;
    const ParameterInput amount =
        buffers != nullptr ? buffers->getReadInput(voiceIndex, (size_t) s.amountId) : ParameterInput {};
    node.amount = amount.buffer;
    node.amountHeld = amount.held;
    if (node.amount == nullptr)
        return;
    const float* source = sourceBlock(s.source, frames);

    // A parameter block no slot of this voice has moved yet, moved by the same source and amount
    // as in a voice before: the same block comes out.
    SharedModulations::Key key;
    const bool shareable = sharedModulations != nullptr && destination.directBuffer == nullptr && frames > 0
                           && buffers->isCopyStale(voiceIndex, route.parameterId);
    if (shareable)
    {
        const size_t id = route.parameterId;
        key = { slot, node.destinationIndex, source, node.amount, buffers->getReadBuffer(voiceIndex, id) };
        if (const float* result = sharedModulations->find(key))
        {
            // A result that is the block as it was leaves the copy to its ramp.
            if (result != key.parameter)
                SP::copy(result, buffers->getBufferToOverwrite(voiceIndex, id), frames);
            return;
        }
    }
    const bool moved = ModulationHelper::processTarget(destination, node, frames, source, workBlock.get(),
                                                       slot == unipolarSlot, 1.0f, isSourceHeld(s.source, frames));
    if (shareable && moved)
        sharedModulations->store(key, buffers->getReadBuffer(voiceIndex, route.parameterId), frames);
    else if (shareable)
        sharedModulations->storeUnmoved(key);
    if (moved && destination.directBuffer != nullptr && destination.directBuffer != pitchBlock.get())
        forgetNeutralMix();
}

void FmMonoSynth::applyTimeRatio() noexcept
{
    // The times read the buffer list alone. Where it has moved nothing through the last two runs
    // and the blocks between, every read gives what the last run read and every fill would leave
    // its copy as it is: the last run's times stand. (A copy made fresh just before the last run
    // was read there and has gone stale since, hence two runs.)
    if (buffers == nullptr)
        return;
    buffers->renewKeeps(voiceIndex);
    const uint64_t revision = buffers->getRevision();
    timeRatioQuietRuns = revision == timeRatioRevision ? timeRatioQuietRuns + 1 : 0;
    if (timeRatioQuietRuns >= 2)
        return;
    // A time no slot writes is kept in its copy from one run to the next (keepCopy): while no ramp
    // has written and no kept copy has been touched since the last run, the copy holds what this
    // run would fill in, the ratio and the time it reads being the ramps' as well. A last run that
    // took no new values does not stand for one that takes them.
    const bool settled = buffers->getRampRevision() == timeRatioRamps && buffers->getKeepBreaks() == timeRatioBreaks
                         && (timeRoutes >> timeRatioIds.size()) == 0 && (timeRatioRefreshed || !controlRefresh);
    // Between refreshes the times and the ratio stay as last taken; the copies are filled again.
    if (controlRefresh && !settled)
        takenTimeRatio = firstValue(TimeRatio);
    const float ratio = takenTimeRatio;
    for (size_t i = 0; i < timeRatioIds.size(); ++i)
    {
        const bool written = ((timeRoutes >> i) & 1u) != 0;
        if (settled && !written)
            continue;
        ScaledTime& cache = scaledTimes[i];
        float time = cache.time;
        if (controlRefresh)
            cache.present = buffers->getUnkeptFirstValue(voiceIndex, (size_t) timeRatioIds[i], time);
        if (!cache.present)
            continue;
        if (!(time == cache.time && ratio == cache.ratio))
        {
            float scaled = time;
            if (ratio != 0.0f)
            {
                float position = time;
                timeScale.inverse(timeScale.minimum, timeScale.maximum, &position, 1);
                position *= ratio + 1.0f;
                position = position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
                scaled = position;
                timeScale.forward(timeScale.minimum, timeScale.maximum, &scaled, 1);
            }
            cache.time = time;
            cache.ratio = ratio;
            cache.scaled = scaled;
        }
        // Most blocks fill in what the copy already holds.
        if (written)
            buffers->fillCopy(voiceIndex, (size_t) timeRatioIds[i], cache.scaled);
        else
            buffers->keepCopy(voiceIndex, (size_t) timeRatioIds[i], cache.scaled);
    }
    timeRatioRamps = buffers->getRampRevision();
    timeRatioBreaks = buffers->getKeepBreaks();
    if (!settled)
        timeRatioRefreshed = controlRefresh;
    // A refilled copy goes stale with the block: the count starts again.
    if (buffers->getRevision() != revision)
        timeRatioQuietRuns = 0;
    timeRatioRevision = buffers->getRevision();
}

ADSR::ADSRParameters FmMonoSynth::envelopeTimes(Envelope envelope, size_t sustainId) noexcept
{
    // The time ratio has just filled the time blocks with one value each: handing the envelope
    // that value spares it a rate per sample.
    auto time = [this](size_t index) {
        const ScaledTime& t = scaledTimes[index];
        return t.present ? ParameterInput::fromValue(t.scaled) : ParameterInput::fromBuffer(silence);
    };
    const size_t first = 3 * (size_t) envelope;
    return { time(first), time(first + 1), readInput(sustainId), time(first + 2) };
}

void FmMonoSynth::preProcessModulations(unsigned long frames)
{
    modulateBeforeEnvelopes(frames);
    ADSR::Lane lanes[envelopeCount];
    const size_t count = envelopeLanes(frames, lanes, true);
    ADSR::renderLanes(lanes, count, frames);
    takeEnvelopes(lanes, frames, true);
}

void FmMonoSynth::modulateBeforeEnvelopes(unsigned long frames)
{
    for (size_t slot : performanceSlots)
        applySlot(slot, frames);
    for (size_t slot : motionSlots)
        applySlot(slot, frames);
    applyTimeRatio();
}

void FmMonoSynth::takeModulationEnvelope(const ParameterInput& level, unsigned long frames) noexcept
{
    if (level.useBuffer)
        envelopeHeldFrames = 0;
    else
        KrelixDSP::fillHeld(envelopeBlock.get(), envelopeHeldFrames, level.value, frames);
}

size_t FmMonoSynth::envelopeLanes(unsigned long frames, ADSR::Lane* lanes, bool sounding)
{
    const ParameterInput gateSignal = gateInput(frames);
    const ParameterInput retriggerSignal = retriggerInput();
    lanes[0].take(*modulationEnvelope, envelopeBlock.get(), gateSignal, shapedVelocity(envelopeVelocity, frames),
                  retriggerSignal, envelopeTimes(ModulationEnvelopeTimes, EnvelopeSustain));
    if (!sounding)
        return 1;
    operatorsCleared = false;
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
        generator->getOperator(op).envelopeLane(
            lanes[1 + op], gateSignal, retriggerSignal, shapedVelocity(operatorVelocity[op], frames),
            envelopeTimes((Envelope) (FirstOperatorTimes + op),
                          FmGenerator::operatorParameterId(op, FmGenerator::AmpSustain)));
    filterStage->envelopeLane(lanes[5], shapedVelocity(filterVelocity, frames), gateSignal, retriggerSignal,
                              envelopeTimes(FilterEnvelopeTimes, FilterSustain));
    return envelopeCount;
}

void FmMonoSynth::takeEnvelopes(const ADSR::Lane* lanes, unsigned long frames, bool sounding)
{
    takeModulationEnvelope(lanes[0].result, frames);
    if (sounding)
    {
        for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
            generator->getOperator(op).takeEnvelope(lanes[1 + op].result);
        filterEnvelopeLevel = lanes[5].result;
    }
    for (size_t slot : envelopeSlots)
        applySlot(slot, frames);
}

void FmMonoSynth::processLfo(size_t lfo, unsigned long frames, const float* shared, bool wholeBlock)
{
    if (lfo >= lfoCount)
        return;
    const LfoIds& ids = lfoIds[lfo];
    float* block = lfoBlocks[lfo].get();
    lfoOutputs[lfo] = block;
    if (shared == nullptr || shared == block)
    {
        applyContext(lfo);
        Lfo& source = *lfos[lfo];
        source.syncRatio = firstValue(ids.syncRate);
        if (controlRefresh)
            lfoRates[lfo] = readBlock(ids.freeRate)[0];
        Lfo::LfoParameters p;
        p.rate = &lfoRates[lfo];
        p.phaseOffset = readBlock(ids.syncOffset);
        if (wholeBlock)
            source.process(block, frames, 0, p, retriggerBlock.get());
        else
            source.processFirst(block, frames, p, retriggerBlock.get());
    }
    else
    {
        // Read where it lies: nothing writes it before this block ends.
        lfoOutputs[lfo] = shared;
    }
    applySlot(ids.firstSlot, frames);
    applySlot(ids.firstSlot + 1, frames);
}

void FmMonoSynth::preProcess(unsigned long frames)
{
    FmOperator::FeedbackLane lane = beginRenderAfterEnvelopes(frames);
    FmOperator::renderFeedback(&lane, 1, frames);
    finishRender(lane, frames);
}

float* FmMonoSynth::vibratoPitch(unsigned long frames)
{
    float* pitch = pitchBlock.get();
    if (vibratoBlock != nullptr)
        SP::mul_add(vibratoBlock, readBlock(VibratoAmount), pitch, pitch, frames);
    generator->setPitch(pitch);
    return pitch;
}

void FmMonoSynth::applyFilterEnvelope(unsigned long frames, const ParameterInput& level)
{
    filterStage->applyEnvelope(pitchBlock.get(), frames, readBlock(FilterEnvelope), readBlock(FilterKeyboard), level);
}

FmOperator::FeedbackLane FmMonoSynth::beginRenderAfterEnvelopes(unsigned long frames)
{
    operatorsCleared = false;
    vibratoPitch(frames);
    applyFilterEnvelope(frames, filterEnvelopeLevel);
    return generator->beginRender(frames);
}

void FmMonoSynth::finishRender(const FmOperator::FeedbackLane& lane, unsigned long frames)
{
    SignalProcessing::BiquadLane filter;
    auto run = [&filter](unsigned long n) {
        if (filter.first != nullptr)
            SP::biquadLanes(&filter, 1, n);
    };
    drivePreparationLane(filter);
    if (filter.first != nullptr)
    {
        run(Waveshaper::preparationFrames);
        finishDrivePreparation();
    }
    renderUntilDriveFilter(lane, frames, filter);
    run(frames);
    renderUntilFilter(frames, filter);
    run(frames);
    const bool laned = filterLane(frames, filter);
    if (laned)
        run(frames);
    finishOutput(frames, laned);
}

WaveshaperParameters FmMonoSynth::driveShape() noexcept
{
    WaveshaperParameters shape;
    shape.strength = readInput(WaveshaperStrength);
    shape.sineAmount = readInput(WaveshaperDepth);
    shape.sineFrequency = ParameterInput::fromBuffer(readBlock(WaveshaperPeriod));
    shape.offset = readInput(WaveshaperOffset);
    return shape;
}

void FmMonoSynth::drivePreparationLane(SignalProcessing::BiquadLane& lane)
{
    lane = {};
    if (driveStage->on && !driveStage->prepared)
        driveStage->preparationLane(driveShape(), lane);
}

void FmMonoSynth::finishDrivePreparation() noexcept { driveStage->finishPreparation(); }

void FmMonoSynth::renderUntilDriveFilter(const FmOperator::FeedbackLane& lane, unsigned long frames,
                                         SignalProcessing::BiquadLane& driveFilter)
{
    float* output = outputBlock.get();
    generator->finishRender(lane, output, frames);
    driving = driveStage->on && driveStage->begin(output, frames, readInput(Drive), driveShape(), driveFilter);
    driveFiltered = driveFilter.first != nullptr;
}

void FmMonoSynth::renderUntilFilter(unsigned long frames, SignalProcessing::BiquadLane& smoothing)
{
    float* output = outputBlock.get();
    if (driving)
        driveStage->finish(output, frames, readInput(WaveshaperBlend), driveFiltered);
    smoothing = {};
    // The stage writes the cutoff it filters with back into the voice's block, for the display:
    // a stage switched off leaves the block as its ramp holds it.
    float* cutoff = filterStage->isEnabled() ? parameterBlock(FilterCutoff) : nullptr;
    filtering = cutoff != nullptr
                && filterStage->begin(output, frames, 0, { cutoff, readBlock(FilterResonance), false }, smoothing);
}

bool FmMonoSynth::filterLane(unsigned long frames, SignalProcessing::BiquadLane& lane)
{
    lane = {};
    return filtering && filterStage->beginFilter(frames, lane);
}

void FmMonoSynth::finishOutput(unsigned long frames, bool filterLaneRan)
{
    if (filterLaneRan)
        filterStage->finishFilter();
    const float* output = outputBlock.get();
    size_t quiet = 0;
    while (quiet < frames && std::fabs(output[frames - 1 - quiet]) <= silentOutput)
        ++quiet;
    quietSamples = quiet == frames ? quietSamples + quiet : quiet;
}
