#pragma once

#include <cstdint>

// Uniform whole numbers from 0 to 2^31 - 1, the range the DSP code's arithmetic was written for,
// drawn by the blocks that need chance on the audio thread. Each block holds its own generator,
// so drawing takes no lock (the C library's rand() takes a process-wide one) and one instance's
// draws never depend on what another instance, on whatever thread, draws. The owning kernel
// seeds them all from one seed. SplitMix64: eight bytes of state, any seed is a good one.
class RandomGenerator
{
public:
    static constexpr int32_t maximum = 0x7fffffff;

    explicit RandomGenerator(uint64_t seed = 0) noexcept : state(seed) {}

    void seed(uint64_t newSeed) noexcept { state = newSeed; }

    // 0 ... maximum, every value equally likely.
    int32_t next() noexcept { return (int32_t) (step() >> 33); }

    // A whole 64-bit draw, for seeding the generators of the blocks a kernel owns.
    uint64_t nextSeed() noexcept { return step(); }

private:
    uint64_t step() noexcept
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    uint64_t state;
};
