#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KrelixDSP
{
// True when every sample of a non-empty block has the bits of the first. Then anything worked
// out once from the first sample has the bits it would have for each sample, so a block may take
// one value's path (one exponential instead of one per sample) without changing a result. Bits
// rather than ==, so that 0 and -0 count as different and a block of NaN as held.
bool isConstantBlock(const float* block, size_t n) noexcept;

// Fills the first frames samples of block with value, unless heldFrames, the count of leading
// samples the owner last filled with one value, shows they hold its bits already. Owners of
// blocks refilled every audio block with what they mostly already hold keep heldFrames beside the
// block and set it to 0 whenever they write anything else into it.
inline void fillHeld(float* block, size_t& heldFrames, float value, size_t frames) noexcept
{
    if (heldFrames >= frames && frames > 0 && std::memcmp(block, &value, sizeof value) == 0)
        return;
    for (size_t i = 0; i < frames; ++i)
        block[i] = value;
    heldFrames = frames;
}
} // namespace KrelixDSP
