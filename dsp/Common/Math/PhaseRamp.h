#pragma once

#include <cstddef>
#include <cstdint>

namespace KrelixDSP
{
// Truncation toward zero like the vector layer's frac, for phases far below 2^63 cycles.
inline double wrapPhase(double cycles) noexcept { return cycles - (double) (int64_t) cycles; }

// The phase in cycles of n samples at a held increment from `start`, into out, and the phase of
// the sample after them. Each sample is taken from start and its index in double precision, so a
// phase kept in double between blocks gives the same samples whatever the host's block size: a
// single-precision ramp would round k x increment by up to a step of the largest value, far more
// late in a long block than early in a short one.
inline double phaseRamp(double start, double increment, float* out, size_t n) noexcept
{
    // 32-bit whole cycles convert in vector registers; a block's phases stay far below 2^31 cycles
    // for any increment below a hundred thousand cycles per sample.
    for (size_t k = 0; k < n; ++k)
    {
        const double cycles = start + (double) (int32_t) k * increment;
        out[k] = (float) (cycles - (double) (int32_t) cycles);
    }
    return wrapPhase(start + (double) n * increment);
}
} // namespace KrelixDSP
