/*
 * Keeps a table indexed by parameter id. Each entry has a source block and, once the id is marked
 * modulated, copy blocks with per-copy state, either one per voice or one shared. Callers ask for
 * a copy filled from the source, a block to overwrite, a read and write pair to update in place,
 * or a constant refill. Each such call advances revision and touches the id.
 * setModulatedParameters rebuilds the copies and advances every counter.
 */
#include "dsp/Common/Parameters/ParameterBufferList.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cstring>

void ParameterBufferList::grow(size_t id)
{
    // Ids are dense, with entry id at index id, so covering id takes id + 1 entries.
    entries.resize(id + 1);
    touches.resize(id + 1, 0);
    // New entries change the layout, so both revision counters advance and every id is touched.
    ++revision;
    ++rampRevision;
    touchAll();
}

void ParameterBufferList::reserveIds(size_t idCount)
{
    // Zero asks for nothing, and idCount - 1 would otherwise wrap to the largest size_t.
    if (idCount > 0)
        checkSize(idCount - 1);
}

float* ParameterBufferList::getCopy(size_t voice, size_t id)
{
    // There is no checkSize here, so the id must already have an entry.
    ParameterBuffer& entry = entries[id];
    ++revision; // the caller may write into the copy

    ParameterCopyState& copy = entry.stateOf(voice);
    // Freshness is read before the held fill and the keep are cleared below.
    const bool fresh = isFresh(entry, copy, voice);
    copy.heldFrames = 0; // the caller may write into it
    dropKeep(entry, copy);
    if (!fresh)
    {
        // Before the first write there is no block to copy: the copy reads as silence.
        if (entry.source != nullptr)
            SignalProcessing::copy(entry.source, copy.block, frames);
        else
            SignalProcessing::clear(copy.block, frames);
    }
    copy.copiedBlock = stampOf(entry);
    touch(id);
    return copy.block;
}

float* ParameterBufferList::getBufferToOverwrite(size_t voice, size_t id)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    // An unmodulated id has no copies, so the caller writes the shared source, which may be null.
    if (!entry.modulated)
        return entry.source;
    ++revision;
    ParameterCopyState& copy = entry.stateOf(voice);
    // Nothing is copied into the block, so the caller must write every frame.
    copy.copiedBlock = stampOf(entry);
    copy.heldFrames = 0;
    dropKeep(entry, copy);
    touch(id);
    return copy.block;
}

float* ParameterBufferList::getBufferToUpdate(size_t voice, size_t id, const float*& current)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    // Without a ramp's block to read, the refresh clears the copy as getBuffer does.
    if (!entry.modulated || isFresh(entry, entry.stateOf(voice), voice) || entry.source == nullptr || frames == 0)
    {
        // Read and write share one block, so the update happens in place.
        float* block = getBuffer(voice, id);
        current = block;
        return block;
    }
    // Otherwise the caller reads the source and writes a copy whose contents are not copied first.
    current = entry.source;
    return getBufferToOverwrite(voice, id);
}

void ParameterBufferList::refillCopy(size_t voice, size_t id, float value, bool keep)
{
    ++revision;
    ParameterBuffer& entry = entries[id];
    if (!entry.modulated)
    {
        if (entry.source != nullptr)
            SignalProcessing::fill(entry.source, value, frames);
        touch(id);
        return;
    }
    ParameterCopyState& copy = entry.stateOf(voice);
    uint32_t bits = 0;
    // Compared as bits, so a repeated NaN counts as unchanged, and a switch between 0 and -0
    // counts as a change.
    std::memcpy(&bits, &value, sizeof bits);
    // A skip needs the last fill to cover the whole block; with zero frames nothing counts as
    // unchanged.
    const bool unchanged = copy.heldFrames >= frames && frames > 0 && copy.heldBits == bits;
    if (!unchanged)
    {
        SignalProcessing::fill(copy.block, value, frames);
        copy.heldFrames = (uint32_t) frames;
        copy.heldBits = bits;
    }
    // A kept fill that stays as it was is still kept; any other ends the keep.
    if (!(keep && unchanged && copy.keptFrom == entry.blockCount))
        dropKeep(entry, copy);
    // A keep starts at the entry's current blockCount, and zero frames keep nothing.
    if (keep && frames > 0)
    {
        copy.keptFrom = copy.reliedFrom = entry.blockCount;
        entry.kept = true;
    }
    copy.copiedBlock = stampOf(entry);
    copy.heldBlock = stampOf(entry);
    touch(id);
}

void ParameterBufferList::setModulatedParameters(std::vector<ParameterElement> elements, size_t voices)
{
    voiceCount = voices;
    keepVoices = voices;
    keepsRenewed.reset(new uint64_t[voices]);
    std::fill(keepsRenewed.get(), keepsRenewed.get() + voices, ~(uint64_t) 0);
    renewedVoices = 0;
    ++revision;
    ++rampRevision;
    ++keepBreaks;
    touchAll();
    // The list is taken by value, so sorting leaves the caller's vector as it was; a repeated id
    // is rebuilt by each of its elements, and the last in sorted order wins.
    std::sort(elements.begin(), elements.end(), ParameterElement::compare);
    for (const ParameterElement& element : elements)
    {
        checkSize((size_t) element.id);
        ParameterBuffer& entry = entries[(size_t) element.id];
        // At least one copy even with zero voices; a shared id gets exactly one.
        entry.copyCount = element.perVoice ? std::max<size_t>(voices, 1) : 1;
        entry.copies.clear();
        // States are value-initialised and the copies zeroed, so a new copy reads zeros.
        entry.copyStates.reset(new ParameterCopyState[entry.copyCount]());
        for (size_t i = 0; i < entry.copyCount; ++i)
        {
            entry.copies.emplace_back(new float[copyCapacity]());
            entry.copyStates[i].block = entry.copies[i].get();
        }
        entry.blockCount = 1;
        entry.modulated = true;
    }
}

float ParameterBufferList::getModulatedValue(const ParameterElement& element, size_t index)
{
    // A per-voice id reads the last played voice's copy, and any other id reads copy 0.
    return getBuffer(element.perVoice ? lastPlayedVoice : 0, (size_t) element.id)[index];
}

bool ParameterBufferList::isParameterModulatedPerVoice(size_t id)
{
    checkSize(id);
    // A per-voice id with a single voice has one copy and reports false.
    return entries[id].copyCount > 1;
}
