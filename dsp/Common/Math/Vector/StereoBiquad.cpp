#include "dsp/Common/Math/Vector/StereoBiquad.h"

namespace
{
// One register of two doubles at the baseline instruction set: the two channels.
typedef double Pair __attribute__((vector_size(16)));
typedef float PairOfFloats __attribute__((vector_size(8)));

// A section of each channel as the recursion runs, with SignalProcessing::biquad's arithmetic.
struct Sections
{
    Sections(const SignalProcessing::BiquadLane (&lanes)[2]) noexcept
    {
        for (int k = 0; k < 2; ++k)
        {
            const float* c = lanes[k].coefficients;
            b0[k] = c[0];
            b1[k] = c[1];
            b2[k] = c[2];
            a1[k] = c[3];
            a2[k] = c[4];
            const AccelerateBiquadState* s = lanes[k].first;
            x1[k] = s->x1;
            x2[k] = s->x2;
            y1[k] = s->y1;
            y2[k] = s->y2;
        }
    }

    Pair run(Pair x) noexcept
    {
        const Pair y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store(const SignalProcessing::BiquadLane (&lanes)[2]) const noexcept
    {
        for (int k = 0; k < 2; ++k)
        {
            AccelerateBiquadState* s = lanes[k].first;
            s->x1 = (float) x1[k];
            s->x2 = (float) x2[k];
            s->y1 = y1[k];
            s->y2 = y2[k];
        }
    }

    Pair b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

inline Pair load(const float* left, const float* right, size_t i) noexcept { return Pair { left[i], right[i] }; }

// The float each channel's call would write. Element by element, GCC 12 drops the round trip.
inline Pair rounded(Pair y) noexcept { return __builtin_convertvector(__builtin_convertvector(y, PairOfFloats), Pair); }
} // namespace

void StereoBiquad::run(const SignalProcessing::BiquadLane (&channels)[2], size_t n)
{
    Sections s(channels);
    const float* left = channels[0].in;
    const float* right = channels[1].in;
    float* outLeft = channels[0].out;
    float* outRight = channels[1].out;
    for (size_t i = 0; i < n; ++i)
    {
        const Pair y = s.run(load(left, right, i));
        outLeft[i] = (float) y[0];
        outRight[i] = (float) y[1];
    }
    s.store(channels);
}

void StereoBiquad::runSeries(const SignalProcessing::BiquadLane (&first)[2],
                             const SignalProcessing::BiquadLane (&second)[2], size_t n)
{
    Sections one(first), two(second);
    const float* left = first[0].in;
    const float* right = first[1].in;
    float* outLeft = second[0].out;
    float* outRight = second[1].out;
    for (size_t i = 0; i < n; ++i)
    {
        const Pair y = two.run(rounded(one.run(load(left, right, i))));
        outLeft[i] = (float) y[0];
        outRight[i] = (float) y[1];
    }
    one.store(first);
    two.store(second);
}
