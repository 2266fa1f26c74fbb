#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include "dsp/Common/Math/Vector/VectorKernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

// Plain loops written so that the compiler vectorises them at the baseline instruction set
// (checked with -fopt-info-vec); the transcendental functions and the square root go to the
// vector kernels chosen for this processor.

namespace
{
// Below 2^23 a float may have a fraction and fits an int32; at or above it is already whole (or
// infinite or NaN). The conversion runs on every element, never under a branch, which keeps the
// loops vectorisable; copysign keeps -0 for small negative values, as std::trunc does.
inline float truncate(float x)
{
    const bool fractional = std::fabs(x) < 8388608.0f;
    const float t = (float) (int32_t) (fractional ? x : 0.0f);
    return std::copysign(fractional ? t : x, x);
}

// Reductions are vectorised by hand: without fast-math the compiler keeps a float max or min
// reduction scalar. Four lanes of GCC/Clang vector extensions become one SSE or NEON register.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Float4 splat4(float v) { return Float4 {} + v; }

// NaN elements lose every comparison, so they are skipped.
inline float larger(float a, float m) { return a > m ? a : m; }
inline float smaller(float a, float m) { return a < m ? a : m; }
inline Float4 larger(Float4 a, Float4 m) { return a > m ? a : m; }
inline Float4 smaller(Float4 a, Float4 m) { return a < m ? a : m; }
inline Float4 magnitude(Float4 a)
{
    typedef int32_t Int4 __attribute__((vector_size(16)));
    return (Float4) ((Int4) a & 0x7fffffff);
}

template <bool Largest, bool Magnitude>
inline Float4 reduceStep(Float4 x, Float4 m)
{
    if (Magnitude)
        x = magnitude(x);
    return Largest ? larger(x, m) : smaller(x, m);
}

template <bool Largest, bool Magnitude>
float reduce(const float* a, size_t n, float start)
{
    // Four independent accumulators: with one, every step would wait for the one before.
    Float4 acc0 = splat4(start), acc1 = acc0, acc2 = acc0, acc3 = acc0;
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        acc0 = reduceStep<Largest, Magnitude>(load4(a + i), acc0);
        acc1 = reduceStep<Largest, Magnitude>(load4(a + i + 4), acc1);
        acc2 = reduceStep<Largest, Magnitude>(load4(a + i + 8), acc2);
        acc3 = reduceStep<Largest, Magnitude>(load4(a + i + 12), acc3);
    }
    for (; i + 4 <= n; i += 4)
        acc0 = reduceStep<Largest, Magnitude>(load4(a + i), acc0);
    acc0 = reduceStep<Largest, false>(acc1, acc0);
    acc2 = reduceStep<Largest, false>(acc3, acc2);
    acc0 = reduceStep<Largest, false>(acc2, acc0);
    float m = start;
    for (int k = 0; k < 4; ++k)
        m = Largest ? larger(acc0[k], m) : smaller(acc0[k], m);
    for (; i < n; ++i)
    {
        const float x = Magnitude ? std::fabs(a[i]) : a[i];
        m = Largest ? larger(x, m) : smaller(x, m);
    }
    return m;
}
} // namespace

void AccelerateBiquadState::clear()
{
    x1 = x2 = 0.0f;
    y1 = y2 = 0.0;
}

void AccelerateBiquadState::clearBadStateValue()
{
    for (float* v : { &x1, &x2 })
    {
        const double m = std::fabs((double) *v);
        if (!(m > 1e-15 && m < 1e15))
            *v = 0.0f;
    }
    for (double* v : { &y1, &y2 })
    {
        const double m = std::fabs(*v);
        if (!(m > 1e-15 && m < 1e15))
            *v = 0.0;
    }
}

void SignalProcessing::add(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + b[i]; }
void SignalProcessing::add_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + s; }
void SignalProcessing::sub(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] - b[i]; }
void SignalProcessing::mul(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i]; }
void SignalProcessing::mul_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s; }
void SignalProcessing::add_mul(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * c[i]; }
void SignalProcessing::mul_add(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i] + c[i]; }
void SignalProcessing::mul_s_add(const float* a, float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + b[i]; }
void SignalProcessing::mul_s_add_s(const float* a, float s, float t, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + t; }
void SignalProcessing::div(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / b[i]; }
void SignalProcessing::div_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / s; }
void SignalProcessing::s_div(float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = s / b[i]; }
void SignalProcessing::powTwo(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] *= buffer[i]; }

void SignalProcessing::pow(float* base, const float* exponents, float* out, size_t n) { VectorKernels::active().pow(base, exponents, out, n); }
void SignalProcessing::pow_s(float* buffer, float s, float* out, size_t n) { VectorKernels::active().pow_s(buffer, s, out, n); }
void SignalProcessing::squareRoot(const float* a, float* out, size_t n) { VectorKernels::active().squareRoot(a, out, n); }

void SignalProcessing::abs(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::fabs(a[i]); }
void SignalProcessing::frac(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] -= truncate(buffer[i]); }
void SignalProcessing::truncToInt(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = truncate(a[i]); }

void SignalProcessing::roundToInt(const float* a, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float x = a[i];
        const float t = truncate(x);
        // x - t is exact, so halves are seen exactly and move away from zero.
        out[i] = std::fabs(x - t) >= 0.5f ? t + std::copysign(1.0f, x) : t;
    }
}

void SignalProcessing::clip(const float* a, float low, float high, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float x = a[i] > low ? a[i] : low; // NaN fails the compare and becomes low
        out[i] = x < high ? x : high;
    }
}

void SignalProcessing::limit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : -s; }
void SignalProcessing::booleanLimit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : 0.0f; }
void SignalProcessing::min_compare(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = b[i] < a[i] ? b[i] : a[i]; }

void SignalProcessing::cos(const float* a, float* out, size_t n) { VectorKernels::active().cos(a, out, n); }
void SignalProcessing::sin(const float* a, float* out, size_t n) { VectorKernels::active().sin(a, out, n); }
void SignalProcessing::tanh(const float* a, float* out, size_t n) { VectorKernels::active().tanh(a, out, n); }
void SignalProcessing::atan(const float* a, float* out, size_t n) { VectorKernels::active().atan(a, out, n); }
void SignalProcessing::exp(const float* a, float* out, size_t n) { VectorKernels::active().exp(a, out, n); }
void SignalProcessing::log(const float* a, float* out, size_t n) { VectorKernels::active().log(a, out, n); }
void SignalProcessing::log_ten(const float* a, float* out, size_t n) { VectorKernels::active().log_ten(a, out, n); }

void SignalProcessing::fill(float* buffer, float value, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] = value; }
void SignalProcessing::clear(float* buffer, size_t n) { fill(buffer, 0.0f, n); }

void SignalProcessing::copy(const float* a, float* out, size_t n)
{
    if (n > 0 && a != out)
        std::memmove(out, a, n * sizeof(float));
}

void SignalProcessing::ramp(float start, float step, float* out, size_t n)
{
    // An int32 index converts to float in vector registers; a 64-bit one would not at the
    // baseline. Blocks hold 4096 floats, far below 2^31.
    for (size_t i = 0; i < n; ++i)
        out[i] = start + (float) (int32_t) i * step;
}

void SignalProcessing::countdownRamp(float base, float step, int64_t count, float* out, size_t n)
{
    // Int32 arithmetic converts to float in vector registers; ramps never come near 2^31 samples.
    const auto c = (int32_t) std::min<int64_t>(std::max<int64_t>(count, INT32_MIN / 2), INT32_MAX / 2);
    for (size_t i = 0; i < n; ++i)
        out[i] = base + (float) (c - (int32_t) i) * step;
}

void SignalProcessing::tableRead(const float* indices, const float* table, size_t length, float* out, size_t n)
{
    if (length == 0)
        return clear(out, n);
    const float lastIndex = (float) (length - 1);
    const size_t last = length - 1;
    for (size_t i = 0; i < n; ++i)
    {
        float x = indices[i] > 0.0f ? indices[i] : 0.0f; // NaN reads the first entry
        x = x < lastIndex ? x : lastIndex;
        const size_t k = (size_t) x;
        const size_t next = k < last ? k + 1 : last;
        // At both ends the fraction is 0, so the end entries come back exactly.
        out[i] = table[k] + (x - (float) k) * (table[next] - table[k]);
    }
}

void SignalProcessing::max(const float* a, float* v, size_t n) { *v = reduce<true, false>(a, n, -INFINITY); }
void SignalProcessing::min(const float* a, float* v, size_t n) { *v = reduce<false, false>(a, n, INFINITY); }

void SignalProcessing::minMax(const float* a, float* lo, float* hi, size_t n)
{
    // One pass for both, two accumulators each.
    Float4 low0 = splat4(INFINITY), low1 = low0, high0 = splat4(-INFINITY), high1 = high0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const Float4 x = load4(a + i), y = load4(a + i + 4);
        low0 = smaller(x, low0);
        high0 = larger(x, high0);
        low1 = smaller(y, low1);
        high1 = larger(y, high1);
    }
    low0 = smaller(low1, low0);
    high0 = larger(high1, high0);
    float l = INFINITY, h = -INFINITY;
    for (int k = 0; k < 4; ++k)
    {
        l = smaller(low0[k], l);
        h = larger(high0[k], h);
    }
    for (; i < n; ++i)
    {
        l = smaller(a[i], l);
        h = larger(a[i], h);
    }
    *lo = l;
    *hi = h;
}

void SignalProcessing::peak(const float* a, float* v, size_t n) { *v = reduce<true, true>(a, n, 0.0f); }

void SignalProcessing::max_index(const float* a, float* v, size_t* index, size_t n)
{
    // The vectorised maximum first, then a scan that stops at its first occurrence.
    max(a, v, n);
    size_t k = 0;
    while (k < n && !(a[k] == *v))
        ++k;
    *index = k < n ? k : 0;
}

void SignalProcessing::zero_crossings_index(const float* a, size_t maxCount, size_t* lastIndex, size_t* count, size_t n)
{
    *lastIndex = 0;
    *count = 0;
    for (size_t i = 1; i < n && *count < maxCount; ++i)
        if (std::signbit(a[i]) != std::signbit(a[i - 1]))
        {
            ++*count;
            *lastIndex = i;
        }
}

void SignalProcessing::init() { std::srand((unsigned) std::time(nullptr)); }

AccelerateBiquadState* SignalProcessing::biquad_createState() { return new AccelerateBiquadState(); }
void SignalProcessing::biquad_destroyState(AccelerateBiquadState* state) { delete state; }

namespace
{
// One second-order section over n samples; coefficients(k, c) writes b0, b1, b2, a1 and a2 for
// sample k into c. A recursion: each output needs the previous one, so the loop stays scalar by
// nature. The previous output enters last: everything else is ready a sample early, and the
// chain from one output to the next is one multiplication and one subtraction.
template <class Coefficients>
void runSection(const float* in, float* out, size_t n, AccelerateBiquadState* s, Coefficients coefficients)
{
    double x1 = s->x1, x2 = s->x2, y1 = s->y1, y2 = s->y2;
    for (size_t i = 0; i < n; ++i)
    {
        double c[5];
        coefficients(i, c);
        const double x = in[i];
        const double y = (c[0] * x + c[1] * x1 + c[2] * x2 - c[4] * y2) - c[3] * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (float) y;
    }
    s->x1 = (float) x1;
    s->x2 = (float) x2;
    s->y1 = y1;
    s->y2 = y2;
}
} // namespace

void SignalProcessing::biquad(const float* in, const float* c, float* out, size_t n, AccelerateBiquadState* s)
{
    const double held[5] = { c[0], c[1], c[2], c[3], c[4] };
    runSection(in, out, n, s, [&held](size_t, double* k) {
        for (size_t m = 0; m < 5; ++m)
            k[m] = held[m];
    });
}

void SignalProcessing::biquadGliding(const float* in, const float* start, const float* step, size_t first,
                                     float* out, size_t n, AccelerateBiquadState* s)
{
    // The coefficients come from the sample's index, not from a running sum, so a glide cut into
    // several calls moves exactly as one that runs through.
    runSection(in, out, n, s, [=](size_t i, double* k) {
        const float t = (float) (int32_t) (first + i);
        for (size_t m = 0; m < 5; ++m)
            k[m] = start[m] + t * step[m];
    });
}
