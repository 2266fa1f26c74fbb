#include "dsp/Common/Math/Vector/VectorKernels.h"

#if defined(__x86_64__) || defined(_M_X64)

#if !defined(__AVX2__) || !defined(__FMA__)
#error "This unit must be compiled with -mavx2 -mfma -ffp-contract=off."
#endif

#include <cstdint>
#include <immintrin.h>
#include <sleef.h>

// The AVX2 set's phaseCos. The unit is compiled with contraction off, so the compiler fuses no
// product into the sum that follows it: every operation rounds as in the separate loops whose
// bits it gives, and the only fused operations are the cosine's own, written out below. Nothing
// here may be an inline function or template shared with other units (see VectorKernelsAvx2.cpp).
namespace
{
// Sleef_cosf8_u35avx2 (SLEEF 3.5) for arguments below 125 in magnitude, operation for operation
// and constant for constant, so that it gives the library's bits: inline, the polynomials of
// neighbouring vectors overlap where calls would wait on each other. A vector with any lane
// beyond goes to the library, which tells its paths apart by the same test.
[[gnu::always_inline]] inline bool isShort(__m256 d)
{
    const __m256 magnitude = _mm256_and_ps(d, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    return _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(125.0f), _CMP_LT_OS)) == 0xff;
}

[[gnu::always_inline]] inline __m256 shortCosine(__m256 d)
{
    // The odd multiple of pi / 2 nearest the argument, taken off in three parts.
    const __m256 cycles = _mm256_add_ps(_mm256_mul_ps(d, _mm256_set1_ps(0x1.45f306p-2f)), _mm256_set1_ps(-0.5f));
    __m256i q = _mm256_cvtps_epi32(cycles);
    q = _mm256_or_si256(_mm256_add_epi32(q, q), _mm256_set1_epi32(1));
    const __m256 u = _mm256_cvtepi32_ps(q);
    d = _mm256_fmadd_ps(u, _mm256_set1_ps(-0x1.921cp+0f), d);
    d = _mm256_fmadd_ps(u, _mm256_set1_ps(-0x1.daa0p-15f), d);
    d = _mm256_fmadd_ps(u, _mm256_set1_ps(-0x1.10b462p-30f), d);
    const __m256 s = _mm256_mul_ps(d, d);
    const __m256i even = _mm256_cmpeq_epi32(_mm256_and_si256(q, _mm256_set1_epi32(2)), _mm256_setzero_si256());
    d = _mm256_xor_ps(d, _mm256_castsi256_ps(_mm256_and_si256(even, _mm256_set1_epi32((int) 0x80000000u))));
    __m256 p = _mm256_fmadd_ps(s, _mm256_set1_ps(0x1.5e150ep-19f), _mm256_set1_ps(-0x1.9f75d6p-13f));
    p = _mm256_fmadd_ps(s, p, _mm256_set1_ps(0x1.110eeep-7f));
    p = _mm256_fmadd_ps(s, p, _mm256_set1_ps(-0x1.55554cp-3f));
    return _mm256_add_ps(_mm256_mul_ps(s, _mm256_mul_ps(p, d)), d);
}

[[gnu::always_inline]] inline __m256 cosine(__m256 d) { return isShort(d) ? shortCosine(d) : Sleef_cosf8_u35avx2(d); }

// Two vectors at once, their polynomials side by side where both are short.
[[gnu::always_inline]] inline void cosines(__m256& a, __m256& b)
{
    if (isShort(a) && isShort(b))
    {
        a = shortCosine(a);
        b = shortCosine(b);
        return;
    }
    a = cosine(a);
    b = cosine(b);
}

// KrelixDSP::phaseRamp's phase of four samples: start + index x increment less its whole cycles
// (truncated through int32), in float.
__m128 rampPhase4(__m128i index, __m256d start, __m256d increment)
{
    const __m256d cycles = _mm256_add_pd(start, _mm256_mul_pd(_mm256_cvtepi32_pd(index), increment));
    const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(cycles));
    return _mm256_cvtpd_ps(_mm256_sub_pd(cycles, whole));
}

// The angle phaseCos takes the cosine of, for eight samples.
__m256 phaseAngle8(__m256i index, __m256d start, __m256d increment, __m256 radians, const __m256* modulation)
{
    const __m256 ramp = _mm256_setr_m128(rampPhase4(_mm256_castsi256_si128(index), start, increment),
                                         rampPhase4(_mm256_extracti128_si256(index, 1), start, increment));
    // frac: a phase that rounded up to a whole cycle becomes 0; truncation keeps the sign of a
    // zero as the portable loop does.
    const __m256 phase = _mm256_sub_ps(ramp, _mm256_round_ps(ramp, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    return modulation != nullptr ? _mm256_mul_ps(_mm256_add_ps(phase, *modulation), radians)
                                 : _mm256_mul_ps(phase, radians);
}

// [a, a + b, a + b + c, a + b + c + d] for v = [a, b, c, d], for sums that do not round.
__m256d sumsThrough(__m256d v)
{
    const __m256d x = _mm256_add_pd(v, _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_setzero_pd(), 0x1));
    return _mm256_add_pd(x, _mm256_permute2f128_pd(x, x, 0x08));
}

// Phasor's phase of four samples, wrapPhase(origin + sum x perSample), in float. Its whole cycles
// go through int64; truncating in place takes the same cycles off (the phases stay below 2^31
// cycles), and where a zero's sign differs, frac in shapedAngle makes both +0.
__m128 wrappedPhase4(__m256d sums, __m256d origin, __m256d perSample)
{
    const __m256d cycles = _mm256_add_pd(origin, _mm256_mul_pd(sums, perSample));
    return _mm256_cvtpd_ps(_mm256_sub_pd(cycles, _mm256_round_pd(cycles, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)));
}

// frac, the modulation and the radians of eight phases, as phaseAngle8 takes them.
__m256 shapedAngle(__m256 ramp, __m256 radians, const __m256* modulation)
{
    const __m256 phase = _mm256_sub_ps(ramp, _mm256_round_ps(ramp, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    return modulation != nullptr ? _mm256_mul_ps(_mm256_add_ps(phase, *modulation), radians)
                                 : _mm256_mul_ps(phase, radians);
}

// Whether the n frequencies move (not every one has the first's bits) and no running sum of them
// (nor of any run of them) can round in double: all are multiples of the smallest one's last
// place, and the sums stay below 2^53 of those places. The phases must stay below 2^31 cycles as
// well. One pass over the block answers both.
bool movesWithExactSums(const float* frequency, size_t n, double perSample, const float* scale)
{
    // On magnitudes' bits, the order of non-negative floats is that of their bits as integers, and
    // an infinity or NaN has bits from the infinity's up. A zero less one wraps to the largest
    // unsigned value, so the smallest of the bits less one skips the zeros.
    const __m256i magnitudeMask = _mm256_set1_epi32(0x7fffffff), one = _mm256_set1_epi32(1);
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    float firstFrequency = frequency[0];
    if (scale != nullptr)
        firstFrequency *= *scale;
    int firstValue = 0;
    __builtin_memcpy(&firstValue, &firstFrequency, sizeof firstValue);
    const __m256i firstBits = _mm256_set1_epi32(firstValue);
    // The frequencies as the pass sums them: scaled where they are.
    auto load = [&](size_t i, __m256i lanes, bool whole) {
        __m256 f = whole ? _mm256_loadu_ps(frequency + i) : _mm256_maskload_ps(frequency + i, lanes);
        if (scale != nullptr)
            f = _mm256_mul_ps(f, _mm256_set1_ps(*scale));
        return _mm256_castps_si256(f);
    };
    __m256i largest = _mm256_setzero_si256(), smallestLessOne = _mm256_set1_epi32(-1);
    __m256i differences = _mm256_setzero_si256();
    auto take = [&](__m256i bits, __m256i lanes) {
        const __m256i magnitude = _mm256_and_si256(bits, magnitudeMask);
        largest = _mm256_max_epi32(largest, magnitude);
        smallestLessOne = _mm256_min_epu32(smallestLessOne, _mm256_sub_epi32(magnitude, one));
        differences = _mm256_or_si256(differences, _mm256_and_si256(_mm256_xor_si256(bits, firstBits), lanes));
    };
    const __m256i all = _mm256_set1_epi32(-1);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        take(load(i, all, true), all);
    if (i < n)
    {
        // The lanes past n load zeros (scaled: zeros of the scale's sign), which change neither
        // bound, and count as no difference.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), first);
        take(load(i, lanes, false), lanes);
    }
    // A held frequency is the phasor's steady ramp, whose bits this pass does not give.
    if (_mm256_testz_si256(differences, differences))
        return false;
    uint32_t most[8], least[8];
    _mm256_storeu_si256((__m256i*) most, largest);
    _mm256_storeu_si256((__m256i*) least, smallestLessOne);
    uint32_t highBits = 0, lowLessOne = 0xffffffffu;
    for (int k = 0; k < 8; ++k)
    {
        highBits = most[k] > highBits ? most[k] : highBits;
        lowLessOne = least[k] < lowLessOne ? least[k] : lowLessOne;
    }
    if (highBits >= 0x7f800000u)
        return false;
    float high = 0.0f, low = __builtin_inff();
    __builtin_memcpy(&high, &highBits, sizeof high);
    if (lowLessOne != 0xffffffffu)
    {
        const uint32_t lowBits = lowLessOne + 1;
        __builtin_memcpy(&low, &lowBits, sizeof low);
    }
    const double bound = (double) n * (double) high;
    if (!(bound * perSample < 1.0e9))
        return false;
    if (low == __builtin_inff())
        return true; // every frequency is 0
    uint32_t bits = 0;
    __builtin_memcpy(&bits, &low, sizeof bits);
    const int field = (int) ((bits >> 23) & 0xff);
    // The last place of the smallest is 2^(exponent - 23); a subnormal's is that of the smallest normal.
    const int exponent = (field == 0 ? 1 : field) - 127;
    return bound < __builtin_ldexp(1.0, exponent + 30);
}

// The cosines of n samples' angles, two vectors side by side while they fill both, times gain
// where there is one. angles(i, lanes, whole) gives the angles of the eight samples from i on
// (the lanes of lanes only unless whole) and is called in the order of i.
template <class Angles>
[[gnu::always_inline]] inline void writeCosines(Angles& angles, float* out, size_t n, const float* gain = nullptr)
{
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i all = _mm256_set1_epi32(-1);
    const __m256 gainV = _mm256_set1_ps(gain != nullptr ? *gain : 1.0f);
    auto scaled = [&](__m256 c) { return gain != nullptr ? _mm256_mul_ps(c, gainV) : c; };
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        __m256 a = angles(i, all, true), b = angles(i + 8, all, true);
        cosines(a, b);
        _mm256_storeu_ps(out + i, scaled(a));
        _mm256_storeu_ps(out + i + 8, scaled(b));
    }
    for (; i < n; i += 8)
    {
        // Masked loads and stores touch nothing past n.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32((int) (n - i)), first);
        _mm256_maskstore_ps(out + i, lanes, scaled(cosine(angles(i, lanes, false))));
    }
}
} // namespace

namespace
{
template <bool Scaled>
bool movingPhaseCosines(double& phase, double perSample, const float* frequency, const float* modulation,
                        float radians, float* out, size_t n, const VectorKernels::MovingScales& scales)
{
    // Sums taken four at a time give the serial sums only where no sum rounds.
    if (n == 0 || !movesWithExactSums(frequency, n, perSample, Scaled ? &scales.frequencyScale : nullptr))
        return false;
    const __m256 frequencyScale = _mm256_set1_ps(scales.frequencyScale);
    const __m256d origin = _mm256_set1_pd(phase), perSampleV = _mm256_set1_pd(perSample);
    const __m256 radiansV = _mm256_set1_ps(radians);
    __m256d carry = _mm256_setzero_pd(); // the sum of the frequencies before the samples
    // The angles of eight samples from i on; the lanes past n sum zeros.
    auto angles = [&](size_t i, __m256i lanes, bool whole) {
        // Whole vectors widen each half as it is loaded (scaled on the way), which spares the
        // shuffle unit the split of a vector of eight.
        __m256d low, high;
        if (whole)
        {
            __m128 l = _mm_loadu_ps(frequency + i), h = _mm_loadu_ps(frequency + i + 4);
            if (Scaled)
            {
                l = _mm_mul_ps(l, _mm256_castps256_ps128(frequencyScale));
                h = _mm_mul_ps(h, _mm256_castps256_ps128(frequencyScale));
            }
            low = _mm256_cvtps_pd(l);
            high = _mm256_cvtps_pd(h);
        }
        else
        {
            __m256 f = _mm256_maskload_ps(frequency + i, lanes);
            if (Scaled)
                f = _mm256_mul_ps(f, frequencyScale);
            low = _mm256_cvtps_pd(_mm256_castps256_ps128(f));
            high = _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1));
        }
        // Every sum is exact (sumsAreExact), so any grouping of them gives the serial sums' bits:
        // the running sums within each half come first, and the carry waits on one addition.
        const __m256d lowThrough = sumsThrough(low), highThrough = sumsThrough(high);
        const __m256d lowTotal = _mm256_permute4x64_pd(lowThrough, _MM_SHUFFLE(3, 3, 3, 3));
        const __m256d beforeLow = _mm256_add_pd(carry, _mm256_sub_pd(lowThrough, low));
        const __m256d beforeHigh = _mm256_add_pd(_mm256_add_pd(carry, lowTotal), _mm256_sub_pd(highThrough, high));
        carry = _mm256_add_pd(_mm256_add_pd(carry, lowTotal), _mm256_permute4x64_pd(highThrough, _MM_SHUFFLE(3, 3, 3, 3)));
        const __m256 ramp = _mm256_setr_m128(wrappedPhase4(beforeLow, origin, perSampleV),
                                             wrappedPhase4(beforeHigh, origin, perSampleV));
        __m256 m;
        if (modulation != nullptr)
            m = whole ? _mm256_loadu_ps(modulation + i) : _mm256_maskload_ps(modulation + i, lanes);
        return shapedAngle(ramp, radiansV, modulation != nullptr ? &m : nullptr);
    };
    writeCosines(angles, out, n, Scaled ? &scales.gain : nullptr);
    const double end = phase + _mm256_cvtsd_f64(carry) * perSample;
    phase = end - (double) (int64_t) end;
    return true;
}
} // namespace

bool VectorKernels::phaseCosMovingAvx2(double& phase, double perSample, const float* frequency,
                                       const float* modulation, float radians, float* out, size_t n,
                                       const MovingScales* scales)
{
    if (scales != nullptr)
        return movingPhaseCosines<true>(phase, perSample, frequency, modulation, radians, out, n, *scales);
    return movingPhaseCosines<false>(phase, perSample, frequency, modulation, radians, out, n, MovingScales {});
}

void VectorKernels::phaseCosAvx2(double start, double increment, const float* modulation, float radians, float* out,
                                 size_t n)
{
    const __m256d startV = _mm256_set1_pd(start), incrementV = _mm256_set1_pd(increment);
    const __m256 radiansV = _mm256_set1_ps(radians);
    const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    auto angles = [&](size_t i, __m256i lanes, bool whole) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32((int) i), first);
        __m256 m;
        if (modulation != nullptr)
            m = whole ? _mm256_loadu_ps(modulation + i) : _mm256_maskload_ps(modulation + i, lanes);
        return phaseAngle8(index, startV, incrementV, radiansV, modulation != nullptr ? &m : nullptr);
    };
    writeCosines(angles, out, n);
}

#endif
