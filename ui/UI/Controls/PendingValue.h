#pragma once

#include <atomic>

// A value that a parameter listener hands to the editor's timer. The listener may run on any
// thread, the audio thread included: store() writes the value, then raises the flag (release).
// take(), on the message thread, lowers the flag before it reads the value (acquire), so a value
// stored meanwhile raises the flag again and shows at the next tick: the latest value always
// arrives, and two stores between ticks show once, as the second.
template <typename T>
class PendingValue
{
public:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio thread never waits");

    void store(T newValue) noexcept
    {
        value.store(newValue, std::memory_order_relaxed);
        pending.store(true, std::memory_order_release);
    }

    bool take(T& out) noexcept
    {
        if (!pending.exchange(false, std::memory_order_acquire))
            return false;
        out = value.load(std::memory_order_relaxed);
        return true;
    }

private:
    std::atomic<T> value {};
    std::atomic<bool> pending { false };
};
