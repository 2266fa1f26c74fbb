#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include "dsp/Common/Math/PhaseRamp.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"
#include "dsp/Common/Math/Vector/WideLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <type_traits>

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

SPRAX_WIDE_LOOP void SignalProcessing::add(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::add_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] + s; }
SPRAX_WIDE_LOOP void SignalProcessing::sub(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] - b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::mul(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s; }
SPRAX_WIDE_LOOP void SignalProcessing::add_mul(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * c[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::add_mul_s(const float* a, const float* b, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] + b[i]) * s; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_mul_s(const float* a, const float* b, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] * b[i]) * s; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_s_mul_s(const float* a, float s, float t, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = (a[i] * s) * t; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_add(const float* a, const float* b, const float* c, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * b[i] + c[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_s_add(const float* a, float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_s_add_s(const float* a, float s, float t, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + t; }
SPRAX_WIDE_LOOP void SignalProcessing::mul_s_add_mul_s(const float* a, float s, const float* b, float t, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] * s + b[i] * t; }
SPRAX_WIDE_LOOP void SignalProcessing::div(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::div_s(const float* a, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] / s; }
SPRAX_WIDE_LOOP void SignalProcessing::s_div(float s, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = s / b[i]; }
SPRAX_WIDE_LOOP void SignalProcessing::powTwo(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] *= buffer[i]; }

void SignalProcessing::pow(float* base, const float* exponents, float* out, size_t n) { VectorKernels::active().pow(base, exponents, out, n); }
void SignalProcessing::pow_s(float* buffer, float s, float* out, size_t n) { VectorKernels::active().pow_s(buffer, s, out, n); }
void SignalProcessing::squareRoot(const float* a, float* out, size_t n) { VectorKernels::active().squareRoot(a, out, n); }

SPRAX_WIDE_LOOP void SignalProcessing::abs(const float* a, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = std::fabs(a[i]); }
namespace
{
#ifdef SPRAX_WIDE_FORMS
// AVX2 truncates in the vector registers: std::trunc gives truncate's bits, NaN and infinities
// included, and its loop vectorises where truncate's integer round trip would not.
SPRAX_WIDE_FORM void fractions(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] -= std::trunc(buffer[i]); }
SPRAX_BASELINE_FORM
#endif
void fractions(float* buffer, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] -= truncate(buffer[i]); }

#ifdef SPRAX_WIDE_FORMS
SPRAX_WIDE_FORM void offsetFractions(const float* a, const float* b, float s, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float x = (a[i] + b[i]) + s;
        out[i] = x - std::trunc(x);
    }
}
SPRAX_BASELINE_FORM
#endif
void offsetFractions(const float* a, const float* b, float s, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float x = (a[i] + b[i]) + s;
        out[i] = x - truncate(x);
    }
}
} // namespace

void SignalProcessing::frac(float* buffer, size_t n) { fractions(buffer, n); }
void SignalProcessing::add_add_s_frac(const float* a, const float* b, float s, float* out, size_t n)
{
    offsetFractions(a, b, s, out, n);
}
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

SPRAX_WIDE_LOOP void SignalProcessing::clip(const float* a, float low, float high, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float x = a[i] > low ? a[i] : low; // NaN fails the compare and becomes low
        out[i] = x < high ? x : high;
    }
}

SPRAX_WIDE_LOOP void SignalProcessing::modulateClip(const float* source, float s, const float* amount,
                                                    const float* base, float low, float high, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float scaled = source[i] * s;
        const float product = scaled * amount[i];
        const float sum = product + base[i];
        const float x = sum > low ? sum : low;
        out[i] = x < high ? x : high;
    }
}

SPRAX_WIDE_LOOP void SignalProcessing::modulateCentredClip(const float* source, float offset, float s,
                                                           const float* amount, const float* base, float low,
                                                           float high, float* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const float scaled = (source[i] + offset) * s;
        const float product = scaled * amount[i];
        const float sum = product + base[i];
        const float x = sum > low ? sum : low;
        out[i] = x < high ? x : high;
    }
}

SPRAX_WIDE_LOOP void SignalProcessing::limit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : -s; }
SPRAX_WIDE_LOOP void SignalProcessing::booleanLimit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : 0.0f; }
SPRAX_WIDE_LOOP void SignalProcessing::min_compare(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = b[i] < a[i] ? b[i] : a[i]; }

void SignalProcessing::cos(const float* a, float* out, size_t n) { VectorKernels::active().cos(a, out, n); }
void SignalProcessing::sin(const float* a, float* out, size_t n) { VectorKernels::active().sin(a, out, n); }
void SignalProcessing::tanh(const float* a, float* out, size_t n) { VectorKernels::active().tanh(a, out, n); }
void SignalProcessing::scaledTanh(const float* a, float scale, float divisor, float* out, size_t n)
{
    const VectorKernels& kernels = VectorKernels::active();
    if (kernels.scaledTanh != nullptr)
        return kernels.scaledTanh(a, scale, divisor, out, n);
    mul_s(a, scale, out, n);
    kernels.tanh(out, out, n);
    div_s(out, divisor, out, n);
}

void SignalProcessing::tanhCurve(const float* a, const float* strength, float* work, float* out, size_t n)
{
    const VectorKernels& kernels = VectorKernels::active();
    if (kernels.tanhCurve != nullptr)
        return kernels.tanhCurve(a, strength, out, n);
    mul_s_add_s(strength, 10.0f, 0.5f, work, n);
    mul(a, work, out, n);
    kernels.tanh(out, out, n);
    kernels.tanh(work, work, n);
    div(out, work, out, n);
}

void SignalProcessing::atan(const float* a, float* out, size_t n) { VectorKernels::active().atan(a, out, n); }
void SignalProcessing::exp(const float* a, float* out, size_t n) { VectorKernels::active().exp(a, out, n); }
void SignalProcessing::log(const float* a, float* out, size_t n) { VectorKernels::active().log(a, out, n); }
void SignalProcessing::log_ten(const float* a, float* out, size_t n) { VectorKernels::active().log_ten(a, out, n); }

SPRAX_WIDE_LOOP void SignalProcessing::fill(float* buffer, float value, size_t n) { for (size_t i = 0; i < n; ++i) buffer[i] = value; }
void SignalProcessing::clear(float* buffer, size_t n) { fill(buffer, 0.0f, n); }

void SignalProcessing::copy(const float* a, float* out, size_t n)
{
    if (n > 0 && a != out)
        std::memmove(out, a, n * sizeof(float));
}

SPRAX_WIDE_LOOP void SignalProcessing::ramp(float start, float step, float* out, size_t n)
{
    // An int32 index converts to float in vector registers; a 64-bit one would not at the
    // baseline. Blocks hold 4096 floats, far below 2^31.
    for (size_t i = 0; i < n; ++i)
        out[i] = start + (float) (int32_t) i * step;
}

void SignalProcessing::phaseCos(double start, double increment, const float* modulation, float radians, float* out,
                                size_t n)
{
    const VectorKernels& kernels = VectorKernels::active();
    if (kernels.phaseCos != nullptr)
        return kernels.phaseCos(start, increment, modulation, radians, out, n);
    KrelixDSP::phaseRamp(start, increment, out, n);
    frac(out, n);
    if (modulation != nullptr)
        add_mul_s(out, modulation, radians, out, n);
    else
        mul_s(out, radians, out, n);
    kernels.cos(out, out, n);
}

bool SignalProcessing::phaseCosMoving(double& phase, double perSample, const float* frequency, const float* modulation,
                                      float radians, float* out, size_t n, const VectorKernels::MovingScales* scales)
{
    const VectorKernels::PhaseCosMoving pass = VectorKernels::active().phaseCosMoving;
    return pass != nullptr && pass(phase, perSample, frequency, modulation, radians, out, n, scales);
}

SPRAX_WIDE_LOOP void SignalProcessing::countdownRamp(float base, float step, int64_t count, float* out, size_t n)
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

// Asked of hundreds of blocks in every call, so built wide where the processor has AVX2: sixteen
// elements a step, two vectors of eight there and four of four at the baseline.
SPRAX_WIDE_LOOP bool SignalProcessing::steady(const float* a, float* value, size_t n)
{
    if (n > 0)
    {
        // Ordered comparisons: a NaN element never counts as a difference, as minMax skips it.
        typedef float Float8 __attribute__((vector_size(32)));
        typedef int32_t Int8 __attribute__((vector_size(32)));
        const float first = a[0];
        const Float8 reference = Float8 {} + first;
        size_t i = 0;
        for (; i + 16 <= n; i += 16)
        {
            Float8 x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, a + i + 8, sizeof y);
            const Int8 differs = (x < reference) | (x > reference) | (y < reference) | (y > reference);
            uint64_t lanes[4];
            std::memcpy(lanes, &differs, sizeof lanes);
            if ((lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0)
                return false;
        }
        for (; i < n; ++i)
            if (a[i] < first || a[i] > first)
                return false;
        // Every element equals the first or is NaN: minMax keeps the first value it meets, so it
        // finds the first element, zeros of either sign included, unless that is NaN.
        if (first == first)
        {
            *value = first;
            return true;
        }
    }
    float low = 0.0f, high = 0.0f;
    minMax(a, &low, &high, n);
    *value = low;
    return low == high;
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
// The history of one section as the recursion runs: the previous output enters last, so
// everything else is ready a sample early, and the chain from one output to the next is one
// multiplication and one subtraction.
struct Section
{
    explicit Section(const AccelerateBiquadState* s) : x1(s->x1), x2(s->x2), y1(s->y1), y2(s->y2) {}

    // c holds b0, b1, b2, a1 and a2.
    double run(double x, const double* c) noexcept
    {
        const double y = (c[0] * x + c[1] * x1 + c[2] * x2 - c[4] * y2) - c[3] * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store(AccelerateBiquadState* s) const noexcept
    {
        s->x1 = (float) x1;
        s->x2 = (float) x2;
        s->y1 = y1;
        s->y2 = y2;
    }

    double x1, x2, y1, y2;
};

// One second-order section over n samples; coefficients(k, c) writes b0, b1, b2, a1 and a2 for
// sample k into c. A recursion: each output needs the previous one, so the loop stays scalar by
// nature.
template <class Coefficients>
void runSection(const float* in, float* out, size_t n, AccelerateBiquadState* s, Coefficients coefficients)
{
    Section section(s);
    for (size_t i = 0; i < n; ++i)
    {
        double c[5];
        coefficients(i, c);
        out[i] = (float) section.run(in[i], c);
    }
    section.store(s);
}

// Filters side by side, four in one vector of doubles (one AVX2 register, two SSE2 ones), up to
// four such groups at once. Each lane's arithmetic is runSection's, operation for operation; only
// the order in which the work of different lanes and samples is done differs. A chunk of samples
// goes through in passes: the inputs gathered with the lanes side by side, the coefficients of a
// glide worked out, the sum of a section's input terms (which waits on nothing), then the
// recursion, which waits on its previous output and so runs all groups in one loop to fill those
// waits, and at last the outputs put back in their lanes.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef int32_t Ints8 __attribute__((vector_size(32)));

// A vector of four twice over, in one of eight (a macro, as SPRAX_WIDEN below).
#define SPRAX_TWICE(v) (__builtin_shufflevector((v), (v), 0, 1, 2, 3, 0, 1, 2, 3))

// Samples per pass: a batch's scratch stays in the first-level cache.
constexpr size_t laneChunk = 32;
constexpr size_t groupWidth = 4;
constexpr size_t batchGroups = 4;

inline Floats4 loadFloats4(const float* p)
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeFloats4(float* p, Floats4 v) { std::memcpy(p, &v, sizeof v); }

// Element by element: GCC turns __builtin_convertvector of these into two halves and a trip
// through memory, this into one instruction. (A macro: a function returning the vector would
// have an ABI of its own in the baseline form.)
#define SPRAX_WIDEN(v) (Doubles4 { (v)[0], (v)[1], (v)[2], (v)[3] })

// Four samples of each of four lanes become four samples with the lanes side by side, and back.
inline void transpose(Floats4 (&r)[4])
{
    const Floats4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
    const Floats4 t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
    const Floats4 t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
    const Floats4 t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
    r[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    r[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    r[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    r[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// clearBadStateValue on one lane of a history.
inline void cleanHistory(Doubles4& h, size_t k)
{
    const double m = std::fabs(h[k]);
    if (!(m > 1e-15 && m < 1e15))
        h[k] = 0.0;
}

// Four lanes (those past `used` repeat the first and are never written back), their histories,
// their coefficients and the scratch of a chunk.
template <bool Gliding>
struct FilterGroup
{
    enum History : size_t { X1, X2, Y1, Y2 }; // of a section, the second's four after the first's

    void load(const SignalProcessing::BiquadLane* const* group, size_t count) noexcept
    {
        used = count;
        double values[8][groupWidth];
        float coefficients[5][groupWidth] = {};
        for (size_t k = 0; k < groupWidth; ++k)
        {
            const SignalProcessing::BiquadLane* l = group[k < used ? k : 0];
            lane[k] = l;
            in[k] = l->in;
            out[k] = l->out;
            inHeld[k] = l->inHeld;
            const AccelerateBiquadState* s = l->first;
            const AccelerateBiquadState* t = l->second != nullptr ? l->second : l->first;
            const double row[8] = { s->x1, s->x2, s->y1, s->y2, t->x1, t->x2, t->y1, t->y2 };
            for (size_t r = 0; r < 8; ++r)
                values[r][k] = row[r];
            if (!Gliding)
                for (size_t m = 0; m < 5; ++m)
                    coefficients[m][k] = l->coefficients[m];
        }
        for (size_t r = 0; r < 8; ++r)
            std::memcpy(&history[r], values[r], sizeof history[r]);
        for (size_t m = 0; m < 5; ++m)
        {
            Floats4 c;
            std::memcpy(&c, coefficients[m], sizeof c);
            held[m] = SPRAX_WIDEN(c);
        }
        if (Gliding)
            for (size_t k = 0; k < groupWidth; ++k)
            {
                segment[k] = lane[k]->segments;
                take(k, 0);
            }
    }

    // The stretch a lane has reached, from sample `start` on.
    void take(size_t k, size_t start) noexcept
    {
        const SignalProcessing::GlideSegment& g = *segment[k];
        for (size_t m = 0; m < 5; ++m)
        {
            from[m][k] = g.from[m];
            step[m][k] = g.gliding ? g.step[m] : 0.0f;
        }
        // Sample j of the stretch takes glide index first + (j - start).
        base[k] = (int32_t) g.first - (int32_t) start;
        gliding[k] = g.gliding ? -1 : 0;
    }

    // The lanes' inputs of samples i to i + n, side by side.
    void gather(size_t i, size_t n) noexcept
    {
        size_t s = 0;
        for (; s + 4 <= n; s += 4)
        {
            Floats4 r[4];
            for (size_t k = 0; k < groupWidth; ++k)
                r[k] = inHeld[k] ? Floats4 {} + *in[k] : loadFloats4(in[k] + i + s);
            transpose(r);
            for (size_t q = 0; q < 4; ++q)
                signal[s + q] = r[q];
        }
        for (; s < n; ++s)
            for (size_t k = 0; k < groupWidth; ++k)
                signal[s][k] = in[k][inHeld[k] ? 0 : i + s];
    }

    // The glide's coefficients of samples i to i + n, as biquadGliding works them out: in float,
    // then widened; a lane in a held stretch keeps its design. A coefficient whose start and step
    // have the bits of an earlier one's in every lane (a low-pass's b2 is its b0) reads that one's
    // row instead.
    void glide(size_t i, size_t n) noexcept
    {
        int glidingLanes = 0;
        for (size_t k = 0; k < used; ++k)
            glidingLanes += gliding[k] != 0 ? 1 : 0;
        for (size_t m = 0; m < 5; ++m)
        {
            size_t alike = 0;
            while (alike < m
                   && !(std::memcmp(&from[m], &from[alike], sizeof from[m]) == 0
                        && std::memcmp(&step[m], &step[alike], sizeof step[m]) == 0))
                ++alike;
            rows[m] = glided[alike];
            if (alike < m)
                continue;
            Doubles4* row = glided[m];
            if (glidingLanes == 0)
            {
                const Doubles4 c = SPRAX_WIDEN(from[m]);
                for (size_t s = 0; s < n; ++s)
                    row[s] = c;
                continue;
            }
            // Two samples in one vector of eight floats: the same products and sums.
            const Floats8 start = SPRAX_TWICE(from[m]), slope = SPRAX_TWICE(step[m]);
            // The indices step on in the vector itself: rebuilding them from the sample count
            // each time takes the shuffle unit the widenings wait on.
            Ints8 index = SPRAX_TWICE(base) + Ints8 { 0, 0, 0, 0, 1, 1, 1, 1 } + (int32_t) i;
            if (glidingLanes == (int) used)
                for (size_t s = 0; s < n; s += 2, index += 2)
                {
                    const Floats8 c = start + __builtin_convertvector(index, Floats8) * slope;
                    row[s] = SPRAX_WIDEN(c);
                    row[s + 1] = Doubles4 { c[4], c[5], c[6], c[7] };
                }
            else
            {
                const Ints8 mask = SPRAX_TWICE(gliding);
                for (size_t s = 0; s < n; s += 2, index += 2)
                {
                    const Floats8 g = start + __builtin_convertvector(index, Floats8) * slope;
                    const Floats8 c = (Floats8) ((mask & (Ints8) g) | (~mask & (Ints8) start));
                    row[s] = SPRAX_WIDEN(c);
                    row[s + 1] = Doubles4 { c[4], c[5], c[6], c[7] };
                }
            }
        }
    }

    // A section's input terms, b0 x + b1 x1 + b2 x2, for the signal of n samples.
    void feed(size_t section, size_t n) noexcept
    {
        Doubles4 x1 = history[4 * section + X1], x2 = history[4 * section + X2];
        for (size_t s = 0; s < n; ++s)
        {
            const Doubles4 x = SPRAX_WIDEN(signal[s]);
            if constexpr (Gliding)
                terms[s] = rows[0][s] * x + rows[1][s] * x1 + rows[2][s] * x2;
            else
                terms[s] = held[0] * x + held[1] * x1 + held[2] * x2;
            x2 = x1;
            x1 = x;
        }
        history[4 * section + X1] = x1;
        history[4 * section + X2] = x2;
    }

    // The outputs of samples i to i + n back into the lanes that keep them.
    void scatter(size_t i, size_t n) noexcept
    {
        size_t s = 0;
        for (; s + 4 <= n; s += 4)
        {
            Floats4 r[4] = { signal[s], signal[s + 1], signal[s + 2], signal[s + 3] };
            transpose(r);
            for (size_t k = 0; k < used; ++k)
                if (out[k] != nullptr)
                    storeFloats4(out[k] + i + s, r[k]);
        }
        for (; s < n; ++s)
            for (size_t k = 0; k < used; ++k)
                if (out[k] != nullptr)
                    out[k][i + s] = signal[s][k];
    }

    // The lanes whose stretch ends at `end` clean their histories where it asks, and take the
    // next stretch.
    void endStretches(size_t end, size_t n) noexcept
    {
        for (size_t k = 0; k < groupWidth; ++k)
        {
            if (segment[k]->end != end)
                continue;
            if (segment[k]->cleanAfter)
                for (Doubles4& h : history)
                    cleanHistory(h, k);
            if (end < n)
            {
                ++segment[k];
                take(k, end);
            }
        }
    }

    size_t stretchEnd(size_t end) const noexcept
    {
        for (size_t k = 0; k < used; ++k)
            end = std::min(end, segment[k]->end);
        return end;
    }

    void store(bool pair) const noexcept
    {
        for (size_t k = 0; k < used; ++k)
        {
            AccelerateBiquadState* s = lane[k]->first;
            s->x1 = (float) history[X1][k];
            s->x2 = (float) history[X2][k];
            s->y1 = history[Y1][k];
            s->y2 = history[Y2][k];
            if (pair)
            {
                AccelerateBiquadState* t = lane[k]->second;
                t->x1 = (float) history[4 + X1][k];
                t->x2 = (float) history[4 + X2][k];
                t->y1 = history[4 + Y1][k];
                t->y2 = history[4 + Y2][k];
            }
        }
    }

    const SignalProcessing::BiquadLane* lane[groupWidth];
    size_t used = 0;
    const float* in[groupWidth];
    float* out[groupWidth];
    bool inHeld[groupWidth];
    Doubles4 history[8];
    Doubles4 held[5]; // b0, b1, b2, a1, a2 of lanes under one design
    const SignalProcessing::GlideSegment* segment[groupWidth];
    Floats4 from[5], step[5];
    Ints4 base {}, gliding {};
    Floats4 signal[laneChunk];   // the chunk's inputs, then each section's outputs
    Doubles4 terms[laneChunk];   // a section's input terms
    // One sample more than a chunk: the glide works out samples in pairs.
    Doubles4 glided[Gliding ? 5 : 1][Gliding ? laneChunk + 1 : 1];
    const Doubles4* rows[5] {}; // each coefficient's row of glided
};

// A section's recursion over n samples of G groups at once: y = (terms - a2 y2) - a1 y1, the
// outputs into the groups' signal as the floats a call of its own would write.
template <size_t G, bool Gliding>
[[gnu::always_inline]] inline void recurse(FilterGroup<Gliding>* groups, size_t section, size_t n)
{
    using Group = FilterGroup<Gliding>;
    Doubles4 y1[G], y2[G], a1[G], a2[G];
    for (size_t g = 0; g < G; ++g)
    {
        y1[g] = groups[g].history[4 * section + Group::Y1];
        y2[g] = groups[g].history[4 * section + Group::Y2];
        a1[g] = groups[g].held[3];
        a2[g] = groups[g].held[4];
    }
    for (size_t s = 0; s < n; ++s)
        for (size_t g = 0; g < G; ++g)
        {
            Doubles4 y;
            if constexpr (Gliding)
                y = (groups[g].terms[s] - groups[g].rows[4][s] * y2[g]) - groups[g].rows[3][s] * y1[g];
            else
                y = (groups[g].terms[s] - a2[g] * y2[g]) - a1[g] * y1[g];
            y2[g] = y1[g];
            y1[g] = y;
            groups[g].signal[s] = __builtin_convertvector(y, Floats4);
        }
    for (size_t g = 0; g < G; ++g)
    {
        groups[g].history[4 * section + Group::Y1] = y1[g];
        groups[g].history[4 * section + Group::Y2] = y2[g];
    }
}

// Up to batchGroups groups of one kind through n samples. Pair: two sections of the same
// coefficients in series, the second reading the first's output as the float a call of its own
// would read. Gliding: coefficients in stretches, a chunk never crossing a stretch's end.
template <size_t G, bool Pair, bool Gliding>
void filterBatch(FilterGroup<Gliding>* groups, size_t n)
{
    for (size_t i = 0; i < n;)
    {
        size_t end = std::min(n, i + laneChunk);
        if (Gliding)
            for (size_t g = 0; g < G; ++g)
                end = groups[g].stretchEnd(end);
        const size_t length = end - i;
        for (size_t g = 0; g < G; ++g)
        {
            groups[g].gather(i, length);
            if (Gliding)
                groups[g].glide(i, length);
            groups[g].feed(0, length);
        }
        recurse<G>(groups, 0, length);
        if (Pair)
        {
            for (size_t g = 0; g < G; ++g)
                groups[g].feed(1, length);
            recurse<G>(groups, 1, length);
        }
        for (size_t g = 0; g < G; ++g)
        {
            groups[g].scatter(i, length);
            if (Gliding)
                groups[g].endStretches(end, n);
        }
        i = end;
    }
    for (size_t g = 0; g < G; ++g)
        groups[g].store(Pair);
}

// Runs the lanes in batches of up to batchGroups groups of groupWidth lanes: run(groups, G) with G
// the batch's number of groups as a constant.
template <bool Gliding, typename Run>
void inBatches(const SignalProcessing::BiquadLane* const* lanes, size_t count, Run run)
{
    FilterGroup<Gliding> groups[batchGroups];
    for (size_t first = 0; first < count; first += batchGroups * groupWidth)
    {
        const size_t batch = std::min(batchGroups * groupWidth, count - first);
        const size_t used = (batch + groupWidth - 1) / groupWidth;
        for (size_t g = 0; g < used; ++g)
            groups[g].load(lanes + first + g * groupWidth, std::min(groupWidth, batch - g * groupWidth));
        switch (used)
        {
            case 1: run(groups, std::integral_constant<size_t, 1> {}); break;
            case 2: run(groups, std::integral_constant<size_t, 2> {}); break;
            case 3: run(groups, std::integral_constant<size_t, 3> {}); break;
            default: run(groups, std::integral_constant<size_t, 4> {}); break;
        }
    }
}

template <bool Pair, bool Gliding>
void filterLanes(const SignalProcessing::BiquadLane* const* lanes, size_t count, size_t n)
{
    inBatches<Gliding>(lanes, count, [n](FilterGroup<Gliding>* groups, auto used) {
        filterBatch<decltype(used)::value, Pair, Gliding>(groups, n);
    });
}

// A settling lane's steps past the first two samples are affine: y1' = (terms - a2 y2) - a1 y1,
// y2' = y1. k of them are one affine map, found by repeated squaring in log2(k) compositions
// instead of k steps that each wait on the one before. The map is taken on (y1, y1 - y2): on
// (y1, y2) the powers of a section whose poles sit near 1 (the DC blocker's) have large entries
// that cancel on a settled history, which loses about 1e-7 of it; on the difference they stay
// small, and the histories end closer to the exact recursion than the steps' own roundings leave
// them. (y1, d) -> (-(a1 + a2) y1 + a2 d + terms, -(1 + a1 + a2) y1 + a2 d + terms).
struct AffineStep
{
    Doubles4 p11, p12, p21, p22, q1, q2;
};

// out = second after first. (Through a reference: a function returning the vectors would have an
// ABI of its own in the baseline form.)
[[gnu::always_inline]] inline void compose(const AffineStep& second, const AffineStep& first, AffineStep& out)
{
    const AffineStep a = second, b = first;
    out.p11 = a.p11 * b.p11 + a.p12 * b.p21;
    out.p12 = a.p11 * b.p12 + a.p12 * b.p22;
    out.p21 = a.p21 * b.p11 + a.p22 * b.p21;
    out.p22 = a.p21 * b.p12 + a.p22 * b.p22;
    out.q1 = (a.p11 * b.q1 + a.p12 * b.q2) + a.q1;
    out.q2 = (a.p21 * b.q1 + a.p22 * b.q2) + a.q2;
}

// The map of k steps.
[[gnu::always_inline]] inline void repeat(const AffineStep& step, size_t k, AffineStep& out)
{
    const Doubles4 one = Doubles4 {} + 1.0, zero {};
    out = { one, zero, zero, one, zero, zero };
    AffineStep power = step;
    for (; k != 0; k >>= 1)
    {
        if ((k & 1) != 0)
            compose(power, out, out);
        if (k > 1)
            compose(power, power, power);
    }
}

// Lanes that only settle on a held input (one section under one design, no output kept), up to
// batchGroups groups at once. Past the first two samples both input histories hold the input, and
// the input terms are one number at every step: a step is the recursion alone, and the steps
// together one affine map (SignalProcessing::settleInSteps takes them one by one).
template <size_t G>
void settleBatch(FilterGroup<false>* groups, size_t n)
{
    using Group = FilterGroup<false>;
    const Doubles4 one = Doubles4 {} + 1.0;
    Doubles4 x[G], x1[G], x2[G], y1[G], y2[G], terms[G];
    for (size_t g = 0; g < G; ++g)
    {
        const Group& group = groups[g];
        x[g] = Doubles4 { *group.in[0], *group.in[1], *group.in[2], *group.in[3] };
        x1[g] = group.history[Group::X1];
        x2[g] = group.history[Group::X2];
        y1[g] = group.history[Group::Y1];
        y2[g] = group.history[Group::Y2];
    }
    size_t s = 0;
    for (; s < n && s < 2; ++s)
        for (size_t g = 0; g < G; ++g)
        {
            const Doubles4* c = groups[g].held;
            const Doubles4 y = ((c[0] * x[g] + c[1] * x1[g] + c[2] * x2[g]) - c[4] * y2[g]) - c[3] * y1[g];
            x2[g] = x1[g];
            x1[g] = x[g];
            y2[g] = y1[g];
            y1[g] = y;
        }
    for (size_t g = 0; g < G; ++g)
    {
        const Doubles4* c = groups[g].held;
        terms[g] = c[0] * x[g] + c[1] * x1[g] + c[2] * x2[g];
    }
    Doubles4 a1[G], a2[G];
    for (size_t g = 0; g < G; ++g)
    {
        a1[g] = groups[g].held[3];
        a2[g] = groups[g].held[4];
    }
    if (SignalProcessing::settleInSteps)
        for (; s < n; ++s)
            for (size_t g = 0; g < G; ++g)
            {
                const Doubles4 y = (terms[g] - a2[g] * y2[g]) - a1[g] * y1[g];
                y2[g] = y1[g];
                y1[g] = y;
            }
    else if (s < n)
        for (size_t g = 0; g < G; ++g)
        {
            // On (y1, y1 - y2); a1 + a2 and 1 + a1 + a2 are exact in double for the DC blocker's
            // float coefficients.
            const AffineStep step { -(a1[g] + a2[g]), a2[g], -((one + a1[g]) + a2[g]), a2[g], terms[g], terms[g] };
            AffineStep steps;
            repeat(step, n - s, steps);
            const Doubles4 difference = y1[g] - y2[g];
            const Doubles4 y = (steps.p11 * y1[g] + steps.p12 * difference) + steps.q1;
            y2[g] = y - ((steps.p21 * y1[g] + steps.p22 * difference) + steps.q2);
            y1[g] = y;
        }
    for (size_t g = 0; g < G; ++g)
    {
        Group& group = groups[g];
        group.history[Group::X1] = x1[g];
        group.history[Group::X2] = x2[g];
        group.history[Group::Y1] = y1[g];
        group.history[Group::Y2] = y2[g];
        group.store(false);
    }
}

void settleLanes(const SignalProcessing::BiquadLane* const* lanes, size_t count, size_t n)
{
    inBatches<false>(lanes, count,
                     [n](FilterGroup<false>* groups, auto used) { settleBatch<decltype(used)::value>(groups, n); });
}

// Whether a lane with one input value and one design sits where that input leaves it: both
// input histories hold the input and one more sample gives each section its last output again,
// bit for bit. Every later sample is then that same sample, so the histories stay as they are
// and the output is that value throughout (written to `output`).
bool heldAtRest(const SignalProcessing::BiquadLane& lane, float& output)
{
    if (!lane.inHeld || lane.segments != nullptr)
        return false;
    const float* c = lane.coefficients;
    const double b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto still = [&](const AccelerateBiquadState* s, float in, double& out) {
        if (!same(s->x1, in) || !same(s->x2, in) || !same(s->y1, s->y2))
            return false;
        const double x = in, x1 = s->x1, x2 = s->x2;
        out = ((b0 * x + b1 * x1 + b2 * x2) - a2 * s->y2) - a1 * s->y1;
        return same(out, s->y1);
    };
    double y = 0.0;
    if (!still(lane.first, *lane.in, y))
        return false;
    if (lane.second != nullptr && !still(lane.second, (float) y, y))
        return false;
    output = (float) y;
    return true;
}
} // namespace

bool SignalProcessing::settleInSteps = false;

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

void SignalProcessing::biquadGlidingPair(const float* in, const float* start, const float* step, size_t first,
                                         float* out, size_t n, AccelerateBiquadState* s, AccelerateBiquadState* t)
{
    // biquadPair's two chains, with biquadGliding's coefficients worked out once for both and
    // ahead of the recursion, a chunk at a time in vector registers.
    Section one(s), two(t);
    constexpr size_t chunk = 64;
    double c[5][chunk];
    for (size_t done = 0; done < n; done += chunk)
    {
        const size_t count = n - done < chunk ? n - done : chunk;
        for (size_t m = 0; m < 5; ++m)
            for (size_t i = 0; i < count; ++i)
                c[m][i] = start[m] + (float) (int32_t) (first + done + i) * step[m];
        for (size_t i = 0; i < count; ++i)
        {
            const double k[5] = { c[0][i], c[1][i], c[2][i], c[3][i], c[4][i] };
            out[done + i] = (float) two.run((float) one.run(in[done + i], k), k);
        }
    }
    one.store(s);
    two.store(t);
}

// Everything the lanes call is inlined into them, so that the AVX2 form holds four doubles in a
// register where the baseline holds two.
SPRAX_WIDE_LOOP __attribute__((flatten)) void SignalProcessing::biquadLanes(const BiquadLane* lanes, size_t count,
                                                                            size_t n)
{
    // One filter alone takes the plain loop, with nothing to gather.
    if (count == 1 && !lanes[0].inHeld && lanes[0].out != nullptr && lanes[0].segments == nullptr)
    {
        const BiquadLane& lane = lanes[0];
        if (lane.second != nullptr)
            biquadPair(lane.in, lane.coefficients, lane.out, n, lane.first, lane.second);
        else
            biquad(lane.in, lane.coefficients, lane.out, n, lane.first);
        return;
    }
    constexpr size_t chunk = 64;
    for (size_t first = 0; first < count; first += chunk)
    {
        // Four kinds: one section or two, under one design or in stretches; and lanes that only
        // settle on a held input. A lane that rests on its held input needs no recursion at all.
        const BiquadLane* kinds[5][chunk];
        size_t counts[5] = {};
        for (size_t k = first; k < count && k < first + chunk; ++k)
        {
            const BiquadLane& lane = lanes[k];
            float rest = 0.0f;
            if (heldAtRest(lane, rest))
            {
                if (lane.out != nullptr)
                    for (size_t i = 0; i < n; ++i)
                        lane.out[i] = rest;
                continue;
            }
            const bool settling = lane.inHeld && lane.out == nullptr && lane.segments == nullptr && lane.second == nullptr;
            const size_t kind = settling ? 4 : (lane.segments != nullptr ? 2 : 0) + (lane.second != nullptr ? 1 : 0);
            kinds[kind][counts[kind]++] = &lane;
        }
        filterLanes<false, false>(kinds[0], counts[0], n);
        filterLanes<true, false>(kinds[1], counts[1], n);
        filterLanes<false, true>(kinds[2], counts[2], n);
        filterLanes<true, true>(kinds[3], counts[3], n);
        settleLanes(kinds[4], counts[4], n);
    }
}

void SignalProcessing::biquadPair(const float* in, const float* c, float* out, size_t n, AccelerateBiquadState* s,
                                  AccelerateBiquadState* t)
{
    // Each section's recursion waits only on its own previous output: the two chains overlap, and
    // the pair takes about the time of one section. The second reads the first's output as the
    // float a call of its own would read.
    const double held[5] = { c[0], c[1], c[2], c[3], c[4] };
    Section first(s), second(t);
    for (size_t i = 0; i < n; ++i)
        out[i] = (float) second.run((float) first.run(in[i], held), held);
    first.store(s);
    second.store(t);
}
