/*
 * Tests FmVoice, an oscillator whose output should equal the cosine of a phase built up from
 * per-sample frequencies. The frequency comes either from a fixed frequency times a multiplier, or
 * from a pitch turned into Hz and scaled by coarse plus fine. The reference signals come from
 * ramp, pitchToHz and cosineOf. The tests check how block and single-value inputs mix, that
 * modulation moves the phase in whole cycles, and that a precomputed pitch-to-Hz block or a held
 * pitch block gives the same bits as per-sample conversion. Each voice gets init(1, sampleRate)
 * before it renders.
 */
#include "dsp/Common/ProcessBlock/Synths/Fm/FmVoice.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AudioChecks.h"

namespace
{
constexpr double sampleRate = 48000.0;
// Length of every rendered call and of every ramp below.
constexpr size_t frames = 1024;

// Linear ramp that stops one step short of `to`: ramp(60, 72) gives 60 at index 0, 66 at index 512
// and 60 + 12 × 1023/1024 at the last index.
std::vector<float> ramp(float from, float to)
{
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = from + (to - from) * (float) i / (float) frames;
    return v;
}

// cos(2 pi phase) of a phase summed from the given per-sample frequencies.
std::vector<float> cosineOf(const std::vector<float>& frequency)
{
    std::vector<float> out(frequency.size());
    // The phase is summed in double and never wrapped, so rounding stays far below the test
    // tolerance over 1024 samples.
    double phase = 0.0;
    for (size_t i = 0; i < frequency.size(); ++i)
    {
        // The cosine is taken before the phase moves, so the expected signal starts at cos 0 = 1.
        out[i] = (float) std::cos(2.0 * M_PI * phase);
        phase += frequency[i] / sampleRate;
    }
    return out;
}

// Each 12 units of pitch double the frequency, and pitch 69 gives 440 Hz, which the 880 Hz and 660
// Hz cases below rely on.
float pitchToHz(float pitch) { return 8.17579937f * std::exp(pitch * 0.0577622652f); }
} // namespace

TEST(FmVoice, FrequencyFromEachFormOfInput)
{
    const std::vector<float> pitch = ramp(60.0f, 72.0f), coarse = ramp(1.0f, 2.0f), fine = ramp(0.0f, 0.5f),
                             fixedFrequency = ramp(100.0f, 1000.0f), multiplier = ramp(1.0f, 3.0f);
    // Builds an expected frequency vector from a per-index function.
    auto perSample = [](auto f) {
        std::vector<float> v(frames);
        for (size_t i = 0; i < frames; ++i)
            v[i] = f(i);
        return v;
    };
    using P = ParameterInput;
    // Cases in positional form: pitch, coarse, fine, fixed frequency and multiplier, then a
    // pointer and a final flag that is true for fixed mode and false for ratio mode. Worked
    // numbers: a frequency block with multiplier 2 uses only the block's first sample, 100 × 2 =
    // 200. Coarse as a block with fine 0.5 gives coarse[0] + 0.5 = 1.5 for all samples, while
    // pitch still moves per sample. 69 with ratio 1 + 0.5 gives 440 × 1.5 = 660, and the fixed
    // inputs of 5 are ignored.
    const struct
    {
        const char* name;
        FmVoiceParameters parameters;
        std::vector<float> frequency;
    } cases[] = {
        { "fixed, both blocks: per sample",
          { {}, {}, {}, P::fromBuffer(fixedFrequency.data()), P::fromBuffer(multiplier.data()), nullptr, true },
          perSample([&](size_t i) { return fixedFrequency[i] * multiplier[i]; }) },
        // Only the first sample of a lone block counts, for the whole call.
        { "fixed, frequency block and multiplier value",
          { {}, {}, {}, P::fromBuffer(fixedFrequency.data()), P::fromValue(2.0f), nullptr, true },
          std::vector<float>(frames, 200.0f) },
        { "fixed, frequency value and multiplier block",
          { {}, {}, {}, P::fromValue(300.0f), P::fromBuffer(multiplier.data()), nullptr, true },
          std::vector<float>(frames, 300.0f) },
        { "fixed, both values", { {}, {}, {}, P::fromValue(200.0f), P::fromValue(10.0f), nullptr, true },
          std::vector<float>(frames, 2000.0f) },
        { "ratio, all blocks: per sample",
          { P::fromBuffer(pitch.data()), P::fromBuffer(coarse.data()), P::fromBuffer(fine.data()), {}, {}, nullptr,
            false },
          perSample([&](size_t i) { return pitchToHz(pitch[i]) * (coarse[i] + fine[i]); }) },
        { "ratio, coarse block and fine value",
          { P::fromBuffer(pitch.data()), P::fromBuffer(coarse.data()), P::fromValue(0.5f), {}, {}, nullptr, false },
          perSample([&](size_t i) { return pitchToHz(pitch[i]) * 1.5f; }) },
        { "ratio, all values",
          { P::fromValue(69.0f), P::fromValue(2.0f), P::fromValue(0.0f), {}, {}, nullptr, false },
          std::vector<float>(frames, 880.0f) },
        { "ratio ignores the fixed inputs",
          { P::fromValue(69.0f), P::fromValue(1.0f), P::fromValue(0.5f), P::fromValue(5.0f), P::fromValue(5.0f),
            nullptr, false },
          std::vector<float>(frames, 660.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh voice per case, so every rendering starts at phase zero like cosineOf.
        FmVoice voice;
        voice.init(1, sampleRate);
        std::vector<float> out(frames);
        voice.process(out.data(), frames, 0, c.parameters);
        const std::vector<float> expected = cosineOf(c.frequency);
        for (size_t i = 0; i < frames; ++i)
            ASSERT_NEAR(out[i], expected[i], 2e-4f) << i;
    }
}

TEST(FmVoice, ModulationShiftsThePhaseInCycles)
{
    // Two voices, so both start at phase zero and differ only by the modulation.
    FmVoice plain, shifted;
    plain.init(1, sampleRate);
    shifted.init(1, sampleRate);
    std::vector<float> half(frames, 0.5f), a(frames), b(frames);
    // Pitch 57 with coarse 1 is 220 Hz.
    FmVoiceParameters p { ParameterInput::fromValue(57.0f), ParameterInput::fromValue(1.0f), {}, {}, {}, nullptr,
                          false };
    plain.process(a.data(), frames, 0, p);
    // A modulation of 0.5 must add half a cycle: cos(x + π) = −cos(x), hence b ≈ −a.
    p.modulation = half.data();
    shifted.process(b.data(), frames, 0, p);
    for (size_t i = 0; i < frames; ++i)
        ASSERT_NEAR(b[i], -a[i], 1e-5f) << i;
}

// Oscillators on one pitch may share its frequency block: the result has the bits of each
// oscillator turning the pitch into Hz itself.
TEST(FmVoice, ASharedPitchFrequencyGivesTheBitsOfThePitch)
{
    const std::vector<float> pitch = ramp(40.0f, 90.0f), coarse = ramp(0.5f, 3.0f), fine = ramp(-0.5f, 0.5f);
    std::vector<float> hz(frames);
    // Converts the pitch ramp to Hz once, as several oscillators on one pitch would share it.
    FmVoice::pitchFrequency(pitch.data(), hz.data(), frames);
    using P = ParameterInput;
    for (bool blocks : { true, false })
    {
        FmVoiceParameters own { P::fromBuffer(pitch.data()),
                                blocks ? P::fromBuffer(coarse.data()) : P::fromValue(2.0f),
                                blocks ? P::fromBuffer(fine.data()) : P::fromValue(0.25f),
                                {},
                                {},
                                nullptr,
                                false };
        FmVoiceParameters shared = own;
        // The pitch input is set to 0 so the output only matches if the voice takes its frequency
        // from pitchFrequency rather than from pitch.
        shared.pitch = P::fromValue(0.0f);
        shared.pitchFrequency = hz.data();
        FmVoice a, b;
        a.init(1, sampleRate);
        b.init(1, sampleRate);
        std::vector<float> outA(frames), outB(frames);
        a.process(outA.data(), frames, 0, own);
        b.process(outB.data(), frames, 0, shared);
        // Vector equality compares exact floats, not a tolerance.
        EXPECT_EQ(outA, outB) << (blocks ? "ratio blocks" : "ratio values");
    }
}

TEST(FmVoice, HeldPitchBlockGivesTheFrequenciesOfAMovingOne)
{
    // The held block takes one exponential for all samples, the other one per sample: up to the
    // sample where the pitches part, not a bit may differ.
    FmVoice voice;
    voice.init(1, sampleRate);
    const std::vector<float> coarse(frames, 1.5f), fine(frames, 0.01f);
    // The pitches run from −30 to about 138 in uneven steps, covering very low and very high
    // frequencies.
    for (float pitch = -30.0f; pitch < 140.0f; pitch += 3.17f)
    {
        SCOPED_TRACE(pitch);
        std::vector<float> held(frames, pitch), moving(frames, pitch);
        // Only the final sample differs, which makes the moving block go the per-sample way.
        moving.back() = pitch + 0.1f;
        FmVoiceParameters p { ParameterInput::fromBuffer(held.data()), ParameterInput::fromBuffer(coarse.data()),
                              ParameterInput::fromBuffer(fine.data()), {}, {}, nullptr, false };
        const float* f = voice.renderFrequency(frames, p);
        // Copied before the next call, so the comparison does not depend on whether both calls
        // return the same storage.
        const std::vector<float> fromHeld(f, f + frames);
        p.pitch = ParameterInput::fromBuffer(moving.data());
        f = voice.renderFrequency(frames, p);
        for (size_t i = 0; i + 1 < frames; ++i)
            ASSERT_EQ(fromHeld[i], f[i]) << i;
        EXPECT_NE(fromHeld.back(), f[frames - 1]);
        // The ratio is coarse + fine = 1.5 + 0.01 = 1.51, checked with a relative tolerance of
        // 1e-5.
        EXPECT_NEAR(fromHeld[0], pitchToHz(pitch) * 1.51f, pitchToHz(pitch) * 1e-5f);
    }
}
