#include "dsp/Common/Math/Vector/StereoBiquad.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/ProcessBlock/Filters/BiquadCoefficients.h"
#include "support/TestSignals.h"

namespace
{
// A lane of its own: a design, a history, a block in and a block out (the same one in place).
struct Lane
{
    std::array<float, 5> coefficients {};
    AccelerateBiquadState state;
    std::vector<float> in, out;
};

std::array<float, 5> design(float frequency, BiquadFilterType type)
{
    BiquadCoefficients c;
    c.sampleRate = 48000.0f;
    c.calculateParams(frequency, -3.0f, 0.0f, type);
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

SignalProcessing::BiquadLane laneOf(Lane& l, bool inPlace, const float* in = nullptr)
{
    SignalProcessing::BiquadLane lane;
    lane.in = in != nullptr ? in : l.in.data();
    lane.out = inPlace ? l.in.data() : l.out.data();
    lane.coefficients = l.coefficients.data();
    lane.first = &l.state;
    return lane;
}

// What one BiquadFilter call does to a lane: the plain section, then its histories cleaned.
void reference(const float* in, float* out, size_t n, Lane& l)
{
    SignalProcessing::biquad(in, l.coefficients.data(), out, n, &l.state);
    l.state.clearBadStateValue();
}

bool sameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

bool sameState(const AccelerateBiquadState& a, const AccelerateBiquadState& b)
{
    return sameBits(&a.x1, &b.x1, sizeof a.x1) && sameBits(&a.x2, &b.x2, sizeof a.x2)
           && sameBits(&a.y1, &b.y1, sizeof a.y1) && sameBits(&a.y2, &b.y2, sizeof a.y2);
}

enum class Form
{
    Pair,
    Series,
    Beside,
};

// Six lanes: the pair's two (the first sections in series), the second sections' two, and four
// more beside the pair.
std::array<Lane, 8> lanes(size_t n, unsigned seed)
{
    const std::array<float, 5> designs[8] = {
        design(250.0f, BiquadFilterType::HighPass), design(180.0f, BiquadFilterType::HighPass),
        design(9000.0f, BiquadFilterType::LowPass), design(3000.0f, BiquadFilterType::LowPass),
        design(2500.0f, BiquadFilterType::LowPass), design(40.0f, BiquadFilterType::LowPass),
        design(12000.0f, BiquadFilterType::LowPass), design(700.0f, BiquadFilterType::HighPass),
    };
    std::array<Lane, 8> l;
    for (size_t k = 0; k < l.size(); ++k)
    {
        l[k].coefficients = designs[k];
        l[k].in = noise(n, seed + (unsigned) k);
        l[k].out.assign(n, 0.0f);
    }
    return l;
}

// Runs a call of the form over fresh blocks of n samples for the lanes, and the same on copies of
// the lanes through the plain section; the samples and histories must have the same bits.
void expectSameAsPlainCalls(Form form, std::array<Lane, 8>& fast, std::array<Lane, 8>& plain, size_t n, bool inPlace,
                            unsigned seed, bool silent = false)
{
    for (size_t k = 0; k < fast.size(); ++k)
    {
        fast[k].in = plain[k].in = silent ? std::vector<float>(n, 0.0f) : noise(n, seed + (unsigned) k);
        fast[k].out.assign(n, 0.0f);
        plain[k].out.assign(n, 0.0f);
    }
    auto target = [&](Lane& l) { return inPlace ? l.in.data() : l.out.data(); };
    const SignalProcessing::BiquadLane pair[2] = { laneOf(fast[0], inPlace), laneOf(fast[1], inPlace) };
    if (form == Form::Pair)
    {
        StereoBiquad::run(pair, n);
        for (size_t k = 0; k < 2; ++k)
            reference(plain[k].in.data(), target(plain[k]), n, plain[k]);
    }
    else if (form == Form::Series)
    {
        // The second sections' output block carries the samples between the two.
        const SignalProcessing::BiquadLane second[2] = { laneOf(fast[2], false), laneOf(fast[3], false) };
        SignalProcessing::BiquadLane seconds[2] = { second[0], second[1] };
        for (size_t k = 0; k < 2; ++k)
            seconds[k].out = target(fast[k]);
        StereoBiquad::runSeries(pair, seconds, n);
        for (size_t k = 0; k < 2; ++k)
        {
            reference(plain[k].in.data(), target(plain[k]), n, plain[k]);
            reference(target(plain[k]), target(plain[k]), n, plain[k + 2]);
        }
    }
    else
    {
        const SignalProcessing::BiquadLane others[4] = { laneOf(fast[4], inPlace), laneOf(fast[5], inPlace),
                                                         laneOf(fast[6], inPlace), laneOf(fast[7], inPlace) };
        StereoBiquad::runBeside(pair, others, n);
        for (size_t k : { 0, 1, 4, 5, 6, 7 })
            reference(plain[k].in.data(), target(plain[k]), n, plain[k]);
    }
    const size_t used = form == Form::Pair ? 2 : form == Form::Series ? 4 : 8;
    for (size_t k = 0; k < used; ++k)
    {
        if (form == Form::Series && k >= 2)
        {
            EXPECT_TRUE(sameState(fast[k].state, plain[k].state)) << "lane " << k;
            continue;
        }
        if (form == Form::Beside && (k == 2 || k == 3))
            continue;
        EXPECT_TRUE(sameBits(target(fast[k]), target(plain[k]), n * sizeof(float))) << "lane " << k;
        EXPECT_TRUE(sameState(fast[k].state, plain[k].state)) << "lane " << k;
    }
}
} // namespace

TEST(StereoBiquad, EachLaneHasTheSamplesAndHistoriesOfAFilterCallOfItsOwn)
{
    // Lengths around the groups of four and the stretches the forms work in, over three calls in a
    // row so that the histories carry over.
    const size_t lengths[] = { 1, 3, 4, 13, 16, 17, 64, 67, 200 };
    for (Form form : { Form::Pair, Form::Series, Form::Beside })
        for (size_t n : lengths)
            for (bool inPlace : { true, false })
            {
                SCOPED_TRACE(::testing::Message() << "form " << (int) form << ", " << n << " samples"
                                                  << (inPlace ? ", in place" : ""));
                std::array<Lane, 8> fast = lanes(n, 1), plain = lanes(n, 1);
                for (unsigned call = 0; call < 3; ++call)
                    expectSameAsPlainCalls(form, fast, plain, n, inPlace, 10 * call);
            }
}

TEST(StereoBiquad, HistoriesThatRunAwayOrDieAwayAreClearedAsAFilterCallClearsThem)
{
    // Each lane starts from histories a filter call would clear: denormal-sized, huge, not finite.
    const double bad[] = { 1e-20, 1e20, std::numeric_limits<double>::quiet_NaN(), 0.0 };
    for (Form form : { Form::Pair, Form::Series, Form::Beside })
        for (double value : bad)
        {
            SCOPED_TRACE(::testing::Message() << "form " << (int) form << ", history " << value);
            std::array<Lane, 8> fast = lanes(64, 3), plain = lanes(64, 3);
            for (std::array<Lane, 8>* set : { &fast, &plain })
                for (Lane& l : *set)
                {
                    l.state.y1 = value;
                    l.state.y2 = -value;
                    l.state.x1 = (float) value;
                }
            // Silence in: what the histories hold decides what comes out.
            expectSameAsPlainCalls(form, fast, plain, 64, true, 5, true);
        }
}
