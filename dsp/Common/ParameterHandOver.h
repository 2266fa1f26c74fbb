#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// Parameter values that threads other than the audio thread hand to the kernel: one slot per id
// holding the latest value given, and dirty bits marking the slots the audio thread has yet to
// apply. Posting is lock-free and may come from several threads at once; draining belongs to the
// audio thread. An idle drain reads one word per 64 ids.
class ParameterHandOver
{
public:
    ParameterHandOver() = default;

    ParameterHandOver(const ParameterHandOver&) = delete;
    ParameterHandOver& operator=(const ParameterHandOver&) = delete;

    // Set-up only, before any other thread can post.
    void resize(size_t idCount);

    // Any thread. Overwrites a value still pending, so two posts before a drain apply the last.
    // False for an id outside the table.
    bool post(int32_t id, float value) noexcept;
    // The audio thread's own changes: recorded as the latest value without becoming pending.
    void record(int32_t id, float value) noexcept;
    // The latest value posted or recorded for id; 0 for an id outside the table.
    float latest(int32_t id) const noexcept
    {
        if (id < 0 || (size_t) id >= idCount)
            return 0.0f;
        return values[(size_t) id].load(std::memory_order_relaxed);
    }

    // Audio thread: calls apply(id, value) for every pending id, lowest id first, with the latest
    // value of each, and clears their marks.
    template <typename Apply>
    void drain(Apply&& apply) noexcept
    {
        for (size_t w = 0; w < wordCount; ++w)
        {
            if (dirty[w].load(std::memory_order_relaxed) == 0)
                continue;
            // Acquire pairs with the release in post: the value stored before the mark is seen.
            uint64_t bits = dirty[w].exchange(0, std::memory_order_acquire);
            while (bits != 0)
            {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                const int32_t id = (int32_t) (w * 64 + (size_t) bit);
                apply(id, values[(size_t) id].load(std::memory_order_relaxed));
            }
        }
    }

    bool hasPending() const noexcept;
    size_t size() const noexcept { return idCount; }

private:
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<uint64_t>[]> dirty;
    size_t idCount = 0;
    size_t wordCount = 0;
};
