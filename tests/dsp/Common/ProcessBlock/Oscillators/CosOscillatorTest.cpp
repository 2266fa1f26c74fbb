/*
 * Checks CosOscillator, whose process call reads a per-sample frequency and an optional phase
 * modulation in cycles, and writes a cosine that starts at phase 0. The tests measure frequency,
 * peak and cleanliness over one second and compare modulated output with closed forms. They also
 * require processSteady, given one frequency value, to match process fed that value as a block,
 * both sample for sample and in the phasor's final phase.
 */
#include "dsp/Common/ProcessBlock/Oscillators/CosOscillator.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AudioChecks.h"

namespace
{
constexpr double sampleRate = 48000.0;
}

TEST(CosOscillator, SoundsAtItsFrequency)
{
    for (float f : { 27.5f, 440.0f, 1000.0f, 12543.85f })
    {
        SCOPED_TRACE(f);
        CosOscillator oscillator;
        oscillator.init(1, sampleRate);
        std::vector<float> frequency(4096, f), out(48000);
        // One second at 48 kHz in calls of at most 4096 samples; the last call gets 48000 - 11 x
        // 4096 = 2944.
        for (size_t done = 0; done < out.size(); done += 4096)
        {
            const size_t n = std::min<size_t>(4096, out.size() - done);
            oscillator.process(out.data() + done, n, 0,
                               { ParameterInput::fromBuffer(frequency.data()), ParameterInput {} });
        }
        EXPECT_EQ(out[0], 1.0f); // a cosine from phase 0
        EXPECT_NEAR(estimateFrequency(out.data(), out.size(), sampleRate), f, f * 1e-5);
        EXPECT_NEAR(peakOf(out.data(), out.size()), 1.0f, 1e-3f);
        EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
    }
}

TEST(CosOscillator, PhaseModulationIsInCycles)
{
    // A quarter cycle of offset turns the cosine into minus a sine, half a cycle inverts it, and
    // -3 whole cycles change nothing.
    const struct
    {
        float modulation;
        float (*expected)(double phase);
    } cases[] = {
        { 0.0f, [](double x) { return (float) std::cos(2.0 * M_PI * x); } },
        { 0.25f, [](double x) { return (float) -std::sin(2.0 * M_PI * x); } },
        { 0.5f, [](double x) { return (float) -std::cos(2.0 * M_PI * x); } },
        { -3.0f, [](double x) { return (float) std::cos(2.0 * M_PI * x); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.modulation);
        CosOscillator oscillator;
        oscillator.init(1, sampleRate);
        std::vector<float> frequency(1024, 300.0f), modulation(1024, c.modulation), out(1024);
        oscillator.process(out.data(), 1024, 0,
                           { ParameterInput::fromBuffer(frequency.data()), ParameterInput::fromBuffer(modulation.data()) });
        // The expected phase is k x 300 / 48000 cycles; for example, k = 37 gives 0.23125.
        for (size_t k = 0; k < out.size(); k += 37)
            EXPECT_NEAR(out[k], c.expected(k * 300.0 / sampleRate), 2e-5f) << k;
    }
}

// A frequency known to hold one value is rendered without its block, with the samples and the
// phase the block gives, whatever the call lengths and however the two forms follow each other.
TEST(CosOscillator, ASteadyFrequencyGivesTheSamplesOfItsBlock)
{
    CosOscillator steady, blocks;
    steady.init(1, sampleRate);
    blocks.init(1, sampleRate);
    std::vector<float> modulation(4096);
    for (size_t i = 0; i < modulation.size(); ++i)
        modulation[i] = 0.3f * (float) std::sin(0.01 * (double) i);
    // One oscillator switches between processSteady and process while the other always uses
    // process, and lengths run from one frame to a full 4096.
    const struct
    {
        float frequency;
        size_t frames;
        bool useSteady;
        bool modulated;
    } calls[] = { { 440.0f, 128, true, false },  { 440.0f, 37, true, true },   { 1234.5f, 4096, true, true },
                  { 1234.5f, 100, false, true }, { 55.25f, 1, true, false },  { 55.25f, 512, true, true },
                  { 8000.0f, 333, false, false }, { 8000.0f, 333, true, false } };
    for (const auto& c : calls)
    {
        std::vector<float> frequency(c.frames, c.frequency), a(c.frames), b(c.frames);
        // Each call reads the 4096-sample modulation block from its start; unmodulated calls pass
        // null to both forms.
        const float* mod = c.modulated ? modulation.data() : nullptr;
        if (c.useSteady)
            steady.processSteady(a.data(), c.frames, 0, c.frequency, mod);
        else
            steady.process(a.data(), c.frames, 0,
                           { ParameterInput::fromBuffer(frequency.data()), ParameterInput::fromBuffer(mod) });
        blocks.process(b.data(), c.frames, 0,
                       { ParameterInput::fromBuffer(frequency.data()), ParameterInput::fromBuffer(mod) });
        ASSERT_EQ(a, b) << c.frequency << " Hz, " << c.frames << " frames";
    }
    // Equal final phases show that both paths leave the oscillator in the same state.
    EXPECT_EQ(steady.phasor.getPhase(0), blocks.phasor.getPhase(0));
}
