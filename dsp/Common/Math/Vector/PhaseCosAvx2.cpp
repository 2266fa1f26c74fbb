#include "dsp/Common/Math/Vector/VectorKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#if !defined(__AVX2__) || defined(__FMA__)
#error "This unit must be compiled with -mavx2 and without -mfma."
#endif

#include <immintrin.h>
#include <sleef.h>

// The AVX2 set's phaseCos. Without FMA in this unit the compiler cannot fuse a product into the
// sum that follows it, so every operation rounds as in the separate loops whose bits it gives.
// Nothing here may be an inline function or template shared with other units (see
// VectorKernelsAvx2.cpp).
namespace
{
__m256 phaseCos8(__m256 index, __m256 start, __m256 step, __m256 scale, __m256 radians, const __m256* modulation)
{
    const __m256 x = _mm256_mul_ps(_mm256_add_ps(start, _mm256_mul_ps(index, step)), scale);
    // x less its whole cycles; truncation keeps the sign of a zero as the portable loop does.
    const __m256 phase = _mm256_sub_ps(x, _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    const __m256 angle = modulation != nullptr ? _mm256_mul_ps(_mm256_add_ps(phase, *modulation), radians)
                                               : _mm256_mul_ps(phase, radians);
    return Sleef_cosf8_u35avx2(angle);
}
} // namespace

void VectorKernels::phaseCosAvx2(float start, float step, float scale, const float* modulation, float radians,
                                 float* out, size_t n)
{
    const __m256 startV = _mm256_set1_ps(start), stepV = _mm256_set1_ps(step), scaleV = _mm256_set1_ps(scale),
                 radiansV = _mm256_set1_ps(radians);
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 index = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32((int) i), first));
        __m256 m;
        if (modulation != nullptr)
            m = _mm256_loadu_ps(modulation + i);
        _mm256_storeu_ps(out + i, phaseCos8(index, startV, stepV, scaleV, radiansV, modulation != nullptr ? &m : nullptr));
    }
    if (i < n)
    {
        // Masked loads and stores touch nothing past n.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), first);
        const __m256 index = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32((int) i), first));
        __m256 m;
        if (modulation != nullptr)
            m = _mm256_maskload_ps(modulation + i, lanes);
        _mm256_maskstore_ps(out + i, lanes,
                            phaseCos8(index, startV, stepV, scaleV, radiansV, modulation != nullptr ? &m : nullptr));
    }
}

#endif
