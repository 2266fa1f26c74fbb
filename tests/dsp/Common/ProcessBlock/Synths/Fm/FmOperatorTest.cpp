#include "dsp/Common/ProcessBlock/Synths/Fm/FmOperator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"
#include "dsp/Common/Math/ScopedFlushDenormals.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

using KrelixDSP::ADSR;

namespace
{
constexpr double sampleRate = 48000.0;

ADSR::ADSRParameters times(float attack, float decay, float sustain, float release)
{
    return { ParameterInput::fromValue(attack), ParameterInput::fromValue(decay), ParameterInput::fromValue(sustain),
             ParameterInput::fromValue(release) };
}

// The inputs of one operator over a whole run, sample by sample.
struct Note
{
    explicit Note(size_t length)
        : gate(length, 1.0f), velocity(length, 1.0f), retrigger(length, 0.0f), pitch(length, 69.0f),
          coarse(length, 1.0f), fine(length, 0.0f), fixedFrequency(length, 1000.0f), multiplier(length, 1.0f),
          volume(length, 0.0f), feedback(length, 0.0f)
    {
    }

    size_t size() const { return gate.size(); }

    bool fixed = false;
    bool withFeedback = false;
    bool markedHeld = false; // every input but the modulation and feedback said to hold one value
    bool ratioMarkedHeld = false; // the coarse and fine ratio alone said to
    const float* modulation = nullptr; // a whole-run block, for the block form
    const float* pitchFrequency = nullptr; // a whole-run block of the pitch in Hz, shared
    ADSR::ADSRParameters envelope = times(0.0f, 0.0f, 1.0f, 10.0f);
    std::vector<float> gate, velocity, retrigger, pitch, coarse, fine, fixedFrequency, multiplier, volume, feedback;
};

// Renders the note through one operator in calls of blockSize frames, envelope first.
std::vector<float> render(FmOperator& op, const Note& note, size_t blockSize)
{
    op.fixed = note.fixed;
    std::vector<float> out(note.size());
    for (size_t at = 0; at < note.size(); at += blockSize)
    {
        const size_t n = std::min(blockSize, note.size() - at);
        op.preProcessEnvelopes(note.gate.data() + at, note.retrigger.data() + at, note.velocity.data() + at, n,
                               note.envelope);
        FmOperatorParameters p { note.pitch.data() + at,
                                 note.coarse.data() + at,
                                 note.fine.data() + at,
                                 note.fixedFrequency.data() + at,
                                 note.multiplier.data() + at,
                                 note.modulation != nullptr ? note.modulation + at : nullptr,
                                 note.volume.data() + at,
                                 note.withFeedback ? note.feedback.data() + at : nullptr,
                                 note.pitchFrequency != nullptr ? note.pitchFrequency + at : nullptr };
        p.pitchHeld = p.coarseHeld = p.fineHeld = p.fixedFrequencyHeld = p.multiplierHeld = p.volumeHeld =
            p.feedbackHeld = note.markedHeld;
        p.coarseHeld = p.fineHeld = note.markedHeld || note.ratioMarkedHeld;
        op.process(out.data() + at, n, 0, p);
    }
    return out;
}

std::vector<float> render(const Note& note, size_t blockSize)
{
    FmOperator op;
    op.init(1, sampleRate);
    return render(op, note, blockSize);
}

// Amplitude of the component at frequency hz (Goertzel over the whole signal).
double amplitudeAt(const std::vector<float>& x, double hz)
{
    const double w = 2.0 * M_PI * hz / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        re += x[i] * std::cos(w * (double) i);
        im -= x[i] * std::sin(w * (double) i);
    }
    return 2.0 * std::hypot(re, im) / (double) x.size();
}
} // namespace

TEST(FmOperator, FrequencyInRatioAndFixedMode)
{
    const struct
    {
        bool fixed;
        float pitch, coarse, fine, fixedFrequency, multiplier;
        double expected;
    } cases[] = {
        { false, 69.0f, 1.0f, 0.0f, 1000.0f, 1.0f, 440.0 },  { false, 69.0f, 2.0f, 0.0f, 1000.0f, 1.0f, 880.0 },
        { false, 69.0f, 0.5f, 0.0f, 1000.0f, 1.0f, 220.0 },  { false, 69.0f, 1.0f, 0.5f, 1000.0f, 1.0f, 660.0 },
        { false, 60.0f, 1.0f, 0.0f, 1000.0f, 1.0f, 261.6256 }, { false, 33.0f, 7.0f, 0.25f, 0.0f, 0.0f, 398.75 },
        { true, 69.0f, 1.0f, 0.0f, 1000.0f, 1.0f, 1000.0 },  { true, 69.0f, 1.0f, 0.0f, 200.0f, 10.0f, 2000.0 },
        { true, 20.0f, 3.0f, 0.0f, 200.0f, 0.5f, 100.0 },
    };
    for (const auto& c : cases)
        for (bool feedbackForm : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << (c.fixed ? "fixed " : "ratio ") << c.pitch << " " << c.coarse << " "
                                              << c.fine << " " << c.fixedFrequency << " x " << c.multiplier
                                              << (feedbackForm ? ", feedback form" : ", block form"));
            Note note(48000);
            note.fixed = c.fixed;
            note.withFeedback = feedbackForm;
            std::fill(note.pitch.begin(), note.pitch.end(), c.pitch);
            std::fill(note.coarse.begin(), note.coarse.end(), c.coarse);
            std::fill(note.fine.begin(), note.fine.end(), c.fine);
            std::fill(note.fixedFrequency.begin(), note.fixedFrequency.end(), c.fixedFrequency);
            std::fill(note.multiplier.begin(), note.multiplier.end(), c.multiplier);
            const std::vector<float> out = render(note, 512);
            EXPECT_NEAR(estimateFrequency(out.data(), out.size(), sampleRate), c.expected, c.expected * 1e-4);
            EXPECT_NEAR(peakOf(out.data(), out.size()), 1.0f, 1e-3f);
            EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
        }
}

TEST(FmOperator, FeedbackZeroSoundsLikeTheBlockForm)
{
    // A moving note: vibrato on the pitch, a volume swell, a decaying envelope and a release.
    for (bool fixed : { false, true })
    {
        SCOPED_TRACE(fixed ? "fixed" : "ratio");
        Note note(20000);
        note.fixed = fixed;
        note.envelope = times(5.0f, 50.0f, 0.5f, 40.0f);
        for (size_t i = 0; i < note.size(); ++i)
        {
            note.gate[i] = i < 12000 ? 1.0f : 0.0f;
            note.pitch[i] = 64.0f + 0.5f * (float) std::sin(2.0 * M_PI * 6.0 * i / sampleRate);
            note.volume[i] = -12.0f + 12.0f * (float) i / (float) note.size();
            note.fixedFrequency[i] = 300.0f + 0.01f * (float) i;
        }
        note.coarse.assign(note.size(), 3.0f);
        note.fine.assign(note.size(), 0.01f);
        note.multiplier.assign(note.size(), 1.5f);

        const std::vector<float> block = render(note, 512);
        note.withFeedback = true;
        const std::vector<float> sampleBySample = render(note, 512);
        float worst = 0.0f;
        for (size_t i = 0; i < note.size(); ++i)
            worst = std::max(worst, std::fabs(block[i] - sampleBySample[i]));
        // Both round the running phase differently; a slipped sample would differ by 0.1 and more.
        EXPECT_LT(worst, 5e-5f);
        EXPECT_GT(peakOf(block.data(), block.size()), 0.2f); // the swell reaches 0 dB
    }
}

TEST(FmOperator, PhaseAndFeedbackCarryAcrossCalls)
{
    Note note(3 * 4096 + 777);
    for (size_t i = 0; i < note.size(); ++i)
    {
        note.pitch[i] = 52.0f + 12.0f * (float) i / (float) note.size();
        note.feedback[i] = 0.4f;
        note.gate[i] = i < 10000 ? 1.0f : 0.0f;
    }
    note.envelope = times(3.0f, 30.0f, 0.7f, 20.0f);
    for (bool feedbackForm : { false, true })
    {
        SCOPED_TRACE(feedbackForm ? "feedback form" : "block form");
        note.withFeedback = feedbackForm;
        const std::vector<float> reference = render(note, 4096);
        for (size_t blockSize : { 1, 64, 441 })
        {
            SCOPED_TRACE(blockSize);
            const std::vector<float> out = render(note, blockSize);
            if (feedbackForm) // the same arithmetic sample by sample, whatever the calls
                EXPECT_EQ(out, reference);
            else
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_NEAR(out[i], reference[i], 1e-4f) << i;
        }
    }
}

TEST(FmOperator, FeedbackAddsHarmonics)
{
    // At 375 Hz (128 samples a period) a small feedback amount b turns cos(t) into about
    // cos(t) - pi b sin(2t): the second harmonic grows as pi b.
    double previous = -1.0;
    for (float amount : { 0.0f, 0.01f, 0.03f, 0.1f, 0.3f, 1.0f })
    {
        SCOPED_TRACE(amount);
        Note note(48000);
        note.fixed = true;
        note.withFeedback = true;
        note.fixedFrequency.assign(note.size(), 375.0f);
        note.feedback.assign(note.size(), amount);
        std::vector<float> out = render(note, 512);
        EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
        EXPECT_LE(peakOf(out.data(), out.size()), 1.0f);
        out.erase(out.begin(), out.begin() + 128); // whole periods, past the envelope's first sample
        const double secondToFirst = amplitudeAt(out, 750.0) / amplitudeAt(out, 375.0);
        if (amount == 0.0f)
        {
            EXPECT_LT(secondToFirst, 1e-6);
        }
        else if (amount <= 0.03f)
        {
            EXPECT_NEAR(secondToFirst, M_PI * amount, 0.05 * M_PI * amount);
        }
        // Further up the energy spreads over the higher harmonics, towards a saw-like spectrum.
        if (amount <= 0.3f)
            EXPECT_GT(secondToFirst, previous);
        else
            EXPECT_GT(amplitudeAt(out, 1125.0) / amplitudeAt(out, 375.0), 0.3);
        previous = secondToFirst;
    }
}

TEST(FmOperator, FeedbackFormFollowsItsRecursion)
{
    // y[i] = volume x envelope x cos(2 pi (phase[i] + y[i-1] x feedback[i-1])), worked out in
    // double precision beside the operator. The feedback stays below 1 / (2 pi), where the loop
    // damps its own rounding errors instead of growing them, so only real faults (a wrong scale of
    // the feedback, a wrong sign, a sample out of step) show as large differences.
    Note note(20000);
    note.envelope = times(2.0f, 30.0f, 0.6f, 20.0f);
    note.withFeedback = true;
    for (size_t i = 0; i < note.size(); ++i)
    {
        note.gate[i] = i < 15000 ? 1.0f : 0.0f;
        note.pitch[i] = 62.0f + 0.4f * (float) std::sin(2.0 * M_PI * 5.0 * i / sampleRate);
        note.volume[i] = -9.0f + 9.0f * (float) i / (float) note.size();
        note.feedback[i] = 0.15f * (float) i / (float) note.size();
    }
    note.coarse.assign(note.size(), 2.0f);
    note.fine.assign(note.size(), 0.25f);
    const size_t blockSize = 512;
    const std::vector<float> out = render(note, blockSize);

    KrelixDSP::ADSR envelope;
    envelope.init(1, sampleRate);
    std::vector<float> level(note.size());
    for (size_t at = 0; at < note.size(); at += blockSize)
        envelope.process(level.data() + at, std::min(blockSize, note.size() - at), note.gate.data() + at,
                         note.velocity.data() + at, note.retrigger.data() + at, note.envelope);
    double phase = 0.0, modulation = 0.0, worst = 0.0;
    for (size_t i = 0; i < note.size(); ++i)
    {
        const double y = level[i] * std::pow(10.0, note.volume[i] / 20.0) * std::cos(2.0 * M_PI * (phase + modulation));
        worst = std::max(worst, std::fabs(out[i] - y));
        modulation = y * note.feedback[i];
        phase += 8.17579937 * std::exp(note.pitch[i] * 0.0577622652) * 2.25 / sampleRate;
    }
    EXPECT_LT(worst, 2e-5);
    EXPECT_GT(peakOf(out.data(), out.size()), 0.3f);
    EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
}

// The voice manager runs the loops of all its feedback operators in one pass. Whatever the number
// of lanes and the block size (whole squares of samples or not), each operator's samples, phase
// and fed-back output are those it has alone.
TEST(FmOperator, FeedbackLoopsSideBySideGiveEachOperatorsOwnSamples)
{
    constexpr size_t blocks = 12;
    // Both forms of the loops: the AVX2 set's and the baseline's.
    for (const VectorKernels* set : { VectorKernels::sse2(), VectorKernels::avx2() })
    for (size_t blockSize : { 128u, 45u })
    for (size_t count : { 1u, 3u, 4u, 5u, 8u, 9u, 14u, 16u, 17u })
    {
        if (set == nullptr)
            continue;
        VectorKernels::use(set);
        SCOPED_TRACE(set->name);
        SCOPED_TRACE(blockSize);
        std::vector<Note> notes;
        for (size_t k = 0; k < count; ++k)
        {
            Note note(blockSize * blocks);
            note.withFeedback = true;
            note.envelope = times(1.0f + (float) k, 20.0f, 0.5f, 5.0f);
            // Every other lane holds its inputs, and says so: lanes read sample by sample and
            // lanes of one value share a pass.
            const bool held = k % 2 == 1;
            note.markedHeld = held;
            for (size_t i = 0; i < note.size(); ++i)
            {
                note.gate[i] = i < 1000 + 37 * k ? 1.0f : 0.0f;
                note.pitch[i] = 40.0f + 3.0f * (float) k + (held ? 0.0f : 0.01f * (float) (i % 200));
                note.volume[i] = -3.0f * (float) (k % 4);
                note.feedback[i] = 0.02f * (float) k + (held ? 0.0f : 1e-5f * (float) i);
            }
            note.coarse.assign(note.size(), 1.0f + (float) (k % 3));
            notes.push_back(note);
        }

        std::vector<std::vector<float>> alone;
        for (const Note& note : notes)
            alone.push_back(render(note, blockSize));

        std::vector<FmOperator> operators(count);
        std::vector<std::vector<float>> together(count, std::vector<float>(blockSize * blocks));
        std::vector<FmOperator::FeedbackLane> lanes(count);
        for (FmOperator& op : operators)
            op.init(1, sampleRate);
        for (size_t at = 0; at < blockSize * blocks; at += blockSize)
        {
            for (size_t k = 0; k < count; ++k)
            {
                const Note& note = notes[k];
                operators[k].preProcessEnvelopes(note.gate.data() + at, note.retrigger.data() + at,
                                                 note.velocity.data() + at, blockSize, note.envelope);
                FmOperatorParameters p { note.pitch.data() + at,  note.coarse.data() + at, note.fine.data() + at,
                                         nullptr,                 nullptr,                 nullptr,
                                         note.volume.data() + at, note.feedback.data() + at };
                p.pitchHeld = p.coarseHeld = p.fineHeld = p.volumeHeld = p.feedbackHeld = note.markedHeld;
                lanes[k] = operators[k].prepareFeedback(together[k].data() + at, blockSize, 0, p);
            }
            FmOperator::renderFeedback(lanes.data(), count, blockSize);
            for (size_t k = 0; k < count; ++k)
                operators[k].finishFeedback(lanes[k], 0);
        }
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(together[k], alone[k]) << "operator " << k << " of " << count;
    }
    VectorKernels::use(nullptr);
}

TEST(FmOperator, HeldVolumeBlockGivesTheSamplesOfAMovingOne)
{
    // A held volume takes one factor for the whole block, a moving one a factor per sample: up to
    // the sample where the volumes part, not a bit may differ, in either form.
    for (bool feedbackForm : { false, true })
        for (float volume = -60.0f; volume < 12.0f; volume += 7.3f)
        {
            SCOPED_TRACE(::testing::Message() << volume << (feedbackForm ? " dB, feedback form" : " dB, block form"));
            Note note(1024);
            note.withFeedback = feedbackForm;
            note.feedback.assign(note.size(), 0.2f);
            note.volume.assign(note.size(), volume);
            const std::vector<float> held = render(note, note.size());
            note.volume.back() = volume + 0.5f;
            const std::vector<float> moving = render(note, note.size());
            for (size_t i = 0; i + 1 < note.size(); ++i)
                ASSERT_EQ(held[i], moving[i]) << i;
            EXPECT_NE(held.back(), moving.back());
        }
}

// Inputs said to hold one value are read at their first sample: the samples are those the blocks
// give, in both modes and both forms.
TEST(FmOperator, InputsMarkedHeldGiveTheSamplesOfTheirBlocks)
{
    for (bool fixed : { false, true })
        for (bool feedbackForm : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << (fixed ? "fixed" : "ratio")
                                              << (feedbackForm ? ", feedback form" : ", block form"));
            Note note(3000);
            note.fixed = fixed;
            note.withFeedback = feedbackForm;
            note.feedback.assign(note.size(), 0.1f);
            note.pitch.assign(note.size(), 61.5f);
            note.coarse.assign(note.size(), 3.0f);
            note.fine.assign(note.size(), 0.25f);
            note.fixedFrequency.assign(note.size(), 321.0f);
            note.multiplier.assign(note.size(), 0.5f);
            note.volume.assign(note.size(), -7.0f);
            std::vector<float> modulation(note.size());
            for (size_t i = 0; i < note.size(); ++i)
                modulation[i] = 0.2f * (float) std::sin(0.003 * (double) i);
            note.modulation = feedbackForm ? nullptr : modulation.data();
            const std::vector<float> blocks = render(note, 128);
            note.markedHeld = true;
            EXPECT_EQ(render(note, 128), blocks);

            // A held ratio on a moving pitch.
            note.markedHeld = false;
            for (size_t i = 0; i < note.size(); ++i)
                note.pitch[i] = 61.5f + 0.3f * (float) std::sin(0.002 * (double) i);
            const std::vector<float> vibrato = render(note, 128);
            note.ratioMarkedHeld = true;
            EXPECT_EQ(render(note, 128), vibrato);
        }
}

// Blocks of amplitude 0 are all zeros: their cosines are not worked out, but the phase runs on as
// if they were, so the note that follows starts where it would have. Up to the sign of a zero, the
// samples are those of an operator that renders every block.
TEST(FmOperator, SilentBlocksRunThePhaseOnAsIfRendered)
{
    for (bool fixed : { false, true })
        for (bool feedbackForm : { false, true })
            for (bool gliding : { false, true })
            {
                SCOPED_TRACE(::testing::Message() << (fixed ? "fixed" : "ratio") << (feedbackForm ? ", feedback" : "")
                                                  << (gliding ? ", gliding" : ""));
                Note note(4096);
                note.fixed = fixed;
                note.withFeedback = feedbackForm;
                note.feedback.assign(note.size(), 0.1f);
                note.coarse.assign(note.size(), 1.5f);
                note.fixedFrequency.assign(note.size(), 777.0f);
                for (size_t i = 0; i < note.size(); ++i)
                {
                    note.gate[i] = i >= 1000 ? 1.0f : 0.0f; // silent until then
                    note.pitch[i] = gliding ? 50.0f + 0.003f * (float) i : 57.0f;
                }
                note.markedHeld = !gliding;
                const std::vector<float> skipping = render(note, 128);
                // A volume not said to be held keeps the operator on its rendering path.
                note.markedHeld = false;
                note.volume[4095] = 1.0f;
                const std::vector<float> rendering = render(note, 128);
                for (size_t i = 0; i + 128 < note.size(); ++i)
                    ASSERT_EQ(skipping[i], rendering[i]) << i; // 0 equals -0
                EXPECT_NE(skipping[2000], 0.0f);
            }
}

TEST(FmOperator, ASharedPitchFrequencyGivesTheSamplesOfTheOwnPitchInBothForms)
{
    // Operators on one pitch share its block in Hz, worked out block by block as a voice does; the
    // pitch itself is then ignored. Held and moving pitches, with and without feedback, ratios said
    // to hold or not.
    const size_t blockSize = 512;
    for (bool feedbackForm : { false, true })
        for (bool vibrato : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << (vibrato ? "vibrato" : "held pitch")
                                              << (feedbackForm ? ", feedback form" : ", block form"));
            Note note(4096);
            note.withFeedback = feedbackForm;
            note.feedback.assign(note.size(), 0.15f);
            note.coarse.assign(note.size(), 2.0f);
            note.fine.assign(note.size(), 0.3f);
            for (size_t i = 0; vibrato && i < note.size(); ++i)
                note.pitch[i] = 57.0f + 0.5f * (float) std::sin(2.0 * M_PI * 6.0 * i / sampleRate);
            const std::vector<float> own = render(note, blockSize);

            std::vector<float> hz(note.size());
            for (size_t at = 0; at < note.size(); at += blockSize)
                FmVoice::pitchFrequency(note.pitch.data() + at, hz.data() + at, blockSize);
            note.pitchFrequency = hz.data();
            note.pitch.assign(note.size(), 0.0f);
            EXPECT_EQ(render(note, blockSize), own);
            // With the ratio said to hold, the feedback loop scales the shared block itself.
            note.ratioMarkedHeld = true;
            EXPECT_EQ(render(note, blockSize), own);
        }
}

TEST(FmOperator, BlockFormTakesTheModulationInCycles)
{
    Note note(4096);
    std::vector<float> half(note.size(), 0.5f);
    const std::vector<float> plain = render(note, 512);
    note.modulation = half.data();
    const std::vector<float> shifted = render(note, 512);
    for (size_t i = 0; i < note.size(); ++i)
        ASSERT_NEAR(shifted[i], -plain[i], 1e-5f) << i;
}

TEST(FmOperator, FinishesOnceTheEnvelopeRestsAtZero)
{
    for (bool stolen : { false, true })
    {
        SCOPED_TRACE(stolen ? "released at once" : "released by the gate");
        FmOperator op;
        op.init(1, sampleRate);
        EXPECT_TRUE(op.isFinished());

        Note note(1000);
        note.envelope = times(0.0f, 0.0f, 1.0f, 10.0f); // 480 samples of release
        render(op, note, 256);
        EXPECT_FALSE(op.isFinished());

        if (stolen)
            op.releaseNow();
        else
            note.gate.assign(note.size(), 0.0f);
        const std::vector<float> tail = render(op, note, 256);
        // releaseNow falls by peak / 128 per sample before squaring, whatever the release time.
        const size_t silentFrom = stolen ? 129 : 482;
        for (size_t i = 1; i < silentFrom - 2; ++i)
            ASSERT_NE(tail[i], 0.0f) << i;
        for (size_t i = silentFrom; i < tail.size(); ++i)
            ASSERT_EQ(tail[i], 0.0f) << i;
        EXPECT_TRUE(op.isFinished());
    }
}

TEST(FmOperator, ClearForgetsPhaseEnvelopeAndFeedback)
{
    Note note(5000);
    note.withFeedback = true;
    note.feedback.assign(note.size(), 0.7f);
    note.envelope = times(2.0f, 20.0f, 0.6f, 30.0f);
    FmOperator used;
    used.init(1, sampleRate);
    const std::vector<float> first = render(used, note, 333);
    render(used, note, 512);
    used.clear();
    EXPECT_TRUE(used.isFinished());
    EXPECT_EQ(render(used, note, 333), first);
}

TEST(FmOperator, NoNaNInfinityOrSubnormalForAnySettingInRange)
{
    KrelixDSP::ScopedFlushDenormals flush;
    const struct
    {
        bool fixed;
        float pitch, coarse, fine, fixedFrequency, multiplier, volume, feedback, velocity;
    } rows[] = {
        { false, -48.0f, 0.5f, 0.0f, 0.0f, 0.0f, -90.0f, 0.0f, 1.0f },
        { false, 160.0f, 32.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { false, 69.0f, 1.0f, 0.0f, 0.0f, 0.0f, -90.0f, 1.0f, 0.001f },
        { true, 0.0f, 0.0f, 0.0f, 20000.0f, 10.0f, 0.0f, 1.0f, 1.0f },
        { true, 0.0f, 0.0f, 0.0f, 0.0f, 0.001f, 0.0f, 0.5f, 0.0f },
        { true, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, -90.0f, 0.0f, 1.0f },
    };
    for (const auto& r : rows)
        for (bool feedbackForm : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << (r.fixed ? "fixed " : "ratio ") << r.pitch << " feedback "
                                              << r.feedback << (feedbackForm ? ", feedback form" : ""));
            Note note(24000);
            note.fixed = r.fixed;
            note.withFeedback = feedbackForm;
            note.envelope = times(1.0f, 100.0f, 0.0f, 5.0f);
            for (size_t i = 0; i < note.size(); ++i)
                note.gate[i] = i < 12000 ? 1.0f : 0.0f;
            note.pitch.assign(note.size(), r.pitch);
            note.coarse.assign(note.size(), r.coarse);
            note.fine.assign(note.size(), r.fine);
            note.fixedFrequency.assign(note.size(), r.fixedFrequency);
            note.multiplier.assign(note.size(), r.multiplier);
            note.volume.assign(note.size(), r.volume);
            note.feedback.assign(note.size(), r.feedback);
            note.velocity.assign(note.size(), r.velocity);
            const std::vector<float> out = render(note, 512);
            EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
            EXPECT_LE(peakOf(out.data(), out.size()), std::exp(r.volume * 0.1151293f) * r.velocity * r.velocity + 1e-6f);
            EXPECT_EQ(out.back(), 0.0f); // released to exactly 0
        }
}

TEST(FmOperator, ProcessDoesNotAllocate)
{
    FmOperator op;
    op.init(2, sampleRate);
    Note note(4096);
    note.feedback.assign(note.size(), 0.3f);
    std::vector<float> modulation(note.size(), 0.1f), out(note.size());
    AllocationCounter counter;
    for (bool fixed : { false, true })
        for (unsigned long channel = 0; channel < 2; ++channel)
        {
            op.fixed = fixed;
            op.preProcessEnvelopes(note.gate.data(), note.retrigger.data(), note.velocity.data(), 4096, note.envelope);
            FmOperatorParameters p { note.pitch.data(),  note.coarse.data(), note.fine.data(),
                                     note.fixedFrequency.data(), note.multiplier.data(), modulation.data(),
                                     note.volume.data(), nullptr };
            op.process(out.data(), 4096, channel, p);
            p.feedback = note.feedback.data();
            op.process(out.data(), 4096, channel, p);
        }
    EXPECT_EQ(counter.count(), 0u);
}
