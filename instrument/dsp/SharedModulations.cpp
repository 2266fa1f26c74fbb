/*
 * Caches one modulation result per slot for the other voices of the block. Each entry's maxFrames
 * block is allocated once here. store and storeUnmoved fill an entry only if it is unused since
 * the last forget. find returns a result only when every field of the key matches.
 */
#include "instrument/dsp/SharedModulations.h"

#include "dsp/Common/Math/Vector/SignalProcessing.h"

SharedModulations::SharedModulations()
{
    for (Entry& entry : entries)
        entry.block.reset(new float[SignalProcessing::maxFrames]());
}

void SharedModulations::forget() noexcept
{
    for (Entry& entry : entries)
        entry.used = false;
}

const float* SharedModulations::find(const Key& key) const noexcept
{
    if (key.slot >= slotCapacity)
        return nullptr;
    const Entry& entry = entries[key.slot];
    if (!entry.used || !(entry.key == key))
        return nullptr;
    // For an unmoved result, the caller is pointed back at its own parameter block, so nothing was
    // copied.
    return entry.moved ? entry.block.get() : key.parameter;
}

void SharedModulations::store(const Key& key, const float* block, size_t frames) noexcept
{
    // The first store per slot wins. A later key for the same slot is dropped, and find then
    // answers null for it.
    if (key.slot >= slotCapacity || entries[key.slot].used)
        return;
    Entry& entry = entries[key.slot];
    entry.used = true;
    entry.moved = true;
    entry.key = key;
    SignalProcessing::copy(block, entry.block.get(), frames);
}

void SharedModulations::storeUnmoved(const Key& key) noexcept
{
    if (key.slot >= slotCapacity || entries[key.slot].used)
        return;
    Entry& entry = entries[key.slot];
    entry.used = true;
    entry.moved = false;
    entry.key = key;
}
