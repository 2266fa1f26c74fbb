#include "instrument/dsp/FmPolySynth.h"

#include <algorithm>
#include <cmath>

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/Sync/NotesStateArpeggiatorOut.h"
#include "instrument/dsp/FmParameterIds.h"

using SP = SignalProcessing;

namespace
{
// Stamps compare as unsigned: a voice that never sounded (stamp 0) is the oldest.
bool olderStamp(int64_t a, int64_t b) noexcept { return (uint64_t) a < (uint64_t) b; }

// Re-targets a controller ramp posted since the last block, then steps it.
const float* stepController(ParameterRamper& ramp, double sampleRate, double seconds, unsigned long frames) noexcept
{
    if (ramp.takePostedChange())
        ramp.rampToRequested((uint64_t) std::trunc(sampleRate * seconds));
    bool changed = false;
    return ramp.getAndStep(frames, changed);
}
} // namespace

FmPolySynth::FmPolySynth(unsigned long, ParameterBufferList* buffers, ParameterList* parameters)
    : parameterBuffers(buffers),
      vibratoLfo(std::make_unique<Lfo>()),
      vibratoBlock(new float[SP::maxFrames]()),
      pitchOffsetBlock(new float[SP::maxFrames]()),
      workBlock(new float[SP::maxFrames]()),
      silence(new float[SP::maxFrames]())
{
    for (size_t i = 0; i < voiceCount; ++i)
    {
        voices[i] = std::make_unique<FmMonoSynth>();
        voices[i]->initBuffers(i, parameterBuffers);
        voices[i]->setParameterList(parameters);
        voices[i]->followContext(&pendingContext);
    }
    modWheelBlock = silence.get();
}

FmPolySynth::~FmPolySynth() = default;

void FmPolySynth::init(int numChannels, double newSampleRate)
{
    ProcessBlock::init(numChannels, newSampleRate);
    for (auto& voice : voices)
    {
        voice->init(numChannels, newSampleRate);
        voice->mpeBuffers = &mpeBuffers;
    }
    mpeBuffers.init(newSampleRate);
    vibratoLfo->init(1, newSampleRate);
    vibratoLfo->randomSteps = false;
}

void FmPolySynth::clear()
{
    for (auto& voice : voices)
        voice->clear();
    vibratoLfo->clear();
    for (ParameterRamper* ramp : { &modWheelRamp, &pitchBendRamp })
    {
        ramp->takePostedChange();
        ramp->jumpToRequested();
    }
    mpeBuffers.settle();
    fastReleasing.fill(false);
}

void FmPolySynth::restart()
{
    clear();
    for (auto& voice : voices)
    {
        voice->restartNotes();
        voice->mpeChannel = 0;
    }
}

void FmPolySynth::processContext(MusicalContextStruct context, TransportStateStruct transport, unsigned long offset)
{
    // Every voice takes the same context: it is kept once for all of them.
    pendingContext.give(context, transport, offset);
}

void FmPolySynth::preProcess(unsigned long frames)
{
    ParameterBufferList& b = *parameterBuffers;

    mpeBuffers.beginBlock(frames);
    modWheelBlock = stepController(modWheelRamp, sampleRate, 0.02, frames);
    const float* bend = stepController(pitchBendRamp, sampleRate, 0.045, frames);

    float* offset = pitchOffsetBlock.get();
    SP::mul_s(bend, pitchBendRange, offset, frames);
    if (const float* octave = b.getBuffer(0, Octave))
        SP::mul_s_add(octave, 12.0f, offset, offset, frames);
    if (const float* tune = b.getBuffer(0, Tune))
        SP::add(offset, tune, offset, frames);
    if (const float* fine = b.getBuffer(0, Fine))
        SP::add(offset, fine, offset, frames);

    const float* glide = b.getBuffer(0, Glide);
    bool sounding = false;
    for (size_t i = 0; i < voiceCount; ++i)
    {
        FmMonoSynth& voice = *voices[i];
        voice.glideTime = glide;
        voice.computing = voice.checkIsComputing();
        sounding = sounding || voice.computing;
        if (!voice.computing)
            fastReleasing[i] = false;
        voice.clearRetrigger(frames);
        if (voice.computing)
        {
            voice.preProcessNotesBuffer(frames);
            SP::add(voice.getPitchBlock(), offset, voice.getPitchBlock(), frames);
        }
        else if (i == 0)
            voice.followWhileSilent(frames);
    }

    // Only the sounding voices read the vibrato; without them it only runs on.
    Lfo::LfoParameters vibrato;
    vibrato.rate = b.getBuffer(0, VibratoSpeed);
    if (sounding)
        vibratoLfo->process(vibratoBlock.get(), frames, 0, vibrato, nullptr);
    else
        vibratoLfo->processFirst(vibratoBlock.get(), frames, vibrato, nullptr);

    const float* motion = motionBlock != nullptr ? motionBlock : silence.get();
    size_t modulating = 0, lanes = 0;
    sharedModulations.forget();
    for (size_t i = 0; i < voiceCount; ++i)
    {
        FmMonoSynth& voice = *voices[i];
        if (i > 0 && !voice.computing)
            continue;
        voice.sharedModulations = &sharedModulations;
        voice.setControlRefresh(controlRefresh);
        voice.vibratoBlock = vibratoBlock.get();
        voice.motionBlock = motion;
        voice.modWheelBlock = modWheelBlock;
        voice.modWheelHeld = modWheelRamp.isHeld();
        voice.resetVolumeAndPan(frames);
        voice.modulateBeforeEnvelopes(frames);
        firstLane[modulating] = lanes;
        lanes += voice.envelopeLanes(frames, &envelopeLanes[lanes], voice.computing);
        modulatingVoices[modulating++] = i;
    }

    // The envelopes take nothing that another voice or a later slot writes: those of all voices
    // run side by side.
    KrelixDSP::ADSR::renderLanes(envelopeLanes.data(), lanes, frames);

    // An LFO block that no slot reads is rendered at its first sample only, for the meters:
    // voice 0's when no voice following it reads it.
    std::array<bool, FmMonoSynth::lfoCount> sharedRead {};
    for (size_t lfo = 0; lfo < FmMonoSynth::lfoCount; ++lfo)
        for (size_t k = 0; k < modulating && !sharedRead[lfo]; ++k)
            if (modulatingVoices[k] == 0 || lfoModes[lfo] != 2)
                sharedRead[lfo] = voices[modulatingVoices[k]]->readsLfo(lfo);

    size_t rendering = 0;
    for (size_t k = 0; k < modulating; ++k)
    {
        const size_t i = modulatingVoices[k];
        FmMonoSynth& voice = *voices[i];
        voice.takeEnvelopes(&envelopeLanes[firstLane[k]], frames, voice.computing);
        // Voice 0 always renders its LFOs; the others follow it unless each note restarts its own.
        for (size_t lfo = 0; lfo < FmMonoSynth::lfoCount; ++lfo)
        {
            const bool own = i == 0 || lfoModes[lfo] == 2;
            const bool read = i == 0 ? sharedRead[lfo] : own && voice.readsLfo(lfo);
            voice.processLfo(lfo, frames, own ? nullptr : voices[0]->getLfoBlock(lfo), read);
        }
        lfo1Meter = voice.getLfoBlock(0)[0];
        lfo2Meter = voice.getLfoBlock(1)[0];
        // Voice 0 runs its modulation for the meters and the shared LFOs; like any other idle voice
        // it renders no sound, and its operators' phases wait for its next note where they stopped.
        if (!voice.computing)
            continue;
        feedbackLanes[rendering] = voice.beginRenderAfterEnvelopes(frames);
        renderingVoices[rendering++] = i;
    }

    // No voice's rendering reads what another's writes: the feedback loops of all of them run
    // side by side, then each voice finishes, its filters beside the others' as well.
    FmOperator::renderFeedback(feedbackLanes.data(), rendering, frames);
    finishVoices(rendering, frames);
}

void FmPolySynth::finishVoices(size_t rendering, unsigned long frames)
{
    // Runs the lanes the voices handed out; the ones without a filter to run are left out.
    auto runLanes = [this, rendering](size_t n) {
        size_t count = 0;
        for (size_t k = 0; k < rendering; ++k)
            if (filterLanes[k].first != nullptr)
                runnableLanes[count++] = filterLanes[k];
        SP::biquadLanes(runnableLanes.data(), count, n);
    };
    auto voice = [this](size_t k) -> FmMonoSynth& { return *voices[renderingVoices[k]]; };

    for (size_t k = 0; k < rendering; ++k)
        voice(k).drivePreparationLane(filterLanes[k]);
    runLanes(Waveshaper::preparationFrames);
    for (size_t k = 0; k < rendering; ++k)
        if (filterLanes[k].first != nullptr)
            voice(k).finishDrivePreparation();

    for (size_t k = 0; k < rendering; ++k)
        voice(k).renderUntilDriveFilter(feedbackLanes[k], frames, filterLanes[k]);
    runLanes(frames);
    for (size_t k = 0; k < rendering; ++k)
        voice(k).renderUntilFilter(frames, filterLanes[k]);
    runLanes(frames);

    // The filters that run under one design through the block run side by side; the others have
    // run already.
    for (size_t k = 0; k < rendering; ++k)
        filterLaned[k] = voice(k).filterLane(frames, filterLanes[k]);
    runLanes(frames);
    for (size_t k = 0; k < rendering; ++k)
        voice(k).finishOutput(frames, filterLaned[k]);
}

void FmPolySynth::setNotesState(NotesState* notes, bool force)
{
    if (notes == nullptr || (!notes->hasChanged() && !force))
        return;

    if (poly)
        dispatchPoly(*notes, dynamic_cast<const NotesStateArpeggiatorOut*>(notes));
    else
        dispatchMono(*notes);

    int64_t best = 0;
    size_t lastPlayed = 0;
    bool found = false;
    for (size_t i = 0; i < voiceCount; ++i)
    {
        const Note& n = voices[i]->currentNote;
        if (n.velocity != 0 && n.order > best)
        {
            best = n.order;
            lastPlayed = i;
            found = true;
        }
    }
    if (found)
        parameterBuffers->setLastPlayedVoice(lastPlayed);

    notes->notesProcessed();
}

void FmPolySynth::assign(size_t index, const NotesState& notes, uint32_t number)
{
    FmMonoSynth& voice = *voices[index];
    const Note* last = nullptr;
    for (const Note& entry : notes.getNotes())
        if (entry.note == number)
        {
            voice.pushEvent(entry);
            last = &entry;
        }
    if (last != nullptr)
    {
        voice.currentNote = *last;
        voice.mpeChannel = last->channel;
    }
    assigned[index] = true;
    fastReleasing[index] = false;
}

void FmPolySynth::dispatchPoly(NotesState& notes, const NotesStateArpeggiatorOut* arpOutput)
{
    assigned.fill(false);
    const std::vector<uint32_t>& held = notes.getHeld();
    const size_t heldCount = std::min(held.size(), voiceFor.size());
    constexpr int32_t none = -1;
    std::fill(voiceFor.begin(), voiceFor.begin() + (long) heldCount, none);
    std::array<bool, voiceCount> taken {};
    std::array<int32_t, voiceCount> matchedHeld {};
    matchedHeld.fill(none);
    // Asked once: handing out notes only queues their events, so no voice finishes or starts
    // within the pass, and a chord would otherwise ask each voice again for every new key.
    std::array<bool, voiceCount> finished {};
    for (size_t i = 0; i < voiceCount; ++i)
        finished[i] = voices[i]->isFinished();

    // A note already sounding keeps its voice. Matching every sounding note before any voice is
    // handed out means a voice taken for a new key is never also claimed by its old one.
    for (size_t h = 0; h < heldCount; ++h)
    {
        const Note* first = nullptr;
        for (const Note& entry : notes.getNotes())
            if (entry.note == held[h])
            {
                first = &entry;
                break;
            }
        if (first == nullptr)
            continue;
        for (size_t i = 0; i < voiceCount; ++i)
            if (!taken[i] && voices[i]->soundingStamp == first->order)
            {
                voiceFor[h] = (int32_t) i;
                matchedHeld[i] = (int32_t) h;
                taken[i] = true;
                break;
            }
    }

    // New notes: a finished voice, else the highest-numbered free one. With every voice holding a
    // sounding note, the new key takes over the voice of the oldest one (as a voice taken while
    // still sounding, its envelopes restart from where they are), and the old key is dropped from
    // the held notes, instead of the new key going unheard.
    std::array<bool, voiceCount> cut {};
    for (size_t h = 0; h < heldCount; ++h)
    {
        // Placed already, or cut for an earlier key of this pass: a cut key does not come back.
        if (voiceFor[h] != none || (voiceFor[h] == none && isCutNote(held[h], cut)))
            continue;
        size_t chosen = voiceCount;
        for (size_t i = 0; i < voiceCount && chosen == voiceCount; ++i)
            if (!taken[i] && finished[i])
                chosen = i;
        for (size_t i = voiceCount; i-- > 0 && chosen == voiceCount;)
            if (!taken[i])
                chosen = i;
        if (chosen == voiceCount)
        {
            for (size_t i = 0; i < voiceCount; ++i)
                if (matchedHeld[i] != none && !cut[i] && !fastReleasing[i]
                    && (chosen == voiceCount || olderStamp(voices[i]->soundingStamp, voices[chosen]->soundingStamp)))
                    chosen = i;
            if (chosen == voiceCount)
                continue; // nothing left to give: the note gets no voice in this pass
            voiceFor[(size_t) matchedHeld[chosen]] = none;
            droppedNotes[chosen] = voices[chosen]->currentNote.note;
            cut[chosen] = true;
        }
        voiceFor[h] = (int32_t) chosen;
        taken[chosen] = true;
    }

    for (size_t h = 0; h < heldCount; ++h)
        if (voiceFor[h] != none)
            assign((size_t) voiceFor[h], notes, held[h]);
    // Dropped last: the held list is walked above.
    for (size_t i = 0; i < voiceCount; ++i)
        if (cut[i])
            notes.removeNote(droppedNotes[i], true);

    // A pass that already cut a voice for a new key has freed what stealing would free.
    if (std::find(cut.begin(), cut.end(), true) == cut.end())
        steal(notes, finished);

    for (size_t i = 0; i < voiceCount; ++i)
    {
        if (assigned[i])
            continue;
        FmMonoSynth& voice = *voices[i];
        if (voice.currentNote.velocity == 0)
            continue;
        // A note that began in an earlier block ends where this block ends it, not at the offset
        // it started at.
        int64_t end = 0;
        if (arpOutput != nullptr)
            end = std::max<int64_t>(arpOutput->noteOffOffset(voice.currentNote.note, voice.soundingStamp), 0);
        voice.currentNote.offset = end;
        voice.releaseNote(false);
    }
}

void FmPolySynth::soundOff(uint32_t channel)
{
    for (size_t i = 0; i < voiceCount; ++i)
    {
        FmMonoSynth& voice = *voices[i];
        if (voice.mpeChannel != channel || (voice.currentNote.velocity == 0 && voice.isFinished()))
            continue;
        // Now, in the coming block: not at the offset where its note began.
        voice.currentNote.offset = 0;
        voice.releaseNote(true);
        fastReleasing[i] = true;
    }
}

bool FmPolySynth::isCutNote(uint32_t number, const std::array<bool, voiceCount>& cut) const noexcept
{
    for (size_t i = 0; i < voiceCount; ++i)
        if (cut[i] && droppedNotes[i] == number)
            return true;
    return false;
}

void FmPolySynth::steal(NotesState& notes, const std::array<bool, voiceCount>& finished)
{
    size_t busy = 0;
    size_t victim = voiceCount;
    for (size_t i = 0; i < voiceCount; ++i)
    {
        if (finished[i])
            continue;
        ++busy;
        // A voice already fading out of a steal frees nothing when stolen again.
        if (fastReleasing[i])
            continue;
        if (victim == voiceCount || olderStamp(voices[i]->soundingStamp, voices[victim]->soundingStamp))
            victim = i;
    }
    if (busy < stealThreshold || victim == voiceCount)
        return;

    FmMonoSynth& voice = *voices[victim];
    const uint32_t number = voice.currentNote.note;
    // Only the key this voice still plays is dropped: the same key pressed again and sounding
    // elsewhere stays held.
    bool stillHeld = false;
    for (const Note& entry : notes.getNotes())
        if (entry.note == number && entry.order == voice.soundingStamp)
            stillHeld = true;
    voice.releaseNote(true);
    fastReleasing[victim] = true;
    if (stillHeld)
        notes.removeNote(number, true);
}

void FmPolySynth::dispatchMono(NotesState& notes)
{
    FmMonoSynth& voice = *voices[0];
    const std::vector<Note>& list = notes.getNotes();
    if (list.empty())
    {
        // A voice holding no note has nothing to release: an event would wake it for nothing, and
        // a woken voice renders what its drive makes of silence.
        if (voice.currentNote.velocity == 0)
            return;
        Note off;
        off.note = notes.getLastNote();
        off.channel = notes.getLastChannel();
        voice.pushEvent(off);
        voice.currentNote = off;
        voice.mpeChannel = off.channel;
        return;
    }
    const uint32_t number = list.back().note;
    for (const Note& entry : list)
        if (entry.note == number)
            voice.pushEvent(entry);
    voice.currentNote = list.back();
    voice.mpeChannel = list.back().channel;
}
