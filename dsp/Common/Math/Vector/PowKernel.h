#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <math.h>

// base^exponent, written once in GCC/Clang vector extensions and compiled by each x86 unit with
// its own flags and register width (Lanes floats: 4 for SSE2, 8 for AVX2). Everything sits in an
// anonymous namespace: a shared inline definition would let the linker keep the AVX2 copy for
// every caller, which faults on older processors. For the same reason this code calls no C++
// library template, only builtins, intrinsics and C functions.
//
// Why not SLEEF: its single-precision pow carries double-float intermediates and is slower than
// the C library's plain loop. Here x = 2^e m, and y log2(x) = y e + y log2(m) is split into
// integer and fractional parts without error: y is cut into its top 16 and its low 8 significant
// bits, so with |e| <= 128 both parts of y e are exact products, and the fractional parts left
// over add up to |f| <= 2. So single-precision rounding never touches the integer part, which
// would otherwise cost up to 1e-6 of relative error.
//
// Lanes outside the fast path (base negative, -0, subnormal, infinite or NaN; exponent NaN or
// beyond +-256) go through the C library's powf, so every IEEE special case matches std::pow.
namespace
{
// Spelled out per width: GCC ignores a vector_size that depends on a template parameter.
template <int Lanes>
struct PowVectors;

template <>
struct PowVectors<4>
{
    typedef float F __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
    static bool all(I mask) noexcept { return _mm_movemask_epi8((__m128i) mask) == 0xffff; }
};

#if defined(__AVX2__)
template <>
struct PowVectors<8>
{
    typedef float F __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
    static bool all(I mask) noexcept { return _mm256_testc_si256((__m256i) mask, _mm256_set1_epi32(-1)) != 0; }
};
#endif

template <int Lanes>
class PowKernel
{
public:
    static void pow(const float* base, const float* exponents, float* out, size_t n) noexcept
    {
        run(base, [exponents](size_t i) { F y; memcpy(&y, exponents + i, sizeof y); return y; },
            [exponents](size_t i) { return exponents[i]; }, out, n);
    }

    static void pow_s(const float* base, float exponent, float* out, size_t n) noexcept
    {
        const F y = F {} + exponent;
        run(base, [y](size_t) { return y; }, [exponent](size_t) { return exponent; }, out, n);
    }

private:
    using F = typename PowVectors<Lanes>::F;
    using I = typename PowVectors<Lanes>::I;

    template <typename Exponents, typename Exponent>
    static void run(const float* base, Exponents exponents, Exponent exponent, float* out, size_t n) noexcept
    {
        // The special lanes need a call to powf, and a call anywhere in the loop makes the
        // compiler keep the constants in memory instead of registers (a quarter of the time). So
        // a quick scan decides first whether the block needs that loop at all.
        const size_t whole = n - n % Lanes;
        I handled = I {} - 1;
        for (size_t i = 0; i < whole; i += Lanes)
        {
            F x;
            memcpy(&x, base + i, sizeof x);
            handled &= fastPath(x, exponents(i));
        }
        if (PowVectors<Lanes>::all(handled))
            for (size_t i = 0; i < whole; i += Lanes)
            {
                F x;
                memcpy(&x, base + i, sizeof x);
                const F r = compute(x, exponents(i));
                memcpy(out + i, &r, sizeof r);
            }
        else
            for (size_t i = 0; i < whole; i += Lanes)
            {
                F x;
                memcpy(&x, base + i, sizeof x);
                const F y = exponents(i);
                F r = compute(x, y);
                fixSpecialLanes(x, y, r);
                memcpy(out + i, &r, sizeof r);
            }

        if (whole < n)
        {
            // The padding (1^1) is harmless; nothing past n is read or written.
            F x = F {} + 1.0f, y = x;
            for (size_t k = 0; whole + k < n; ++k)
            {
                x[k] = base[whole + k];
                y[k] = exponent(whole + k);
            }
            F r = compute(x, y);
            fixSpecialLanes(x, y, r);
            for (size_t k = 0; whole + k < n; ++k)
                out[whole + k] = r[k];
        }
    }

    // Lanes that compute() gets right: positive normal bases with |y| <= 256, and +0 with any
    // y but NaN.
    static I fastPath(F x, F y) noexcept
    {
        const F absY = (F) ((I) y & 0x7fffffff);
        return ((x >= FLT_MIN) & (x <= FLT_MAX) & (absY <= 256.0f)) | (((I) x == 0) & (y == y));
    }

    static void fixSpecialLanes(F x, F y, F& r) noexcept
    {
        const I handled = fastPath(x, y);
        if (!PowVectors<Lanes>::all(handled))
            for (int lane = 0; lane < Lanes; ++lane)
                if (handled[lane] == 0)
                    r[lane] = powf(x[lane], y[lane]);
    }

    // Nearest integer for |v| < 2^22: adding 1.5 * 2^23 pushes the fraction out of the mantissa.
    static F roundToInteger(F v) noexcept { return (v + 12582912.0f) - 12582912.0f; }

    static F compute(F x, F y) noexcept
    {
        const I bits = (I) x;

        // x = 2^e m with m in [sqrt(1/2), sqrt(2)), where the series below converges fast:
        // subtracting the bits of sqrt(1/2) carries into the exponent exactly when m >= sqrt(2).
        const I shifted = (bits - 0x3f3504f3) >> 23;
        const F m = (F) (bits - (shifted << 23));
        const F e = __builtin_convertvector(shifted, F);

        // log2(m) = 2 atanh(s) / ln 2 with s = (m - 1) / (m + 1), |s| <= 0.1716: a minimax
        // cubic in s^2 for the series leaves 3e-10.
        const F s = (m - 1.0f) / (m + 1.0f);
        const F t = s * s;
        const F log2m = s * (((t * 0.43174834f + 0.57671383f) * t + 0.96179885f) * t + 2.88539008f);

        // y log2(x) = k + g, k an integer, |g| <= 0.5. With |y| <= 256 the low part b stays
        // below 1 and |a| below 2^22, where roundToInteger works.
        const F yHigh = (F) ((I) y & (int32_t) 0xffffff00);
        const F a = yHigh * e;
        const F b = (y - yHigh) * e;
        const F c = y * log2m;
        const F ka = roundToInteger(a), kc = roundToInteger(c);
        const F sum = ((a - ka) + b) + (c - kc);
        const F kSum = roundToInteger(sum);
        const F g = sum - kSum;
        const F k = ka + (kc + kSum);

        // 2^g = 1 + g P(g), a minimax fit over |g| <= 0.5 with 2e-9 relative error.
        F p = g * 1.535336188319500e-4f + 1.339887440266574e-3f;
        p = p * g + 9.618437357674640e-3f;
        p = p * g + 5.550332471162809e-2f;
        p = p * g + 2.402264791363012e-1f;
        p = p * g + 6.931472028550421e-1f;
        p = p * g + 1.0f;

        // 2^k in two normal halves, so that a subnormal result is rounded once, at the end.
        // Beyond -160..130 the float result is 0 or infinity anyway.
        I ki = __builtin_convertvector(k, I);
        ki = ki > -160 ? ki : -160;
        ki = ki < 130 ? ki : 130;
        const I k1 = ki >> 1;
        const I k2 = ki - k1;
        const F result = (p * (F) ((k1 + 127) << 23)) * (F) ((k2 + 127) << 23);

        // pow(+0, y): 0 for y > 0, 1 for y == 0, infinity for y < 0.
        const F atZero = y > 0.0f ? F {} : y == 0.0f ? F {} + 1.0f : F {} + HUGE_VALF;
        return bits == 0 ? atZero : result;
    }
};
} // namespace
