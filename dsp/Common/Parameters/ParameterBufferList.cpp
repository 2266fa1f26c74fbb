#include "dsp/Common/Parameters/ParameterBufferList.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include <algorithm>
#include <cstring>

void ParameterBufferList::grow(size_t id)
{
    entries.resize(id + 1);
    ++revision;
}

void ParameterBufferList::reserveIds(size_t idCount)
{
    if (idCount > 0)
        checkSize(idCount - 1);
}

float* ParameterBufferList::getCopy(size_t voice, size_t id)
{
    ParameterBuffer& entry = entries[id];
    ++revision; // the caller may write into the copy

    const size_t slot = voice < entry.copyCount ? voice : 0;
    float* copy = entry.copies[slot].get();
    entry.heldFrames[slot] = 0; // the caller may write into it
    if (entry.copiedBlock[slot] != stampOf(entry))
    {
        // Before the first write there is no block to copy: the copy reads as silence.
        if (entry.source != nullptr)
            SignalProcessing::copy(entry.source, copy, frames);
        else
            SignalProcessing::clear(copy, frames);
        entry.copiedBlock[slot] = stampOf(entry);
    }
    return copy;
}

float* ParameterBufferList::getBufferToOverwrite(size_t voice, size_t id)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    if (!entry.modulated)
        return entry.source;
    ++revision;
    const size_t slot = voice < entry.copyCount ? voice : 0;
    entry.copiedBlock[slot] = stampOf(entry);
    entry.heldFrames[slot] = 0;
    return entry.copies[slot].get();
}

float* ParameterBufferList::getBufferToUpdate(size_t voice, size_t id, const float*& current)
{
    checkSize(id);
    ParameterBuffer& entry = entries[id];
    const size_t slot = voice < entry.copyCount ? voice : 0;
    // Without a ramp's block to read, the refresh clears the copy as getBuffer does.
    if (!entry.modulated || entry.copiedBlock[slot] == stampOf(entry) || entry.source == nullptr || frames == 0)
    {
        float* block = getBuffer(voice, id);
        current = block;
        return block;
    }
    current = entry.source;
    return getBufferToOverwrite(voice, id);
}

void ParameterBufferList::refillCopy(size_t voice, size_t id, float value)
{
    ++revision;
    ParameterBuffer& entry = entries[id];
    if (!entry.modulated)
    {
        if (entry.source != nullptr)
            SignalProcessing::fill(entry.source, value, frames);
        return;
    }
    const size_t slot = voice < entry.copyCount ? voice : 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (!(entry.heldFrames[slot] >= frames && frames > 0 && entry.heldBits[slot] == bits))
    {
        SignalProcessing::fill(entry.copies[slot].get(), value, frames);
        entry.heldFrames[slot] = frames;
        entry.heldBits[slot] = bits;
    }
    entry.copiedBlock[slot] = stampOf(entry);
    entry.heldBlock[slot] = stampOf(entry);
}

void ParameterBufferList::setModulatedParameters(std::vector<ParameterElement> elements, size_t voices)
{
    voiceCount = voices;
    ++revision;
    std::sort(elements.begin(), elements.end(), ParameterElement::compare);
    for (const ParameterElement& element : elements)
    {
        checkSize((size_t) element.id);
        ParameterBuffer& entry = entries[(size_t) element.id];
        entry.copyCount = element.perVoice ? std::max<size_t>(voices, 1) : 1;
        entry.copies.clear();
        for (size_t i = 0; i < entry.copyCount; ++i)
            entry.copies.emplace_back(new float[copyCapacity]());
        entry.copiedBlock.reset(new uint64_t[entry.copyCount]());
        entry.heldFrames.reset(new size_t[entry.copyCount]());
        entry.heldBits.reset(new uint32_t[entry.copyCount]());
        entry.heldBlock.reset(new uint64_t[entry.copyCount]());
        entry.blockCount = 1;
        entry.modulated = true;
    }
}

float ParameterBufferList::getModulatedValue(const ParameterElement& element, size_t index)
{
    return getBuffer(element.perVoice ? lastPlayedVoice : 0, (size_t) element.id)[index];
}

bool ParameterBufferList::isParameterModulatedPerVoice(size_t id)
{
    checkSize(id);
    return entries[id].copyCount > 1;
}
