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
double phaseRamp(double start, double increment, float* out, size_t n) noexcept;
} // namespace KrelixDSP
