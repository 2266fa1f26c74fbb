#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// Short MIDI messages that one other thread (the editor's keyboard and wheels) hands to the audio
// thread: a bounded single-producer, single-consumer ring of fixed-size records. Neither side
// allocates, locks or waits; a post into a full ring fails instead of blocking.
class MidiHandOver
{
public:
    static constexpr size_t capacity = 256; // a power of two, so the counters may wrap
    static constexpr size_t maxMessageSize = 3;

    struct Record
    {
        uint8_t bytes[maxMessageSize] = {};
        uint8_t size = 0;
        int64_t timestamp = 0;
    };

    MidiHandOver() = default;

    MidiHandOver(const MidiHandOver&) = delete;
    MidiHandOver& operator=(const MidiHandOver&) = delete;

    // Producer thread only. False when the ring is full or the message is empty or longer than a
    // channel message (nothing longer is ever decoded); the message is then dropped.
    bool post(const uint8_t* bytes, size_t size, int64_t timestamp) noexcept;

    // Consumer (audio) thread: hands every record that was complete when the call began to
    // handle(record), oldest first. Records posted meanwhile wait for the next drain.
    template <typename Handle>
    void drain(Handle&& handle) noexcept
    {
        const uint32_t end = head.load(std::memory_order_acquire);
        uint32_t position = tail.load(std::memory_order_relaxed);
        if (position == end)
            return;
        for (; position != end; ++position)
            handle(records[position & (capacity - 1)]);
        // Release: the producer reuses these slots only after the handler is done with them.
        tail.store(position, std::memory_order_release);
    }

    bool isEmpty() const noexcept
    {
        return head.load(std::memory_order_acquire) == tail.load(std::memory_order_acquire);
    }

private:
    std::array<Record, capacity> records {};
    std::atomic<uint32_t> head { 0 }; // next record the producer writes
    std::atomic<uint32_t> tail { 0 }; // next record the consumer reads
};
