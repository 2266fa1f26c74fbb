#include "dsp/Common/MidiHandOver.h"

#include "dsp/Common/MidiBytes.h"

namespace
{
using namespace MidiBytes;

// A channel message of three bytes whose status and data bytes are well formed: the only kind
// whose note or wheel the hand-over follows. Anything else passes through the ring as it is.
bool isWellFormedChannelMessage(const uint8_t* bytes, size_t size) noexcept
{
    return size == 3 && !isDataByte(bytes[0]) && bytes[0] < firstSystem && isDataByte(bytes[1]) && isDataByte(bytes[2]);
}
} // namespace

void MidiHandOver::WheelSlot::store(const uint8_t* bytes, int64_t timestamp) noexcept
{
    stamp.store(timestamp, std::memory_order_relaxed);
    message.store((uint32_t) bytes[0] | (uint32_t) bytes[1] << 8 | (uint32_t) bytes[2] << 16, std::memory_order_relaxed);
}

MidiHandOver::Record MidiHandOver::WheelSlot::take() const noexcept
{
    const uint32_t packed = message.load(std::memory_order_relaxed);
    Record record;
    record.bytes[0] = (uint8_t) packed;
    record.bytes[1] = (uint8_t) (packed >> 8);
    record.bytes[2] = (uint8_t) (packed >> 16);
    record.size = 3;
    record.timestamp = stamp.load(std::memory_order_relaxed);
    return record;
}

int MidiHandOver::wheelOf(const uint8_t* bytes, size_t size) noexcept
{
    if (!isWellFormedChannelMessage(bytes, size))
        return -1;
    const uint8_t kind = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (kind == pitchWheel)
        return 2 * channel;
    if (kind == controlChange && bytes[1] == modulationWheel)
        return 2 * channel + 1;
    return -1;
}

void MidiHandOver::setSounding(size_t note, bool on) noexcept
{
    if (isSounding(note) == on)
        return;
    sounding[note / 64] ^= uint64_t { 1 } << (note % 64);
    if (on)
        ++soundingCount;
    else
        --soundingCount;
}

bool MidiHandOver::post(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept
{
    if (bytes == nullptr || size == 0 || size > maxMessageSize)
        return false;

    const int wheel = wheelOf(bytes, size);
    if (wheel >= 0)
    {
        wheels[(size_t) wheel].store(bytes, timestamp);
        wheelsMoved.fetch_or(1u << wheel, std::memory_order_release);
        return true;
    }

    // The records in use, as the producer sees them: the consumer may only have freed more.
    // Acquire pairs with the consumer's release: a slot is rewritten only once it has been read.
    const size_t used = head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire);
    if (isWellFormedChannelMessage(bytes, size))
    {
        const uint8_t kind = bytes[0] & 0xF0;
        const size_t note = (size_t) (bytes[0] & 0x0F) * 128 + bytes[1];
        const bool ends = kind == noteOff || (kind == noteOn && bytes[2] == 0);
        if (ends && isSounding(note))
        {
            // Its room was kept when its note-on went in.
            if (used >= capacity || !postToRing(bytes, size, timestamp))
                return false;
            setSounding(note, false);
            return true;
        }
        if (kind == noteOn && !ends)
        {
            // The note-on, and the note-off it will need, besides those of the notes sounding.
            const size_t kept = soundingCount + (isSounding(note) ? 0 : 1);
            if (used + 1 + kept > capacity || !postToRing(bytes, size, timestamp))
                return false;
            setSounding(note, true);
            return true;
        }
    }
    if (used + 1 + soundingCount > capacity)
        return false;
    return postToRing(bytes, size, timestamp);
}

bool MidiHandOver::postToRing(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept
{
    const uint32_t position = head.load(std::memory_order_relaxed);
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
