#include "dsp/Common/Math/Vector/VectorKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#if !defined(__AVX2__) || !defined(__FMA__)
#error "This unit must be compiled with -mavx2 -mfma -ffp-contract=off."
#endif

#include <immintrin.h>

// The AVX2 set's tanh, compiled with contraction off like the phase cosine pass: the only fused
// operations are those written out. Nothing here may be an inline function or template shared
// with other units (see VectorKernelsAvx2.cpp).
namespace
{
// Sleef_tanhf8_u35avx2 (SLEEF 3.5), operation for operation and constant for constant, so that it
// gives the library's bits for every input: inline, the polynomials of neighbouring vectors
// overlap where calls would wait on each other. tanh |x| = e / (2 + e) with e = expm1(2 |x|),
// 1 past 8.664..., the sign put back last and NaN kept.
[[gnu::always_inline]] inline __m256 tanh8(__m256 x)
{
    const __m256 magnitude = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    const __m256 d = _mm256_add_ps(magnitude, magnitude);
    // expm1(d): d less q ln 2 in two parts, a polynomial, then 2^q in two halves.
    const __m256i q = _mm256_cvtps_epi32(_mm256_mul_ps(d, _mm256_set1_ps(0x1.715476p+0f)));
    const __m256 qf = _mm256_cvtepi32_ps(q);
    __m256 s = _mm256_fmadd_ps(qf, _mm256_set1_ps(-0x1.62e4p-1f), d);
    s = _mm256_fmadd_ps(qf, _mm256_set1_ps(-0x1.7f7d1cp-20f), s);
    const __m256 s2 = _mm256_mul_ps(s, s);
    const __m256 s4 = _mm256_mul_ps(s2, s2);
    const __m256 high = _mm256_fmadd_ps(s, _mm256_set1_ps(0x1.a057b4p-13f), _mm256_set1_ps(0x1.6d2d92p-10f));
    const __m256 middle = _mm256_fmadd_ps(s, _mm256_set1_ps(0x1.11114cp-7f), _mm256_set1_ps(0x1.5554f4p-5f));
    __m256 u = _mm256_fmadd_ps(s, _mm256_set1_ps(0x1.555556p-3f), _mm256_set1_ps(0.5f));
    u = _mm256_fmadd_ps(s2, middle, u);
    u = _mm256_fmadd_ps(s4, high, u);
    u = _mm256_fmadd_ps(s2, u, s);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i oneBits = _mm256_set1_epi32(0x3f800000);
    const __m256i half = _mm256_srai_epi32(q, 1);
    const __m256 first = _mm256_castsi256_ps(_mm256_add_epi32(_mm256_slli_epi32(half, 23), oneBits));
    const __m256 second = _mm256_castsi256_ps(_mm256_add_epi32(_mm256_slli_epi32(_mm256_sub_epi32(q, half), 23), oneBits));
    const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(first, _mm256_add_ps(u, one)), second),
                                        _mm256_set1_ps(-1.0f));
    const __m256 qZero = _mm256_castsi256_ps(_mm256_cmpeq_epi32(q, _mm256_setzero_si256()));
    const __m256 e = _mm256_blendv_ps(scaled, u, qZero);
    __m256 y = _mm256_div_ps(e, _mm256_add_ps(e, _mm256_set1_ps(2.0f)));
    const __m256 zero = _mm256_setzero_ps();
    const __m256 saturated = _mm256_or_ps(_mm256_cmp_ps(_mm256_set1_ps(0x1.154246p+3f), magnitude, _CMP_LT_OS),
                                          _mm256_cmp_ps(y, zero, _CMP_UNORD_Q));
    y = _mm256_blendv_ps(y, one, saturated);
    y = _mm256_xor_ps(_mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32((int) 0x80000000u))), y);
    return _mm256_or_ps(_mm256_cmp_ps(x, zero, _CMP_UNORD_Q), y);
}
// f of eight samples at a time, two side by side while they fill both.
template <class F>
[[gnu::always_inline]] inline void eachEight(const float* a, float* out, size_t n, F f)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m256 x = f(_mm256_loadu_ps(a + i)), y = f(_mm256_loadu_ps(a + i + 8));
        _mm256_storeu_ps(out + i, x);
        _mm256_storeu_ps(out + i + 8, y);
    }
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; i < n; i += 8)
    {
        // Masked loads and stores touch nothing past n; the lanes past it work on zeros.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), first);
        _mm256_maskstore_ps(out + i, lanes, f(_mm256_maskload_ps(a + i, lanes)));
    }
}
} // namespace

void VectorKernels::tanhAvx2(const float* a, float* out, size_t n) { eachEight(a, out, n, tanh8); }

void VectorKernels::scaledTanhAvx2(const float* a, float scale, float divisor, float* out, size_t n)
{
    // mul_s, tanh and div_s, each rounding as its own pass does.
    const __m256 s = _mm256_set1_ps(scale), d = _mm256_set1_ps(divisor);
    eachEight(a, out, n, [s, d](__m256 x) { return _mm256_div_ps(tanh8(_mm256_mul_ps(x, s)), d); });
}

void VectorKernels::tanhCurveAvx2(const float* a, const float* strength, float* out, size_t n)
{
    // mul_s_add_s, mul, tanh twice and div, each rounding as its own pass does; the two tanh of a
    // sample overlap.
    const __m256 ten = _mm256_set1_ps(10.0f), half = _mm256_set1_ps(0.5f);
    auto curve = [&](__m256 x, __m256 s) {
        const __m256 k = _mm256_add_ps(_mm256_mul_ps(s, ten), half);
        return _mm256_div_ps(tanh8(_mm256_mul_ps(x, k)), tanh8(k));
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, curve(_mm256_loadu_ps(a + i), _mm256_loadu_ps(strength + i)));
    if (i < n)
    {
        // Masked loads and stores touch nothing past n; the lanes past it work on zeros.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        _mm256_maskstore_ps(out + i, lanes, curve(_mm256_maskload_ps(a + i, lanes), _mm256_maskload_ps(strength + i, lanes)));
    }
}

#endif
