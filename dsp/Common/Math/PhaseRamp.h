#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KrelixDSP
{
// Truncation toward zero like the vector layer's frac, for phases far below 2^63 cycles.
inline double wrapPhase(double cycles) noexcept { return cycles - (double) (int64_t) cycles; }

// The phase in cycles of n samples at a held increment from `start`, into out, and the phase of
// the sample after them. Each sample lands within a few single-precision steps of the exact
// phase, wherever the block begins, so a phase kept in double between blocks runs the same
// whatever the host's block size. (A plain single-precision ramp rounds k x increment by up to a
// step of the largest value, far more late in a long block than early in a short one.)
inline double phaseRamp(double start, double increment, float* out, size_t n) noexcept
{
    // k x increment in two parts: the upper part keeps 12 significant bits, so its multiples by
    // an index below 4096 fit single precision exactly and wrap exactly; the lower part is below
    // a 4096th of the increment, so its multiples round by a negligible amount.
    float upper = (float) increment;
    std::uint32_t bits;
    std::memcpy(&bits, &upper, sizeof bits);
    bits &= 0xFFFFF000u;
    std::memcpy(&upper, &bits, sizeof bits);
    const float lower = (float) (increment - (double) upper);
    const float base = (float) start;
    // Whole cycles as 32-bit integers: enough for any increment below a few hundred thousand.
    for (size_t k = 0; k < n; ++k)
    {
        const float t = (float) (int32_t) k;
        const float cycles = t * upper;
        out[k] = (cycles - (float) (int32_t) cycles) + (base + t * lower);
    }
    return wrapPhase(start + (double) n * increment);
}
} // namespace KrelixDSP
