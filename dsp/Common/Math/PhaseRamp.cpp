#include "dsp/Common/Math/PhaseRamp.h"

#include "dsp/Common/Math/Vector/WideLoop.h"

namespace KrelixDSP
{
// Every LFO and held-pitch phasor takes its ramp here each block: built wide where the processor
// has AVX2, four doubles a step, with the same operations and so the same bits.
SPRAX_WIDE_LOOP double phaseRamp(double start, double increment, float* out, size_t n) noexcept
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
