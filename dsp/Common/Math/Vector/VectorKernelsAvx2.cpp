#include "dsp/Common/Math/Vector/VectorKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#if !defined(__AVX2__) || !defined(__FMA__)
#error "This unit must be compiled with -mavx2 -mfma (and only this unit)."
#endif

#include "dsp/Common/Math/Vector/PowKernel.h"

#include <immintrin.h>
#include <sleef.h>

// Chosen at run time only on processors with AVX2 and FMA. Nothing in this unit may be an inline
// function or template shared with other units (no C++ library templates either): the linker
// keeps one copy of such code, and it could keep this AVX2 one for callers on any processor.
namespace
{
template <auto F>
void unary(const float* a, float* out, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, F(_mm256_loadu_ps(a + i)));
    if (i < n)
    {
        // Masked load and store touch nothing past n; masked-off lanes compute f(1), harmless
        // for every function here.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 x = _mm256_blendv_ps(_mm256_set1_ps(1.0f), _mm256_maskload_ps(a + i, lanes), _mm256_castsi256_ps(lanes));
        _mm256_maskstore_ps(out + i, lanes, F(x));
    }
}

__m256 squareRoot8(__m256 x) { return _mm256_sqrt_ps(x); }
} // namespace

// The products round alone: the first goes into the library's exp, and nothing is added to the
// second, so no contraction can fuse them.
void VectorKernels::scaledExpAvx2(const float* a, float inScale, float outScale, float* out, size_t n)
{
    const __m256 in = _mm256_set1_ps(inScale), scale = _mm256_set1_ps(outScale);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, _mm256_mul_ps(Sleef_expf8_u10avx2(_mm256_mul_ps(_mm256_loadu_ps(a + i), in)), scale));
    if (i < n)
    {
        // As in unary: masked-off lanes work on 1, harmlessly.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 x = _mm256_blendv_ps(_mm256_set1_ps(1.0f), _mm256_maskload_ps(a + i, lanes), _mm256_castsi256_ps(lanes));
        _mm256_maskstore_ps(out + i, lanes, _mm256_mul_ps(Sleef_expf8_u10avx2(_mm256_mul_ps(x, in)), scale));
    }
}

// The 3.5-ulp variants where SLEEF has them, as in the SSE2 set.
const VectorKernels VectorKernels::avx2Set = {
    "avx2",
    unary<Sleef_cosf8_u35avx2>, unary<Sleef_sinf8_u35avx2>, tanhAvx2, unary<Sleef_atanf8_u35avx2>,
    unary<Sleef_expf8_u10avx2>, unary<Sleef_logf8_u35avx2>, unary<Sleef_log10f8_u10avx2>, unary<squareRoot8>,
    PowKernel<8>::pow, PowKernel<8>::pow_s, phaseCosAvx2, phaseCosMovingAvx2, scaledTanhAvx2,
    tanhCurveAvx2, scaledExpAvx2,
};

#endif
