#include "dsp/Common/Math/Vector/StereoBiquad.h"

#include <cstring>

#include "dsp/Common/Math/Vector/WideLoop.h"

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
    Pair one(first), two(second);
    const float* const in[2] = { first[0].in, first[1].in };
    float* const out[2] = { second[0].out, second[1].out };
    const size_t whole = n / 4 * 4;
    PairSamples behind;
    for (size_t i = 0; i < whole; i += 4)
    {
        PairSamples x(in[0], in[1], i);
        for (Floats2& v : x.at)
            v = one.step<Floats2>(widen(v));
        if (i > 0)
        {
            for (Floats2& v : behind.at)
                v = two.step<Floats2>(widen(v));
            behind.store(out[0], out[1], i - 4);
        }
        behind = x;
    }
    if (whole > 0)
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

SPRAX_WIDE_LOOP void pairBeside(const SignalProcessing::BiquadLane* channels, const SignalProcessing::BiquadLane* others,
                                size_t n)
{
    Pair s(channels);
    Quad t(others);
    const float* const in[2] = { channels[0].in, channels[1].in };
    float* const out[2] = { channels[0].out, channels[1].out };
    const float* const otherIn[4] = { others[0].in, others[1].in, others[2].in, others[3].in };
    float* const otherOut[4] = { others[0].out, others[1].out, others[2].out, others[3].out };
    size_t i = 0;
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

void StereoBiquad::run(const SignalProcessing::BiquadLane (&channels)[2], size_t n) { pair(channels, n); }

void StereoBiquad::runSeries(const SignalProcessing::BiquadLane (&first)[2],
                             const SignalProcessing::BiquadLane (&second)[2], size_t n)
{
    pairInSeries(first, second, n);
}

void StereoBiquad::runBeside(const SignalProcessing::BiquadLane (&channels)[2],
                             const SignalProcessing::BiquadLane (&others)[4], size_t n)
{
    pairBeside(channels, others, n);
}
