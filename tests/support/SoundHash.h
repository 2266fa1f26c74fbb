#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// FNV-1a over the bits of samples, for tests that record the exact sound of a render. Zeros of
// either sign hash alike: -0 and 0 sound the same, and nothing a listener hears tells them apart.
class SoundHash
{
public:
    void add(float v)
    {
        if (v == 0.0f)
            v = 0.0f;
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
    // Every sample of a channel, in order.
    void add(const std::vector<float>& samples)
    {
        for (const float v : samples)
            add(v);
    }

    uint64_t value = 0xcbf29ce484222325ull;
};
