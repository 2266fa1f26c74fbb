#include "instrument/dsp/FmDSPKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/Common/Assert.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "instrument/dsp/FmParameterList.h"

using SP = SignalProcessing;

namespace
{
constexpr size_t blockCapacity = 4096;
constexpr size_t stampCapacity = 4096;
constexpr size_t motionSteps = 16;
// The voices' sum is scaled once more after the output volume, as a fixed headroom.
constexpr float outputHeadroom = 0.501f;

bool isOn(float value) noexcept { return KrelixDSP::roundToInt(value) != 0; }
// The effect switches count as on only at exactly 1 once rounded.
bool isEffectOn(float value) noexcept { return KrelixDSP::roundToInt(value) == 1; }

float randomUnit() noexcept { return (float) std::rand() * 4.656613e-10f; }

ParameterInput input(const float* block) noexcept { return ParameterInput::fromBuffer(block); }
} // namespace

const std::vector<ParameterElement>& FmDSPKernel::modulatedParameters()
{
    // The 60 parameters the voices' modulation slots reach, then the two motion sequencer
    // amounts, which the performance controllers can modulate too: without copies of their own
    // those routes would have nowhere to write.
    static const std::vector<ParameterElement> elements = [] {
        const int64_t ids[] = { 7,   74,  75,  76,  31,  32,  33,  34,  36,  37,  38,  40,  42,  43,  44,  45,
                                47,  48,  49,  51,  53,  54,  55,  56,  58,  59,  60,  62,  64,  65,  66,  67,
                                69,  70,  71,  73,  81,  82,  88,  86,  87,  85,  91,  92,  96,  97,  99,  120,
                                121, 123, 125, 127, 113, 111, 119, 117, 103, 101, 107, 109, 155, 157 };
        std::vector<ParameterElement> list;
        for (int64_t id : ids)
            list.push_back({ id, true });
        return list;
    }();
    return elements;
}

KrelixDSP::ArpeggiatorPlayModeList FmDSPKernel::playModes()
{
    namespace M = KrelixDSP::ArpeggiatorPlayModes;
    return { M::Normal, M::Up, M::Down, M::UpAndDown, M::Random };
}

FmDSPKernel::FmDSPKernel()
    : arpStage(std::make_unique<ArpStage>(playModes())),
      motionStage(std::make_unique<MotionSequencerStage>(motionSteps)),
      peakMeter(std::make_unique<PeakMeter>(true)),
      outputGain(std::make_unique<Gain>()),
      motionBlock(new float[blockCapacity]()),
      motionTriggerBlock(new float[blockCapacity]())
{
    newNoteStamps.reserve(stampCapacity);

    allocParameters(std::make_unique<FmParameterList>());
    parameterBuffers.reserveIds(FmParameterList::idCount);
    // The copies exist before any voice asks for its blocks.
    parameterBuffers.setModulatedParameters(modulatedParameters(), FmPolySynth::voiceCount);
    voiceManager = std::make_unique<FmPolySynth>(FmPolySynth::voiceCount, &parameterBuffers, getParameters());

    effects.buffers = &parameterBuffers;
    effects.chorus = std::make_unique<SimpleChorus>();
    effects.tremolo = std::make_unique<SimpleTremolo>();
    effects.delay = std::make_unique<SimpleDelay>();
    effects.reverb = std::make_unique<SimpleReverb>();

    arpStage->parameterMap = { { 23, 0 }, { 28, 1 }, { 26, 2 }, { 27, 3 }, { 29, 4 } };
    motionStage->parameterMap = { { 128, 0 }, { 129, 1 }, { 135, 2 }, { 136, 3 }, { 130, 4 }, { 131, 5 } };

    initParameters();
}

FmDSPKernel::~FmDSPKernel() = default;

void FmDSPKernel::setup()
{
    MidiKernel::setup();
    const double rate = getSampleRate();
    const int32_t channels = getChannelCount();
    voiceManager->init(1, rate);
    peakMeter->init(channels, rate);
    outputGain->init(channels, rate);
    arpStage->init(rate);
    motionStage->init(rate);
    effects.channels = channels;
    effects.chorus->init(channels, rate);
    effects.tremolo->init(channels, rate);
    effects.delay->init(channels, rate);
    effects.reverb->init(channels, rate);
    setUp = true;
}

void FmDSPKernel::clear()
{
    voiceManager->clear();
    effects.chorus->clear();
    effects.tremolo->clear();
    effects.delay->clear();
    effects.reverb->clear();
}

const float* FmDSPKernel::block(size_t id) noexcept { return parameterBuffers.getBuffer(0, id); }

void FmDSPKernel::addNoteStamp(int64_t stamp) noexcept
{
    if (newNoteStamps.size() < newNoteStamps.capacity())
        newNoteStamps.push_back(stamp);
    lastNoteStamp = stamp;
}

void FmDSPKernel::process(size_t frames, size_t offset, int64_t continuation)
{
    // Every block inside holds 4096 samples; the offset only places the call in the outputs.
    SPRAX_REQUIRE(frames <= blockCapacity, "A rendering call covers at most 4096 samples.");
    KrelixDSP::ScopedFlushDenormals flush;

    InstrumentDSPKernel::process(frames, offset, continuation);
    if (!setUp || frames == 0)
        return;

    voiceManager->processContext(musicalContext, transport, (unsigned long) offset);
    arpStage->updateContext(musicalContext, transport);
    motionStage->updateContext(musicalContext, transport);
    effects.delay->tempo = (float) musicalContext.bpm;

    // The arpeggiator reads its rate blocks before this call's blocks are checked out.
    arpStage->process(frames, offset, block(24), block(25), nullptr, nullptr);

    if (arpStage->enabled)
    {
        NotesStateArpeggiatorOut& out = arpStage->arpeggiator.output;
        for (const Note& n : out.getNotes())
        {
            if (n.velocity != 0 && n.offset >= 0 && (size_t) n.offset < frames)
                motionTriggerBlock[(size_t) n.offset] = 1.0f;
            if (n.order > lastNoteStamp)
                addNoteStamp(n.order);
        }
        voiceManager->setNotesState(&out);
    }

    motionStage->process(motionBlock.get(), frames, offset, block(134), motionTriggerBlock.get());
    setFeedbackValue(153, 0, (float) motionStage->sequencer.getStepPostion());

    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
    {
        FmMonoSynth& voice = voiceManager->getVoice(i);
        if (std::find(newNoteStamps.begin(), newNoteStamps.end(), voice.currentNote.order) == newNoteStamps.end())
            continue;
        const size_t at = (size_t) std::clamp<int64_t>(voice.currentNote.offset, 0, (int64_t) frames - 1);
        voice.heldMotionValue = motionBlock[at];
    }
    voiceManager->motionBlock = motionBlock.get();

    getParameters()->checkOutBuffers(frames, parameterBuffers);
    voiceManager->preProcess(frames);
    setFeedbackValue(105, 0, voiceManager->lfo1Meter);
    setFeedbackValue(115, 0, voiceManager->lfo2Meter);

    float* outputs[BufferList::capacity] = {};
    size_t channels = 0;
    if (outputBuffers != nullptr)
    {
        channels = (size_t) std::clamp<int32_t>(getChannelCount(), 0, (int32_t) BufferList::capacity);
        for (size_t c = 0; c < channels; ++c)
            outputs[c] = outputBuffers->channels[c] != nullptr ? outputBuffers->channels[c] + offset : nullptr;
    }
    renderVoices(outputs, channels, frames);
    renderEffects(outputs, channels, frames);

    SP::clear(motionTriggerBlock.get(), frames);
    newNoteStamps.clear();

    fillModulationFeedbacks(parameterBuffers, modulatedParameters());
}

void FmDSPKernel::renderVoices(float* const* outputs, size_t channels, size_t frames)
{
    float* work = voiceManager->getWorkBlock();
    for (size_t c = 0; c < channels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        SP::clear(out, frames);
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        {
            FmMonoSynth& voice = voiceManager->getVoice(i);
            if (!voice.computing)
                continue;
            voice.process(work, frames, c);
            SP::add(out, work, out, frames);
        }
        SP::mul_s(out, voiceManager->outputGain, out, frames);
    }
}

void FmDSPKernel::renderEffects(float* const* outputs, size_t channels, size_t frames)
{
    const size_t effectChannels = std::min(channels, (size_t) std::max(effects.channels, 0));
    for (size_t c = 0; c < effectChannels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        effects.chorus->process(out, frames, c,
                                SimpleChorusParameters { input(block(159)), input(block(160)), input(block(161)),
                                                         input(block(162)), input(block(163)) });
        effects.tremolo->process(out, frames, c, SimpleTremoloParameters { input(block(165)), input(block(166)) });
        effects.delay->process(out, frames, c,
                               SimpleDelayParameters { input(block(175)), input(block(176)), input(block(174)),
                                                       input(block(173)), input(block(170)), input(block(171)),
                                                       input(block(172)) });
    }

    // The reverb mixes the channels, so it runs once over all of them; a missing channel would
    // leave it nothing to work on.
    bool allPresent = effectChannels > 0;
    for (size_t c = 0; c < effectChannels; ++c)
        allPresent = allPresent && outputs[c] != nullptr;
    if (allPresent)
        effects.reverb->processChannels(outputs, frames,
                                        SimpleReverbParameters { input(block(178)), input(block(179)), input(block(180)),
                                                                 input(block(181)), input(block(182)) });

    for (size_t c = 0; c < channels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        outputGain->process(out, frames, block(0));
        SP::mul_s(out, outputHeadroom, out, frames);
        peakMeter->process(out, frames, c, ProcessBlockParameters {});
        setFeedbackValue(1, c, peakMeter->getPeak(c));
    }
}

void FmDSPKernel::updateDispatch() noexcept
{
    const bool on = dispatch && motionStage->triggerMode == 0 && voiceManager->poly;
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        voiceManager->getVoice(i).dispatch = on;
}

void FmDSPKernel::updateParameter(int32_t id, float value)
{
    const bool on = isOn(value);
    const int32_t rounded = KrelixDSP::roundToInt(value);
    FmPolySynth& synth = *voiceManager;
    const auto eachVoice = [&](auto&& apply) {
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
            apply(synth.getVoice(i));
    };

    if (id == 132) // "MotionSeqDispatch"
    {
        dispatch = on;
        updateDispatch();
        return;
    }
    if (id == 22) // "ArpeggiatorState"
    {
        arpStage->enabled = on;
        redispatch = true;
        updateNotesState();
        return;
    }
    if (id == 2) // "PolyMode"
    {
        const bool changed = synth.poly != on;
        synth.poly = on;
        if (changed)
            for (size_t i = 1; i < FmPolySynth::voiceCount; ++i)
            {
                FmMonoSynth& voice = synth.getVoice(i);
                // Released now, in the coming block: not at the offset where its note began.
                voice.currentNote.offset = 0;
                voice.releaseNote(false);
            }
        eachVoice([&](FmMonoSynth& v) {
            v.retrigger = synth.retrigger && !synth.poly;
            v.updateRetrigger();
        });
        redispatch = true;
        updateNotesState();
        updateDispatch();
        return;
    }
    if (id >= 137 && id <= 152) // "MotionSeqStep01" to "MotionSeqStep16"
    {
        motionStage->setStepValue((unsigned long) (id - 137), 2.0f * value - 1.0f);
        return;
    }

    uint64_t local = 0;
    if (motionStage->findLocalIndex((uint64_t) id, local))
    {
        switch (local)
        {
            case 0: motionStage->enabled = on; break;
            case 1: motionStage->triggerMode = rounded; break;
            case 2: motionStage->sequencer.triggersPerStep = std::max(rounded, 1); break;
            case 3: motionStage->sequencer.randomAmount = value; break;
            case 4: motionStage->sequencer.setLength((unsigned long) std::max(rounded, 1)); break;
            case 5: motionStage->arpeggiatorReset = on; break;
            default: break;
        }
    }

    arpStage->updateParameter((unsigned long) id, value);

    const int32_t slot = FmMonoSynth::slotForSelector(id);
    if (slot >= 0)
    {
        eachVoice([&](FmMonoSynth& v) { v.setDestination((size_t) slot, value); });
        return;
    }

    switch (id)
    {
        case 3: synth.pitchBendRange = (float) rounded; break;
        case 5:
            synth.retrigger = on;
            eachVoice([&](FmMonoSynth& v) {
                v.retrigger = synth.retrigger && !synth.poly;
                v.updateRetrigger();
            });
            break;
        case 8: eachVoice([&](FmMonoSynth& v) { v.filterVelocity.amount = value; }); break;
        case 9: eachVoice([&](FmMonoSynth& v) { v.envelopeVelocity.amount = value; }); break;
        case 35: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(0, value); }); break;
        case 46: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(1, value); }); break;
        case 57: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(2, value); }); break;
        case 68: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(3, value); }); break;
        case 30: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(0).fixed = on; }); break;
        case 41: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(1).fixed = on; }); break;
        case 52: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(2).fixed = on; }); break;
        case 63: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(3).fixed = on; }); break;
        case 80: eachVoice([&](FmMonoSynth& v) { v.getDriveStage().on = on; }); break;
        case 83: eachVoice([&](FmMonoSynth& v) { v.getDriveStage().setAlgorithm(value); }); break;
        case 89: eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterState(on); }); break;
        case 90: eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterType(rounded); }); break;
        case 95: eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterOrder(rounded == 1 ? 2 : 1); }); break;
        case 100:
        case 110:
        {
            const size_t lfo = id == 100 ? 0 : 1;
            synth.lfoModes[lfo] = rounded;
            eachVoice([&](FmMonoSynth& v) { v.getLfo(lfo).mode = rounded; });
            break;
        }
        case 104:
        case 114:
        {
            const size_t lfo = id == 104 ? 0 : 1;
            const int32_t shape = (value >= 1.0f && value <= 5.0f) ? (int32_t) value : 0;
            eachVoice([&](FmMonoSynth& v) { v.getLfo(lfo).shape = shape; });
            break;
        }
        case 158: effects.chorus->on = isEffectOn(value); break;
        case 164: effects.tremolo->on = isEffectOn(value); break;
        case 129: updateDispatch(); break;
        case 167: effects.delay->on = isEffectOn(value); break;
        case 168: effects.delay->pingPong = isEffectOn(value); break;
        case 169: effects.delay->sync = isEffectOn(value); break;
        case 177: effects.reverb->on = isEffectOn(value); break;
        default: break;
    }
}

void FmDSPKernel::didAddNote(int64_t timestamp)
{
    if (arpStage->enabled)
        return;
    if (timestamp != lastTriggerTime)
    {
        motionTriggerBlock[0] = 1.0f;
        lastTriggerTime = timestamp;
    }
    // Every note of a chord keeps the motion value where it began, though the chord triggers the
    // sequencer once.
    const std::vector<Note>& list = notes.getNotes();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->order != 0)
        {
            addNoteStamp(it->order);
            break;
        }
}

void FmDSPKernel::updatePitchBendState()
{
    ParameterRamper& ramp = voiceManager->getPitchBendRamp();
    if (pitchBend != ramp.getRequestedValue())
        ramp.postValue(pitchBend);
}

void FmDSPKernel::updateModWheelState()
{
    ParameterRamper& ramp = voiceManager->getModWheelRamp();
    const float shaped = KrelixDSP::responseCurve(modWheel, 0.0f);
    if (shaped != ramp.getRequestedValue())
        ramp.postValue(shaped);
}

void FmDSPKernel::updateChannelPitchBendState()
{
    voiceManager->getMPEBuffers().setPitchBendPositions(getChannelPitchBends(), 0.0f);
}

void FmDSPKernel::updateMPETimbreState() { voiceManager->getMPEBuffers().setTimbres(getTimbres(), 0.0f); }

void FmDSPKernel::updateChannelPressureState()
{
    voiceManager->getMPEBuffers().setPressures(getChannelPressures(), 0.0f);
}

void FmDSPKernel::checkNotesStateUpdate()
{
    if (!setUp)
        return;
    if (arpStage->enabled)
    {
        KrelixDSP::Arpeggiator& arp = arpStage->arpeggiator;
        arp.setNotesState(&notes);
        if (phraseStart)
        {
            if (motionStage->arpeggiatorReset)
                motionStage->sequencer.reset();
            arpStage->clock.sampleCounter = 0;
            arp.stepPosition = 0;
            arp.cycleCount = 0;
            arp.done = false;
            // The next pulse starts the sequence afresh instead of repeating an empty step.
            arp.pulseCounter = 99;
            phraseStart = false;
        }
        voiceManager->setNotesState(&arp.output);
    }
    else
    {
        voiceManager->setNotesState(&notes, redispatch);
    }
    redispatch = false;
    if (notes.getNotes().empty())
        phraseStart = true;
}

float FmDSPKernel::getFineTunedRandomize(std::map<int32_t, float> drawn, int32_t id, float v)
{
    switch (id)
    {
        case 28: return 50.0f + 50.0f * randomUnit();
        case 30:
        case 41:
        case 52: return 0.0f;
        case 31: return std::round(5.0f * randomUnit());
        case 42:
        case 53:
        case 64:
        {
            const float r = randomUnit();
            return std::round(15.0f * r * r * r);
        }
        case 36: return 10.0f * randomUnit() - 10.0f;
        case 37:
        {
            const float c = getParameter(22) == 1.0f ? getParameter(25) * 0.5f - 2.0f : 1998.0f;
            return 2.0f + randomUnit() * c;
        }
        case 40:
        case 51:
        case 62:
        case 73: return 2.0f + 2498.0f * randomUnit();
        case 77: return randomUnit();
        case 81: return 16.0f * randomUnit() - 6.0f;
        case 83:
        {
            const float n = std::round(v);
            return n == 5.0f || n == 7.0f ? 3.0f : n;
        }
        case 86: return std::pow(v, 5.0f);
        case 88: return 0.0f;
        case 90: return std::round(randomUnit());
        case 91:
        {
            const int32_t type = KrelixDSP::roundToInt(getParameter(90));
            float lo = 400.0f, hi = 16000.0f;
            if (type == 1)
                lo = 20.0f, hi = 300.0f;
            else if (type == 0)
                lo = 1500.0f, hi = 20000.0f;
            return v < lo ? lo : std::min(hi, v);
        }
        case 92: return 13.0f * randomUnit() - 10.0f;
        case 93: return 100.0f * randomUnit();
        case 94: return 30.0f * randomUnit();
        case 95: return 0.0f;
        case 107:
        case 109:
        case 117:
        case 119: return 100.0f * std::pow(randomUnit(), 6.0f);
        case 136: return 100.0f * std::pow(randomUnit(), 10.0f);
        default: return DSPKernel::getFineTunedRandomize(std::move(drawn), id, v);
    }
}
