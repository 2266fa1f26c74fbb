#include "dsp/Common/Math/Vector/VectorKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#include "dsp/Common/Math/Vector/PowKernel.h"

#include <emmintrin.h>
#include <sleef.h>

// The baseline every x86-64 processor runs. SLEEF's four-lane entry points pick SSE2, SSE4.1 or
// 128-bit AVX2 code themselves. The 3.5-ulp variants are used wherever SLEEF has them: their
// error (below 4.2e-7 relative) is far under what a listener or a parameter curve can tell, and
// they are about twice as fast as the 1-ulp ones.
namespace
{
template <auto F>
void unary(const float* a, float* out, size_t n)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, F(_mm_loadu_ps(a + i)));
    if (i < n)
    {
        // The tail goes through a padded copy so that nothing past n is read or written; the
        // padding is 1, a harmless argument for every function here.
        alignas(16) float lanes[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (size_t k = 0; i + k < n; ++k)
            lanes[k] = a[i + k];
        _mm_store_ps(lanes, F(_mm_load_ps(lanes)));
        for (size_t k = 0; i + k < n; ++k)
            out[i + k] = lanes[k];
    }
}

__m128 squareRoot4(__m128 x) { return _mm_sqrt_ps(x); }
} // namespace

const VectorKernels VectorKernels::sse2Set = {
    "sse2",
    unary<Sleef_cosf4_u35>, unary<Sleef_sinf4_u35>, unary<Sleef_tanhf4_u35>, unary<Sleef_atanf4_u35>,
    unary<Sleef_expf4_u10>, unary<Sleef_logf4_u35>, unary<Sleef_log10f4_u10>, unary<squareRoot4>,
    PowKernel<4>::pow, PowKernel<4>::pow_s, nullptr, nullptr, nullptr, nullptr, nullptr,
};

#endif
