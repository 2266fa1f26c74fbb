#include "instrument/dsp/FmMonoSynth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "VoiceRig.h"
#include "instrument/dsp/ModulationDestinations.h"
#include "support/AudioChecks.h"

using namespace VoiceParameterIds;

namespace
{
size_t destinationIndex(const FmMonoSynth& voice, EModulator list, const std::string& name)
{
    const ModulationDestinationGroup& group = voice.getDestinations(list);
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i].name == name)
            return i;
    ADD_FAILURE() << name << " is not offered";
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Time ratio

struct TimeRatioCase
{
    float ratioPercent;
    float time;   // milliseconds, the parameter's value
    float scaled; // what every listed time becomes
    float tolerance;
};

class TimeRatioScaling : public ::testing::TestWithParam<TimeRatioCase>
{
};

// "TimeRatio" scales every envelope time in the envelope-time curve's normalised space:
// -100 % gives the shortest time, +100 % doubles the normalised position, up to the longest.
TEST_P(TimeRatioScaling, ScalesEveryEnvelopeTimeInItsCurve)
{
    const TimeRatioCase c = GetParam();
    VoiceRig rig;
    for (int32_t id : FmMonoSynth::timeRatioIds)
        rig.set(id, c.time);
    rig.set(TimeRatio, c.ratioPercent);
    rig.prepare();
    rig.noteOn(60, 100);
    rig.render(256);
    for (int32_t id : FmMonoSynth::timeRatioIds)
    {
        const float* block = rig.block((size_t) id);
        EXPECT_NEAR(block[0], c.scaled, c.tolerance) << "id " << id;
        EXPECT_EQ(block[127], block[0]) << "id " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, TimeRatioScaling,
    ::testing::Values(TimeRatioCase { 100.0f, 4.0f, 18.0f, 0.01f }, TimeRatioCase { 100.0f, 100.0f, 786.0f, 0.1f },
                      TimeRatioCase { 100.0f, 500.0f, 3986.0f, 0.5f },
                      TimeRatioCase { 100.0f, 9000.0f, 16000.0f, 0.0f },
                      TimeRatioCase { 100.0f, 16000.0f, 16000.0f, 0.0f }, TimeRatioCase { -100.0f, 4.0f, 2.0f, 0.0f },
                      TimeRatioCase { -100.0f, 500.0f, 2.0f, 0.0f }, TimeRatioCase { -100.0f, 16000.0f, 2.0f, 0.0f },
                      TimeRatioCase { 0.0f, 123.4f, 123.4f, 0.0f }, TimeRatioCase { 50.0f, 4.0f, 8.7491f, 1e-3f }));

// The scaled time holds for the whole block: a ramp inside the block is lost.
TEST(TimeRatioScaling, AMovementInsideTheBlockIsLost)
{
    VoiceRig rig;
    rig.set(TimeRatio, 100.0f);
    rig.prepare();
    rig.beforeVoice = [&rig](size_t frames) {
        float* attack = rig.block(Operator1AmpAttack);
        for (size_t i = 0; i < frames; ++i)
            attack[i] = 4.0f + (float) i;
    };
    rig.noteOn(60, 100);
    rig.render(128);
    const float* attack = rig.block(Operator1AmpAttack);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_NEAR(attack[i], 18.0f, 0.01f) << i;
}

// A voice keeps its scaled times in their copies from block to block while nothing moves them.
// It must sound as a voice made to take them anew in every block (a copy handed out ends every
// keep) through moving times, a moving ratio, the wheel routed to the ratio and away, and a
// preset's worth of changes with a new note.
TEST(TimeRatioScaling, KeptTimesSoundAsTimesTakenEveryBlock)
{
    auto play = [](bool takeEveryBlock) {
        VoiceRig rig;
        rig.set(TimeRatio, 60.0f);
        rig.set(Operator1AmpAttack, 30.0f);
        rig.set(Operator1AmpDecay, 80.0f);
        rig.set(Operator1AmpSustain, 0.4f);
        rig.set(FilterState, 1.0f);
        rig.set(FilterDecay, 150.0f);
        rig.prepare();
        if (takeEveryBlock)
            rig.beforeVoice = [&rig](size_t) { rig.block(EnvelopeAttack); };
        std::vector<float> out;
        auto run = [&](size_t frames) {
            const std::vector<float> part = rig.render(frames);
            out.insert(out.end(), part.begin(), part.end());
        };
        rig.noteOn(60, 100);
        run(4096);
        rig.set(Operator1AmpDecay, 400.0f); // a time moves
        run(4096);
        rig.set(TimeRatio, -30.0f); // the ratio moves
        rig.noteOn(64, 90);
        run(4096);
        std::fill(rig.modWheel.begin(), rig.modWheel.end(), 0.5f);
        rig.set(10, (float) destinationIndex(rig.voice, ModulatorPerformance, "TimeRatio"));
        rig.set(11, 80.0f);
        rig.noteOn(67, 90);
        run(4096);
        rig.set(10, 0.0f); // routed nowhere again
        rig.noteOn(60, 80);
        run(4096);
        for (int32_t id : FmMonoSynth::timeRatioIds) // a preset
            rig.set(id, 20.0f + (float) (id % 7) * 30.0f);
        rig.set(TimeRatio, 45.0f);
        rig.noteOff();
        run(2048);
        rig.noteOn(55, 110);
        run(8192);
        return out;
    };
    const std::vector<float> kept = play(false);
    const std::vector<float> taken = play(true);
    ASSERT_EQ(kept.size(), taken.size());
    EXPECT_EQ(0, std::memcmp(kept.data(), taken.data(), kept.size() * sizeof(float)));
    EXPECT_TRUE(isCleanAudio(kept.data(), kept.size()));
}

// ---------------------------------------------------------------------------------------------
// Modulators and destinations

enum class Modulator
{
    ModWheel1,
    ModWheel2,
    Pressure1,
    Slide1,
    Motion1,
    Envelope1,
    Lfo1,
    Lfo2,
};

struct ModulatorSetup
{
    size_t slot;
    EModulator list;
};

ModulatorSetup setupOf(Modulator m)
{
    switch (m)
    {
        case Modulator::ModWheel1: return { 8, ModulatorPerformance };
        case Modulator::ModWheel2: return { 11, ModulatorPerformance };
        case Modulator::Pressure1: return { 10, ModulatorPerformance };
        case Modulator::Slide1: return { 9, ModulatorPerformance };
        case Modulator::Motion1: return { 6, ModulatorMotionSeq };
        case Modulator::Envelope1: return { 4, ModulatorEnvelope };
        case Modulator::Lfo1: return { 0, ModulatorLfo1 };
        case Modulator::Lfo2: return { 2, ModulatorLfo2 };
    }
    return { 0, ModulatorLfo2 };
}

enum class Domain
{
    Linear, // "Feedback": 0..1, no curve
    Pitch,  // "FilterCutoff": semitones in the block, modulated along its frequency curve
    List,   // "Operator1Coarse": modulated in whole steps of its ratio list
};

struct RoutingCase
{
    Modulator modulator;
    Domain domain;
};

class ModulationRouting : public ::testing::TestWithParam<RoutingCase>
{
};

// Each modulator reaches a destination of each domain, through its own list, by its source
// times its amount.
TEST_P(ModulationRouting, ReachesTheDestinationInItsDomain)
{
    const RoutingCase c = GetParam();
    const ModulatorSetup setup = setupOf(c.modulator);
    const FmMonoSynth::Slot& slot = FmMonoSynth::slots[setup.slot];
    const char* name = c.domain == Domain::Linear ? "Feedback" : (c.domain == Domain::Pitch ? "FilterCutoff" : "Operator1Coarse");
    const float amount = c.domain == Domain::Pitch ? 20.0f : 50.0f;

    VoiceRig rig;
    rig.set(Feedback, 50.0f);
    rig.set(FilterCutoff, 1000.0f);
    rig.set(Operator1Coarse, 10.0f); // ratio 10
    rig.set(121, 2.0f);              // "EnvelopeDecay": the envelope at its sustain soon
    rig.set(Lfo1Waveform, 4.0f);     // square, slow enough to hold one value for seconds
    rig.set(Lfo1FreeRate, 0.0625f);
    rig.set(Lfo2Waveform, 4.0f);
    rig.set(Lfo2FreeRate, 0.0625f);
    rig.set(slot.destinationId, (float) destinationIndex(rig.voice, setup.list, name));
    rig.set(slot.amountId, amount);
    rig.prepare();
    std::fill(rig.modWheel.begin(), rig.modWheel.end(), 1.0f);
    std::fill(rig.motion.begin(), rig.motion.end(), 0.75f);
    MPEBuffers::ChannelValues pressure {}, timbre {};
    pressure[0] = 0.6f;
    timbre[0] = 0.4f;
    rig.mpe.setPressures(pressure, 0.0f);
    rig.mpe.setTimbres(timbre, 0.0f);
    rig.noteOn(60, 100);
    rig.render(8192);

    float source = 0.0f;
    switch (c.modulator)
    {
        case Modulator::ModWheel1:
        case Modulator::ModWheel2: source = 1.0f; break;
        case Modulator::Pressure1: source = 0.6f; break;
        case Modulator::Slide1: source = 0.4f; break;
        case Modulator::Motion1: source = 0.75f; break;
        case Modulator::Envelope1: source = 0.85f * 0.85f; break;
        case Modulator::Lfo1: source = rig.voice.getLfoBlock(0)[127]; break;
        case Modulator::Lfo2: source = rig.voice.getLfoBlock(1)[127]; break;
    }
    ASSERT_NE(source, 0.0f);
    if (c.modulator == Modulator::Envelope1)
    {
        EXPECT_NEAR(rig.voice.getEnvelopeBlock()[127], source, 1e-5f);
    }

    switch (c.domain)
    {
        case Domain::Linear:
            EXPECT_NEAR(rig.block(Feedback)[127], 0.5f + source * amount * 0.008f, 1e-5f);
            break;
        case Domain::Pitch:
        {
            // 1 % of the curve per unit of source x amount; the curve spans three decades.
            const float octaves = source * amount * 0.01f * std::log2(1000.0f);
            EXPECT_NEAR(rig.block(FilterCutoff)[127], KrelixDSP::pitchFromFrequency(1000.0f) + 12.0f * octaves, 2e-3f);
            break;
        }
        case Domain::List:
        {
            // 48 list steps x 0.008 per unit of source x amount, in whole steps from index 10.
            const float index = std::round(10.0f + source * amount * 48.0f * 0.008f);
            EXPECT_EQ(rig.block(Operator1Coarse)[127], index) << source;
            break;
        }
    }
}

std::vector<RoutingCase> allRoutings()
{
    std::vector<RoutingCase> cases;
    for (Modulator m : { Modulator::ModWheel1, Modulator::ModWheel2, Modulator::Pressure1, Modulator::Slide1,
                         Modulator::Motion1, Modulator::Envelope1, Modulator::Lfo1, Modulator::Lfo2 })
        for (Domain d : { Domain::Linear, Domain::Pitch, Domain::List })
            cases.push_back({ m, d });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, ModulationRouting, ::testing::ValuesIn(allRoutings()));

// The envelope to "Pitch" raises the note by 12 semitones at its peak and by 12 x 0.85^2 in its
// sustain (the envelope is heard squared).
TEST(VoiceModulation, TheEnvelopeMovesThePitch)
{
    VoiceRig rig;
    rig.set(Operator2Volume, -90.0f);
    rig.set(Operator3Volume, -90.0f);
    rig.set(Operator4Volume, -90.0f);
    rig.set(121, 2.0f); // "EnvelopeDecay"
    rig.set(124, 1.0f); // "EnvelopeDestination1": "Pitch"
    rig.set(125, 100.0f);
    rig.prepare();
    ASSERT_EQ(rig.voice.getDestinations(ModulatorEnvelope)[1].name, "Pitch");
    std::vector<float> pitch;
    rig.afterVoice = [&](size_t frames) {
        pitch.insert(pitch.end(), rig.voice.getPitchBlock(), rig.voice.getPitchBlock() + frames);
    };
    rig.noteOn(69, 100);
    const std::vector<float> out = rig.render(24000);
    EXPECT_NEAR(*std::max_element(pitch.begin(), pitch.end()), 69.0f + 12.0f, 1e-3f);
    EXPECT_NEAR(pitch.back(), 69.0f + 12.0f * 0.7225f, 1e-3f);
    EXPECT_NEAR(estimateFrequency(out.data() + 12000, 12000, VoiceRig::sampleRate),
                440.0 * std::pow(2.0, 12.0 * 0.7225 / 12.0), 0.05);
}

// Only the first mod wheel slot centres its source for symmetric destinations: the wheel at rest
// moves the voice fully to one side there, and does nothing on the second slot.
TEST(VoiceModulation, TheFirstWheelSlotIsCentredForSymmetricDestinations)
{
    for (const auto& [selector, amountId, moved] : { std::tuple { 10, 11, true }, std::tuple { 12, 13, false } })
    {
        VoiceRig rig;
        rig.set(selector, (float) destinationIndex(rig.voice, ModulatorPerformance, "Pan"));
        rig.set(amountId, 100.0f);
        rig.prepare();
        rig.noteOn(60, 100);
        const std::vector<float> left = rig.render(4800);
        const float l = rmsOf(left.data(), left.size());
        const float r = rmsOf(rig.lastRight.data(), rig.lastRight.size());
        EXPECT_GT(l, 0.1f);
        if (moved)
            EXPECT_EQ(r, 0.0f);
        else
            EXPECT_EQ(r, l);
    }
}

// "Volume" is the voice's own level, not the instrument's output volume that shares its name.
TEST(VoiceModulation, VolumeReachesTheVoicesOwnLevel)
{
    auto levelWith = [](float amount) {
        VoiceRig rig;
        rig.set(121, 2.0f); // "EnvelopeDecay"
        rig.set(124, (float) destinationIndex(rig.voice, ModulatorEnvelope, "Volume"));
        rig.set(125, amount);
        rig.prepare();
        rig.noteOn(60, 100);
        const std::vector<float> out = rig.render(9600);
        EXPECT_EQ(rig.block(0)[0], 0.0f) << "the output volume parameter moved";
        return rmsOf(out.data() + 4800, 4800);
    };
    EXPECT_NEAR(levelWith(-100.0f) / levelWith(0.0f), 1.0f - 0.7225f, 1e-3f);
}

TEST(VoiceModulation, ASlotRoutedToNoneChangesNothing)
{
    auto renderWith = [](float amount) {
        VoiceRig rig;
        rig.set(106, 0.0f); // "Lfo1Destination1": "None"
        rig.set(107, amount);
        rig.set(124, 0.0f);
        rig.set(125, amount);
        rig.prepare();
        std::fill(rig.modWheel.begin(), rig.modWheel.end(), 0.3f);
        rig.noteOn(60, 100);
        return rig.render(4800);
    };
    EXPECT_EQ(renderWith(100.0f), renderWith(0.0f));
}

// Higher ranks go first, so a source that modulates a lower rank's amount is heard in the same
// block: the wheel opens LFO 1's amount, and LFO 1 moves "Feedback".
TEST(VoiceModulation, AHigherRankModulatesALowerRanksAmountInTheSameBlock)
{
    VoiceRig rig;
    rig.set(Lfo1Waveform, 4.0f);
    rig.set(Lfo1FreeRate, 0.0625f);
    rig.set(106, (float) destinationIndex(rig.voice, ModulatorLfo1, "Feedback"));
    rig.set(10, (float) destinationIndex(rig.voice, ModulatorPerformance, "Lfo1Amount1"));
    rig.set(11, 50.0f);
    rig.prepare();
    std::fill(rig.modWheel.begin(), rig.modWheel.end(), 1.0f);
    rig.noteOn(60, 100);
    rig.render(128);
    // "Lfo1Amount1" spans -100..100: 200 x 0.008 per unit of wheel x amount.
    const float lfoAmount = 1.0f * 50.0f * 200.0f * 0.008f;
    EXPECT_NEAR(rig.block(107)[127], lfoAmount, 1e-4f);
    const float lfo = rig.voice.getLfoBlock(0)[127];
    EXPECT_NEAR(rig.block(Feedback)[127], std::fmax(0.0f, lfo * lfoAmount * 0.008f), 1e-5f);
}

// With dispatch on, the motion source is the value held from the note's start.
TEST(VoiceModulation, DispatchHoldsTheMotionValueOfTheNotesStart)
{
    VoiceRig rig;
    rig.set(154, (float) destinationIndex(rig.voice, ModulatorMotionSeq, "Feedback"));
    rig.set(155, 100.0f);
    rig.prepare();
    std::fill(rig.motion.begin(), rig.motion.end(), 0.9f);
    rig.voice.dispatch = true;
    rig.voice.heldMotionValue = 0.25f;
    rig.noteOn(60, 100);
    rig.render(128);
    EXPECT_NEAR(rig.block(Feedback)[127], 0.25f * 100.0f * 0.008f, 1e-6f);
}

// A list destination moves in whole steps and stops at the ends of its list, whatever the
// modulation asks for.
TEST(VoiceModulation, AListDestinationStaysInsideItsList)
{
    const std::tuple<float, float, float> cases[] = {
        { 40.0f, 100.0f, 48.0f }, // 40 + 38.4 steps: past the last ratio
        { 10.0f, -100.0f, 0.5f }, // 10 - 38.4 steps: before the first
        { 10.0f, 10.0f, 14.0f },  // 10 + 3.84 steps, rounded
    };
    for (const auto& [index, amount, ratio] : cases)
    {
        VoiceRig rig;
        rig.set(Operator1Coarse, index);
        rig.set(10, (float) destinationIndex(rig.voice, ModulatorPerformance, "Operator1Coarse"));
        rig.set(11, amount);
        rig.prepare();
        std::fill(rig.modWheel.begin(), rig.modWheel.end(), 1.0f);
        rig.noteOn(60, 100);
        rig.render(128);
        EXPECT_EQ(rig.block(Operator1Coarse)[127], ratio) << index << ", " << amount << " %";
    }
}

// In its retriggered mode a voice's LFO restarts with each of its notes.
TEST(VoiceModulation, ARetriggeredLfoRestartsWithTheVoicesNotes)
{
    VoiceRig rig;
    rig.set(100, 2.0f); // "Lfo1SyncMode": free with retrigger
    rig.set(Lfo1FreeRate, 3.0f);
    rig.prepare();
    std::vector<float> lfo;
    rig.afterVoice = [&](size_t frames) {
        lfo.insert(lfo.end(), rig.voice.getLfoBlock(0), rig.voice.getLfoBlock(0) + frames);
    };
    rig.noteOn(60, 100, 37);
    rig.render(12800);
    rig.noteOn(64, 100, 90);
    rig.render(1024);
    // The sine starts again from its bottom at each note's sample.
    for (size_t start : { (size_t) 37, (size_t) 12800 + 90 })
    {
        EXPECT_EQ(lfo[start], -1.0f) << start;
        EXPECT_NEAR(lfo[start + 400], -std::cos(2.0 * M_PI * 3.0 * 400.0 / VoiceRig::sampleRate), 1e-4) << start;
    }
    EXPECT_GT(lfo[12800 + 89], -0.9f);
}

// A voice following voice 0's LFO copies its block; otherwise it renders its own.
TEST(VoiceModulation, AnLfoBlockIsSharedOrRenderedByTheVoice)
{
    VoiceRig rig;
    rig.set(106, (float) destinationIndex(rig.voice, ModulatorLfo1, "Feedback"));
    rig.set(107, 100.0f);
    rig.set(Lfo1FreeRate, 40.0f);
    rig.prepare();
    const std::vector<float> shared(128, 0.5f);
    rig.noteOn(60, 100);
    rig.render(128);
    const float* own = rig.voice.getLfoBlock(0);
    EXPECT_NE(own[0], own[127]);

    rig.voice.processLfo(0, 128, shared.data());
    EXPECT_EQ(std::vector<float>(rig.voice.getLfoBlock(0), rig.voice.getLfoBlock(0) + 128), shared);
}

// The motion sequencer's amounts have no per-voice copies: the block a voice would add into is
// the ramp's own, read by every voice and, while the ramp rests, by every later block.
TEST(VoiceModulation, ParametersWithoutPerVoiceCopiesAreNotWrittenInto)
{
    VoiceRig rig;
    rig.set(12, (float) destinationIndex(rig.voice, ModulatorPerformance, "MotionSeqAmount1"));
    rig.set(13, 100.0f);
    rig.prepare();
    std::fill(rig.modWheel.begin(), rig.modWheel.end(), 1.0f);
    rig.noteOn(60, 100);
    for (int block = 0; block < 10; ++block)
    {
        rig.render(128);
        ASSERT_EQ(rig.block(155)[0], 0.0f) << "block " << block;
    }
}

// A selector value indexes the slot's list only after it is rounded and kept inside that list.
TEST(VoiceModulation, DestinationValuesAreKeptInsideTheSlotsList)
{
    struct Case
    {
        size_t slot;
        float value;
        int32_t index;
    };
    const Case cases[] = {
        { 2, 999.0f, 34 },  { 2, 34.4f, 34 }, { 0, 37.6f, 37 }, { 0, 38.0f, 37 },          { 8, 45.0f, 45 },
        { 8, 46.0f, 45 },  { 4, -1.0f, 0 },  { 6, 2.5f, 3 },   { 6, std::nanf(""), 0 }, { 13, 1e30f, 45 },
    };
    FmMonoSynth voice;
    for (const Case& c : cases)
    {
        voice.setDestination(c.slot, c.value);
        EXPECT_EQ(voice.getDestination(c.slot), c.index) << "slot " << c.slot << " value " << c.value;
    }
    voice.setDestination(FmMonoSynth::slotCount, 3.0f);
    EXPECT_EQ(voice.getDestination(FmMonoSynth::slotCount), 0);
}

// How each kind of destination is bound: the voice's own blocks by member name, parameters by
// name with their range, domain and curves.
TEST(VoiceModulation, DestinationsAreBoundToThisVoice)
{
    struct Case
    {
        const char* name;
        float depthScale, minimum, maximum;
        bool listIndex, pitchDomain, curved;
        bool active = true; // the parameter has per-voice copies
    };
    const Case cases[] = {
        { "Pitch", 0.12f, 0.0f, 1000.0f, false, false, false },
        { "Volume", 0.01f, 0.0f, 2.0f, false, false, false },
        { "Pan", 0.01f, -1.0f, 1.0f, false, false, false },
        { "Feedback", 0.008f, 0.0f, 1.0f, false, false, false },
        { "VibratoAmount", 0.008f, 0.0f, 1.0f, false, false, false },
        { "Algorithm", 0.08f, 0.0f, 10.0f, true, false, false },
        { "Operator2Coarse", 48 * 0.008f, 0.5f, 48.0f, true, false, false },
        { "Operator3Multiplier", 4 * 0.008f, 0.001f, 10.0f, true, false, false },
        { "Operator1Volume", 90 * 0.008f, -90.0f, 0.0f, false, false, true },
        { "FilterCutoff", 19980 * 0.008f, 20.0f, 20000.0f, false, true, true },
        { "Drive", 72 * 0.008f, -12.0f, 60.0f, false, false, false },
        { "MotionSeqAmount2", 200 * 0.008f, -100.0f, 100.0f, false, false, false, false },
    };
    VoiceRig rig;
    rig.prepare();
    EXPECT_TRUE(rig.voice.isBound());
    const ModulationDestinationGroup& list = rig.voice.getDestinations(ModulatorPerformance);
    for (const Case& c : cases)
    {
        const ModulationDestination& d = list[destinationIndex(rig.voice, ModulatorPerformance, c.name)];
        EXPECT_NEAR(d.depthScale, c.depthScale, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(d.minimum, c.minimum) << c.name;
        EXPECT_FLOAT_EQ(d.maximum, c.maximum) << c.name;
        EXPECT_EQ(d.listIndex, c.listIndex) << c.name;
        EXPECT_EQ(d.pitchDomain, c.pitchDomain) << c.name;
        EXPECT_EQ(d.inverseValueCurve != nullptr, c.curved) << c.name;
        EXPECT_EQ(d.active, c.active) << c.name;
    }
    EXPECT_EQ(list[destinationIndex(rig.voice, ModulatorPerformance, "Pitch")].directBuffer, rig.voice.getPitchBlock());
    EXPECT_EQ(list[destinationIndex(rig.voice, ModulatorPerformance, "Volume")].directBuffer,
              rig.voice.getVolumeAndPan().volumeBuffer.get());
    EXPECT_EQ(list[destinationIndex(rig.voice, ModulatorPerformance, "Pan")].directBuffer,
              rig.voice.getVolumeAndPan().panBuf());
    EXPECT_EQ(list[0].directBuffer, nullptr);
    EXPECT_EQ(list[0].bufferList, nullptr);

    // The program-wide lists the selectors show are never bound to a voice.
    for (int32_t rank = 0; rank < (int32_t) modulatorCount; ++rank)
        for (const ModulationDestination& d : ModulationDestinations::shared((EModulator) rank).destinations)
        {
            EXPECT_EQ(d.directBuffer, nullptr) << d.name;
            EXPECT_EQ(d.bufferList, nullptr) << d.name;
        }
}
} // namespace
