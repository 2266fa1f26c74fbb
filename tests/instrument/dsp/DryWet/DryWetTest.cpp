/*
 * Tests KrelixDSP::DryWet, which blends a dry and a wet buffer sample by sample under a mix
 * percentage, for both settings of twoSided and of powerCurve. The fixed gains at chosen mixes are
 * checked first. A block must then match calls of one frame each, work in place on either input
 * and allocate nothing. Finally, processScaled must give output bit for bit equal to scaling the
 * wet signal first and calling process.
 */
#include "instrument/dsp/DryWet.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <cstring>

TEST(DryWet, GainsOfBothBlends)
{
    // With twoSided, the dry stays at gain 1 up to a mix of 50 while the wet rises, then the dry
    // falls. A mix of 25 gives a wet gain of 0.5 on the linear curve and 0.353553, which is 0.5 to
    // the power 1.5, on the power curve. Without twoSided, a mix of 30 gives 0.7 dry and 0.3 wet
    // on either curve. Mixes below 0 or above 100 give the gains of the nearest end.
    const struct { bool twoSided, powerCurve; float mix, dry, wet; } cases[] = {
        { true, false, 0.0f, 1.0f, 0.0f },    { true, false, 50.0f, 1.0f, 1.0f },
        { true, false, 100.0f, 0.0f, 1.0f },  { true, false, 25.0f, 1.0f, 0.5f },
        { true, false, 75.0f, 0.5f, 1.0f },   { true, true, 25.0f, 1.0f, 0.353553f },
        { true, true, 75.0f, 0.353553f, 1.0f }, { true, true, 50.0f, 1.0f, 1.0f },
        { false, false, 30.0f, 0.7f, 0.3f },  { false, true, 30.0f, 0.7f, 0.3f },
        { true, false, -20.0f, 1.0f, 0.0f },  { true, false, 130.0f, 0.0f, 1.0f }, // out of range: nearest end
        { false, false, -20.0f, 1.0f, 0.0f }, { false, false, 130.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "two-sided " << c.twoSided << " power " << c.powerCurve << " mix " << c.mix);
        KrelixDSP::DryWet mixer;
        mixer.twoSided = c.twoSided;
        mixer.powerCurve = c.powerCurve;
        std::vector<float> one(16, 1.0f), zero(16, 0.0f), dryOnly(16), wetOnly(16), mix(16, c.mix);
        // Feeding ones to one input and zeros to the other isolates each gain: the output is the
        // dry gain in the first call and the wet gain in the second.
        mixer.process(one.data(), zero.data(), dryOnly.data(), 16, mix.data());
        mixer.process(zero.data(), one.data(), wetOnly.data(), 16, mix.data());
        EXPECT_NEAR(dryOnly[15], c.dry, 1e-5f);
        EXPECT_NEAR(wetOnly[15], c.wet, 1e-5f);
    }
}

TEST(DryWet, FollowsTheMixPerSampleAndWritesInPlace)
{
    KrelixDSP::DryWet mixer;
    mixer.twoSided = false;
    std::vector<float> dry { 1, 2, 3, 4 }, wet { 10, 20, 30, 40 }, mix { 0, 50, 100, 25 };
    std::vector<float> intoDry = dry, intoWet = wet;
    // The output first aliases the dry input, then the wet input, and both must give the same
    // result. Tracing the one-sided blend, 2 and 20 at mix 50 give 1 + 10 = 11, and 4 and 40 at
    // mix 25 give 3 + 10 = 13.
    mixer.process(intoDry.data(), wet.data(), intoDry.data(), 4, mix.data());
    mixer.process(dry.data(), intoWet.data(), intoWet.data(), 4, mix.data());
    const std::vector<float> expected { 1, 11, 30, 13 };
    EXPECT_EQ(intoDry, expected);
    EXPECT_EQ(intoWet, expected);
}

TEST(DryWet, MovingMixMatchesTheSteadyGainsSampleBySample)
{
    // The mix jumps between values, out-of-range ones included, so any smoothing across samples
    // would make the block differ from the single-frame calls.
    const std::vector<float> mix { 0, 25, 50, 75, 100, -20, 130, 30, 12.5f };
    const size_t n = mix.size();
    for (bool twoSided : { false, true })
        for (bool powerCurve : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << "two-sided " << twoSided << " power " << powerCurve);
            KrelixDSP::DryWet mixer;
            mixer.twoSided = twoSided;
            mixer.powerCurve = powerCurve;
            std::vector<float> dry(n), wet(n), out(n);
            for (size_t i = 0; i < n; ++i)
            {
                dry[i] = 1.0f + (float) i;
                wet[i] = -3.0f * (float) i;
            }
            mixer.process(dry.data(), wet.data(), out.data(), n, mix.data());
            for (size_t i = 0; i < n; ++i)
            {
                float single = 0.0f;
                // The same mixer is reused for each frame, so the result must depend only on that
                // frame's mix and not on what was processed before.
                mixer.process(&dry[i], &wet[i], &single, 1, &mix[i]);
                EXPECT_NEAR(out[i], single, 1e-5f) << "mix " << mix[i];
            }
        }
}

TEST(DryWet, ProcessingAllocatesNothing)
{
    KrelixDSP::DryWet mixer;
    std::vector<float> dry(4096, 1.0f), wet(4096, 1.0f), mix(4096, 30.0f);
    AllocationCounter counter;
    mixer.process(dry.data(), wet.data(), dry.data(), 4096, mix.data());
    EXPECT_EQ(counter.count(), 0u);
}

TEST(DryWet, AScaledWetSignalHasTheBitsOfOneScaledBeforehand)
{
    const std::vector<float> dry = noise(300, 1), wet = noise(300, 2), scales = noise(300, 3, 1.5f);
    std::vector<float> moving(300);
    for (size_t i = 0; i < moving.size(); ++i)
        moving[i] = (float) i / 3.0f;
    const std::vector<float> steady(300, 35.0f);
    const std::vector<float>* const mixes[] = { &steady, &moving };
    for (bool twoSided : { true, false })
        for (bool powerCurve : { true, false })
            for (const std::vector<float>* mix : mixes)
                for (bool perSample : { true, false })
                {
                    SCOPED_TRACE(::testing::Message() << "two-sided " << twoSided << " power " << powerCurve
                                                      << (mix == &steady ? " steady" : " moving")
                                                      << (perSample ? " per sample" : " one number"));
                    KrelixDSP::DryWet mixer;
                    mixer.twoSided = twoSided;
                    mixer.powerCurve = powerCurve;
                    std::vector<float> scaledWet(300), expected(300), out = dry;
                    for (size_t i = 0; i < scaledWet.size(); ++i)
                        scaledWet[i] = wet[i] * (perSample ? scales[i] : 0.7f);
                    mixer.process(dry.data(), scaledWet.data(), expected.data(), 300, mix->data());
                    // In place on the dry signal, as the effects use it.
                    const ParameterInput m = ParameterInput::fromBuffer(mix->data());
                    if (perSample)
                        mixer.processScaled(out.data(), wet.data(), scales.data(), out.data(), 300, m);
                    else
                        mixer.processScaled(out.data(), wet.data(), 0.7f, out.data(), 300, m);
                    // memcmp requires identical bits, not just closeness. processScaled must
                    // therefore scale and blend with the same arithmetic as scaling beforehand and
                    // then calling process.
                    EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size() * sizeof(float)), 0);
                }
}
