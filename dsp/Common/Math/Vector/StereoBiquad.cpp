#include "dsp/Common/Math/Vector/StereoBiquad.h"

#include <cmath>
#include <cstring>

#include "dsp/Common/Math/Vector/WideLoop.h"

#ifdef SPRAX_WIDE_FORMS
#include <immintrin.h>
#endif

// The vectors of four doubles below pass between functions of this file alone, all inlined: the
// warning that their calling convention differs with and without AVX does not concern them.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
typedef float Floats2 __attribute__((vector_size(8)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef double Doubles2 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));

inline Floats4 load(const float* p) noexcept
{
    Floats4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, Floats4 v) noexcept { std::memcpy(p, &v, sizeof v); }

// Sections side by side, one lane each, with SignalProcessing::biquad's arithmetic: Values holds
// one double per lane (two for a stereo pair, one SSE register; four, one AVX register where the
// processor has them). The outputs leave as floats, as the plain loop writes them.
template <class V>
struct Sections
{
    using Values = V;
    static constexpr size_t lanes = sizeof(Values) / sizeof(double);

    explicit Sections(const SignalProcessing::BiquadLane* lane) noexcept
    {
        for (size_t k = 0; k < lanes; ++k)
        {
            const float* c = lane[k].coefficients;
            b0[k] = c[0];
            b1[k] = c[1];
            b2[k] = c[2];
            a1[k] = c[3];
            a2[k] = c[4];
            const AccelerateBiquadState* s = lane[k].first;
            x1[k] = s->x1;
            x2[k] = s->x2;
            y1[k] = s->y1;
            y2[k] = s->y2;
        }
    }

    template <class Rounded>
    Rounded step(Values x) noexcept
    {
        const Values y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Element by element, GCC 12 drops a round trip through float: converted whole.
        return __builtin_convertvector(y, Rounded);
    }

    void store(const SignalProcessing::BiquadLane* lane) const noexcept
    {
        for (size_t k = 0; k < lanes; ++k)
        {
            AccelerateBiquadState* s = lane[k].first;
            s->x1 = (float) x1[k];
            s->x2 = (float) x2[k];
            s->y1 = y1[k];
            s->y2 = y2[k];
        }
    }

    Values b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

using Pair = Sections<Doubles2>;
using Quad = Sections<Doubles4>;

inline Doubles2 widen(Floats2 v) noexcept { return __builtin_convertvector(v, Doubles2); }

// Four samples of a stereo pair as four (left, right) pairs of floats, and back.
struct PairSamples
{
    PairSamples(const float* left, const float* right, size_t i) noexcept
    {
        const Floats4 l = load(left + i), r = load(right + i);
        const Floats4 low = __builtin_shufflevector(l, r, 0, 4, 1, 5), high = __builtin_shufflevector(l, r, 2, 6, 3, 7);
        at[0] = __builtin_shufflevector(low, low, 0, 1);
        at[1] = __builtin_shufflevector(low, low, 2, 3);
        at[2] = __builtin_shufflevector(high, high, 0, 1);
        at[3] = __builtin_shufflevector(high, high, 2, 3);
    }
    PairSamples() noexcept = default;

    void store(float* left, float* right, size_t i) const noexcept
    {
        const Floats4 low = __builtin_shufflevector(at[0], at[1], 0, 1, 2, 3);
        const Floats4 high = __builtin_shufflevector(at[2], at[3], 0, 1, 2, 3);
        ::store(left + i, __builtin_shufflevector(low, high, 0, 2, 4, 6));
        ::store(right + i, __builtin_shufflevector(low, high, 1, 3, 5, 7));
    }

    Floats2 at[4];
};

// Four samples of four lanes as four sets of the lanes' floats, and back.
struct QuadSamples
{
    QuadSamples(const float* const* in, size_t i) noexcept
    {
        const Floats4 a = load(in[0] + i), b = load(in[1] + i), c = load(in[2] + i), d = load(in[3] + i);
        const Floats4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
        const Floats4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
        at[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
        at[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
        at[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
        at[3] = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
    }
    QuadSamples() noexcept = default;

    void store(float* const* out, size_t i) const noexcept
    {
        const Floats4 ab0 = __builtin_shufflevector(at[0], at[1], 0, 4, 1, 5);
        const Floats4 ab1 = __builtin_shufflevector(at[2], at[3], 0, 4, 1, 5);
        const Floats4 cd0 = __builtin_shufflevector(at[0], at[1], 2, 6, 3, 7);
        const Floats4 cd1 = __builtin_shufflevector(at[2], at[3], 2, 6, 3, 7);
        ::store(out[0] + i, __builtin_shufflevector(ab0, ab1, 0, 1, 4, 5));
        ::store(out[1] + i, __builtin_shufflevector(ab0, ab1, 2, 3, 6, 7));
        ::store(out[2] + i, __builtin_shufflevector(cd0, cd1, 0, 1, 4, 5));
        ::store(out[3] + i, __builtin_shufflevector(cd0, cd1, 2, 3, 6, 7));
    }

    Floats4 at[4];
};

// Samples past the last whole four, one at a time.
template <class S, class Rounded, size_t N>
void stepOne(S& sections, const float* const (&in)[N], float* const (&out)[N], size_t i) noexcept
{
    typename S::Values x;
    for (size_t k = 0; k < N; ++k)
        x[k] = in[k][i];
    const Rounded y = sections.template step<Rounded>(x);
    for (size_t k = 0; k < N; ++k)
        out[k][i] = y[k];
}


#ifdef SPRAX_WIDE_FORMS
// The AVX2 forms of the passes below for whole fours of samples, written with the processor's own
// operations: the generic vectors leave the compiler spilling the recursions' histories, and each
// output then waits on a store and a load too. Same operations, same order, no FMA: the bits of the
// generic forms. Each answers how many samples it has run; the generic forms run the rest.
#define SPRAX_AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

struct Avx2Pair
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

struct Avx2Quad
{
    __m256d b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

template <size_t N>
struct LaneValues
{
    // b0, b1, b2, a1, a2, x1, x2, y1, y2 of each lane
    explicit LaneValues(const SignalProcessing::BiquadLane* lane) noexcept
    {
        for (size_t k = 0; k < N; ++k)
        {
            const float* c = lane[k].coefficients;
            const AccelerateBiquadState* s = lane[k].first;
            const double row[9] = { c[0], c[1], c[2], c[3], c[4], s->x1, s->x2, s->y1, s->y2 };
            for (size_t r = 0; r < 9; ++r)
                v[r][k] = row[r];
        }
    }
    LaneValues() noexcept = default;

    void store(const SignalProcessing::BiquadLane* lane) const noexcept
    {
        for (size_t k = 0; k < N; ++k)
        {
            AccelerateBiquadState* s = lane[k].first;
            s->x1 = (float) v[5][k];
            s->x2 = (float) v[6][k];
            s->y1 = v[7][k];
            s->y2 = v[8][k];
        }
    }

    double v[9][N];
};

SPRAX_AVX2_STEP Avx2Pair loadPair(const SignalProcessing::BiquadLane* lane)
{
    const LaneValues<2> l(lane);
    return { _mm_loadu_pd(l.v[0]), _mm_loadu_pd(l.v[1]), _mm_loadu_pd(l.v[2]), _mm_loadu_pd(l.v[3]), _mm_loadu_pd(l.v[4]),
             _mm_loadu_pd(l.v[5]), _mm_loadu_pd(l.v[6]), _mm_loadu_pd(l.v[7]), _mm_loadu_pd(l.v[8]) };
}

SPRAX_AVX2_STEP void storePair(const Avx2Pair& s, const SignalProcessing::BiquadLane* lane)
{
    LaneValues<2> l;
    _mm_storeu_pd(l.v[5], s.x1);
    _mm_storeu_pd(l.v[6], s.x2);
    _mm_storeu_pd(l.v[7], s.y1);
    _mm_storeu_pd(l.v[8], s.y2);
    l.store(lane);
}

SPRAX_AVX2_STEP Avx2Quad loadQuad(const SignalProcessing::BiquadLane* lane)
{
    const LaneValues<4> l(lane);
    return { _mm256_loadu_pd(l.v[0]), _mm256_loadu_pd(l.v[1]), _mm256_loadu_pd(l.v[2]),
             _mm256_loadu_pd(l.v[3]), _mm256_loadu_pd(l.v[4]), _mm256_loadu_pd(l.v[5]),
             _mm256_loadu_pd(l.v[6]), _mm256_loadu_pd(l.v[7]), _mm256_loadu_pd(l.v[8]) };
}

SPRAX_AVX2_STEP void storeQuad(const Avx2Quad& s, const SignalProcessing::BiquadLane* lane)
{
    LaneValues<4> l;
    _mm256_storeu_pd(l.v[5], s.x1);
    _mm256_storeu_pd(l.v[6], s.x2);
    _mm256_storeu_pd(l.v[7], s.y1);
    _mm256_storeu_pd(l.v[8], s.y2);
    l.store(lane);
}

// y = (b0 x + b1 x1 + b2 x2 - a2 y2) - a1 y1, rounded to float.
SPRAX_AVX2_STEP __m128 step(Avx2Pair& s, __m128 in)
{
    const __m128d x = _mm_cvtps_pd(in);
    const __m128d f = _mm_add_pd(_mm_add_pd(_mm_mul_pd(s.b0, x), _mm_mul_pd(s.b1, s.x1)), _mm_mul_pd(s.b2, s.x2));
    const __m128d y = _mm_sub_pd(_mm_sub_pd(f, _mm_mul_pd(s.a2, s.y2)), _mm_mul_pd(s.a1, s.y1));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return _mm_cvtpd_ps(y);
}

SPRAX_AVX2_STEP __m128 step(Avx2Quad& s, __m128 in)
{
    const __m256d x = _mm256_cvtps_pd(in);
    const __m256d f =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(s.b0, x), _mm256_mul_pd(s.b1, s.x1)), _mm256_mul_pd(s.b2, s.x2));
    const __m256d y = _mm256_sub_pd(_mm256_sub_pd(f, _mm256_mul_pd(s.a2, s.y2)), _mm256_mul_pd(s.a1, s.y1));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return _mm256_cvtpd_ps(y);
}

// Four samples of a stereo pair through its sections: left and right from their blocks at i,
// turned into (left, right) pairs and back.
SPRAX_AVX2_STEP void pairFour(Avx2Pair& s, const float* left, const float* right, float* outLeft, float* outRight,
                              size_t i)
{
    const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(right + i);
    const __m128 lr01 = _mm_unpacklo_ps(l, r), lr23 = _mm_unpackhi_ps(l, r);
    const __m128 y0 = step(s, lr01), y1 = step(s, _mm_movehl_ps(lr01, lr01));
    const __m128 y2 = step(s, lr23), y3 = step(s, _mm_movehl_ps(lr23, lr23));
    const __m128 o01 = _mm_movelh_ps(y0, y1), o23 = _mm_movelh_ps(y2, y3);
    _mm_storeu_ps(outLeft + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(outRight + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
}

SPRAX_WIDE_FORM size_t seriesInFours(const SignalProcessing::BiquadLane* first, const SignalProcessing::BiquadLane* second,
                                     size_t n)
{
    // Lanes 0 and 1 run the first sections, lanes 2 and 3 the second, eight samples behind, on what
    // the first wrote into the output blocks two steps before: the two recursions wait on nothing
    // but themselves. The first eight samples run through the first sections alone, the last
    // eight through the second alone.
    const size_t whole = n / 4 * 4;
    if (whole < 16)
        return 0;
    const float* const inLeft = first[0].in;
    const float* const inRight = first[1].in;
    float* const left = second[0].out;
    float* const right = second[1].out;
    Avx2Pair one = loadPair(first);
    pairFour(one, inLeft, inRight, left, right, 0);
    pairFour(one, inLeft, inRight, left, right, 4);
    storePair(one, first);

    const SignalProcessing::BiquadLane lanes[4] = { first[0], first[1], second[0], second[1] };
    Avx2Quad both = loadQuad(lanes);
    for (size_t i = 8; i < whole; i += 4)
    {
        const __m128 l = _mm_loadu_ps(inLeft + i), r = _mm_loadu_ps(inRight + i);
        const __m128 hl = _mm_loadu_ps(left + i - 8), hr = _mm_loadu_ps(right + i - 8);
        const __m128 lr01 = _mm_unpacklo_ps(l, r), lr23 = _mm_unpackhi_ps(l, r);
        const __m128 h01 = _mm_unpacklo_ps(hl, hr), h23 = _mm_unpackhi_ps(hl, hr);
        const __m128 y0 = step(both, _mm_movelh_ps(lr01, h01)), y1 = step(both, _mm_movehl_ps(h01, lr01));
        const __m128 y2 = step(both, _mm_movelh_ps(lr23, h23)), y3 = step(both, _mm_movehl_ps(h23, lr23));
        const __m128 a01 = _mm_movelh_ps(y0, y1), a23 = _mm_movelh_ps(y2, y3);
        const __m128 b01 = _mm_movehl_ps(y1, y0), b23 = _mm_movehl_ps(y3, y2);
        _mm_storeu_ps(left + i - 8, _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i - 8, _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_ps(left + i, _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(right + i, _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    storeQuad(both, lanes);

    Avx2Pair two = loadPair(second);
    pairFour(two, left, right, left, right, whole - 8);
    pairFour(two, left, right, left, right, whole - 4);
    storePair(two, second);
    return whole;
}

SPRAX_WIDE_FORM size_t besideInFours(const SignalProcessing::BiquadLane* channels,
                                     const SignalProcessing::BiquadLane* others, size_t n)
{
    const size_t whole = n / 4 * 4;
    Avx2Pair s = loadPair(channels);
    Avx2Quad t = loadQuad(others);
    for (size_t i = 0; i < whole; i += 4)
    {
        const __m128 l = _mm_loadu_ps(channels[0].in + i), r = _mm_loadu_ps(channels[1].in + i);
        const __m128 lr01 = _mm_unpacklo_ps(l, r), lr23 = _mm_unpackhi_ps(l, r);
        __m128 a = _mm_loadu_ps(others[0].in + i), b = _mm_loadu_ps(others[1].in + i);
        __m128 c = _mm_loadu_ps(others[2].in + i), d = _mm_loadu_ps(others[3].in + i);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        const __m128 y0 = step(s, lr01);
        __m128 z0 = step(t, a);
        const __m128 y1 = step(s, _mm_movehl_ps(lr01, lr01));
        __m128 z1 = step(t, b);
        const __m128 y2 = step(s, lr23);
        __m128 z2 = step(t, c);
        const __m128 y3 = step(s, _mm_movehl_ps(lr23, lr23));
        __m128 z3 = step(t, d);
        const __m128 o01 = _mm_movelh_ps(y0, y1), o23 = _mm_movelh_ps(y2, y3);
        _mm_storeu_ps(channels[0].out + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(channels[1].out + i, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
        _MM_TRANSPOSE4_PS(z0, z1, z2, z3);
        _mm_storeu_ps(others[0].out + i, z0);
        _mm_storeu_ps(others[1].out + i, z1);
        _mm_storeu_ps(others[2].out + i, z2);
        _mm_storeu_ps(others[3].out + i, z3);
    }
    storePair(s, channels);
    storeQuad(t, others);
    return whole;
}
SPRAX_BASELINE_FORM
#endif
size_t seriesInFours(const SignalProcessing::BiquadLane*, const SignalProcessing::BiquadLane*, size_t) { return 0; }

#ifdef SPRAX_WIDE_FORMS
SPRAX_BASELINE_FORM
#endif
size_t besideInFours(const SignalProcessing::BiquadLane*, const SignalProcessing::BiquadLane*, size_t) { return 0; }

void pair(const SignalProcessing::BiquadLane* lanes, size_t n)
{
    Pair s(lanes);
    const float* const in[2] = { lanes[0].in, lanes[1].in };
    float* const out[2] = { lanes[0].out, lanes[1].out };
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        PairSamples x(in[0], in[1], i);
        for (Floats2& v : x.at)
            v = s.step<Floats2>(widen(v));
        x.store(out[0], out[1], i);
    }
    for (; i < n; ++i)
        stepOne<Pair, Floats2>(s, in, out, i);
    s.store(lanes);
}

// The second sections run four samples behind the first, on the outputs the first gave in the
// step before: each recursion then waits on nothing but itself, and the two overlap.
void pairInSeries(const SignalProcessing::BiquadLane* first, const SignalProcessing::BiquadLane* second, size_t n)
{
    const size_t done = seriesInFours(first, second, n);
    if (done == n)
        return;
    Pair one(first), two(second);
    const float* const in[2] = { first[0].in, first[1].in };
    float* const out[2] = { second[0].out, second[1].out };
    const size_t whole = done + (n - done) / 4 * 4;
    PairSamples behind;
    for (size_t i = done; i < whole; i += 4)
    {
        PairSamples x(in[0], in[1], i);
        for (Floats2& v : x.at)
            v = one.step<Floats2>(widen(v));
        if (i > done)
        {
            for (Floats2& v : behind.at)
                v = two.step<Floats2>(widen(v));
            behind.store(out[0], out[1], i - 4);
        }
        behind = x;
    }
    if (whole > done)
    {
        for (Floats2& v : behind.at)
            v = two.step<Floats2>(widen(v));
        behind.store(out[0], out[1], whole - 4);
    }
    for (size_t i = whole; i < n; ++i)
    {
        stepOne<Pair, Floats2>(one, in, out, i);
        const float* const between[2] = { out[0], out[1] };
        stepOne<Pair, Floats2>(two, between, out, i);
    }
    one.store(first);
    two.store(second);
}

void pairBeside(const SignalProcessing::BiquadLane* channels, const SignalProcessing::BiquadLane* others, size_t n)
{
    size_t i = besideInFours(channels, others, n);
    if (i == n)
        return;
    Pair s(channels);
    Quad t(others);
    const float* const in[2] = { channels[0].in, channels[1].in };
    float* const out[2] = { channels[0].out, channels[1].out };
    const float* const otherIn[4] = { others[0].in, others[1].in, others[2].in, others[3].in };
    float* const otherOut[4] = { others[0].out, others[1].out, others[2].out, others[3].out };
    for (; i + 4 <= n; i += 4)
    {
        PairSamples x(in[0], in[1], i);
        QuadSamples z(otherIn, i);
        for (size_t j = 0; j < 4; ++j)
        {
            x.at[j] = s.step<Floats2>(widen(x.at[j]));
            z.at[j] = t.step<Floats4>(__builtin_convertvector(z.at[j], Doubles4));
        }
        x.store(out[0], out[1], i);
        z.store(otherOut, i);
    }
    for (; i < n; ++i)
    {
        stepOne<Pair, Floats2>(s, in, out, i);
        stepOne<Quad, Floats4>(t, otherIn, otherOut, i);
    }
    s.store(channels);
    t.store(others);
}
} // namespace

namespace
{
// AccelerateBiquadState::clearBadStateValue, inline: histories that are zero, denormal, huge or
// not finite become zero. Every call here ends with it, on every lane.
inline bool bad(double v) noexcept
{
    const double m = std::fabs(v);
    return !(m > 1e-15 && m < 1e15);
}

inline void clean(const SignalProcessing::BiquadLane& lane) noexcept
{
    AccelerateBiquadState& s = *lane.first;
    s.x1 = bad(s.x1) ? 0.0f : s.x1;
    s.x2 = bad(s.x2) ? 0.0f : s.x2;
    s.y1 = bad(s.y1) ? 0.0 : s.y1;
    s.y2 = bad(s.y2) ? 0.0 : s.y2;
}
} // namespace

void StereoBiquad::run(const SignalProcessing::BiquadLane (&channels)[2], size_t n)
{
    pair(channels, n);
    for (const SignalProcessing::BiquadLane& lane : channels)
        clean(lane);
}

void StereoBiquad::runSeries(const SignalProcessing::BiquadLane (&first)[2],
                             const SignalProcessing::BiquadLane (&second)[2], size_t n)
{
    pairInSeries(first, second, n);
    for (const SignalProcessing::BiquadLane& lane : first)
        clean(lane);
    for (const SignalProcessing::BiquadLane& lane : second)
        clean(lane);
}

void StereoBiquad::runBeside(const SignalProcessing::BiquadLane (&channels)[2],
                             const SignalProcessing::BiquadLane (&others)[4], size_t n)
{
    pairBeside(channels, others, n);
    for (const SignalProcessing::BiquadLane& lane : channels)
        clean(lane);
    for (const SignalProcessing::BiquadLane& lane : others)
        clean(lane);
}
