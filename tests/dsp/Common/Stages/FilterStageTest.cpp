/*
 * Tests a per-voice filter stage that runs a biquad whose cutoff, given as a pitch, is offset by
 * the stage's own envelope and by key tracking. The Voice helper drives it the way a voice does.
 * For each call it first runs preProcessEnvelope on the pitch, velocity, gate, retrigger and
 * modulation blocks. It then runs process on the audio with a fresh cutoff block, which the stage
 * overwrites with the modulated cutoff and which the helper collects. The tests compare gains with
 * known biquad responses and trace the cutoff offsets and limits. They also check that results do
 * not depend on call size, and cover the type codes, the disabled path, the write-back rules and
 * that processing allocates nothing.
 */
#include "dsp/Common/Stages/FilterStage.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

using KrelixDSP::ADSR;
using KrelixDSP::frequencyFromPitch;
using KrelixDSP::pitchFromFrequency;

namespace
{
constexpr double pi = 3.14159265358979323846;

// One voice's filter with the control blocks a voice hands it, rendered block by block.
struct Voice
{
    explicit Voice(double rate = 44100.0, int channels = 1) : sampleRate(rate)
    {
        // init must come before any preProcessEnvelope or process call. The rate passed here is
        // also the one the upper cutoff limit is checked against in
        // CutoffIsHeldBetween29HzAnd97PercentOfNyquist.
        stage.init(channels, rate);
    }

    // Sets every control block to a constant for the next blocks.
    void set(float cutoffPitch, float resonanceDb, float amount = 0.0f, float keyTracking = 0.0f, float pitch = 60.0f)
    {
        // The cutoff is kept as a scalar rather than a block because render refills the cutoff
        // block before every process call; the stage writes the modulated cutoff into it.
        cutoffValue = cutoffPitch;
        std::fill(resonance.begin(), resonance.end(), resonanceDb);
        std::fill(this->amount.begin(), this->amount.end(), amount);
        std::fill(this->keyTracking.begin(), this->keyTracking.end(), keyTracking);
        std::fill(this->pitch.begin(), this->pitch.end(), pitch);
    }

    // Renders `signal` in place on channel 0 with the gate held at `gateValue`; the written-back
    // cutoff of every sample is kept in `cutoffSeen`.
    void render(std::vector<float>& signal, float gateValue = 1.0f, const float* envelopeOverride = nullptr)
    {
        std::fill(gate.begin(), gate.end(), gateValue);
        // Splits the signal into calls of callSize, with a shorter final call: 1000 samples at 512
        // give calls of 512 and 488.
        for (size_t start = 0; start < signal.size(); start += callSize)
        {
            const unsigned long n = (unsigned long) std::min<size_t>(callSize, signal.size() - start);
            // noteStarts count from the first render, so they are shifted by the samples already
            // rendered. With callSize 64, a note at 3001 lands in the call starting at 2944, at
            // retrigger index 57.
            std::fill(retrigger.begin(), retrigger.end(), 0.0f);
            for (size_t at : noteStarts)
                if (at >= rendered + start && at < rendered + start + n)
                    retrigger[at - rendered - start] = 1.0f;
            // The envelope is prepared for exactly the n samples that process handles next. A
            // non-null envelopeOverride stands in for the stage's own envelope, as the offset
            // tests rely on.
            stage.preProcessEnvelope(pitch.data(), velocity.data(), gate.data(), retrigger.data(), n,
                                     { amount.data(), keyTracking.data(), adsr }, envelopeOverride);
            std::fill(cutoff.begin(), cutoff.end(), cutoffValue);
            // writeBack is false, but the stage has one channel, so channel 0 is its last channel
            // and the modulated cutoff is still written back.
            stage.process(signal.data() + start, n, 0, { cutoff.data(), resonance.data(), false });
            cutoffSeen.insert(cutoffSeen.end(), cutoff.begin(), cutoff.begin() + n);
        }
        // Advancing this makes noteStarts keep counting across successive render calls on the same
        // Voice.
        rendered += signal.size();
    }

    // Gain on a steady tone once the cutoff smoother and the filter have settled.
    double gainAt(double hz)
    {
        // Half a second at 44.1 kHz lets the cutoff smoother and the filter settle; the gain is
        // then the RMS ratio over the following window.
        const size_t settle = 22050, window = 16384;
        std::vector<float> input(settle + window);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.5f * (float) std::sin(2.0 * pi * hz * (double) i / sampleRate);
        std::vector<float> output = input;
        render(output);
        EXPECT_TRUE(isCleanAudio(output.data(), output.size()));
        return rmsOf(output.data() + settle, window) / rmsOf(input.data() + settle, window);
    }

    double sampleRate;
    FilterStage stage;
    // The third field is the sustain level, as OwnEnvelopeDrivesTheCutoff shows. With the other
    // fields at zero the envelope sits at full while the gate is held, but amount defaults to 0,
    // so it moves nothing unless set.
    ADSR::ADSRParameters adsr { ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f),
                                ParameterInput::fromValue(1.0f), ParameterInput::fromValue(0.0f) };
    float cutoffValue = 100.0f;
    // Every control block holds 4096 samples, so callSize must not exceed 4096.
    std::vector<float> pitch = std::vector<float>(4096, 60.0f), velocity = std::vector<float>(4096, 1.0f),
                       gate = std::vector<float>(4096, 1.0f), retrigger = std::vector<float>(4096, 0.0f),
                       amount = std::vector<float>(4096, 0.0f), keyTracking = std::vector<float>(4096, 0.0f),
                       cutoff = std::vector<float>(4096), resonance = std::vector<float>(4096, 0.0f);
    std::vector<float> cutoffSeen;
    size_t callSize = 512;
    std::vector<size_t> noteStarts; // samples since the first render where the retrigger block holds 1
    size_t rendered = 0;
};
} // namespace

TEST(FilterStage, FiltersLikeItsBiquadAtTheCutoff)
{
    // Type codes 0 to 3 are low-pass, high-pass, band-pass and notch. Order 2 squares the order-1
    // gain: 0.708 squared is about 0.501, and 0.0068 squared is about 4.6e-5.
    const struct { int type, order; float cutoffHz, resonance; double toneHz, expected, tolerance; } cases[] = {
        { 0, 1, 1000, -3, 1000, 0.708, 0.004 },
        { 0, 1, 1000, -3, 10000, 0.0068, 1e-4 },
        { 0, 2, 1000, -3, 1000, 0.501, 0.004 },
        { 0, 2, 1000, -3, 10000, 4.7e-5, 2e-6 },
        { 1, 1, 1000, -3, 100, 0.00997, 1e-4 },
        { 1, 1, 1000, -3, 10000, 1.0, 0.004 },
        { 2, 1, 2000, 0, 2000, 1.0, 0.004 },
        // The cutoff smoother's single-precision DC gain is 1.0005: the notch sits 5 cents high.
        { 3, 1, 2000, 0, 2000, 0.0, 0.01 },
        { 3, 2, 2000, 0, 200, 0.98, 0.01 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " order " << c.order << " tone " << c.toneHz);
        Voice voice;
        voice.stage.setFilterType(c.type);
        voice.stage.setFilterOrder(c.order);
        // Amount and key tracking stay at 0, so the cutoff is only the given pitch.
        voice.set(pitchFromFrequency(c.cutoffHz), c.resonance);
        EXPECT_NEAR(voice.gainAt(c.toneHz), c.expected, c.tolerance);
    }
}

TEST(FilterStage, EnvelopeAndKeyTrackingOffsetTheCutoff)
{
    // The offset is envelope * amount * 0.97 + keyTracking * (pitch - centre). In the last case
    // that is 1 * -50 * 0.97 + 0.5 * (30 - 0) = -48.5 + 15.
    const struct { float envelope, amount, keyTracking, pitch; int centre; float offset; } cases[] = {
        { 1.0f, 100.0f, 0.0f, 60.0f, 0, 97.0f }, // the envelope depth is scaled by 0.97
        { 0.5f, 24.0f, 0.8f, 60.0f, 0, 0.5f * 24.0f * 0.97f + 48.0f },
        { 0.0f, 50.0f, 1.0f, 72.0f, 60, 12.0f },
        { 1.0f, -50.0f, 0.5f, 30.0f, 0, -48.5f + 15.0f },
    };
    for (const auto& c : cases)
    {
        Voice voice;
        voice.stage.keyTrackCentre = c.centre;
        voice.set(50.0f, 0.0f, c.amount, c.keyTracking, c.pitch);
        const std::vector<float> envelope(4096, c.envelope);
        std::vector<float> signal(1024, 0.0f);
        voice.render(signal, 1.0f, envelope.data());
        // All 1024 samples, over two calls of 512, must carry the same offset, because the
        // override envelope is constant.
        for (float seen : voice.cutoffSeen)
            ASSERT_NEAR(seen, 50.0f + c.offset, 1e-4f) << c.envelope << " " << c.amount << " " << c.keyTracking;
    }
}

TEST(FilterStage, OwnEnvelopeDrivesTheCutoff)
{
    Voice voice;
    voice.adsr = { ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.0f), ParameterInput::fromValue(0.5f),
                   ParameterInput::fromValue(0.0f) };
    voice.set(50.0f, 0.0f, 40.0f);
    std::vector<float> held(4), released(4);
    voice.render(held, 1.0f);
    // With a release time of 0, the envelope drops to 0 as soon as the gate falls.
    voice.render(released, 0.0f);
    // Squared envelope, one sample late: 0, peak, sustain, ..., then 0 one sample after the gate fell.
    const float expected[] = { 0.0f, 1.0f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f, 0.0f };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(voice.cutoffSeen[i], 50.0f + 40.0f * 0.97f * expected[i], 1e-4f) << i;
}

TEST(FilterStage, EnvelopeOpensALowPassWhileTheNoteIsHeld)
{
    Voice voice;
    voice.adsr = { ParameterInput::fromValue(1.0f), ParameterInput::fromValue(200.0f), ParameterInput::fromValue(1.0f),
                   ParameterInput::fromValue(50.0f) };
    // Attack 1 and decay 200, then sustain at full. The release of 50 closes the filter during the
    // second render.
    voice.set(40.0f, -3.0f, 70.0f); // about 85 Hz closed, about 4.8 kHz open
    std::vector<float> tone(44100);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin(2.0 * pi * 2000.0 * (double) i / 44100.0);
    std::vector<float> held = tone, released = tone;
    voice.render(held, 1.0f);
    voice.render(released, 0.0f);
    // Only the second half of each render is measured, after the attack and after the release have
    // run their course.
    const float open = rmsOf(held.data() + 22050, 22050), closed = rmsOf(released.data() + 22050, 22050);
    // A 2 kHz tone of amplitude 0.5 passed at unity gain has an RMS of about 0.354.
    EXPECT_NEAR(open, 0.5f / std::sqrt(2.0f), 0.03f);
    EXPECT_LT(closed, open * 0.01f);
    EXPECT_TRUE(isCleanAudio(held.data(), held.size()));
    // Amplitude times the per-sample phase step is the largest change the input sine itself makes
    // in one sample.
    const float steepestSine = 0.5f * (float) (2.0 * pi * 2000.0 / 44100.0);
    EXPECT_LE(largestStep(released.data(), released.size()), steepestSine); // the cutoff glides, no click
}

// A bright note high on the keyboard: key tracking and the envelope drive the cutoff past the top
// of its range within a few milliseconds, through the region where each semitone moves the design
// most. New designs every 64 samples taken where the calls began made that sound depend on the
// host's block size, and jumping from one design to the next sent a burst near Nyquist through
// the filter with blocks of 32 to 128.
TEST(FilterStage, ACutoffRacingToTheTopOfItsRangeSoundsTheSameInAnyCallsWithoutABurst)
{
    const double rate = 48000.0, toneHz = 2093.0;
    const size_t length = 9600, secondNote = 3001;
    std::vector<float> tone(length);
    for (size_t i = 0; i < length; ++i)
        tone[i] = 0.3f * (float) std::sin(2.0 * pi * toneHz * (double) i / rate);

    // Builds a fresh voice for each call size, so no filter or envelope state carries over between
    // runs.
    auto render = [&](size_t callSize) {
        Voice voice(rate);
        voice.adsr = { ParameterInput::fromValue(4.0f), ParameterInput::fromValue(600.0f),
                       ParameterInput::fromValue(0.2f), ParameterInput::fromValue(500.0f) };
        voice.set(pitchFromFrequency(1800.0f), -4.0f, 30.0f, 0.4f, 96.0f);
        voice.callSize = callSize;
        voice.noteStarts = { 0, secondNote }; // the second inside a call of most sizes
        std::vector<float> out = tone;
        voice.render(out);
        return out;
    };
    // The tone's own second difference; the filter opening on it adds a little, a burst near
    // Nyquist (weighed 4 times) far more.
    const float toneCurvature = 4.0f * 0.3f * (float) std::pow(std::sin(pi * toneHz / rate), 2.0);
    // One-sample calls give the reference that every other call size must match.
    const std::vector<float> reference = render(1);
    EXPECT_LE(largestSecondDifference(reference.data(), length), 4.0f * toneCurvature);
    // A call size of 17 divides none of the note starts or designs, so its call boundaries fall at
    // odd places.
    for (size_t callSize : { 17, 32, 64, 128, 256, 4096 })
    {
        const std::vector<float> out = render(callSize);
        float worst = 0.0f;
        for (size_t i = 0; i < length; ++i)
            worst = std::max(worst, std::fabs(out[i] - reference[i]));
        EXPECT_LT(worst, 1e-6f) << "calls of " << callSize;
    }
}

TEST(FilterStage, CutoffIsHeldBetween29HzAnd97PercentOfNyquist)
{
    // An amount of ±1000 with the envelope at 1 pushes the cutoff far past either limit, so the
    // stage must clamp it.
    for (double rate : { 44100.0, 48000.0 })
        for (float amount : { -1000.0f, 1000.0f })
        {
            SCOPED_TRACE(::testing::Message() << rate << " " << amount);
            Voice voice(rate);
            voice.set(69.0f, 3.0f, amount);
            const std::vector<float> envelope(4096, 1.0f);
            std::vector<float> signal(8192, 0.25f);
            voice.render(signal, 1.0f, envelope.data());
            EXPECT_TRUE(isCleanAudio(signal.data(), signal.size()));

            // The upper limit is 0.97 of Nyquist: 21388.5 Hz at 44.1 kHz and 23280 Hz at 48 kHz.
            const float expectedHz = amount > 0.0f ? (float) (rate * 0.5 * 0.97) : 29.135f;
            BiquadCoefficients expected;
            expected.sampleRate = (float) rate;
            expected.calculateParams(expectedHz, 3.0f, 0.0f, BiquadFilterType::LowPass);
            const BiquadCoefficients& used = voice.stage.getFilter().getCoefficients();
            // The tolerance is 0.2% relative, plus a tiny absolute term for magnitudes near zero.
            for (double x : { 0.001, 0.1, 0.5, 0.9, 0.99 })
                EXPECT_NEAR(used.magnitudeForFrequency(x), expected.magnitudeForFrequency(x),
                            2e-3 * expected.magnitudeForFrequency(x) + 1e-7) << x;
        }
}

TEST(FilterStage, TypeChoices)
{
    using T = BiquadFilterType;
    const struct { int code; T type; } cases[] = {
        { 0, T::LowPass }, { 1, T::HighPass }, { 2, T::BandPass }, { 3, T::Notch },
        { 4, T::LowPass }, { 7, T::LowPass }, { -1, T::LowPass },
    };
    FilterStage stage;
    stage.init(1, 44100.0);
    for (const auto& c : cases)
    {
        stage.setFilterType(c.code);
        EXPECT_EQ(stage.getFilter().getType(), c.type) << c.code;
    }
    stage.setFilterType(T::Peak); // the typed form takes any design
    EXPECT_EQ(stage.getFilter().getType(), T::Peak);
    stage.setFilterOrder(2);
    EXPECT_EQ(stage.getFilter().getOrder(), 2);
}

TEST(FilterStage, DisabledStagePassesTheSignalAndTheCutoff)
{
    Voice voice;
    voice.stage.setFilterState(false);
    // The envelope is at full with an amount of 20, so an enabled stage would move the cutoff
    // above 40.
    voice.set(40.0f, 0.0f, 20.0f);
    std::vector<float> signal(600, 0.3f);
    voice.render(signal);
    EXPECT_EQ(signal, std::vector<float>(600, 0.3f));
    EXPECT_EQ(voice.cutoffSeen, std::vector<float>(600, 40.0f));
    EXPECT_FALSE(voice.stage.isEnabled());
}

TEST(FilterStage, CutoffIsWrittenBackOnTheLastChannelOrOnRequest)
{
    FilterStage stage;
    stage.init(2, 44100.0);
    std::vector<float> pitch(64, 60.0f), ones(64, 1.0f), zeros(64, 0.0f), amount(64, 10.0f), signal(64, 0.1f);
    // The envelope is prepared once with a full override envelope. The three process calls below
    // all reuse it, so each expects 70 + 10 * 0.97 wherever it writes back.
    stage.preProcessEnvelope(pitch.data(), ones.data(), ones.data(), zeros.data(), 64,
                             { amount.data(), zeros.data(), {} }, ones.data());
    const float modulated = 70.0f + 10.0f * 0.97f;
    // On two channels, channel 0 writes back only on request, while channel 1, the last channel,
    // always writes back.
    for (const auto& [channel, writeBack, expected] :
         { std::make_tuple(0ul, false, 70.0f), std::make_tuple(0ul, true, modulated), std::make_tuple(1ul, false, modulated) })
    {
        std::vector<float> cutoff(64, 70.0f);
        stage.process(signal.data(), 64, channel, { cutoff.data(), nullptr, writeBack });
        EXPECT_NEAR(cutoff[10], expected, 1e-4f) << channel << " " << writeBack;
    }
}

TEST(FilterStage, ClearRestsOnlyTheEnvelope)
{
    Voice voice;
    voice.set(60.0f, 0.0f, 10.0f);
    std::vector<float> signal(1000, 0.1f);
    voice.render(signal);
    // The level must be above zero before clear, so the zero after it shows that clear reset it.
    ASSERT_GT(voice.stage.envelope.level, 0.0f);
    voice.stage.clear();
    EXPECT_EQ(voice.stage.envelope.level, 0.0f);
    EXPECT_EQ(voice.stage.envelope.state, ADSR::Release);
    voice.stage.setRetrigger(true);
    EXPECT_TRUE(voice.stage.envelope.retrigger);
}

TEST(FilterStage, EveryParameterInRangeGivesCleanOutput)
{
    KrelixDSP::ScopedFlushDenormals flush; // as the engine renders
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // 4 types × 2 orders × 5 cutoffs × 3 resonances × 2 amounts gives 240 voices. The cutoffs of 0
    // and 200 lie beyond the clamped range.
    for (int type = 0; type < 4; ++type)
        for (int order : { 1, 2 })
            for (float cutoff : { 0.0f, 22.0f, 69.0f, 135.0f, 200.0f })
                for (float resonance : { -24.0f, 0.0f, 24.0f })
                    for (float amount : { -100.0f, 100.0f })
                    {
                        // 32 kHz lowers Nyquist. Key tracking of 1 at pitch 127 pushes the cutoff
                        // further up toward the limit.
                        Voice voice(32000.0);
                        voice.stage.setFilterType(type);
                        voice.stage.setFilterOrder(order);
                        voice.set(cutoff, resonance, amount, 1.0f, 127.0f);
                        std::vector<float> signal(4096);
                        for (float& v : signal)
                            v = d(generator);
                        voice.render(signal, 1.0f);
                        // The silent tail renders the release, so the filter must also decay
                        // cleanly with no input.
                        std::vector<float> tail(4096, 0.0f);
                        voice.render(tail, 0.0f);
                        ASSERT_TRUE(isCleanAudio(signal.data(), signal.size()));
                        ASSERT_TRUE(isCleanAudio(tail.data(), tail.size()));
                        // Two sections of Q 16 swept through their resonance by the envelope:
                        // bounded, at a few times Q squared.
                        EXPECT_LT(peakOf(signal.data(), signal.size()), 2000.0f)
                            << type << " " << order << " " << cutoff << " " << resonance << " " << amount;
                    }
}

TEST(FilterStage, ProcessDoesNotAllocate)
{
    Voice voice;
    voice.set(80.0f, 3.0f, 30.0f, 0.5f);
    std::vector<float> signal(4096, 0.2f);
    // Each render appends 4096 cutoffs. Without this reserve, growing cutoffSeen would be counted
    // as an allocation.
    voice.cutoffSeen.reserve(8192);
    // The counter starts after setup, so only the two render calls are counted.
    AllocationCounter counter;
    voice.render(signal);
    voice.render(signal, 0.0f);
    EXPECT_EQ(counter.count(), 0u);
}
