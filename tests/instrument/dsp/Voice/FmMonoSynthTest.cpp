#include "instrument/dsp/FmMonoSynth.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "VoiceRig.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

using namespace VoiceParameterIds;

namespace
{
constexpr double rate = VoiceRig::sampleRate;
// Operator 1 alone at full level holds the envelope's square of 0.85.
constexpr float sustainLevel = 0.85f * 0.85f;

// Operator 1 alone, the other operators at their lowest volume, at its sustain level after a few
// milliseconds.
void soloFirstOperator(VoiceRig& rig)
{
    rig.set(Operator1AmpDecay, 2.0f);
    rig.set(Operator2Volume, -90.0f);
    rig.set(Operator3Volume, -90.0f);
    rig.set(Operator4Volume, -90.0f);
}

struct PitchCase
{
    uint32_t note;
    float coarseIndex; // into 0.5, 1, 2, ... 48
    float fine;
    double hz;
};

class FmMonoSynthPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P(FmMonoSynthPitch, TheNoteSoundsAtItsFrequencyTimesTheRatio)
{
    const PitchCase c = GetParam();
    VoiceRig rig;
    soloFirstOperator(rig);
    rig.set(Operator1Coarse, c.coarseIndex);
    rig.set(Operator1Fine, c.fine);
    rig.prepare();
    rig.noteOn(c.note, 100);
    const std::vector<float> out = rig.render(48000);
    EXPECT_NEAR(estimateFrequency(out.data() + 9600, out.size() - 9600, rate), c.hz, c.hz * 1e-5);
    EXPECT_NEAR(peakOf(out.data() + 9600, out.size() - 9600), sustainLevel, 1e-4f);
    EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
}

INSTANTIATE_TEST_SUITE_P(Notes, FmMonoSynthPitch,
                         ::testing::Values(PitchCase { 69, 1.0f, 0.0f, 440.0 }, PitchCase { 60, 1.0f, 0.0f, 261.6256 },
                                           PitchCase { 69, 2.0f, 0.0f, 880.0 }, PitchCase { 69, 0.0f, 0.0f, 220.0 },
                                           PitchCase { 57, 1.0f, 0.5f, 330.0 }, PitchCase { 81, 3.0f, -0.5f, 2200.0 }));

TEST(FmMonoSynth, AFixedFrequencyOperatorIgnoresTheNote)
{
    VoiceRig rig;
    soloFirstOperator(rig);
    rig.set(Operator1Mode, 1.0f);
    rig.set(Operator1FixedFrequency, 1234.0f);
    rig.prepare();
    rig.noteOn(30, 100);
    const std::vector<float> out = rig.render(24000);
    EXPECT_NEAR(estimateFrequency(out.data() + 4800, out.size() - 4800, rate), 1234.0, 0.05);
}

struct VelocityCase
{
    float amount;
    uint32_t velocity;
};

class FmMonoSynthVelocity : public ::testing::TestWithParam<VelocityCase>
{
};

// An operator's envelope peaks at the shaped velocity, and the envelope is heard squared.
TEST_P(FmMonoSynthVelocity, TheOperatorsLevelFollowsItsVelocityAmount)
{
    const VelocityCase c = GetParam();
    VoiceRig rig;
    soloFirstOperator(rig);
    rig.set(Operator1Velocity, c.amount);
    rig.prepare();
    rig.noteOn(69, c.velocity);
    const std::vector<float> out = rig.render(24000);
    const float v = (float) c.velocity / 127.0f;
    const float x = 127.0f - 1.27f * c.amount;
    const float shaped = (v * (127.0f - x) + x) / 127.0f;
    EXPECT_NEAR(peakOf(out.data() + 12000, 12000), (0.85f * shaped) * (0.85f * shaped), 2e-4f);
}

INSTANTIATE_TEST_SUITE_P(Amounts, FmMonoSynthVelocity,
                         ::testing::Values(VelocityCase { 0.0f, 20 }, VelocityCase { 100.0f, 20 },
                                           VelocityCase { 50.0f, 64 }, VelocityCase { 100.0f, 127 },
                                           VelocityCase { 30.0f, 1 }));

// "VelocityFiltersLevel" shapes the velocity the filter envelope sees: 0 gives 1 for every note,
// 100 the note's own.
TEST(FmMonoSynth, TheFilterEnvelopeSeesTheShapedVelocity)
{
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { 100.0f, 40.0f / 127.0f }, { 50.0f, (40.0f / 127.0f + 1.0f) / 2.0f } };
    for (const auto& [amount, seen] : cases)
    {
        VoiceRig rig;
        rig.set(VelocityFiltersLevel, amount);
        rig.prepare();
        rig.noteOn(60, 40);
        rig.render(128);
        EXPECT_NEAR(rig.voice.filterVelocity.block[127], seen, 1e-6f) << amount;
    }
}

// An amount moved while the note holds shapes the same velocity anew from the next block on.
TEST(FmMonoSynth, TheShapedVelocityFollowsAnAmountMovedDuringTheNote)
{
    VoiceRig rig;
    rig.set(VelocityFiltersLevel, 100.0f);
    rig.prepare();
    rig.noteOn(60, 40);
    rig.render(512);
    EXPECT_NEAR(rig.voice.filterVelocity.block[127], 40.0f / 127.0f, 1e-6f);
    rig.set(VelocityFiltersLevel, 0.0f);
    rig.render(256);
    EXPECT_NEAR(rig.voice.filterVelocity.block[127], 1.0f, 1e-6f);
}

// With the waveshaper off the drive section is skipped: its settings change nothing, and the
// waveshaper is never prepared.
TEST(FmMonoSynth, TheDriveSectionIsBypassedWhileOff)
{
    auto renderWith = [](float drive, float algorithm, float blend, bool& prepared) {
        VoiceRig rig;
        rig.set(Drive, drive);
        rig.set(WaveshaperAlgorithm, algorithm);
        rig.set(WaveshaperBlend, blend);
        rig.prepare();
        rig.noteOn(57, 100);
        std::vector<float> out = rig.render(4096);
        prepared = rig.voice.getDriveStage().prepared;
        return out;
    };
    bool prepared = true;
    const std::vector<float> plain = renderWith(0.0f, 2.0f, 100.0f, prepared);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(renderWith(40.0f, 6.0f, 30.0f, prepared), plain);
    EXPECT_FALSE(prepared);
}

// Heavy drive flattens the voice towards a square wave; a 0 % blend leaves the clean voice.
TEST(FmMonoSynth, DriveSaturatesTheVoice)
{
    auto renderWith = [](bool driven, float blend) {
        VoiceRig rig;
        soloFirstOperator(rig);
        rig.set(WaveshaperState, driven ? 1.0f : 0.0f);
        rig.set(WaveshaperAlgorithm, 0.0f);
        rig.set(Drive, 30.0f);
        rig.set(WaveshaperBlend, blend);
        rig.prepare();
        rig.noteOn(57, 100);
        std::vector<float> out = rig.render(24000);
        EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
        EXPECT_EQ(rig.voice.getDriveStage().prepared, driven);
        return std::vector<float>(out.begin() + 12000, out.end());
    };
    const std::vector<float> clean = renderWith(false, 100.0f);
    const std::vector<float> driven = renderWith(true, 100.0f);
    EXPECT_NEAR(rmsOf(clean.data(), clean.size()) / peakOf(clean.data(), clean.size()), std::sqrt(0.5f), 1e-3f);
    EXPECT_GT(rmsOf(driven.data(), driven.size()) / peakOf(driven.data(), driven.size()), 0.9f);
    EXPECT_LT(peakOf(driven.data(), driven.size()), 1.0f);
    EXPECT_EQ(renderWith(true, 0.0f), clean);
}

// A voice that fell idle was cleared, so its next note settles the waveshaper again before the
// first driven block.
TEST(FmMonoSynth, AVoiceThatFellIdlePreparesTheWaveshaperForItsNextNote)
{
    VoiceRig rig;
    rig.firstVoice = false; // the first voice renders even while idle
    rig.set(WaveshaperState, 1.0f);
    rig.set(Operator1AmpRelease, 2.0f);
    rig.prepare();
    rig.noteOn(57, 100);
    rig.render(2048);
    EXPECT_TRUE(rig.voice.getDriveStage().prepared);
    rig.noteOff();
    rig.render(24000); // the drive's DC blocker rings out first
    EXPECT_FALSE(rig.voice.computing);
    EXPECT_FALSE(rig.voice.getDriveStage().prepared);
    rig.noteOn(57, 100);
    rig.render(128);
    EXPECT_TRUE(rig.voice.getDriveStage().prepared);
}

// A curve that shapes silence into a DC level (Chebyshev T2 gives -1) leaves the drive's DC blocker
// settling after the carriers end, and a resonant filter rings on: the voice renders that tail out
// instead of stopping at the next call, which cut it off with a click whose size followed the
// host's block size.
TEST(FmMonoSynth, ADrivenVoiceRingsOutItsTailBeforeItStops)
{
    for (size_t blockSize : { 1, 64, 512 })
    {
        SCOPED_TRACE(blockSize);
        VoiceRig rig;
        rig.firstVoice = false;
        rig.set(WaveshaperState, 1.0f);
        rig.set(WaveshaperAlgorithm, 5.0f);
        rig.set(Drive, 12.0f);
        rig.set(FilterState, 1.0f);
        rig.set(FilterResonance, 14.0f);
        rig.set(FilterCutoff, 400.0f);
        rig.set(Operator1AmpRelease, 20.0f);
        rig.prepare();
        rig.noteOn(45, 100);
        rig.render(4800, blockSize);
        rig.noteOff();
        const std::vector<float> tail = rig.render(48000, blockSize);
        ASSERT_FALSE(rig.voice.computing) << "the voice ends";
        size_t last = tail.size();
        while (last > 0 && tail[last - 1] == 0.0f)
            --last;
        ASSERT_GT(last, 960u) << "rings on past the operators' release";
        EXPECT_LT(peakOf(tail.data() + last - std::min<size_t>(last, 256), std::min<size_t>(last, 256)), 1e-6f)
            << "silent before it stops";
    }
}

TEST(FmMonoSynth, TheWaveshaperCurveIsKeptToTheOfferedOnes)
{
    const std::pair<float, int32_t> cases[] = { { 0.0f, 0 },  { 4.6f, 5 },   { 8.0f, 8 },           { 9.0f, 8 },
                                                { 42.0f, 8 }, { -1.0f, 0 }, { std::nanf(""), 0 } };
    for (const auto& [value, curve] : cases)
    {
        VoiceRig rig;
        rig.set(WaveshaperAlgorithm, value);
        EXPECT_EQ(rig.voice.getDriveStage().getAlgorithm(), curve) << value;
    }
}

struct FilterCase
{
    float type; // 0 low-pass, 1 high-pass
    float cutoff;
    bool doubled;
    float minimumRatio, maximumRatio; // of the filtered to the clean level of a 2 kHz tone
};

class FmMonoSynthFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(FmMonoSynthFilter, TheFilterShapesTheVoice)
{
    const FilterCase c = GetParam();
    auto levelWith = [&c](bool filtered) {
        VoiceRig rig;
        soloFirstOperator(rig);
        rig.set(Operator1Mode, 1.0f);
        rig.set(Operator1FixedFrequency, 2000.0f);
        rig.set(FilterState, filtered ? 1.0f : 0.0f);
        rig.set(FilterType, c.type);
        rig.set(FilterCutoff, c.cutoff);
        rig.set(DoubleFilter, c.doubled ? 1.0f : 0.0f);
        rig.prepare();
        rig.noteOn(60, 100);
        const std::vector<float> out = rig.render(24000);
        EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
        return rmsOf(out.data() + 12000, 12000);
    };
    const float ratio = levelWith(true) / levelWith(false);
    EXPECT_GE(ratio, c.minimumRatio);
    EXPECT_LE(ratio, c.maximumRatio);
}

INSTANTIATE_TEST_SUITE_P(Settings, FmMonoSynthFilter,
                         ::testing::Values(FilterCase { 0.0f, 20000.0f, false, 0.9f, 1.1f },
                                           FilterCase { 0.0f, 200.0f, false, 0.0f, 0.02f },
                                           FilterCase { 0.0f, 500.0f, false, 0.03f, 0.1f },
                                           FilterCase { 0.0f, 500.0f, true, 0.0f, 0.01f },
                                           FilterCase { 1.0f, 100.0f, false, 0.9f, 1.1f },
                                           FilterCase { 1.0f, 16000.0f, false, 0.0f, 0.05f }));

// Only carriers keep a voice alive: a modulator still releasing does not.
TEST(FmMonoSynth, AVoiceFinishesWithItsCarriers)
{
    VoiceRig rig;
    rig.set(Operator1AmpRelease, 2.0f);
    rig.set(Operator2AmpRelease, 16000.0f);
    rig.prepare();
    rig.noteOn(60, 100);
    rig.render(4800);
    rig.noteOff();
    rig.render(128);
    EXPECT_GT(rig.voice.getGenerator().getOperator(1).envelope.level, 0.5f);
    const std::vector<float> out = rig.render(2048);
    EXPECT_FALSE(rig.voice.computing);
    for (size_t i = 1024; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
}

// A voice whose carriers are silent still computes while its gate block starts at 1: the block
// before it ended in the middle of the note.
TEST(FmMonoSynth, AVoiceComputesWhileItsGateStartsHigh)
{
    VoiceRig rig;
    rig.set(Operator1AmpAttack, 2.0f);
    rig.set(Operator1AmpDecay, 2.0f);
    rig.set(Operator1AmpSustain, 0.0f);
    rig.prepare();
    rig.noteOn(60, 100);
    rig.render(4096);
    ASSERT_TRUE(rig.voice.isFinished());

    std::vector<float> l(128), r(128);
    rig.noteOff(100);
    EXPECT_TRUE(rig.renderBlock(l.data(), r.data(), 128)); // the note-off is queued
    EXPECT_TRUE(rig.renderBlock(l.data(), r.data(), 128)); // the gate block started at 1
    EXPECT_FALSE(rig.renderBlock(l.data(), r.data(), 128));
}

TEST(FmMonoSynth, AReleasedVoiceEndsInExactSilence)
{
    VoiceRig rig;
    rig.prepare();
    rig.noteOn(60, 100);
    rig.render(9600);
    rig.noteOff();
    const std::vector<float> out = rig.render(48000);
    EXPECT_TRUE(isCleanAudio(out.data(), out.size()));
    EXPECT_GT(peakOf(out.data(), 4800), 0.1f);
    EXPECT_FALSE(rig.voice.computing);
    EXPECT_EQ(peakOf(out.data() + 36000, 12000), 0.0f);
}

// The fast release (voice stealing) silences the operators within a block or two, without a
// click.
TEST(FmMonoSynth, ReleasingNowFadesTheOperatorsQuickly)
{
    VoiceRig rig;
    soloFirstOperator(rig);
    rig.prepare();
    rig.noteOn(60, 100);
    std::vector<float> out = rig.render(9600);
    rig.voice.releaseNote(true);
    const std::vector<float> tail = rig.render(1024);
    out.insert(out.end(), tail.begin(), tail.end());
    EXPECT_EQ(peakOf(tail.data() + 256, 768), 0.0f);
    EXPECT_LT(largestStep(out.data() + 9000, 1200), 0.1f);
    EXPECT_FALSE(rig.voice.computing);
}

// Everything at full stretch: four operators at full level, full feedback, drive, a resonant
// filter, and every slot modulating something. No sample may be NaN, infinite or subnormal.
TEST(FmMonoSynth, AVoiceAtFullStretchStaysClean)
{
    for (float algorithm : { 0.0f, 2.0f, 6.0f, 10.0f })
    {
        VoiceRig rig;
        for (int32_t volume : { 36, 47, 58, 69 })
            rig.set(volume, 0.0f);
        rig.set(Feedback, 100.0f);
        rig.set(Algorithm, algorithm);
        rig.set(WaveshaperState, 1.0f);
        rig.set(Drive, 60.0f);
        rig.set(WaveshaperAlgorithm, 8.0f);
        rig.set(FilterState, 1.0f);
        rig.set(FilterResonance, 24.0f);
        rig.set(DoubleFilter, 1.0f);
        rig.set(FilterCutoff, 300.0f);
        for (size_t slot = 0; slot < FmMonoSynth::slotCount; ++slot)
        {
            const FmMonoSynth::Slot& s = FmMonoSynth::slots[slot];
            rig.set(s.destinationId, (float) (3 + 5 * slot));
            rig.set(s.amountId, slot % 2 ? -100.0f : 100.0f);
        }
        rig.set(103, 40.0f); // "Lfo1FreeRate"
        rig.set(113, 17.0f); // "Lfo2FreeRate"
        rig.prepare();
        std::fill(rig.modWheel.begin(), rig.modWheel.end(), 1.0f);
        std::fill(rig.motion.begin(), rig.motion.end(), -1.0f);
        rig.noteOn(100, 127);
        std::vector<float> out = rig.render(48000);
        rig.noteOff();
        const std::vector<float> tail = rig.render(48000);
        out.insert(out.end(), tail.begin(), tail.end());
        EXPECT_TRUE(isCleanAudio(out.data(), out.size())) << "algorithm " << algorithm;
        EXPECT_TRUE(isCleanAudio(rig.lastRight.data(), rig.lastRight.size())) << "algorithm " << algorithm;
        EXPECT_GT(peakOf(out.data(), 48000), 0.1f);
    }
}

// Once prepared, rendering allocates nothing: not at a note's start (the waveshaper settles, the
// queue fills), not while every modulation slot works, not at its end.
TEST(FmMonoSynth, RenderingAllocatesNothing)
{
    VoiceRig rig;
    rig.set(WaveshaperState, 1.0f);
    rig.set(FilterState, 1.0f);
    rig.set(Feedback, 50.0f);
    for (size_t slot = 0; slot < FmMonoSynth::slotCount; ++slot)
    {
        rig.set(FmMonoSynth::slots[slot].destinationId, (float) (1 + 3 * slot));
        rig.set(FmMonoSynth::slots[slot].amountId, 40.0f);
    }
    rig.set(76, 30.0f); // "TimeRatio"
    rig.prepare();
    std::fill(rig.modWheel.begin(), rig.modWheel.end(), 0.5f);
    std::vector<float> l(4096), r(4096);
    rig.renderBlock(l.data(), r.data(), 4096);

    AllocationCounter counter;
    for (int note = 0; note < 8; ++note)
    {
        rig.noteOn((uint32_t) (48 + note), 100, 17);
        for (int block = 0; block < 20; ++block)
            rig.renderBlock(l.data(), r.data(), block % 3 ? 128 : 333);
        rig.noteOff(5);
        rig.renderBlock(l.data(), r.data(), 128);
        rig.set(75, (float) note); // "Algorithm", ramped
    }
    EXPECT_EQ(counter.count(), 0u);
}
} // namespace
