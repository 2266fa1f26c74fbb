#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Short MIDI messages that one other thread (the editor's keyboard and wheels) hands to the audio
// thread. Neither side allocates, locks or waits, and a post that finds no room fails instead of
// blocking; what must never be lost always finds room:
//   - the wheels' positions (pitch wheel, and controller 1, the modulation wheel, on each channel)
//     are kept as the latest message per wheel, beside the ring: moves made while the audio
//     thread does not drain coalesce, and the last one (a wheel let go returns to rest) arrives;
//   - every other message goes through a bounded ring of fixed-size records, which keeps room for
//     the note-off of every note whose note-on it carried: a note-on or another message is
//     refused before it could take that room, so a note is never left stuck.
// The audio thread must drain regularly for note-ons to get through again; while it does not
// (a suspended host, a Standalone app without an audio device), a note released still ends.
class MidiHandOver
{
public:
    static constexpr size_t capacity = 256; // ring records; a power of two, so the counters may wrap
    static constexpr size_t maxMessageSize = 3;
    static constexpr size_t channelCount = 16;

    struct Record
    {
        uint8_t bytes[maxMessageSize] = {};
        uint8_t size = 0;
        int64_t timestamp = 0;
    };

    MidiHandOver() = default;

    MidiHandOver(const MidiHandOver&) = delete;
    MidiHandOver& operator=(const MidiHandOver&) = delete;

    // Producer thread only. False when the message is dropped: empty or longer than a channel
    // message (nothing longer is ever decoded), or a note-on or other message for which the ring
    // has no room left beyond what the note-offs still to come need.
    bool post(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept;

    // Consumer (audio) thread: hands every ring record that was complete when the call began to
    // handle(record), oldest first, then each wheel's latest position posted since the last drain.
    // What is posted meanwhile waits for the next drain.
    template <typename Handle>
    void drain(Handle&& handle) noexcept
    {
        const uint32_t end = head.load(std::memory_order_acquire);
        uint32_t position = tail.load(std::memory_order_relaxed);
        if (position != end)
        {
            for (; position != end; ++position)
                handle(records[position & (capacity - 1)]);
            // Release: the producer reuses these slots only after the handler is done with them.
            tail.store(position, std::memory_order_release);
        }

        uint32_t moved = wheelsMoved.exchange(0, std::memory_order_acquire);
        for (size_t wheel = 0; moved != 0; ++wheel, moved >>= 1)
            if ((moved & 1u) != 0)
                handle(wheels[wheel].take());
    }

    bool isEmpty() const noexcept
    {
        return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire)
               && wheelsMoved.load(std::memory_order_acquire) == 0;
    }

private:
    // One wheel's latest message. Written by the producer before it flags the wheel as moved
    // (release); read by the consumer after it took the flag (acquire). A move that lands between
    // the two is read now and flagged again: handed over twice, never lost.
    class WheelSlot
    {
    public:
        void store(const uint8_t* bytes, int64_t timestamp) noexcept;
        Record take() const noexcept;

    private:
        std::atomic<uint32_t> message { 0 };
        std::atomic<int64_t> stamp { 0 };
    };

    static constexpr size_t noteCount = 128 * channelCount;

    // The wheel slot of a pitch wheel or modulation wheel message; -1 for any other.
    static int wheelOf(const uint8_t* bytes, size_t size) noexcept;
    bool postToRing(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept;
    bool isSounding(size_t note) const noexcept { return (sounding[note / 64] >> (note % 64) & 1u) != 0; }
    void setSounding(size_t note, bool on) noexcept;

    std::array<Record, capacity> records {};
    std::atomic<uint32_t> head { 0 }; // next record the producer writes
    std::atomic<uint32_t> tail { 0 }; // next record the consumer reads

    std::array<WheelSlot, 2 * channelCount> wheels {}; // per channel: pitch wheel, modulation wheel
    std::atomic<uint32_t> wheelsMoved { 0 };            // one bit per wheel slot
    static_assert(2 * channelCount <= 32, "one bit of wheelsMoved per wheel");

    // Producer only: the notes (channel x 128 + note) whose note-on went into the ring and whose
    // note-off has not yet, and how many they are: the records the ring keeps free for their
    // note-offs.
    std::array<uint64_t, noteCount / 64> sounding {};
    size_t soundingCount = 0;
};
