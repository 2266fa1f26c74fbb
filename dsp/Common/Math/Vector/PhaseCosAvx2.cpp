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
// KrelixDSP::phaseRamp's phase of four samples: start + index x increment less its whole cycles
// (truncated through int32), in float.
__m128 rampPhase4(__m128i index, __m256d start, __m256d increment)
{
    const __m256d cycles = _mm256_add_pd(start, _mm256_mul_pd(_mm256_cvtepi32_pd(index), increment));
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(cycles));
    return _mm256_cvtpd_ps(_mm256_sub_pd(cycles, whole));
}

__m256 phaseCos8(__m256i index, __m256d start, __m256d increment, __m256 radians, const __m256* modulation)
{
    const __m256 ramp = _mm256_setr_m128(rampPhase4(_mm256_castsi256_si128(index), start, increment),
                                         rampPhase4(_mm256_extracti128_si256(index, 1), start, increment));
    // frac: a phase that rounded up to a whole cycle becomes 0; truncation keeps the sign of a
    // zero as the portable loop does.
    const __m256 phase = _mm256_sub_ps(ramp, _mm256_round_ps(ramp, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    const __m256 angle = modulation != nullptr ? _mm256_mul_ps(_mm256_add_ps(phase, *modulation), radians)
                                               : _mm256_mul_ps(phase, radians);
    return Sleef_cosf8_u35avx2(angle);
}
} // namespace

void VectorKernels::phaseCosAvx2(double start, double increment, const float* modulation, float radians, float* out,
                                 size_t n)
{
    const __m256d startV = _mm256_set1_pd(start), incrementV = _mm256_set1_pd(increment);
    const __m256 radiansV = _mm256_set1_ps(radians);
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32((int) i), first);
        __m256 m;
        if (modulation != nullptr)
            m = _mm256_loadu_ps(modulation + i);
        _mm256_storeu_ps(out + i,
                         phaseCos8(index, startV, incrementV, radiansV, modulation != nullptr ? &m : nullptr));
    }
    if (i < n)
    {
        // Masked loads and stores touch nothing past n.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), first);
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32((int) i), first);
        __m256 m;
        if (modulation != nullptr)
            m = _mm256_maskload_ps(modulation + i, lanes);
        _mm256_maskstore_ps(out + i, lanes,
                            phaseCos8(index, startV, incrementV, radiansV, modulation != nullptr ? &m : nullptr));
    }
}

#endif
