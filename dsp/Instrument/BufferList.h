#pragma once

#include <cstddef>

// The processor's table of per-channel output sample pointers, handed to the kernel before every
// rendering call. The processor accepts mono and stereo outputs only, so two entries suffice; an
// entry left null is skipped.
struct BufferList
{
    static constexpr size_t capacity = 2;

    float* channels[capacity] = {};
};
