#include "dsp/Common/ProcessBlock/Filters/BiquadFilter.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/ScopedFlushDenormals.h"

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "support/TestSignals.h"

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

std::vector<float> sine(double hz, size_t n, float amplitude = 0.5f)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * (float) std::sin(2.0 * pi * hz * (double) i / sampleRate);
    return s;
}

BiquadFilterParameters constant(float frequency, float resonance, float gain)
{
    return { ParameterInput::fromValue(frequency), ParameterInput::fromValue(resonance), ParameterInput::fromValue(gain) };
}

// Runs a block through the filter in calls of at most 4096 frames.
void run(BiquadFilter& filter, std::vector<float>& signal, unsigned long channel, BiquadFilterParameters p)
{
    for (size_t start = 0; start < signal.size(); start += 4096)
        filter.process(signal.data() + start, std::min<size_t>(4096, signal.size() - start), channel, p);
}

// Gain of the running filter on a steady tone, measured after the transient has died away.
double measuredGain(BiquadFilter& filter, double hz, BiquadFilterParameters p)
{
    const size_t settle = 22050, window = 16384;
    std::vector<float> input = sine(hz, settle + window), output = input;
    run(filter, output, 0, p);
    EXPECT_TRUE(isCleanAudio(output.data(), output.size()));
    return rmsOf(output.data() + settle, window) / rmsOf(input.data() + settle, window);
}
} // namespace

TEST(BiquadFilter, RunningFilterMatchesMagnitudeForFrequency)
{
    using T = BiquadFilterType;
    const struct { T type; float frequency, resonance, gain; } designs[] = {
        { T::LowPass, 1000, -3, 0 }, { T::HighPass, 1000, -3, 0 }, { T::BandPass, 2000, 6, 0 },
        { T::Notch, 2000, 0, 0 }, { T::Peak, 3000, 3, 12 }, { T::Peak, 3000, 3, -12 },
        { T::LowShelf, 500, 6, 0 }, { T::HighShelf, 5000, -6, 0 }, { T::AllPass, 1000, 3, 0 },
    };
    for (const auto& d : designs)
        for (double ratio : { 0.25, 1.0, 4.0 })
            for (int order : { 1, 2 })
            {
                const double hz = d.frequency * ratio;
                SCOPED_TRACE(::testing::Message() << "type " << (int) d.type << " order " << order << " at " << hz);
                BiquadFilter filter(d.type, order, 2);
                filter.init(1, sampleRate);
                const double measured = measuredGain(filter, hz, constant(d.frequency, d.resonance, d.gain));
                const double expected =
                    std::pow(filter.getCoefficients().magnitudeForFrequency(hz / (sampleRate / 2.0)), order);
                EXPECT_NEAR(measured, expected, expected * 3e-3 + 2e-4);
            }
}

TEST(BiquadFilter, TypeDefaultsAndChanges)
{
    BiquadFilter filter;
    EXPECT_EQ(filter.getType(), BiquadFilterType::LowPass);
    EXPECT_EQ(filter.getOrder(), 1);
    EXPECT_EQ(filter.getMaxOrder(), 1);

    // A new type forgets the history: the tail of a loud low-pass does not leak into the high-pass.
    filter.init(1, sampleRate);
    std::vector<float> loud(512, 1.0f), silence(64, 0.0f);
    run(filter, loud, 0, constant(200.0f, 0.0f, 0.0f));
    filter.setType(BiquadFilterType::HighPass);
    run(filter, silence, 0, constant(200.0f, 0.0f, 0.0f));
    EXPECT_EQ(peakOf(silence.data(), silence.size()), 0.0f);
}

// Without clearing, a section switched off would come back with a stale history: a click.
TEST(BiquadFilter, SectionSwitchedOffComesBackFromSilence)
{
    const std::vector<float> a = noise(1000, 1, 1.0f), b = noise(1000, 2, 1.0f), c = noise(1000, 3, 1.0f);
    const BiquadFilterParameters p = constant(800.0f, 4.0f, 0.0f);

    BiquadFilter doubled(BiquadFilterType::LowPass, 2, 2);
    doubled.init(1, sampleRate);
    std::vector<float> x = a, y = b, z = c;
    run(doubled, x, 0, p);
    doubled.setOrder(1);
    run(doubled, y, 0, p);
    doubled.setOrder(2);
    run(doubled, z, 0, p);

    // Reference: the first section never stopped; the second starts fresh on the last block.
    BiquadFilter first, second;
    first.init(1, sampleRate);
    second.init(1, sampleRate);
    std::vector<float> rx = a, ry = b, rz = c;
    run(first, rx, 0, p);
    run(first, ry, 0, p);
    run(first, rz, 0, p);
    EXPECT_EQ(y, ry);
    run(second, rz, 0, p);
    EXPECT_EQ(z, rz);
}

TEST(BiquadFilter, BufferedCutoffAndResonanceAreDesignedEveryControlBlockAndGlidedTo)
{
    std::vector<float> cutoff(100), resonance(100);
    for (size_t i = 0; i < 100; ++i)
    {
        cutoff[i] = 300.0f + 40.0f * (float) i;
        resonance[i] = -3.0f + 0.1f * (float) i;
    }
    const std::vector<float> input = noise(100, 1, 1.0f);
    auto designFor = [](float frequency, float resonanceDb) {
        BiquadCoefficients c;
        c.sampleRate = (float) sampleRate;
        c.calculateParams(frequency, resonanceDb, 0.0f, BiquadFilterType::LowPass);
        return std::vector<float> { c.b0, c.b1, c.b2, c.a1, c.a2 };
    };

    // The first design holds from sample 0; the one taken at sample 64 is reached in a straight
    // line by the end of its control block, sample 64 already one 64th of the way.
    const std::vector<float> first = designFor(cutoff[0], resonance[0]), second = designFor(cutoff[64], resonance[64]);
    std::vector<float> expected = input;
    AccelerateBiquadState state;
    for (size_t k = 0; k < 100; ++k)
    {
        float c[5];
        for (size_t m = 0; m < 5; ++m)
            c[m] = k < 64 ? first[m] : first[m] + (float) (k - 63) / 64.0f * (second[m] - first[m]);
        SignalProcessing::biquad(expected.data() + k, c, expected.data() + k, 1, &state);
    }

    BiquadFilter filter;
    filter.init(1, sampleRate);
    std::vector<float> out = input;
    filter.process(out.data(), 100, 0,
                   { ParameterInput::fromBuffer(cutoff.data()), ParameterInput::fromBuffer(resonance.data()),
                     ParameterInput::fromValue(0.0f) });
    for (size_t k = 0; k < 100; ++k)
        EXPECT_NEAR(out[k], expected[k], 1e-6f) << k;

    // With a constant resonance the design is taken once per call, from the first cutoff sample.
    BiquadFilter once;
    once.init(1, sampleRate);
    out = input;
    once.process(out.data(), 100, 0,
                 { ParameterInput::fromBuffer(cutoff.data()), ParameterInput::fromValue(2.0f), ParameterInput::fromValue(0.0f) });
    expected = input;
    AccelerateBiquadState onceState;
    const std::vector<float> held = designFor(cutoff[0], 2.0f);
    SignalProcessing::biquad(expected.data(), held.data(), expected.data(), 100, &onceState);
    EXPECT_EQ(out, expected);
}

// The control blocks run on from call to call, and a restart takes its design at its own sample:
// where the host cuts its blocks changes no sample, on any channel.
TEST(BiquadFilter, TheOutputDoesNotDependOnTheCallSize)
{
    const size_t length = 3 * 4096 + 333, restartAt = 5000;
    std::vector<float> cutoff(length), resonance(length);
    for (size_t i = 0; i < length; ++i)
    {
        // Up to 0.47 x the sample rate and back, where the design changes fastest.
        const double x = (double) i / (double) length;
        cutoff[i] = (float) (100.0 * std::pow(207.0, std::sin(pi * x)));
        resonance[i] = (float) (12.0 * std::sin(7.0 * pi * x));
    }
    const std::vector<float> left = noise(length, 7, 1.0f), right = noise(length, 8, 1.0f);

    auto render = [&](size_t callSize) {
        BiquadFilter filter(BiquadFilterType::LowPass, 2, 2);
        filter.init(2, sampleRate);
        std::vector<float> l = left, r = right;
        for (size_t start = 0; start < length;)
        {
            // The restart cuts the call, as a note does a host's block.
            size_t n = std::min(callSize, length - start);
            if (start < restartAt && start + n > restartAt)
                n = restartAt - start;
            if (start == restartAt)
            {
                filter.restartControl(0);
                filter.restartControl(1);
            }
            for (unsigned long c = 0; c < 2; ++c)
                filter.process((c == 0 ? l : r).data() + start, (unsigned long) n, c, cutoff.data() + start,
                               resonance.data() + start, nullptr);
            start += n;
        }
        EXPECT_TRUE(isCleanAudio(l.data(), length));
        return std::make_pair(l, r);
    };
    const auto reference = render(1);
    EXPECT_LT(peakOf(reference.first.data(), length), 10.0f);
    for (size_t callSize : { 17, 64, 100, 4096 })
    {
        const auto run = render(callSize);
        EXPECT_EQ(run.first, reference.first) << "calls of " << callSize;
        EXPECT_EQ(run.second, reference.second) << "calls of " << callSize;
    }
}

// A call run as a lane, under one design or gliding from design to design, and where it cannot
// be a lane through process: the same samples and histories as process throughout, for one
// section and two, for a cutoff that glides, jumps or rests, and for calls short and long.
TEST(BiquadFilter, LanesGiveTheSamplesOfProcess)
{
    const size_t length = 6000;
    std::vector<float> gliding(length), jumping(length), resting(length, 700.0f), resonance(length);
    for (size_t i = 0; i < length; ++i)
    {
        const double x = (double) i / (double) length;
        gliding[i] = (float) (200.0 * std::pow(50.0, std::sin(pi * x)));
        jumping[i] = (i / 300) % 2 == 0 ? 400.0f : 3000.0f;
        resonance[i] = (float) (6.0 * std::sin(3.0 * pi * x));
    }
    const std::vector<float> input = noise(length, 11, 1.0f);
    for (int order : { 1, 2 })
        for (const std::vector<float>* cutoff : { &gliding, &jumping, &resting })
            for (size_t callSize : { 1, 37, 64, 128, 500, 1200 })
            {
                SCOPED_TRACE(::testing::Message() << "order " << order << ", cutoff "
                                                  << (cutoff == &gliding ? "gliding" : cutoff == &jumping ? "jumping" : "resting")
                                                  << ", calls of " << callSize);
                BiquadFilter plain(BiquadFilterType::LowPass, order, 2), laned(BiquadFilterType::LowPass, order, 2);
                plain.init(1, sampleRate);
                laned.init(1, sampleRate);
                std::vector<float> expected = input, actual = input;
                for (size_t start = 0; start < length; start += callSize)
                {
                    const unsigned long n = (unsigned long) std::min(callSize, length - start);
                    const BiquadFilterParameters p { ParameterInput::fromBuffer(cutoff->data() + start),
                                                     ParameterInput::fromBuffer(resonance.data() + start),
                                                     ParameterInput::fromValue(0.0f) };
                    plain.process(expected.data() + start, n, 0, p);
                    float* x = actual.data() + start;
                    SignalProcessing::BiquadLane lane;
                    if (laned.steadyLaneOf(x, x, n, 0, p, lane) || laned.glidingLaneOf(x, x, n, 0, p, lane))
                    {
                        SignalProcessing::biquadLanes(&lane, 1, n);
                        laned.finishLane(0);
                    }
                    else
                        laned.process(x, n, 0, p);
                }
                for (size_t i = 0; i < length; ++i)
                    ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
            }
}

TEST(BiquadFilter, ChannelsKeepTheirOwnHistory)
{
    const std::vector<float> left = noise(3000, 4, 1.0f), right = noise(3000, 5, 1.0f);
    const BiquadFilterParameters p = constant(1200.0f, 6.0f, 0.0f);

    BiquadFilter stereo(BiquadFilterType::BandPass, 2, 2);
    stereo.init(2, sampleRate);
    std::vector<float> l = left, r = right;
    for (size_t start = 0; start < 3000; start += 500) // interleaved calls, as an owner makes them
    {
        stereo.process(l.data() + start, 500, 0, p);
        stereo.process(r.data() + start, 500, 1, p);
    }

    for (const auto& [input, output] : { std::make_pair(left, l), std::make_pair(right, r) })
    {
        BiquadFilter mono(BiquadFilterType::BandPass, 2, 2);
        mono.init(1, sampleRate);
        std::vector<float> expected = input;
        run(mono, expected, 0, p);
        EXPECT_EQ(output, expected);
    }
}

// Delay and reverb filters reach 20 kHz; at 32 kHz and below that used to be at or past Nyquist.
TEST(BiquadFilter, FrequenciesAtOrAboveNyquistStayStable)
{
    for (double rate : { 22050.0, 32000.0, 44100.0 })
        for (float frequency : { 11025.0f, 16000.0f, 20000.0f, 1e6f })
            for (int type = 0; type < 8; ++type)
            {
                SCOPED_TRACE(::testing::Message() << rate << " " << frequency << " " << type);
                BiquadFilter filter((BiquadFilterType) type);
                filter.init(1, rate);
                std::vector<float> signal = noise(20000, 1, 1.0f);
                run(filter, signal, 0, constant(frequency, 3.0f, 6.0f));
                EXPECT_TRUE(isCleanAudio(signal.data(), signal.size()));
                EXPECT_LT(peakOf(signal.data(), signal.size()), 10.0f);
            }
}

// The engine renders with denormals flushed (as here): a tail decaying inside one block would
// otherwise pass through the subnormal range before the block-end guard clears the history.
TEST(BiquadFilter, EveryParameterInRangeGivesCleanOutput)
{
    KrelixDSP::ScopedFlushDenormals flush;
    for (int type = 0; type < 8; ++type)
        for (float frequency : { 20.0f, 1000.0f, 20000.0f })
            for (float resonance : { -24.0f, 0.0f, 24.0f })
                for (float gain : { -24.0f, 24.0f })
                {
                    BiquadFilter filter((BiquadFilterType) type, 2, 2);
                    filter.init(1, sampleRate);
                    std::vector<float> signal = noise(8192, 1, 1.0f);
                    signal.resize(16384, 0.0f); // and the tail after it
                    run(filter, signal, 0, constant(frequency, resonance, gain));
                    ASSERT_TRUE(isCleanAudio(signal.data(), signal.size()))
                        << type << " " << frequency << " " << resonance << " " << gain;
                }
}

TEST(BiquadFilter, ReinitialisingAtAnotherRateRedesigns)
{
    BiquadFilter filter;
    filter.init(1, 44100.0);
    std::vector<float> block(64, 0.0f);
    run(filter, block, 0, constant(1000.0f, 0.0f, 0.0f));
    filter.init(1, 96000.0);
    run(filter, block, 0, constant(1000.0f, 0.0f, 0.0f));
    EXPECT_EQ(filter.getCoefficients().sampleRate, 96000.0f);
    EXPECT_NEAR(filter.getCoefficients().magnitudeForFrequency(1000.0 / 48000.0), 1.0, 1e-4);
}

TEST(BiquadFilter, ProcessDoesNotAllocate)
{
    BiquadFilter filter(BiquadFilterType::Peak, 2, 2);
    filter.init(2, sampleRate);
    std::vector<float> signal = noise(4096, 1, 1.0f), cutoff(4096, 500.0f), resonance(4096, 3.0f);
    AllocationCounter counter;
    filter.process(signal.data(), 4096, 1, cutoff.data(), resonance.data(), nullptr);
    filter.process(signal.data(), 4096, 0, constant(900.0f, 1.0f, 6.0f));
    filter.setOrder(1);
    filter.setType(BiquadFilterType::Notch);
    filter.clear();
    EXPECT_EQ(counter.count(), 0u);
}

TEST(BiquadFilterDeathTest, OrderBeyondTheAllocatedSections)
{
    EXPECT_DEATH(BiquadFilter(BiquadFilterType::LowPass, 3, 2), "BiquadFilter order must lie in 0..maxOrder.");
    BiquadFilter filter(BiquadFilterType::LowPass, 1, 2);
    EXPECT_DEATH(filter.setOrder(3), "BiquadFilter order must lie in 0..maxOrder.");
}
