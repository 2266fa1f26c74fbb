#include "instrument/dsp/FmDSPKernel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "KernelRig.h"
#include "instrument/dsp/ModulationDestinations.h"
#include "support/AudioChecks.h"

namespace
{
using Id = KernelRig::Id;

constexpr float pitchDestination = 1.0f;        // "Pitch" in every destination list
constexpr float panDestination = 6.0f;          // "Pan"
constexpr float motionAmount1Destination = 44.0f; // "MotionSeqAmount1" in the performance list

// Strength of a note's pitch in samples [from, from + n) of the left channel.
double level(KernelRig& rig, size_t from, size_t n, double note)
{
    return amplitudeAt(rig.left().data() + from, n, noteFrequency(note), rig.sampleRate);
}

struct SwitchCase
{
    int32_t id;
    float value;
    bool on;
};

class EffectSwitches : public ::testing::TestWithParam<SwitchCase>
{
};

// The effect switches are on only when their value rounds to exactly 1.
TEST_P(EffectSwitches, AreOnOnlyAtOneOnceRounded)
{
    const SwitchCase c = GetParam();
    KernelRig rig;
    rig.set(c.id, c.value);
    FmDSPKernel& k = rig.kernel;
    bool actual = false;
    switch (c.id)
    {
        case Id::ChorusState: actual = k.getChorus().on; break;
        case Id::TremoloState: actual = k.getTremolo().on; break;
        case Id::DelayState: actual = k.getDelay().on; break;
        case Id::DelayPingPong: actual = k.getDelay().pingPong; break;
        case Id::DelaySyncMode: actual = k.getDelay().sync; break;
        case Id::ReverbState: actual = k.getReverb().on; break;
        default: FAIL();
    }
    EXPECT_EQ(actual, c.on);
}

INSTANTIATE_TEST_SUITE_P(Rounding, EffectSwitches,
                         ::testing::Values(SwitchCase { Id::DelayPingPong, 0.6f, true }, SwitchCase { Id::DelayPingPong, 0.4f, false },
                                           SwitchCase { Id::ChorusState, 1.0f, true }, SwitchCase { Id::ChorusState, 0.0f, false },
                                           SwitchCase { Id::TremoloState, 0.5f, true }, SwitchCase { Id::DelayState, 1.4f, true },
                                           SwitchCase { Id::DelaySyncMode, 0.49f, false }, SwitchCase { Id::ReverbState, 1.0f, true }));

// With every effect on, a note still comes out clean on both channels, and the effects are
// audible (the output differs from the dry probe level).
TEST(FmDSPKernel, TheEffectChainRunsCleanWithEveryEffectOn)
{
    KernelRig dry, wet;
    for (int32_t id : { Id::ChorusState, Id::TremoloState, Id::DelayState, Id::ReverbState })
        wet.set(id, 1.0f);
    for (KernelRig* rig : { &dry, &wet })
    {
        rig->noteOn(60);
        rig->render(44100);
        rig->noteOff(60);
        rig->render(44100);
    }
    EXPECT_TRUE(isCleanAudio(wet.left().data(), wet.size()));
    EXPECT_TRUE(isCleanAudio(wet.right().data(), wet.size()));
    EXPECT_NE(wet.left(), wet.right()) << "chorus, ping-pong delay and reverb widen the image";
    EXPECT_GT(rmsOf(wet.left().data() + 66150, 22050), 10.0f * rmsOf(dry.left().data() + 66150, 22050))
        << "the tails ring on after the voice has gone";
    EXPECT_LT(peakOf(wet.left().data(), wet.size()), 1.0f);
}

TEST(FmDSPKernel, SwitchingTheReverbOffForgetsItsTail)
{
    KernelRig rig;
    rig.set(Id::ReverbState, 1.0f);
    rig.noteOn(60);
    rig.render(22050);
    rig.noteOff(60);
    rig.render(30000); // the voice has ended; the reverb still rings
    rig.forget();
    rig.render(1024);
    ASSERT_GT(peakOf(rig.left().data(), rig.size()), 1e-4f);
    rig.set(Id::ReverbState, 0.0f);
    rig.render(256);
    rig.set(Id::ReverbState, 1.0f);
    rig.forget();
    rig.render(8192);
    EXPECT_EQ(peakOf(rig.left().data(), rig.size()), 0.0f);
    EXPECT_EQ(peakOf(rig.right().data(), rig.size()), 0.0f);
}

TEST(FmDSPKernel, TheOutputVolumeAndThePeakMeterFollowTheLevel)
{
    KernelRig rig;
    rig.set(Id::Volume, -6.0f);
    rig.noteOn(69);
    rig.render(66150);
    const float expected = KernelRig::probeLevel * std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_NEAR(peakOf(rig.left().data() + 44100, 22050), expected, expected * 5e-4f);
    // The meter shows decibels + 100.
    const float meter = 100.0f + 20.0f * std::log10(expected);
    EXPECT_NEAR(rig.kernel.getFeedbackValue(Id::Peak, 0), meter, 0.05f);
    EXPECT_NEAR(rig.kernel.getFeedbackValue(Id::Peak, 1), meter, 0.05f);
}

// The first mod wheel slot is centred for a symmetric destination, so the wheel at rest pushes
// the voice fully to one side; the second slot does nothing while the wheel rests.
TEST(FmDSPKernel, TheFirstModWheelSlotActsAtRestOnASymmetricDestination)
{
    for (const bool first : { true, false })
    {
        KernelRig rig;
        rig.set(first ? Id::ModWheelDestination1 : Id::ModWheelDestination2, panDestination);
        rig.set(first ? Id::ModWheelAmount1 : Id::ModWheelAmount2, 100.0f);
        if (!first)
            rig.set(Id::ModWheelAmount1, 0.0f);
        rig.noteOn(69);
        rig.render(44100);
        const float l = peakOf(rig.left().data() + 22050, 22050);
        const float r = peakOf(rig.right().data() + 22050, 22050);
        if (first)
            EXPECT_LT(std::min(l, r), 1e-3f * std::max(l, r)) << "fully to one side";
        else
            EXPECT_NEAR(l, r, 1e-6f) << "centred";
    }
}

// A performance controller routed to a motion sequencer amount reaches that voice's copy.
TEST(FmDSPKernel, TheModWheelCanScaleTheMotionSequencerAmount)
{
    KernelRig rig;
    rig.set(Id::MotionSeqState, 1.0f);
    rig.set(Id::MotionSeqStep01, 1.0f); // +1
    rig.set(Id::MotionSeqDestination1, pitchDestination);
    rig.set(Id::MotionSeqAmount1, 0.0f);
    rig.set(Id::ModWheelDestination2, motionAmount1Destination);
    rig.set(Id::ModWheelAmount2, 100.0f);
    rig.set(Id::ModWheelAmount1, 0.0f);
    rig.midi(0xB0, 1, 127); // wheel fully up
    rig.render(4410);
    rig.noteOn(57);
    rig.render(22050);
    const size_t from = 8820, n = rig.size() - from;
    EXPECT_LT(level(rig, from, n, 57), 0.01) << "the note no longer sounds at its own pitch";
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
}

TEST(FmDSPKernel, MotionSequencerStepsMoveEachNewNote)
{
    KernelRig rig;
    rig.set(Id::MotionSeqState, 1.0f);
    rig.set(Id::MotionSeqStep01, 1.0f);  // +1: +12 semitones at full amount
    rig.set(Id::MotionSeqStep01 + 1, 0.5f); // 0
    rig.set(Id::MotionSeqStep01 + 2, 0.25f); // -0.5: -6 semitones
    rig.set(Id::MotionSeqDestination1, pitchDestination);
    rig.set(Id::MotionSeqAmount1, 100.0f);
    EXPECT_EQ(rig.kernel.getFeedbackValue(Id::MotionSeqCurrentStep, 0), 0.0f);
    rig.render(128);
    EXPECT_EQ(rig.kernel.getFeedbackValue(Id::MotionSeqCurrentStep, 0), -1.0f) << "before the first step";

    const double expected[] = { 69.0 + 12.0, 69.0, 69.0 - 6.0 };
    for (int step = 0; step < 3; ++step)
    {
        rig.noteOn(69);
        rig.forget();
        rig.render(22050);
        EXPECT_EQ(rig.kernel.getFeedbackValue(Id::MotionSeqCurrentStep, 0), (float) step);
        EXPECT_GT(level(rig, 8820, 13230, expected[step]), 0.05) << "step " << step;
        rig.noteOff(69);
        rig.render(30000);
    }
}

// With dispatch on, a voice keeps the motion value of the sample its note began at; with it off
// every voice follows the sequencer.
TEST(FmDSPKernel, DispatchHoldsEachVoicesMotionValue)
{
    for (const bool dispatch : { true, false })
    {
        KernelRig rig;
        rig.set(Id::MotionSeqState, 1.0f);
        rig.set(Id::MotionSeqStep01, 1.0f);     // +12
        rig.set(Id::MotionSeqStep01 + 1, 0.0f); // -12
        rig.set(Id::MotionSeqLength, 2.0f);
        rig.set(Id::MotionSeqDestination1, pitchDestination);
        rig.set(Id::MotionSeqAmount1, 100.0f);
        rig.set(Id::MotionSeqDispatch, dispatch ? 1.0f : 0.0f);
        EXPECT_EQ(rig.kernel.getVoiceManager().getVoice(0).dispatch, dispatch);
        rig.noteOn(60);
        rig.render(4410);
        rig.noteOn(67);
        rig.forget();
        rig.render(22050);
        const double firstHeld = level(rig, 8820, 13230, 60 + 12);
        const double firstFollowing = level(rig, 8820, 13230, 60 - 12);
        EXPECT_GT(level(rig, 8820, 13230, 67 - 12), 0.05);
        if (dispatch)
        {
            EXPECT_GT(firstHeld, 0.05);
            EXPECT_LT(firstFollowing, 0.01);
        }
        else
        {
            EXPECT_LT(firstHeld, 0.01);
            EXPECT_GT(firstFollowing, 0.05);
        }
    }
    // Dispatch needs the trigger mode and poly mode.
    KernelRig mono;
    mono.set(Id::PolyMode, 0.0f);
    mono.set(Id::MotionSeqDispatch, 1.0f);
    EXPECT_FALSE(mono.kernel.getVoiceManager().getVoice(0).dispatch);
    KernelRig clocked;
    clocked.set(Id::MotionSeqMode, 1.0f);
    clocked.set(Id::MotionSeqDispatch, 1.0f);
    EXPECT_FALSE(clocked.kernel.getVoiceManager().getVoice(0).dispatch);
    clocked.set(Id::MotionSeqMode, 0.0f);
    EXPECT_TRUE(clocked.kernel.getVoiceManager().getVoice(0).dispatch);
}

class ArpeggiatorTiming : public ::testing::TestWithParam<size_t>
{
};

// Free rate 250 ms at 44.1 kHz: a step every 11025 samples from the key's own sub-block, each
// step playing the next key upwards, each note ending at half its step, whatever the call size
// (a note that ends in a later call than it began ends at its own sample, not at the position
// where it began).
TEST_P(ArpeggiatorTiming, StepsSoundOnTimeAtTheOutput)
{
    const size_t blockSize = GetParam();
    KernelRig rig;
    rig.set(Id::ArpeggiatorState, 1.0f);
    rig.set(Id::ArpeggiatorPlayMode, 1.0f); // "Up"
    rig.set(Id::Operator1AmpRelease, 2.0f); // short tails, so each step is heard alone
    rig.render(1000);
    rig.forget();
    for (uint8_t n : { 67, 60, 64 })
        rig.noteOn(n);
    rig.render(11025 * 6, blockSize);
    const double order[] = { 60, 64, 67, 60, 64, 67 };
    for (size_t step = 0; step < 6; ++step)
    {
        const size_t start = step * 11025;
        EXPECT_GT(level(rig, start + 1000, 4000, order[step]), 0.05) << "step " << step;
        for (double other : { 60.0, 64.0, 67.0 })
        {
            if (other != order[step])
            {
                EXPECT_LT(level(rig, start + 1000, 4000, other), 0.01) << "step " << step << " note " << other;
            }
        }
        // Gate 50 %: silent in the second half of the step (the release is 2 ms).
        EXPECT_EQ(peakOf(rig.left().data() + start + 5512 + 300, 5000), 0.0f) << "step " << step;
        EXPECT_GT(peakOf(rig.left().data() + start, 64), 0.0f) << "the step starts on time";
        EXPECT_GT(peakOf(rig.left().data() + start + 5512 - 200, 200), 0.05f) << "and lasts until its gate ends";
    }
}

INSTANTIATE_TEST_SUITE_P(CallSizes, ArpeggiatorTiming, ::testing::Values(100u, 128u, 4096u));

// A mono output: the reverb and the other effects work on the single channel.
TEST(FmDSPKernel, AMonoOutputRendersEveryEffect)
{
    KernelRig rig(48000.0, 1);
    for (int32_t id : { Id::ChorusState, Id::TremoloState, Id::DelayState, Id::ReverbState })
        rig.set(id, 1.0f);
    rig.noteOn(60);
    rig.render(24000);
    rig.noteOff(60);
    rig.render(48000);
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
    EXPECT_GT(peakOf(rig.left().data() + 60000, 12000), 1e-4f);
    EXPECT_TRUE(rig.right().empty());
}

TEST(FmDSPKernel, RandomiseKeepsEveryValueInItsFineTunedRange)
{
    KernelRig rig;
    std::map<int32_t, std::vector<float>> seen;
    for (int round = 0; round < 400; ++round)
        for (const auto& [parameter, value] : rig.kernel.randomize())
            seen[parameter->id].push_back(value);

    for (int32_t excluded : { 0, 3, 11, 13, 10, 12, 15, 17, 14, 16, 19, 21, 18, 20, 8, 9, 78, 79 })
        EXPECT_EQ(seen.count(excluded), 0u) << excluded;

    struct Range
    {
        int32_t id;
        float lo, hi;
        bool whole;
    };
    const Range ranges[] = {
        { 28, 50, 100, false },  { 30, 0, 0, true },       { 41, 0, 0, true },       { 52, 0, 0, true },
        { 31, 0, 5, true },      { 42, 0, 15, true },      { 53, 0, 15, true },      { 64, 0, 15, true },
        { 36, -10, 0, false },   { 37, 2, 2000, false },   { 40, 2, 2500, false },   { 73, 2, 2500, false },
        { 77, 0, 1, false },     { 81, -6, 10, false },    { 83, 0, 8, true },       { 86, 0, 1, false },
        { 88, 0, 0, false },     { 90, 0, 1, true },       { 91, 1500, 20000, false }, { 92, -10, 3, false },
        { 93, 0, 100, false },   { 94, 0, 30, false },     { 95, 0, 0, true },       { 107, 0, 100, false },
        { 136, 0, 100, false },
    };
    for (const Range& r : ranges)
    {
        ASSERT_EQ(seen[r.id].size(), 400u) << r.id;
        for (float v : seen[r.id])
        {
            EXPECT_GE(v, r.lo) << r.id;
            EXPECT_LE(v, r.hi) << r.id;
            if (r.whole)
            {
                EXPECT_EQ(v, std::round(v)) << r.id;
            }
        }
    }
    for (float v : seen[83])
        EXPECT_TRUE(v != 5.0f && v != 7.0f) << "waveshaper algorithms 5 and 7 become 3";
    // Curved draws lean towards 0: the median of r^6 x 100 is about 1.6.
    std::vector<float> amounts = seen[117];
    std::nth_element(amounts.begin(), amounts.begin() + 200, amounts.end());
    EXPECT_LT(amounts[200], 6.0f);
    EXPECT_GT(amounts[200], 0.2f);
}

// Rules that read the current values, not the values drawn in the same pass.
TEST(FmDSPKernel, RandomiseReadsTheCurrentFilterTypeAndArpeggiator)
{
    KernelRig rig;
    rig.set(Id::FilterType, 1.0f);
    rig.set(Id::ArpeggiatorState, 1.0f);
    rig.set(Id::ArpeggiatorFreeRate, 250.0f);
    for (int round = 0; round < 200; ++round)
        for (const auto& [parameter, value] : rig.kernel.randomize())
        {
            if (parameter->id == Id::FilterCutoff)
            {
                EXPECT_GE(value, 20.0f);
                EXPECT_LE(value, 300.0f);
            }
            if (parameter->id == Id::Operator1AmpAttack)
            {
                EXPECT_GE(value, 2.0f);
                EXPECT_LE(value, 125.0f);
            }
        }
    // The hook's own edge values.
    const std::map<int32_t, float> none;
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::WaveshaperAlgorithm, 4.6f), 3.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::WaveshaperAlgorithm, 6.4f), 6.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::FilterCutoff, 5000.0f), 300.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::FilterCutoff, 10.0f), 20.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::Glide, 123.0f), 123.0f) << "other ids pass unchanged";
    rig.set(Id::FilterType, 2.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::FilterCutoff, 100.0f), 400.0f);
    EXPECT_EQ(rig.kernel.getFineTunedRandomize(none, Id::FilterCutoff, 30000.0f), 16000.0f);
}

TEST(FmDSPKernel, LfoWaveformsOutsideOneToFiveSelectTheSine)
{
    KernelRig rig;
    for (const auto& [value, shape] : std::vector<std::pair<float, int32_t>> { { 3.0f, 3 }, { 6.0f, 0 }, { 0.0f, 0 }, { 5.0f, 5 } })
    {
        rig.set(Id::Lfo1Waveform, value);
        EXPECT_EQ(rig.kernel.getVoiceManager().getVoice(7).getLfo(0).shape, shape) << value;
    }
}

// Two instances side by side: neither writes its parameters into the program-wide destination
// lists, so destroying one leaves the other's display of modulated parameters working.
TEST(FmDSPKernel, InstancesShareNoDestinationBindings)
{
    auto first = std::make_unique<KernelRig>();
    KernelRig second;
    first.reset();
    for (size_t m = 0; m < modulatorCount; ++m)
    {
        const ModulationDestinationGroup& group = ModulationDestinations::shared((EModulator) m);
        for (size_t i = 0; i < group.size(); ++i)
            EXPECT_EQ(group[i].parameter, nullptr) << m << " " << i;
    }
    second.kernel.setParameter(Id::MotionSeqDestination1, pitchDestination);
    second.render(256);
    EXPECT_EQ(second.kernel.getDestinationTarget(Id::MotionSeqDestination1, 2), 7) << "VibratoAmount";
    second.kernel.setParameter(Id::MotionSeqDestination1, 2.0f);
    second.render(256);
    EXPECT_TRUE(second.kernel.isModulated(7));
}
} // namespace
