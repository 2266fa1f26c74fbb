#pragma once

#include "dsp/Common/Math/Vector/SignalProcessing.h"
#include "dsp/Common/ProcessBlock/ProcessBlock.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <vector>

// One parameter that modulation may change, and whether every voice gets its own copy of it.
struct ParameterElement
{
    int64_t id = 0;
    bool perVoice = false;

    static bool compare(const ParameterElement& a, const ParameterElement& b) noexcept { return a.id < b.id; }
};

// What the buffer list knows of one voice's copy of a modulated parameter, kept together so that
// a voice asking about a copy reads one cache line rather than one per field.
struct ParameterCopyState
{
    float* block = nullptr; // the copy; owned by its entry
    // The copy holds the current block's values when this equals the entry's block count plus the
    // list's block count (ParameterBufferList::stampOf), so a write or a new block marks every copy
    // stale by counting instead of clearing one flag per voice.
    uint64_t copiedBlock = 0;
    // The stamp of the block in which heldFrames holds.
    uint64_t heldBlock = 0;
    // The number of leading samples that hold the copy's first value since fillCopy wrote them,
    // 0 once the copy is handed out for writing.
    uint32_t heldFrames = 0;
    // The bits those held samples hold, so that a refill finds them unchanged without reading the
    // copy itself, which most blocks leave alone.
    uint32_t heldBits = 0;
    // keepCopy's fill holds in later blocks too while the entry's block count stays at this; 0 for
    // a copy that goes stale with the block.
    uint64_t keptFrom = 0;
    // The block count at which keepCopy last left the copy to read as it does (kept, or stale
    // over a ramp that holds the value); 0 for none.
    uint64_t reliedFrom = 0;
};

// The block of one parameter id: the ramp's own buffer, and for a modulated parameter the copies
// that modulation is added into. One cache line, the fields every read looks at first.
struct alignas(64) ParameterBuffer
{
    float* source = nullptr; // the ramp's block; null until written
    bool changed = false;    // some write reported a changed block; never cleared
    bool held = false;       // the last write's block holds one value throughout
    bool modulated = false;
    bool kept = false; // some copy may be kept (ParameterCopyState::keptFrom)
    uint64_t blockCount = 1;
    uint64_t copyCount = 1;
    std::unique_ptr<ParameterCopyState[]> copyStates;
    std::vector<std::unique_ptr<float[]>> copies;

    ParameterCopyState& stateOf(size_t voice) noexcept { return copyStates[voice < copyCount ? voice : 0]; }
    const ParameterCopyState& stateOf(size_t voice) const noexcept
    {
        return copyStates[voice < copyCount ? voice : 0];
    }
};

// Carries one block per parameter id from the ramps to the DSP code, with private copies for
// modulated parameters so one voice's modulation never leaks into the ramp or another voice.
// Audio thread only once set up.
class ParameterBufferList
{
public:
    static constexpr size_t copyCapacity = SignalProcessing::maxFrames;

    ParameterBufferList() = default;
    virtual ~ParameterBufferList() = default;

    // Creates the entries of ids 0..idCount - 1 up front; whoever sets the list up calls it so that
    // no later write or read grows the list on the audio thread.
    void reserveIds(size_t idCount);
    // Ensures an entry exists for id.
    void checkSize(size_t id)
    {
        if (entries.size() <= id)
            grow(id);
    }

    // Starts a block of that many samples: every copy goes stale. An entry not written in it keeps
    // the block it had, and its held mark.
    void beginBlock(size_t blockFrames) noexcept
    {
        revision += frames != blockFrames ? 1 : 0;
        rampRevision += frames != blockFrames ? 1 : 0;
        frames = blockFrames;
        ++blockStamp;
        renewedVoices = 0;
    }
    // held: every sample of the block has the bits of its first.
    void writeAt(size_t id, float* buffer, bool changed, size_t frames, bool held = false);
    // A modulated entry's copy for that voice (voices beyond the copies read copy 0), refreshed from
    // the ramp on its first read in a block; an unmodulated entry's ramp block itself.
    float* getBuffer(size_t voice, size_t id);
    float* operator[](size_t id) { return getBuffer(0, id); }
    // The values getBuffer(voice, id) would hold, for reading only and only within this block:
    // a copy that modulation has not touched in this block is not refreshed, the ramp's block is
    // handed out instead. Null where getBuffer gives null or a cleared copy (no block written yet).
    const float* getReadBuffer(size_t voice, size_t id);
    // What getBuffer(voice, id)[0] reads, without refreshing a stale copy: most readers of a
    // setting want one value, and a copy is 128 floats per voice per block. False where getBuffer
    // gives null.
    bool getFirstValue(size_t voice, size_t id, float& value);
    // getFirstValue as it would read had keepCopy not kept the copy: what keepCopy's caller takes
    // its value from.
    bool getUnkeptFirstValue(size_t voice, size_t id, float& value);
    // getBuffer for a caller that overwrites the first getFrames() samples before reading any:
    // a stale copy is marked fresh instead of refreshed.
    float* getBufferToOverwrite(size_t voice, size_t id);
    // getBuffer for a caller that writes each of the first getFrames() samples from what it reads
    // there: a stale copy is marked fresh instead of refreshed, and current is where the samples
    // to read lie (the ramp's block; the block handed out itself where that holds them already).
    float* getBufferToUpdate(size_t voice, size_t id, const float*& current);
    // Fills the first getFrames() samples of what getBufferToOverwrite(voice, id) hands out with
    // value; a copy that still holds value there since the last fill is left as it is, and so is
    // a stale copy whose ramp holds value throughout (it reads the ramp).
    void fillCopy(size_t voice, size_t id, float value);
    // fillCopy for a value that stands until the caller says otherwise: the voice's own copy keeps
    // it in the blocks after this one as well, in each block in which the voice calls renewKeeps
    // before anything reads the copy, until the entry's ramp writes again or the copy is handed out
    // for writing or filled by anyone else. Each of those moves getKeepBreaks(). In a block without
    // renewKeeps the copy goes stale as any other: a voice at rest shows its ramps.
    void keepCopy(size_t voice, size_t id, float value);
    void renewKeeps(size_t voice) noexcept
    {
        if (voice >= keepVoices)
            return;
        keepsRenewed[voice] = blockStamp;
        renewedVoices |= voice < 64 ? (uint64_t) 1 << voice : 0;
    }
    // getReadBuffer as an input, marked held where the block is known to hold one value: a ramp at
    // rest read through an untouched copy, or a copy fillCopy filled in this block.
    ParameterInput getReadInput(size_t voice, size_t id);
    // A modulated entry whose copy for that voice nothing has written in this block: it reads as
    // the ramp's block.
    bool isCopyStale(size_t voice, size_t id) const noexcept
    {
        if (id >= entries.size() || !entries[id].modulated)
            return false;
        const ParameterBuffer& entry = entries[id];
        return !isFresh(entry, entry.stateOf(voice), voice);
    }

    // Declares the modulated parameters once, when the instrument is built; allocates their copies.
    void setModulatedParameters(std::vector<ParameterElement> elements, size_t voiceCount);
    float getModulatedValue(const ParameterElement& element, size_t index);
    void setLastPlayedVoice(size_t voice) noexcept
    {
        revision += voice != lastPlayedVoice ? 1 : 0;
        lastPlayedVoice = voice;
    }
    bool isParameterModulatedPerVoice(size_t id);

    // Grows with every change a reader could see: a ramp's block rewritten, moved or marked held
    // differently, a copy handed out for writing or refilled, the block length, the last played
    // voice. A block through which it stays put reads as the block before, except where a copy
    // written in that block has gone stale since.
    uint64_t getRevision() const noexcept { return revision; }
    // Grows with the changes of getRevision that no copy's hand-out or fill makes: a ramp's block
    // rewritten, moved or marked held differently, the block length, the entries or copies made.
    uint64_t getRampRevision() const noexcept { return rampRevision; }
    // Grows whenever a copy filled by keepCopy stops holding that fill.
    uint64_t getKeepBreaks() const noexcept { return keepBreaks; }

    // A moment in the list's life, for readsAsAt: the touch clock, the block, its length, and the
    // first 64 voices that had renewed their keeps in it.
    struct Mark
    {
        uint64_t touch = 0;
        uint64_t block = 0;
        uint64_t frames = 0;
        uint64_t renewed = 0;
    };
    Mark mark() const noexcept { return { touchClock, blockStamp, frames, renewedVoices }; }
    // getFirstValue(voice, id) reads now what it read at any call for that voice since later; true
    // only where that is sure, at the cost of a read or two: the block is not empty (an empty one
    // reads the copy itself), nothing changed the entry or the list since earlier, and a block
    // began between earlier and later, so that every copy read as its ramp by later, as it does
    // now; but a copy kept in the meantime reads as itself while its voice renews its keeps in a
    // block as long: the voice's keeps then hold now as they did at later, or lapse in both.
    bool readsAsAt(size_t id, size_t voice, Mark earlier, Mark later) const noexcept
    {
        if (id >= touches.size() || frames == 0 || later.block == earlier.block || allTouched > earlier.touch
            || (touches[id] >> 1) > earlier.touch)
            return false;
        if ((touches[id] & 1) == 0)
            return true;
        const bool renewedNow = voice < keepVoices && keepsRenewed[voice] == blockStamp;
        return voice < 64 && later.frames == frames && renewedNow == (((later.renewed >> voice) & 1) != 0);
    }

    size_t getFrames() const noexcept { return frames; }
    size_t getVoiceCount() const noexcept { return voiceCount; }
    size_t getLastPlayedVoice() const noexcept { return lastPlayedVoice; }
    size_t size() const noexcept { return entries.size(); }
    bool hasChanged(size_t id) const noexcept { return id < entries.size() && entries[id].changed; }

private:
    uint64_t stampOf(const ParameterBuffer& entry) const noexcept { return entry.blockCount + blockStamp; }
    // The copy holds the current block's values: written in this block, or kept since its ramp
    // last wrote.
    bool isFresh(const ParameterBuffer& entry, const ParameterCopyState& copy, size_t voice) const noexcept
    {
        return copy.copiedBlock == stampOf(entry) || (copy.keptFrom == entry.blockCount && isKeptNow(copy, voice));
    }
    // A kept copy's fill holds in this block (keptFrom aside).
    bool isKeptNow(const ParameterCopyState& copy, size_t voice) const noexcept
    {
        return copy.heldFrames >= frames && voice < keepVoices && keepsRenewed[voice] == blockStamp;
    }
    // A kept copy handed out for writing or filled anew goes stale with the block again; one that
    // keepCopy left reading its ramp may read otherwise now. (A keep from an earlier count ended,
    // and was counted, when the ramp wrote.)
    void dropKeep(const ParameterBuffer& entry, ParameterCopyState& copy) noexcept
    {
        if (copy.reliedFrom == entry.blockCount)
            ++keepBreaks;
        copy.keptFrom = 0;
        copy.reliedFrom = 0;
    }
    // getBuffer's copy of a modulated entry.
    float* getCopy(size_t voice, size_t id);
    void grow(size_t id);
    // fillCopy past the case of a stale copy that may stay so.
    void refillCopy(size_t voice, size_t id, float value, bool keep);
    // Marks a change to what getFirstValue reads for id: the ramp's block, a copy handed out or
    // filled, a keep begun or ended; and whether some copy may now be kept, which goes stale with
    // no call here once its voice stops renewing.
    void touch(size_t id) noexcept { touches[id] = (++touchClock << 1) | (entries[id].kept ? 1 : 0); }
    void touchAll() noexcept { allTouched = ++touchClock; }

    std::vector<ParameterBuffer> entries;
    uint64_t voiceCount = 0;
    uint64_t lastPlayedVoice = 0;
    uint64_t frames = 0;
    uint64_t revision = 0;
    uint64_t rampRevision = 0;
    uint64_t keepBreaks = 0;
    uint64_t blockStamp = 0;
    // For readsAsAt: per entry, the touch clock at its last change, shifted, with a low bit set
    // while a copy may be kept (touch); the clock when the entries or their copies were last made.
    std::vector<uint64_t> touches;
    uint64_t touchClock = 0;
    uint64_t allTouched = 0;
    // The first 64 voices that renewed their keeps since the block began, one bit each.
    uint64_t renewedVoices = 0;
    // Per voice, the block stamp of its last renewKeeps.
    std::unique_ptr<uint64_t[]> keepsRenewed;
    size_t keepVoices = 0;
};

// The accessors every voice calls many times a block, kept where the compiler can inline them.
inline void ParameterBufferList::writeAt(size_t id, float* buffer, bool changed, size_t blockFrames, bool held)
{
    assert(blockFrames <= copyCapacity);
    revision += frames != blockFrames || changed ? 1 : 0;
    rampRevision += frames != blockFrames || changed ? 1 : 0;
    frames = blockFrames;
    if (changed)
    {
        checkSize(id);
        entries[id].source = buffer;
        entries[id].changed = true;
    }
    // An entry never written with a change has nothing for the copies to refresh from.
    if (id >= entries.size())
        return;
    ParameterBuffer& entry = entries[id];
    const bool nowHeld = held && entry.source != nullptr;
    revision += entry.held != nowHeld ? 1 : 0;
    rampRevision += entry.held != nowHeld ? 1 : 0;
    entry.held = nowHeld;
    if (entry.modulated)
        ++entry.blockCount;
    // The new count ends every keep.
    const bool keepEnded = entry.kept;
    if (entry.kept)
        ++keepBreaks;
    entry.kept = false;
    if (changed || keepEnded)
        touch(id);
}

inline float* ParameterBufferList::getBuffer(size_t voice, size_t id)
{
    checkSize(id);
    const ParameterBuffer& entry = entries[id];
    return entry.modulated ? getCopy(voice, id) : entry.source;
}

inline const float* ParameterBufferList::getReadBuffer(size_t voice, size_t id)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    if (!entry.modulated)
        return entry.source;
    const ParameterCopyState& copy = entry.stateOf(voice);
    if (isFresh(entry, copy, voice))
        return copy.block;
    // An empty refresh leaves the copy as it was; the copy is then what getBuffer hands out.
    if (frames == 0)
        return getBuffer(voice, id);
    return entry.source;
}

inline bool ParameterBufferList::getFirstValue(size_t voice, size_t id, float& value)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    const float* block = entry.source;
    if (entry.modulated && frames == 0)
    {
        value = getBuffer(voice, id)[0]; // an empty refresh leaves the copy as it was
        return true;
    }
    if (entry.modulated)
    {
        const ParameterCopyState& copy = entry.stateOf(voice);
            if (isFresh(entry, copy, voice))
            block = copy.block;
        else if (block == nullptr)
        {
            // A refresh would clear the copy.
            value = 0.0f;
            return true;
        }
    }
    if (block == nullptr)
        return false;
    value = block[0];
    return true;
}

inline bool ParameterBufferList::getUnkeptFirstValue(size_t voice, size_t id, float& value)
{
    checkSize(id);
    const ParameterBuffer& entry = entries[id];
    if (entry.modulated && frames > 0)
    {
        const ParameterCopyState& copy = entry.stateOf(voice);
        if (copy.copiedBlock != stampOf(entry) && isFresh(entry, copy, voice))
        {
            // Stale but for the keep: a refresh would copy the ramp, or clear the copy.
            value = entry.source != nullptr ? entry.source[0] : 0.0f;
            return true;
        }
    }
    return getFirstValue(voice, id, value);
}

inline void ParameterBufferList::fillCopy(size_t voice, size_t id, float value)
{
    checkSize(id);
    const ParameterBuffer& entry = entries[id];
    // A stale copy refreshes from its ramp when read: when the ramp holds the value throughout,
    // the copy may stay stale. Most blocks end here.
    if (entry.modulated && entry.held && frames > 0 && !isFresh(entry, entry.stateOf(voice), voice))
    {
        uint32_t ramp = 0, wanted = 0;
        std::memcpy(&ramp, entry.source, sizeof ramp);
        std::memcpy(&wanted, &value, sizeof wanted);
        if (ramp == wanted)
            return;
    }
    refillCopy(voice, id, value, false);
}

inline void ParameterBufferList::keepCopy(size_t voice, size_t id, float value)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    // A copy that other voices read as well stays with fillCopy.
    if (voice >= entry.copyCount || voice >= keepVoices)
    {
        fillCopy(voice, id, value);
        return;
    }
    // A copy left stale reads its ramp, which holds the value until it writes again.
    if (entry.modulated && entry.held && frames > 0 && !isFresh(entry, entry.stateOf(voice), voice))
    {
        uint32_t ramp = 0, wanted = 0;
        std::memcpy(&ramp, entry.source, sizeof ramp);
        std::memcpy(&wanted, &value, sizeof wanted);
        if (ramp == wanted)
        {
            entry.stateOf(voice).reliedFrom = entry.blockCount;
            entry.kept = true;
            touch(id);
            return;
        }
    }
    refillCopy(voice, id, value, true);
}

inline ParameterInput ParameterBufferList::getReadInput(size_t voice, size_t id)
{
    const float* block = getReadBuffer(voice, id);
    if (block == nullptr || frames == 0)
        return ParameterInput::fromBuffer(block);
    const ParameterBuffer& entry = entries[id];
    bool held = entry.held && block == entry.source;
    if (entry.modulated && block != entry.source)
    {
        const ParameterCopyState& copy = entry.stateOf(voice);
        held = (copy.heldBlock == stampOf(entry) && copy.heldFrames >= frames)
               || (copy.keptFrom == entry.blockCount && isKeptNow(copy, voice));
    }
    return held ? ParameterInput::fromHeldBuffer(block) : ParameterInput::fromBuffer(block);
}
