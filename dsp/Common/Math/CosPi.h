#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace KrelixDSP
{
namespace CosPiDetail
{
// 1.5 x 2^23: adding it rounds a float of magnitude below 2^22 to the nearest integer (in the
// default rounding mode), which then sits in the sum's last mantissa bits.
constexpr float roundingShift = 12582912.0f;

// cos(pi r) = 1 + c1 r^2 + c2 r^4 + c3 r^6 + c4 r^8 on r in [-1/2, 1/2]: a minimax fit in r^2
// with the constant held at exactly 1, so that a full-scale sample never exceeds 1.
constexpr float c1 = -4.93479552f, c2 = 4.05845153f, c3 = -1.33209542f, c4 = 0.220084349f;

// scale, negated when the integer that `shifted` holds in its last bit is odd.
inline float negateIfOdd(float scale, float shifted) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    // In the vector registers: a round trip through the integer ones would add to the latency
    // (a broadcast, unlike _mm_set_ss, takes no such trip to clear the upper lanes).
    const __m128i bit = _mm_slli_epi32(_mm_castps_si128(_mm_set1_ps(shifted)), 31);
    return _mm_cvtss_f32(_mm_xor_ps(_mm_set1_ps(scale), _mm_castsi128_ps(bit)));
#else
    std::uint32_t shiftedBits, scaleBits;
    std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
    std::memcpy(&scaleBits, &scale, sizeof scaleBits);
    scaleBits ^= shiftedBits << 31;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return scale;
#endif
}
} // namespace CosPiDetail

// scale x cos(pi x) for x in half cycles, |x| < 2^22: within 3e-7 x |scale| of the true value,
// and never beyond |scale|. Made for one-sample recursions (an oscillator fed back into its own
// phase), where the latency from x to the result is the whole cost: a half-cycle argument needs
// no scaling, the reduction is one rounding, the sign of cos(pi (k + r)) = (-1)^k cos(pi r) goes
// onto the scale while the polynomial is still being evaluated, and the scale enters every term,
// so no multiplication follows the sum.
inline float scaledCosPi(float x, float scale) noexcept
{
    using namespace CosPiDetail;
    const float shifted = x + roundingShift;
    const float r = x - (shifted - roundingShift); // in [-1/2, 1/2]
    const float s = negateIfOdd(scale, shifted);
    const float r2 = r * r;
    const float r4 = r2 * r2;
    // A tree rather than Horner's chain: the r^8 term is four multiplications deep, the rest less.
    const float low = s + (s * c1) * r2;
    const float middle = (s * c2) * r4 + ((s * c3) * r2) * r4;
    const float high = ((s * c4) * r4) * r4;
    return (low + middle) + high;
}

inline float cosPi(float x) noexcept { return scaledCosPi(x, 1.0f); }
} // namespace KrelixDSP
