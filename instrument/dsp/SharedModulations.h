#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// What one modulation slot wrote into a parameter block in this block, kept for the other voices:
// when a voice's slot reads the same source, amount and unmodulated parameter block as a voice
// before it (a shared LFO, the motion sequencer or the wheel into a parameter no other slot of the
// voice has moved yet), the result is the same block, and converting it into and out of the
// parameter's domain sample by sample again would give the same bits. The voice manager owns it
// and forgets it at the start of every block. Audio thread only.
class SharedModulations
{
public:
    static constexpr size_t slotCapacity = 16;

    // Everything the result depends on that differs between voices.
    struct Key
    {
        size_t slot = 0;
        int32_t destinationIndex = 0; // the entry of the slot's destination list
        const float* source = nullptr;
        const float* amount = nullptr;
        const float* parameter = nullptr; // the ramp's block the parameter's copy refreshes from
        bool operator==(const Key& other) const noexcept
        {
            return slot == other.slot && destinationIndex == other.destinationIndex && source == other.source
                   && amount == other.amount && parameter == other.parameter;
        }
    };

    SharedModulations();

    void forget() noexcept;
    // The block stored under key in this block, or null; key.parameter itself for a result that
    // left the parameter's block as it was.
    const float* find(const Key& key) const noexcept;
    // Keeps a copy of frames samples of block under key; a slot keeps one result per block.
    void store(const Key& key, const float* block, size_t frames) noexcept;
    // Keeps under key that the slot moved nothing.
    void storeUnmoved(const Key& key) noexcept;

private:
    struct Entry
    {
        bool used = false;
        bool moved = true;
        Key key;
        std::unique_ptr<float[]> block;
    };
    std::array<Entry, slotCapacity> entries;
};
