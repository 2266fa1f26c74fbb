#include "dsp/Common/Math/Vector/SignalProcessing.h"

#include "dsp/Common/Math/PhaseRamp.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

// Plain loops written so that the compiler vectorises them at the baseline instruction set
// (checked with -fopt-info-vec); the transcendental functions and the square root go to the
// vector kernels chosen for this processor.

// The element-wise loops are built twice, at the baseline and with AVX2's twice as wide
// registers, and the loader picks the form the processor runs. Element-wise arithmetic rounds
// alike at any width, and AVX2 alone brings no FMA that could fuse a product into a sum: both
// forms give the same bits. GCC only: clang names the clones so that callers in other files do
// not link to them.
#if (defined(__x86_64__) || defined(_M_X64)) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define SPRAX_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
// A loop that needs a body of its own for AVX2.
#define SPRAX_WIDE_FORMS
#define SPRAX_WIDE_FORM __attribute__((target("avx2")))
#define SPRAX_BASELINE_FORM __attribute__((target("default")))
#else
#define SPRAX_WIDE_LOOP
#endif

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
} // namespace

void SignalProcessing::frac(float* buffer, size_t n) { fractions(buffer, n); }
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

SPRAX_WIDE_LOOP void SignalProcessing::limit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : -s; }
SPRAX_WIDE_LOOP void SignalProcessing::booleanLimit(const float* a, float t, float s, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = a[i] >= t ? s : 0.0f; }
SPRAX_WIDE_LOOP void SignalProcessing::min_compare(const float* a, const float* b, float* out, size_t n) { for (size_t i = 0; i < n; ++i) out[i] = b[i] < a[i] ? b[i] : a[i]; }

void SignalProcessing::cos(const float* a, float* out, size_t n) { VectorKernels::active().cos(a, out, n); }
void SignalProcessing::sin(const float* a, float* out, size_t n) { VectorKernels::active().sin(a, out, n); }
void SignalProcessing::tanh(const float* a, float* out, size_t n) { VectorKernels::active().tanh(a, out, n); }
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
                                      float radians, float* out, size_t n)
{
    const VectorKernels::PhaseCosMoving pass = VectorKernels::active().phaseCosMoving;
    return pass != nullptr && pass(phase, perSample, frequency, modulation, radians, out, n);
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

bool SignalProcessing::steady(const float* a, float* value, size_t n)
{
    if (n > 0)
    {
        // Ordered comparisons: a NaN element never counts as a difference, as minMax skips it.
        typedef int32_t Int4 __attribute__((vector_size(16)));
        const float first = a[0];
        const Float4 reference = splat4(first);
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const Float4 x = load4(a + i), y = load4(a + i + 4);
            const Int4 differs = (x < reference) | (x > reference) | (y < reference) | (y > reference);
            uint64_t lanes[2];
            std::memcpy(lanes, &differs, sizeof lanes);
            if ((lanes[0] | lanes[1]) != 0)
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

// Filters side by side, eight (four SSE registers of doubles on the baseline instruction set) or
// four at a time. The arithmetic of each lane is that of runSection, operation for operation.
template <size_t Width>
struct FilterLanes
{
    typedef double Values __attribute__((vector_size(8 * Width)));
    typedef float Floats __attribute__((vector_size(4 * Width)));
};

// The lanes' histories back into their filters' states: x1, x2, y1 and y2 the first section's,
// u1, u2, z1 and z2 the second's.
template <bool Pair, class V>
[[gnu::always_inline]] inline void storeHistories(const SignalProcessing::BiquadLane* const* lane, size_t used,
                                                  const V& x1, const V& x2, const V& y1, const V& y2, const V& u1,
                                                  const V& u2, const V& z1, const V& z2)
{
    for (size_t k = 0; k < used; ++k)
    {
        AccelerateBiquadState* s = lane[k]->first;
        s->x1 = (float) x1[k];
        s->x2 = (float) x2[k];
        s->y1 = y1[k];
        s->y2 = y2[k];
        if (Pair)
        {
            AccelerateBiquadState* t = lane[k]->second;
            t->x1 = (float) u1[k];
            t->x2 = (float) u2[k];
            t->y1 = z1[k];
            t->y2 = z2[k];
        }
    }
}

// Steady: every lane's input holds one value and only its histories are kept, so nothing is
// gathered or written per sample. Pair: two sections of the same coefficients in series, the
// second reading the first's output as the float a call of its own would read.
template <size_t Width, bool Pair, bool Steady>
void biquadGroup(const SignalProcessing::BiquadLane* const* group, size_t used, size_t n)
{
    using V = typename FilterLanes<Width>::Values;
    using F = typename FilterLanes<Width>::Floats;
    // Lanes past `used` repeat the first lane and are never written back.
    const SignalProcessing::BiquadLane* lane[Width];
    double values[14][Width];
    for (size_t k = 0; k < Width; ++k)
    {
        lane[k] = group[k < used ? k : 0];
        const float* c = lane[k]->coefficients;
        const AccelerateBiquadState* s = lane[k]->first;
        const AccelerateBiquadState* t = Pair ? lane[k]->second : lane[k]->first;
        const double row[14] = { c[0],  c[1],  c[2],  c[3],  c[4],  s->x1, s->x2,
                                 s->y1, s->y2, t->x1, t->x2, t->y1, t->y2, lane[k]->in[0] };
        for (size_t r = 0; r < 14; ++r)
            values[r][k] = row[r];
    }
    V v[14];
    for (size_t r = 0; r < 14; ++r)
        std::memcpy(&v[r], values[r], sizeof v[r]);
    const V b0 = v[0], b1 = v[1], b2 = v[2], a1 = v[3], a2 = v[4], held = v[13];
    V x1 = v[5], x2 = v[6], y1 = v[7], y2 = v[8], u1 = v[9], u2 = v[10], z1 = v[11], z2 = v[12];

    const float* in[Width];
    size_t mask[Width];
    for (size_t k = 0; k < Width; ++k)
    {
        in[k] = lane[k]->in;
        mask[k] = lane[k]->inHeld ? 0 : ~(size_t) 0;
    }
    // From the third sample of a steady block on, both input histories hold the input too, and
    // the sum of the three input terms is the same number at every sample: worked out once.
    V inputTerms {};
    auto step = [&](size_t i, bool settled) {
        V x = held;
        if (!Steady)
            for (size_t k = 0; k < Width; ++k)
                x[k] = in[k][i & mask[k]];
        const V y = ((settled ? inputTerms : b0 * x + b1 * x1 + b2 * x2) - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        V result = y;
        if (Pair)
        {
            const V w = __builtin_convertvector(__builtin_convertvector(y, F), V);
            const V z = (b0 * w + b1 * u1 + b2 * u2 - a2 * z2) - a1 * z1;
            u2 = u1;
            u1 = w;
            z2 = z1;
            z1 = z;
            result = z;
        }
        if (!Steady)
            for (size_t k = 0; k < used; ++k)
                if (lane[k]->out != nullptr)
                    lane[k]->out[i] = (float) result[k];
    };
    size_t i = 0;
    for (; i < n && (!Steady || i < 2); ++i)
        step(i, false);
    if (Steady)
    {
        inputTerms = b0 * held + b1 * held + b2 * held;
        for (; i < n; ++i)
            step(i, true);
    }

    storeHistories<Pair>(lane, used, x1, x2, y1, y2, u1, u2, z1, z2);
}

// Lanes whose coefficients come in stretches (BiquadLane::segments), four at a time: each lane's
// coefficients at each sample are those biquadGliding or biquad would take there, and the
// arithmetic is runSection's, so each lane has the samples and histories of those calls in turn.
template <bool Pair>
void glidingGroup(const SignalProcessing::BiquadLane* const* group, size_t used, size_t n)
{
    constexpr size_t Width = 4;
    using V = typename FilterLanes<Width>::Values;
    using F = typename FilterLanes<Width>::Floats;
    typedef int32_t I __attribute__((vector_size(4 * Width)));
    // Lanes past `used` repeat the first lane and are never written back.
    const SignalProcessing::BiquadLane* lane[Width];
    const SignalProcessing::GlideSegment* segment[Width];
    double values[8][Width];
    for (size_t k = 0; k < Width; ++k)
    {
        lane[k] = group[k < used ? k : 0];
        segment[k] = lane[k]->segments;
        const AccelerateBiquadState* s = lane[k]->first;
        const AccelerateBiquadState* t = Pair ? lane[k]->second : lane[k]->first;
        const double row[8] = { s->x1, s->x2, s->y1, s->y2, t->x1, t->x2, t->y1, t->y2 };
        for (size_t r = 0; r < 8; ++r)
            values[r][k] = row[r];
    }
    V v[8];
    for (size_t r = 0; r < 8; ++r)
        std::memcpy(&v[r], values[r], sizeof v[r]);
    V x1 = v[0], x2 = v[1], y1 = v[2], y2 = v[3], u1 = v[4], u2 = v[5], z1 = v[6], z2 = v[7];

    // The coefficients of the lanes' current stretches; a held one has no glide to add.
    F from[5], step[5];
    I base {}, gliding {};
    auto take = [&](size_t k, size_t start) {
        const SignalProcessing::GlideSegment& g = *segment[k];
        for (size_t m = 0; m < 5; ++m)
        {
            from[m][k] = g.from[m];
            step[m][k] = g.gliding ? g.step[m] : 0.0f;
        }
        // Sample j of the stretch takes glide index first + (j - start).
        base[k] = (int32_t) g.first - (int32_t) start;
        gliding[k] = g.gliding ? -1 : 0;
    };
    for (size_t k = 0; k < Width; ++k)
        take(k, 0);
    // clearBadStateValue on one lane's histories.
    auto clean = [](V& h, size_t k) {
        const double m = std::fabs(h[k]);
        if (!(m > 1e-15 && m < 1e15))
            h[k] = 0.0;
    };

    for (size_t i = 0; i < n;)
    {
        size_t end = n;
        int glidingLanes = 0;
        for (size_t k = 0; k < used; ++k)
        {
            end = std::min(end, segment[k]->end);
            glidingLanes += gliding[k] != 0 ? 1 : 0;
        }
        // Held designs are converted once; lanes all gliding need no choice between the two.
        V held[5];
        for (size_t m = 0; m < 5; ++m)
            held[m] = __builtin_convertvector(from[m], V);
        for (size_t j = i; j < end; ++j)
        {
            V c[5];
            if (glidingLanes == 0)
                for (size_t m = 0; m < 5; ++m)
                    c[m] = held[m];
            else
            {
                const F t = __builtin_convertvector(base + (int32_t) j, F);
                for (size_t m = 0; m < 5; ++m)
                {
                    const F glided = from[m] + t * step[m];
                    c[m] = __builtin_convertvector(
                        glidingLanes == (int) used ? glided : (F) ((gliding & (I) glided) | (~gliding & (I) from[m])), V);
                }
            }
            V x;
            for (size_t k = 0; k < Width; ++k)
                x[k] = lane[k]->in[j];
            const V y = (c[0] * x + c[1] * x1 + c[2] * x2 - c[4] * y2) - c[3] * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            V result = y;
            if (Pair)
            {
                const V w = __builtin_convertvector(__builtin_convertvector(y, F), V);
                const V z = (c[0] * w + c[1] * u1 + c[2] * u2 - c[4] * z2) - c[3] * z1;
                u2 = u1;
                u1 = w;
                z2 = z1;
                z1 = z;
                result = z;
            }
            for (size_t k = 0; k < used; ++k)
                lane[k]->out[j] = (float) result[k];
        }
        for (size_t k = 0; k < used; ++k)
        {
            if (segment[k]->end != end)
                continue;
            if (segment[k]->cleanAfter)
                for (V* h : { &x1, &x2, &y1, &y2, &u1, &u2, &z1, &z2 })
                    clean(*h, k);
            if (end < n)
            {
                ++segment[k];
                take(k, end);
            }
        }
        i = end;
    }

    storeHistories<Pair>(lane, used, x1, x2, y1, y2, u1, u2, z1, z2);
}

template <bool Pair>
void glidingGroups(const SignalProcessing::BiquadLane* const* lanes, size_t count, size_t n)
{
    for (size_t first = 0; first < count; first += 4)
        glidingGroup<Pair>(lanes + first, std::min<size_t>(4, count - first), n);
}

template <bool Pair, bool Steady>
void biquadGroups(const SignalProcessing::BiquadLane* const* lanes, size_t count, size_t n)
{
    // A steady lane's step is two multiplications and two subtractions, too few to fill the wait
    // on its previous output with eight lanes: those go sixteen at a time.
    constexpr size_t widest = Steady && !Pair ? 16 : 8;
    for (size_t first = 0; first < count; first += widest)
    {
        const size_t used = std::min<size_t>(widest, count - first);
        if (used > 8)
            biquadGroup<widest, Pair, Steady>(lanes + first, used, n);
        else if (used > 4)
            biquadGroup<8, Pair, Steady>(lanes + first, used, n);
        else
            biquadGroup<4, Pair, Steady>(lanes + first, used, n);
    }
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
        // Six kinds: one section or two, an input read sample by sample or one held value
        // whose output nobody keeps, and coefficients that come in stretches.
        const BiquadLane* kinds[6][chunk];
        size_t counts[6] = {};
        for (size_t k = first; k < count && k < first + chunk; ++k)
        {
            const bool steady = lanes[k].inHeld && lanes[k].out == nullptr;
            const size_t kind = lanes[k].segments != nullptr ? 4 + (lanes[k].second != nullptr ? 1 : 0)
                                                             : (lanes[k].second != nullptr ? 2 : 0) + (steady ? 1 : 0);
            kinds[kind][counts[kind]++] = &lanes[k];
        }
        biquadGroups<false, false>(kinds[0], counts[0], n);
        biquadGroups<false, true>(kinds[1], counts[1], n);
        biquadGroups<true, false>(kinds[2], counts[2], n);
        biquadGroups<true, true>(kinds[3], counts[3], n);
        glidingGroups<false>(kinds[4], counts[4], n);
        glidingGroups<true>(kinds[5], counts[5], n);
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
