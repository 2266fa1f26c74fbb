#include "dsp/Common/MidiHandOver.h"

bool MidiHandOver::post(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept
{
    if (bytes == nullptr || size == 0 || size > maxMessageSize)
        return false;
    const uint32_t position = head.load(std::memory_order_relaxed);
    // Acquire pairs with the consumer's release: a slot is rewritten only once it has been read.
    if (position - tail.load(std::memory_order_acquire) >= capacity)
        return false;

    Record& record = records[position & (capacity - 1)];
    for (size_t i = 0; i < size; ++i)
        record.bytes[i] = bytes[i];
    record.size = (uint8_t) size;
    record.timestamp = timestamp;
    head.store(position + 1, std::memory_order_release);
    return true;
}
