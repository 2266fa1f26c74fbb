/*
 * Renders the FM instrument: it wires parameters, voices, an arpeggiator stage, a motion sequencer
 * stage and four effects, then renders each host call in parts. process runs the arpeggiator over
 * the whole call, then cuts the call at arpeggiated notes and, when a voice modulates values taken
 * per part, at control-grid points. Each renderPart checks out parameter blocks, feeds the part's
 * notes and motion values to the voices, sums the voices into the outputs, and runs the effects,
 * gain, headroom and peak meter. newNoteStamps, motionTriggerBlock and lastNoteStamp carry note
 * arrivals into the next part's motion capture. Nothing renders before setup.
 */
#include "instrument/dsp/FmDSPKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/Common/Assert.h"
#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/RandomGenerator.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "instrument/dsp/FmParameterIds.h"
#include "instrument/dsp/FmParameterList.h"

using SP = SignalProcessing;

namespace
{
// Bound on the note stamps gathered between parts. It is reserved once in the constructor, and
// addNoteStamp stops at capacity, so the vector never grows while rendering.
constexpr size_t stampCapacity = 4096;
// Step count of the motion sequencer; it matches the sixteen MotionSeqStep parameters handled in
// updateParameter.
constexpr size_t motionSteps = 16;
// The voices' sum is scaled once more after the output volume, as a fixed headroom.
constexpr float outputHeadroom = 0.501f;

// Any value whose roundToInt is non-zero counts, negative ones included; isEffectOn below accepts
// only 1, so a rounded 2 is on here and off there.
bool isOn(float value) noexcept { return KrelixDSP::roundToInt(value) != 0; }
// The effect switches count as on only at exactly 1 once rounded.
bool isEffectOn(float value) noexcept { return KrelixDSP::roundToInt(value) == 1; }

// Draws from std::rand's global state, not from the generators seedRandom seeds, so seedRandom
// does not make these draws repeatable.
float randomUnit() noexcept { return (float) std::rand() * 4.656613e-10f; }
} // namespace

const std::vector<ParameterElement>& FmDSPKernel::modulatedParameters()
{
    // The 60 parameters the voices' modulation slots reach, then the two motion sequencer
    // amounts, which the performance controllers can modulate too: without copies of their own
    // those routes would have nowhere to write.
    static const std::vector<ParameterElement> elements = [] {
        // Built once by the immediately invoked lambda; the returned reference lives for the whole
        // program. The same vector goes to setModulatedParameters and to fillModulationFeedbacks,
        // so editing this list changes both together.
        const int64_t ids[] = {
            VibratoAmount, Feedback, Algorithm, TimeRatio, Operator1Coarse, Operator1Fine, Operator1FixedFrequency,
            Operator1Multiplier, Operator1Volume, Operator1AmpAttack, Operator1AmpDecay, Operator1AmpRelease,
            Operator2Coarse, Operator2Fine, Operator2FixedFrequency, Operator2Multiplier, Operator2Volume,
            Operator2AmpAttack, Operator2AmpDecay, Operator2AmpRelease, Operator3Coarse, Operator3Fine,
            Operator3FixedFrequency, Operator3Multiplier, Operator3Volume, Operator3AmpAttack, Operator3AmpDecay,
            Operator3AmpRelease, Operator4Coarse, Operator4Fine, Operator4FixedFrequency, Operator4Multiplier,
            Operator4Volume, Operator4AmpAttack, Operator4AmpDecay, Operator4AmpRelease, Drive, WaveshaperBlend,
            WaveshaperOffset, WaveshaperDepth, WaveshaperPeriod, WaveshaperStrength, FilterCutoff, FilterResonance,
            FilterAttack, FilterDecay, FilterRelease, EnvelopeAttack, EnvelopeDecay, EnvelopeRelease,
            EnvelopeAmount1, EnvelopeAmount2, Lfo2FreeRate, Lfo2SyncRate, Lfo2Amount2, Lfo2Amount1, Lfo1FreeRate,
            Lfo1SyncRate, Lfo1Amount1, Lfo1Amount2, MotionSeqAmount1, MotionSeqAmount2
        };
        std::vector<ParameterElement> list;
        for (int64_t id : ids)
            list.push_back({ id, true });
        return list;
    }();
    return elements;
}

// Returned by value on each call; the constructor hands it to ArpStage.
KrelixDSP::ArpeggiatorPlayModeList FmDSPKernel::playModes()
{
    namespace M = KrelixDSP::ArpeggiatorPlayModes;
    return { M::Normal, M::Up, M::Down, M::UpAndDown, M::Random };
}

// Order matters here. The parameter list is allocated before parameterBuffers reserves ids. The
// modulated copies are set up before FmPolySynth is built on those buffers. initParameters runs
// last, once every object it may reach exists.
FmDSPKernel::FmDSPKernel()
    : arpStage(std::make_unique<ArpStage>(playModes())),
      motionStage(std::make_unique<MotionSequencerStage>(motionSteps)),
      peakMeter(std::make_unique<PeakMeter>(true)),
      outputGain(std::make_unique<Gain>()),
      motionBlock(new float[SP::maxFrames]()),
      motionTriggerBlock(new float[SP::maxFrames]())
{
    // Reserved here and never grown afterwards: addNoteStamp drops stamps once this capacity is
    // reached.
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

    // Maps each arpeggiator parameter id to the stage's local index.
    arpStage->parameterMap = { { ArpeggiatorSyncMode, 0 },
                               { ArpeggiatorGate, 1 },
                               { ArpeggiatorPlayMode, 2 },
                               { ArpeggiatorOctaveRange, 3 },
                               { ArpeggiatorRepeat, 4 } };
    // These local indices 0 to 5 are what findLocalIndex in updateParameter returns and what its
    // switch cases stand for.
    motionStage->parameterMap = { { MotionSeqState, 0 },        { MotionSeqMode, 1 },   { MotionSeqTrigForSteps, 2 },
                                  { MotionSeqRandomness, 3 },   { MotionSeqLength, 4 }, { MotionSeqArpReset, 5 } };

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
    // setUp gates process, reset's restarts and checkNotesStateUpdate, so none of them touch a
    // block before its init.
    setUp = true;
}

void FmDSPKernel::seedRandom(uint64_t seed)
{
    // Every block that draws on the audio thread gets a seed of its own, so no two draw alike.
    // The effects' and the vibrato's LFOs never draw: they run fixed shapes without random steps.
    RandomGenerator seeds(seed);
    // Seeds are drawn in a fixed order: voices and their LFOs first, then the arp clock,
    // arpeggiator, motion clock and sequencer. Reordering changes which block gets which seed from
    // the same starting seed.
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        for (size_t lfo = 0; lfo < FmMonoSynth::lfoCount; ++lfo)
            voiceManager->getVoice(i).getLfo(lfo).random.seed(seeds.nextSeed());
    arpStage->clock.random.seed(seeds.nextSeed());
    arpStage->arpeggiator.random.seed(seeds.nextSeed());
    motionStage->clock.random.seed(seeds.nextSeed());
    motionStage->sequencer.random.seed(seeds.nextSeed());
}

// Drops voice and effect history only; stages, transport and note bookkeeping are left to reset.
void FmDSPKernel::clear()
{
    voiceManager->clear();
    effects.chorus->clear();
    effects.tremolo->clear();
    effects.delay->clear();
    effects.reverb->clear();
}

void FmDSPKernel::reset()
{
    // The base reset always runs; everything after it needs setup's inits, hence the early return.
    InstrumentDSPKernel::reset();
    if (!setUp)
        return;
    // Clears first, then restarts the stages and resets the bookkeeping that links notes to motion
    // values, so the next call behaves like a first call.
    clear();
    voiceManager->restart();
    arpStage->restart();
    motionStage->restart();
    effects.chorus->restart();
    effects.tremolo->restart();
    peakMeter->clear();
    SP::clear(motionTriggerBlock.get(), SP::maxFrames);
    newNoteStamps.clear();
    // With -1, the next didAddNote triggers the motion sequencer unless its own timestamp is also
    // -1.
    lastTriggerTime = -1;
    lastNoteStamp = 0;
    // The next arpeggiated phrase restarts the clock and sequence in checkNotesStateUpdate.
    phraseStart = true;
    redispatch = false;
    midiArrived = false;
    grid.restart();
}

void FmDSPKernel::handleMIDIEvent(const uint8_t* bytes, size_t size, int64_t timestamp, int64_t position)
{
    // Makes the next call's first part count as an event for the control grid, wherever in the
    // block the MIDI falls.
    midiArrived = true;
    InstrumentDSPKernel::handleMIDIEvent(bytes, size, timestamp, position);
}

const float* FmDSPKernel::block(size_t id) noexcept { return parameterBuffers.getBuffer(0, id); }

void FmDSPKernel::addNoteStamp(int64_t stamp) noexcept
{
    // Past capacity the stamp is dropped, but lastNoteStamp still moves on, so renderPart's order
    // check keeps rising.
    if (newNoteStamps.size() < newNoteStamps.capacity())
        newNoteStamps.push_back(stamp);
    lastNoteStamp = stamp;
}

void FmDSPKernel::process(size_t frames, size_t offset, int64_t continuation)
{
    // Every block inside holds 4096 samples; the offset only places the call in the outputs.
    SPRAX_REQUIRE(frames <= SP::maxFrames, "A rendering call covers at most 4096 samples.");
    KrelixDSP::ScopedFlushDenormals flush;

    // The base process runs even when setUp is false or frames is 0; only the rendering below is
    // skipped.
    InstrumentDSPKernel::process(frames, offset, continuation);
    if (!setUp || frames == 0)
        return;

    arpStage->updateContext(musicalContext, transport);
    // Set once per call, so a tempo change inside the call reaches the delay in the next call.
    effects.delay->tempo = (float) musicalContext.bpm;

    // The arpeggiator runs over the whole call before its parts are rendered, so it reads its
    // rates as this call's blocks will begin rather than from the blocks of the call before: a
    // first call would otherwise run at the default rate, and a change would come a call late,
    // both as long as the host's blocks.
    const float syncRate = nextValue(ArpeggiatorSyncRate), freeRate = nextValue(ArpeggiatorFreeRate);
    arpStage->process(frames, offset, &syncRate, &freeRate, nullptr, nullptr);

    // The arpeggiator's notes are handed to the voices at their own samples: the call is rendered
    // in parts cut where they fall, as the processor cuts a host block at a played note. Which
    // voice a note takes, and whether it retriggers one still releasing, depends on the voices at
    // that sample, not on where the host's block happened to begin.
    //
    // A patch that modulates a value taken once per part is also rendered in parts cut at the
    // control grid's points, so that the value moves there and nowhere else.
    NotesStateArpeggiatorOut& arpNotes = arpStage->arpeggiator.output;
    // Voice 0 answers for all voices: its answer decides grid cutting for the whole call.
    const bool onGrid = voiceManager->getVoice(0).modulatesValuesTakenPerPart();
    // Example: frames 512, arpeggiated notes at 0, 100 and 300, no grid. The parts are [0,100),
    // [100,300) and [300,512), and each is an event because a note sits at its start.
    for (size_t start = 0; start < frames;)
    {
        size_t end = frames;
        bool arpNote = false;
        if (arpStage->enabled)
            for (const Note& n : arpNotes.getNotes())
            {
                // A note exactly at start marks the part as an event. Notes at or before start
                // never shorten it, so each note cuts the call once.
                arpNote = arpNote || n.offset == (int64_t) start;
                if (n.offset > (int64_t) start && n.offset < (int64_t) end)
                    end = (size_t) n.offset;
            }
        if (onGrid)
            end = (size_t) std::min<uint64_t>(end, start + grid.untilNextPoint());
        // midiArrived flags only the first part, since MIDI positions within the call are not
        // looked at here.
        renderPart(start, end - start, offset, arpNote || (start == 0 && midiArrived));
        start = end;
    }
    // Cleared after all parts, so the next call's first part is an event only if new MIDI arrives.
    midiArrived = false;
    // notesProcessed runs after the last part, because each renderPart's takeEvents reads this
    // output throughout the call.
    if (arpStage->enabled)
        arpNotes.notesProcessed();

    // Runs once per call, after every part has been rendered.
    fillModulationFeedbacks(parameterBuffers, modulatedParameters());
}

float FmDSPKernel::nextValue(int32_t id) noexcept
{
    Parameter* p = getParameters()->getDSPParameter(id);
    const ParameterRamper* ramp = p != nullptr ? p->value.getRamper() : nullptr;
    // Prefers the ramper's next value when the parameter has one. Otherwise it uses the
    // parameter's DSP value, or 0 when the id names no parameter.
    return ramp != nullptr ? ramp->getNextValue() : (p != nullptr ? p->getDSPValue() : 0.0f);
}

// Order: grid and context, then parameter blocks, then notes and motion values, then the voices'
// preProcess, the voice sum and the effects. The trigger block and stamps are cleared at the end,
// so they cover exactly one part.
void FmDSPKernel::renderPart(size_t start, size_t frames, size_t offset, bool event)
{
    // Output position of the part: a call placed at offset 64 with a part starting at 100 writes
    // from sample 164.
    const size_t at = offset + start;
    // beginPart is told whether the part starts at an event; its answer becomes the voices'
    // controlRefresh for this part.
    voiceManager->controlRefresh = grid.beginPart(event);
    grid.advance(frames);
    voiceManager->processContext(musicalContext, transport, (unsigned long) at);
    motionStage->updateContext(musicalContext, transport);
    // The part's blocks first: the motion sequencer reads its rate from them.
    getParameters()->checkOutBuffers(frames, parameterBuffers);

    if (arpStage->enabled)
    {
        // Takes the notes in the window [start, start + frames); the offsets are compared with
        // frames below, so they are read as part-relative.
        partNotes.takeEvents(arpStage->arpeggiator.output, (int64_t) start, (int64_t) (start + frames));
        for (const Note& n : partNotes.getNotes())
        {
            // Only note-ons (non-zero velocity) inside the part set a trigger, at their own
            // sample.
            if (n.velocity != 0 && n.offset >= 0 && (size_t) n.offset < frames)
                motionTriggerBlock[(size_t) n.offset] = 1.0f;
            // Orders above lastNoteStamp are new, so a note already stamped is not stamped again.
            if (n.order > lastNoteStamp)
                addNoteStamp(n.order);
        }
        voiceManager->setNotesState(&partNotes);
    }

    // Triggers from this part, arpeggiated notes or didAddNote's sample 0, drive the sequencer,
    // which fills motionBlock with one value per sample.
    motionStage->process(motionBlock.get(), frames, at, block(MotionSeqStepsPerBeat), motionTriggerBlock.get());
    setFeedbackValue(MotionSeqCurrentStep, 0, (float) motionStage->sequencer.getStepPostion());

    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
    {
        FmMonoSynth& voice = voiceManager->getVoice(i);
        // Only voices whose current note was stamped since the last part latch a motion value; the
        // others keep the one they have.
        if (std::find(newNoteStamps.begin(), newNoteStamps.end(), voice.currentNote.order) == newNoteStamps.end())
            continue;
        // Clamped into the part: in a 512-frame part, an offset of 600 reads sample 511 and a
        // negative one reads sample 0.
        const size_t note = (size_t) std::clamp<int64_t>(voice.currentNote.offset, 0, (int64_t) frames - 1);
        voice.heldMotionValue = motionBlock[note];
    }
    voiceManager->motionBlock = motionBlock.get();

    // preProcess runs before the LFO meters are read, so the feedback shows this part's values.
    voiceManager->preProcess(frames);
    setFeedbackValue(Lfo1Meter, 0, voiceManager->lfo1Meter);
    setFeedbackValue(Lfo2Meter, 0, voiceManager->lfo2Meter);

    // Zero-initialised, so channels past the count, and host channels that are null, stay null and
    // are skipped downstream.
    float* outputs[BufferList::capacity] = {};
    size_t channels = 0;
    if (outputBuffers != nullptr)
    {
        // Clamped to the array's capacity: extra host channels are not rendered, and a negative
        // count renders none.
        channels = (size_t) std::clamp<int32_t>(getChannelCount(), 0, (int32_t) BufferList::capacity);
        for (size_t c = 0; c < channels; ++c)
            outputs[c] = outputBuffers->channels[c] != nullptr ? outputBuffers->channels[c] + at : nullptr;
    }
    renderVoices(outputs, channels, frames);
    renderEffects(outputs, channels, frames);

    SP::clear(motionTriggerBlock.get(), frames);
    newNoteStamps.clear();
}

void FmDSPKernel::renderVoices(float* const* outputs, size_t channels, size_t frames)
{
    // One shared scratch block for every voice; each addTo or addToPair call is handed it again.
    float* work = voiceManager->getWorkBlock();
    // A stereo pair takes each voice in one pass; each channel sums its voices in the same order.
    size_t first = 0;
    // The pair path needs two distinct, present buffers. Aliased or missing ones go through the
    // per-channel loop below.
    if (channels >= 2 && outputs[0] != nullptr && outputs[1] != nullptr && outputs[0] != outputs[1])
    {
        SP::clear(outputs[0], frames);
        SP::clear(outputs[1], frames);
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        {
            FmMonoSynth& voice = voiceManager->getVoice(i);
            if (voice.computing)
                voice.addToPair(outputs[0], outputs[1], work, frames);
        }
        // The gain multiplies the summed voices once, not each voice.
        SP::mul_s(outputs[0], voiceManager->outputGain, outputs[0], frames);
        SP::mul_s(outputs[1], voiceManager->outputGain, outputs[1], frames);
        // first = 2 keeps the loop below from rendering channels 0 and 1 a second time.
        first = 2;
    }
    for (size_t c = first; c < channels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        SP::clear(out, frames);
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        {
            FmMonoSynth& voice = voiceManager->getVoice(i);
            if (voice.computing)
                voice.addTo(out, work, frames, c);
        }
        SP::mul_s(out, voiceManager->outputGain, out, frames);
    }
}

void FmDSPKernel::renderEffects(float* const* outputs, size_t channels, size_t frames)
{
    // effects.channels comes from setup, and a negative count becomes 0. Channels past it get no
    // effects, but still get gain, headroom and metering below.
    const size_t effectChannels = std::min(channels, (size_t) std::max(effects.channels, 0));
    // Settings at rest come marked held, which spares the effects looking through their blocks.
    // An effect switched off reads none: it only passes its signal on.
    const auto setting = [this](size_t id) { return parameterBuffers.getReadInput(0, id); };
    // An effect that is off gets default-constructed parameters.
    SimpleChorusParameters chorus {};
    if (effects.chorus->on)
        chorus = { setting(ChorusTime), setting(ChorusRate), setting(ChorusFeedback), setting(ChorusDepth),
                   setting(ChorusMix) };
    SimpleTremoloParameters tremolo {};
    if (effects.tremolo->on)
        tremolo = { setting(TremoloRate), setting(TremoloAmount) };
    SimpleDelayParameters delay {};
    if (effects.delay->on)
        delay = { setting(DelayFeedback), setting(DelayMix),     setting(DelaySyncTime), setting(DelayFreeTime),
                  setting(DelayLowPass),  setting(DelayHighPass), setting(DelayStereo) };
    // A stereo pair goes through each effect in one call, its two channels side by side; every
    // channel keeps the samples it has when processed alone, so any other channel follows alone.
    size_t first = 0;
    // In both paths each channel goes through chorus, tremolo and delay, in that order.
    if (effectChannels >= 2 && outputs[0] != nullptr && outputs[1] != nullptr)
    {
        effects.chorus->processChannels(outputs, frames, chorus);
        effects.tremolo->processChannels(outputs, frames, tremolo);
        effects.delay->processChannels(outputs, frames, delay);
        first = 2;
    }
    for (size_t c = first; c < effectChannels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        effects.chorus->process(out, frames, c, chorus);
        effects.tremolo->process(out, frames, c, tremolo);
        effects.delay->process(out, frames, c, delay);
    }

    // The reverb mixes the channels, so it runs once over all of them; a missing channel would
    // leave it nothing to work on.
    bool allPresent = effectChannels > 0;
    for (size_t c = 0; c < effectChannels; ++c)
        allPresent = allPresent && outputs[c] != nullptr;
    if (allPresent)
    {
        SimpleReverbParameters reverb {};
        if (effects.reverb->on)
            reverb = { setting(ReverbPreDelay), setting(ReverbLowCut), setting(ReverbLength), setting(ReverbColor),
                       setting(ReverbMix) };
        // Called even when the reverb is off, with default parameters.
        effects.reverb->processChannels(outputs, frames, reverb);
    }

    // Runs over all channels, not only effectChannels. Gain, fixed headroom and metering apply to
    // every present output in that order, so the meter sees the final level.
    for (size_t c = 0; c < channels; ++c)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        outputGain->process(out, frames, GainParameters { parameterBuffers.getReadInput(0, Volume) });
        SP::mul_s(out, outputHeadroom, out, frames);
        peakMeter->process(out, frames, c, ProcessBlockParameters {});
        setFeedbackValue(Peak, c, peakMeter->getPeak(c));
    }
}

void FmDSPKernel::updateDispatch() noexcept
{
    // Voices dispatch only when the MotionSeqDispatch switch is on, the motion sequencer's trigger
    // mode is 0 and the synth is poly.
    const bool on = dispatch && motionStage->triggerMode == 0 && voiceManager->poly;
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        voiceManager->getVoice(i).dispatch = on;
}

void FmDSPKernel::updateParameter(int32_t id, float value)
{
    // Each value is read both as on/off and as a rounded int. Some ids return early; motion-stage
    // ids fall through to the arpeggiator, the slots and the final switch.
    const bool on = isOn(value);
    const int32_t rounded = KrelixDSP::roundToInt(value);
    FmPolySynth& synth = *voiceManager;
    const auto eachVoice = [&](auto&& apply) {
        for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
            apply(synth.getVoice(i));
    };

    if (id == MotionSeqDispatch)
    {
        dispatch = on;
        updateDispatch();
        return;
    }
    if (id == ArpeggiatorState)
    {
        arpStage->enabled = on;
        redispatch = true;
        updateNotesState();
        return;
    }
    if (id == PolyMode)
    {
        const bool changed = synth.poly != on;
        synth.poly = on;
        // Only an actual change releases voices 1 and up; voice 0 plays on.
        if (changed)
            for (size_t i = 1; i < FmPolySynth::voiceCount; ++i)
            {
                FmMonoSynth& voice = synth.getVoice(i);
                // Released now, in the coming block: not at the offset where its note began.
                voice.currentNote.offset = 0;
                voice.releaseNote(false);
            }
        eachVoice([&](FmMonoSynth& v) {
            // Retrigger applies only in mono: in poly every voice has it cleared.
            v.retrigger = synth.retrigger && !synth.poly;
            v.updateRetrigger();
        });
        // The next checkNotesStateUpdate passes redispatch to setNotesState once, then clears it.
        redispatch = true;
        updateNotesState();
        updateDispatch();
        return;
    }
    if (id >= MotionSeqStep01 && id <= MotionSeqStep16)
    {
        // Maps value to 2v - 1, so 0 becomes -1, 0.5 becomes 0 and 1 becomes 1.
        motionStage->setStepValue((unsigned long) (id - MotionSeqStep01), 2.0f * value - 1.0f);
        return;
    }

    uint64_t local = 0;
    // No return after this block, so MotionSeqMode also reaches the final switch, where dispatch
    // is recomputed with the trigger mode just set.
    if (motionStage->findLocalIndex((uint64_t) id, local))
    {
        switch (local)
        {
            case 0: motionStage->enabled = on; break;
            case 1: motionStage->triggerMode = rounded; break;
            // At least 1: a rounded 0 or negative count becomes 1. The same holds for the length
            // below.
            case 2: motionStage->sequencer.triggersPerStep = std::max(rounded, 1); break;
            case 3: motionStage->sequencer.randomAmount = value; break;
            case 4: motionStage->sequencer.setLength((unsigned long) std::max(rounded, 1)); break;
            case 5: motionStage->arpeggiatorReset = on; break;
            default: break;
        }
    }

    // Every id not returned above reaches arpStage->updateParameter, whichever block owns it.
    arpStage->updateParameter((unsigned long) id, value);

    const int32_t slot = FmMonoSynth::slotForSelector(id);
    // A modulation slot's selector sets that slot's destination on every voice and ends handling
    // here.
    if (slot >= 0)
    {
        eachVoice([&](FmMonoSynth& v) { v.setDestination((size_t) slot, value); });
        return;
    }

    switch (id)
    {
        // Stores the rounded value, as a float.
        case PitchBend: synth.pitchBendRange = (float) rounded; break;
        case Retrigger:
            synth.retrigger = on;
            eachVoice([&](FmMonoSynth& v) {
                v.retrigger = synth.retrigger && !synth.poly;
                v.updateRetrigger();
            });
            break;
        case VelocityFiltersLevel: eachVoice([&](FmMonoSynth& v) { v.filterVelocity.amount = value; }); break;
        case VelocityModEnvLevel: eachVoice([&](FmMonoSynth& v) { v.envelopeVelocity.amount = value; }); break;
        case Operator1Velocity: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(0, value); }); break;
        case Operator2Velocity: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(1, value); }); break;
        case Operator3Velocity: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(2, value); }); break;
        case Operator4Velocity: eachVoice([&](FmMonoSynth& v) { v.setOperatorVelocityAmount(3, value); }); break;
        case Operator1Mode: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(0).fixed = on; }); break;
        case Operator2Mode: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(1).fixed = on; }); break;
        case Operator3Mode: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(2).fixed = on; }); break;
        case Operator4Mode: eachVoice([&](FmMonoSynth& v) { v.getGenerator().getOperator(3).fixed = on; }); break;
        case WaveshaperState: eachVoice([&](FmMonoSynth& v) { v.getDriveStage().on = on; }); break;
        case WaveshaperAlgorithm: eachVoice([&](FmMonoSynth& v) { v.getDriveStage().setAlgorithm(value); }); break;
        case FilterState: eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterState(on); }); break;
        case FilterType: eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterType(rounded); }); break;
        case DoubleFilter:
            // A rounded 1 selects order 2; any other value selects order 1.
            eachVoice([&](FmMonoSynth& v) { v.getFilterStage().setFilterOrder(rounded == 1 ? 2 : 1); });
            break;
        case Lfo1SyncMode:
        case Lfo2SyncMode:
        {
            const size_t lfo = id == Lfo1SyncMode ? 0 : 1;
            synth.lfoModes[lfo] = rounded;
            eachVoice([&](FmMonoSynth& v) { v.getLfo(lfo).mode = rounded; });
            break;
        }
        case Lfo1Waveform:
        case Lfo2Waveform:
        {
            const size_t lfo = id == Lfo1Waveform ? 0 : 1;
            // Values 1 to 5 are truncated, so 2.7 gives 2. Anything outside that range, NaN
            // included, gives shape 0.
            const int32_t shape = (value >= 1.0f && value <= 5.0f) ? (int32_t) value : 0;
            eachVoice([&](FmMonoSynth& v) { v.getLfo(lfo).shape = shape; });
            break;
        }
        case ChorusState: effects.chorus->on = isEffectOn(value); break;
        case TremoloState: effects.tremolo->on = isEffectOn(value); break;
        case MotionSeqMode: updateDispatch(); break;
        case DelayState: effects.delay->on = isEffectOn(value); break;
        case DelayPingPong: effects.delay->pingPong = isEffectOn(value); break;
        case DelaySyncMode: effects.delay->sync = isEffectOn(value); break;
        case ReverbState: effects.reverb->on = isEffectOn(value); break;
        default: break;
    }
}

void FmDSPKernel::didAddNote(int64_t timestamp)
{
    // With the arpeggiator on, renderPart triggers from the arpeggiated notes instead.
    if (arpStage->enabled)
        return;
    // Notes sharing a timestamp trigger once, at sample 0 of the next part.
    if (timestamp != lastTriggerTime)
    {
        motionTriggerBlock[0] = 1.0f;
        lastTriggerTime = timestamp;
    }
    // Every note of a chord keeps the motion value where it began, though the chord triggers the
    // sequencer once.
    const std::vector<Note>& list = notes.getNotes();
    // Walks from the end and stamps the newest note with a non-zero order; order-0 entries are
    // skipped.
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
    // Posts only on change, so an unchanged bend posts nothing.
    if (pitchBend != ramp.getRequestedValue())
        ramp.postValue(pitchBend);
}

void FmDSPKernel::updateModWheelState()
{
    ParameterRamper& ramp = voiceManager->getModWheelRamp();
    // The value is shaped before the comparison, so the ramp always holds the shaped value.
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

void FmDSPKernel::allSoundOff(uint32_t channel) { voiceManager->soundOff(channel); }

void FmDSPKernel::checkNotesStateUpdate()
{
    // Does nothing before setup.
    if (!setUp)
        return;
    if (arpStage->enabled)
    {
        KrelixDSP::Arpeggiator& arp = arpStage->arpeggiator;
        // With the arpeggiator on, it reads the held notes and the voices read its output;
        // otherwise the voices read the held notes directly.
        arp.setNotesState(&notes);
        // At a phrase start the clock, step, cycle and done flag restart, and the motion sequencer
        // restarts too when arpeggiatorReset is set.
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
    // An empty note list arms the next phrase start; only the arpeggiator branch consumes it.
    if (notes.getNotes().empty())
        phraseStart = true;
}

// drawn is taken by value and moved to the base only for ids not handled here.
float FmDSPKernel::getFineTunedRandomize(std::map<int32_t, float> drawn, int32_t id, float v)
{
    switch (id)
    {
        case ArpeggiatorGate: return 50.0f + 50.0f * randomUnit();
        case Operator1Mode:
        case Operator2Mode:
        // Modes 1 to 3 always randomise to 0; Operator4Mode falls through to the base.
        case Operator3Mode: return 0.0f;
        case Operator1Coarse: return std::round(5.0f * randomUnit());
        case Operator2Coarse:
        case Operator3Coarse:
        case Operator4Coarse:
        {
            const float r = randomUnit();
            // Cubing skews toward low values: r = 0.5 gives round(1.875) = 2.
            return std::round(15.0f * r * r * r);
        }
        case Operator1Volume: return 10.0f * randomUnit() - 10.0f;
        case Operator1AmpAttack:
        {
            // The span depends on the arpeggiator. When its state is exactly 1, the span is half
            // the free rate minus 2, so a free rate of 400 gives 2 + draw × 198.
            const float c =
                getParameter(ArpeggiatorState) == 1.0f ? getParameter(ArpeggiatorFreeRate) * 0.5f - 2.0f : 1998.0f;
            return 2.0f + randomUnit() * c;
        }
        case Operator1AmpRelease:
        case Operator2AmpRelease:
        case Operator3AmpRelease:
        case Operator4AmpRelease: return 2.0f + 2498.0f * randomUnit();
        case Octave: return randomUnit();
        case Drive: return 16.0f * randomUnit() - 6.0f;
        case WaveshaperAlgorithm:
        {
            const float n = std::round(v);
            // Algorithms 5 and 7 become 3; other values are only rounded.
            return n == 5.0f || n == 7.0f ? 3.0f : n;
        }
        // v is raised to the fifth power, so 0.5 gives 0.03125.
        case WaveshaperDepth: return std::pow(v, 5.0f);
        case WaveshaperOffset: return 0.0f;
        case FilterType: return std::round(randomUnit());
        case FilterCutoff:
        {
            const int32_t type = KrelixDSP::roundToInt(getParameter(FilterType));
            // Cutoff is not drawn here but clamped to a range by filter type: type 1 keeps
            // 20..300, type 0 keeps 1500..20000, and other types keep 400..16000. A v of 100 under
            // type 0 becomes 1500.
            float lo = 400.0f, hi = 16000.0f;
            if (type == 1)
                lo = 20.0f, hi = 300.0f;
            else if (type == 0)
                lo = 1500.0f, hi = 20000.0f;
            return v < lo ? lo : std::min(hi, v);
        }
        case FilterResonance: return 13.0f * randomUnit() - 10.0f;
        case FilterEnvelope: return 100.0f * randomUnit();
        case FilterKeyboard: return 30.0f * randomUnit();
        case DoubleFilter: return 0.0f;
        case Lfo1Amount1:
        case Lfo1Amount2:
        case Lfo2Amount1:
        // The sixth power pushes most draws toward 0: a draw of 0.5 gives 100 × 0.015625 ≈ 1.56.
        case Lfo2Amount2: return 100.0f * std::pow(randomUnit(), 6.0f);
        // The tenth power pushes harder still: a draw of 0.5 gives about 0.098.
        case MotionSeqRandomness: return 100.0f * std::pow(randomUnit(), 10.0f);
        default: return DSPKernel::getFineTunedRandomize(std::move(drawn), id, v);
    }
}
