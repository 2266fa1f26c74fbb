#include "instrument/dsp/FmMonoSynth.h"

#include <cmath>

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
}

void FmMonoSynth::initBuffers(size_t index, ParameterBufferList* bufferList)
{
    MonoSynth::initBuffers(index, bufferList);
    generator->setBuffers(index, bufferList);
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

void FmMonoSynth::clear()
{
    generator->clear();
    filterStage->clear();
    modulationEnvelope->clear();
    driveStage->prepared = false;
    events.clear();
    SP::clear(pitchBlock.get(), SP::maxFrames);
    SP::clear(retriggerBlock.get(), SP::maxFrames);
    SP::clear(gate.block.get(), SP::maxFrames);
    SP::clear(velocity.block.get(), SP::maxFrames);
    currentNote.velocity = 0;
    quietSamples = 0;
    checkIsComputing();
}

bool FmMonoSynth::isFinished()
{
    for (uint64_t carrier : generator->currentAlgorithm().carriers)
        if (!generator->getOperator((size_t) carrier).isFinished())
            return false;
    return true;
}

void FmMonoSynth::rest()
{
    generator->clear();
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
    if (currentNote.velocity != 0 || !isFinished() || gate.block[0] != 0.0f)
    {
        active = true;
        return true;
    }
    active = !events.empty();
    if (active)
        return true;
    // The carriers have finished, but the drive and the filter still ring out what they hold: a
    // DC blocker settling, a resonance. Stopping at once cut that tail at whichever call came
    // next, a click whose size followed the host's block size.
    if (computing && quietSamples < quietBeforeStop)
    {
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
    volumeAndPan->process(out, frames, channel);
}

void FmMonoSynth::processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset)
{
    for (auto& lfo : lfos)
        lfo->processContext(context, transport, offset);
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
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
        generator->getOperator(op).releaseNow();
}

void FmMonoSynth::setDestination(size_t slot, float value) noexcept
{
    if (slot >= slotCount)
        return;
    const ModulationDestinationGroup& list = *destinationLists[(size_t) slots[slot].list];
    nodes[slot].destinationIndex = (int32_t) Parameter::entryIndex(value, list.size());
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
        case SourceLfo1: return lfoBlocks[0].get();
        case SourceLfo2: return lfoBlocks[1].get();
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

void FmMonoSynth::applySlot(size_t slot, unsigned long frames)
{
    const Slot& s = slots[slot];
    ModulationNode& node = nodes[slot];
    const ModulationDestinationGroup& list = *destinationLists[(size_t) s.list];
    const ModulationDestination& destination = list[(size_t) node.destinationIndex];
    // "None" and unbound names route nowhere; most slots rest there.
    if (destination.directBuffer == nullptr && (destination.bufferList == nullptr || destination.parameter == nullptr))
        return;
    // A parameter without per-voice copies hands out its ramp's own block, which every voice and,
    // while the ramp rests, every later block reads again: modulation added there would pile up.
    if (destination.parameter != nullptr && !destination.active)
        return;
    node.amount = buffers != nullptr ? buffers->getReadBuffer(voiceIndex, (size_t) s.amountId) : nullptr;
    if (node.amount == nullptr)
        return;
    ModulationHelper::processDestinations(node, frames, sourceBlock(s.source, frames), workBlock.get(), list,
                                          slot == unipolarSlot, 1.0f);
}

void FmMonoSynth::applyTimeRatio(unsigned long frames) noexcept
{
    const float ratio = firstValue(TimeRatio);
    for (size_t i = 0; i < timeRatioIds.size(); ++i)
    {
        ScaledTime& cache = scaledTimes[i];
        float time = 0.0f;
        cache.present = buffers != nullptr && buffers->getFirstValue(voiceIndex, (size_t) timeRatioIds[i], time);
        if (!cache.present)
            continue;
        // Filled with one value below: refreshing the copy first would be wasted.
        float* block = buffers->getBufferToOverwrite(voiceIndex, (size_t) timeRatioIds[i]);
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
        SP::fill(block, cache.scaled, frames);
    }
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
    return { time(first), time(first + 1), ParameterInput::fromBuffer(readBlock(sustainId)), time(first + 2) };
}

void FmMonoSynth::preProcessModulations(unsigned long frames)
{
    for (size_t slot : performanceSlots)
        applySlot(slot, frames);
    for (size_t slot : motionSlots)
        applySlot(slot, frames);

    applyTimeRatio(frames);

    shapeVelocity(velocity.block.get(), envelopeVelocity.amount, envelopeVelocity.block.get(), frames);
    modulationEnvelope->process(envelopeBlock.get(), frames, gate.block.get(), envelopeVelocity.block.get(),
                                retriggerBlock.get(), envelopeTimes(ModulationEnvelopeTimes, EnvelopeSustain));
    for (size_t slot : envelopeSlots)
        applySlot(slot, frames);
}

void FmMonoSynth::processLfo(size_t lfo, unsigned long frames, const float* shared)
{
    if (lfo >= lfoCount)
        return;
    const LfoIds& ids = lfoIds[lfo];
    float* block = lfoBlocks[lfo].get();
    if (shared == nullptr || shared == block)
    {
        Lfo& source = *lfos[lfo];
        source.syncRatio = firstValue(ids.syncRate);
        Lfo::LfoParameters p;
        p.rate = readBlock(ids.freeRate);
        p.phaseOffset = readBlock(ids.syncOffset);
        source.process(block, frames, 0, p, retriggerBlock.get());
    }
    else
    {
        SP::copy(shared, block, frames);
    }
    applySlot(ids.firstSlot, frames);
    applySlot(ids.firstSlot + 1, frames);
}

void FmMonoSynth::preProcess(unsigned long frames)
{
    const float* velocityBlock = velocity.block.get();
    shapeVelocity(velocityBlock, filterVelocity.amount, filterVelocity.block.get(), frames);
    for (VelocityShaping& shaping : operatorVelocity)
        shapeVelocity(velocityBlock, shaping.amount, shaping.block.get(), frames);

    float* pitch = pitchBlock.get();
    if (vibratoBlock != nullptr)
        SP::mul_add(vibratoBlock, readBlock(VibratoAmount), pitch, pitch, frames);
    generator->setPitch(pitch);

    const float* gateBlock = gate.block.get();
    const float* retriggerSignal = retriggerBlock.get();
    for (size_t op = 0; op < FmAlgorithm::operatorCount; ++op)
    {
        const ADSR::ADSRParameters times =
            envelopeTimes((Envelope) (FirstOperatorTimes + op),
                          FmGenerator::operatorParameterId(op, FmGenerator::AmpSustain));
        generator->getOperator(op).preProcessEnvelopes(gateBlock, retriggerSignal, operatorVelocity[op].block.get(),
                                                      frames, times);
    }

    FilterEnvelopeParameters filterEnvelope;
    filterEnvelope.amount = readBlock(FilterEnvelope);
    filterEnvelope.keyTracking = readBlock(FilterKeyboard);
    filterEnvelope.adsr = envelopeTimes(FilterEnvelopeTimes, FilterSustain);
    filterStage->preProcessEnvelope(pitch, filterVelocity.block.get(), gateBlock, retriggerSignal, frames,
                                    filterEnvelope, nullptr);

    float* output = outputBlock.get();
    generator->render(output, frames);

    if (driveStage->on)
    {
        WaveshaperParameters shape;
        shape.strength = ParameterInput::fromBuffer(readBlock(WaveshaperStrength));
        shape.sineAmount = ParameterInput::fromBuffer(readBlock(WaveshaperDepth));
        shape.sineFrequency = ParameterInput::fromBuffer(readBlock(WaveshaperPeriod));
        shape.offset = ParameterInput::fromBuffer(readBlock(WaveshaperOffset));
        driveStage->process(output, frames, readBlock(Drive), shape, readBlock(WaveshaperBlend));
    }

    if (float* cutoff = parameterBlock(FilterCutoff))
        filterStage->process(output, frames, 0, { cutoff, readBlock(FilterResonance), false });
    size_t quiet = 0;
    while (quiet < frames && std::fabs(output[frames - 1 - quiet]) <= silentOutput)
        ++quiet;
    quietSamples = quiet == frames ? quietSamples + quiet : quiet;
}
