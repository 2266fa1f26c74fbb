#include "support/AudioChecks.h"
#include "support/HostSession.h"
#include "LibraryBits.h"
#include "dsp/Common/Math/Vector/VectorKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What a musician hears must not depend on how the host cuts its calls: a live take in blocks of
// 256, an offline bounce in 4096 and a host that changes the size on every call all give the same
// audio, and a session rendered twice gives it twice. Every patch of the library is played through
// the plug-in as a host plays it.
namespace
{
constexpr size_t second = 48000;
// -90 dBFS, the largest sample difference allowed between two cuttings of one phrase.
constexpr float allowedDifference = 3.1622776e-5f;

// Set to run the full phrases and every block size, as the closing figures of a change are taken;
// CI runs the short phrases.
bool fullSweep() { return std::getenv("SPRAX_FULL_HOST_BLOCK_SWEEP") != nullptr; }

// The same notes with the pitch wheel, the modulation wheel and channel pressure moving all the
// while, their messages at positions no block size shares.
Phrase controllersPhrase(double scale)
{
    Phrase p = notesPhrase(scale);
    const size_t every = 211; // samples between controller messages: about 4.4 ms
    for (size_t at = 97, k = 0; at < p.length * 3 / 4; at += every, ++k)
    {
        const double t = (double) at / (double) second;
        const int bend = 8192 + (int) (3000.0 * std::sin(2.0 * M_PI * 1.3 * t));
        const int wheel = (int) (63.5 + 63.5 * std::sin(2.0 * M_PI * 0.7 * t));
        const int pressure = (int) (63.5 - 63.5 * std::cos(2.0 * M_PI * 0.9 * t));
        switch (k % 3)
        {
            case 0: p.add(at, juce::MidiMessage::pitchWheel(1, std::clamp(bend, 0, 16383))); break;
            case 1: p.add(at, juce::MidiMessage::controllerEvent(1, 1, std::clamp(wheel, 0, 127))); break;
            default: p.add(at, juce::MidiMessage::channelPressureChange(1, std::clamp(pressure, 0, 127))); break;
        }
    }
    return p;
}

struct Cutting
{
    std::string name;
    HostBlocks blocks;
};

std::vector<Cutting> cuttings(bool full)
{
    if (full)
        return { { "1", HostBlocks::fixed(1) },       { "7", HostBlocks::fixed(7) },
                 { "64", HostBlocks::fixed(64) },     { "1000", HostBlocks::fixed(1000) },
                 { "4096", HostBlocks::fixed(4096) }, { "1..4096", HostBlocks::varying(20261213) } };
    return { { "1", HostBlocks::fixed(1) }, { "4096", HostBlocks::fixed(4096) }, { "1..4096", HostBlocks::varying(20261213) } };
}

double decibels(float v) { return 20.0 * std::log10(std::max(v, 1e-12f)); }

class HostBlockSize : public ::testing::TestWithParam<std::string>
{
protected:
    // The patch in place before the host first prepares, as a project opens.
    void SetUp() override
    {
        if (!GetParam().empty())
        {
            ASSERT_TRUE(track.load(GetParam()));
        }
        track.prepare();
    }

    // A render after the host restarts processing, as before a bounce.
    StereoRender renderAgain(const Phrase& phrase, HostBlocks blocks)
    {
        track.processor().reset();
        return track.render(phrase, blocks);
    }

    HostSession track;
};
} // namespace

// One instance per patch, as a host keeps one per track. A session rendered twice sounds the same
// twice: after a reset, after a new preparation, and given the patch while running, as a preset
// chosen or a state restored while the host plays. Then every cutting of the phrases sounds like
// blocks of 256.
TEST_P(HostBlockSize, EveryRestartAndEveryCuttingSoundsAlike)
{
    const Phrase phrase = notesPhrase(0.15);
    const StereoRender first = track.render(phrase);
    ASSERT_TRUE(isCleanAudio(first.left.data(), first.left.size()));
    ASSERT_TRUE(isCleanAudio(first.right.data(), first.right.size()));
    checkRecordedBits(testName(GetParam()), first);
    EXPECT_EQ(largestDifference(first, renderAgain(phrase, {})), 0.0f) << "after a reset";
    track.prepare();
    EXPECT_EQ(largestDifference(first, track.render(phrase)), 0.0f) << "after a new preparation";
    if (!GetParam().empty())
    {
        ASSERT_TRUE(track.load(GetParam() == "DEFAULT" ? "REROVEZ EVUVO" : "DEFAULT"));
        track.prepare();
        ASSERT_TRUE(track.load(GetParam()));
        EXPECT_EQ(largestDifference(first, track.render(phrase)), 0.0f) << "given the patch while running";
    }

    // CI plays the phrase with the controllers only: its notes are the other phrase's.
    const bool full = fullSweep();
    const double scale = full ? 1.0 : 0.15;
    std::vector<Phrase> phrases { controllersPhrase(scale) };
    if (full)
        phrases.insert(phrases.begin(), notesPhrase(scale));
    for (const Phrase& played : phrases)
    {
        const char* what = played.events.size() > 8 ? "controllers" : "notes";
        const StereoRender reference = renderAgain(played, HostBlocks::fixed(256));
        for (const Cutting& cutting : cuttings(full))
        {
            const float worst = largestDifference(reference, renderAgain(played, cutting.blocks));
            if (full)
                std::printf("sweep\t%s\t%s\t%s\t%.1f\n", testName(GetParam()).c_str(), what, cutting.name.c_str(),
                            decibels(worst));
            EXPECT_LT(worst, allowedDifference)
                << what << " in blocks of " << cutting.name << ": " << decibels(worst) << " dBFS against blocks of 256";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Library, HostBlockSize, ::testing::ValuesIn(libraryPatches()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return testName(info.param); });

// Two instances of one patch draw the same random pattern: their random draws come from the
// patch, not from the moment they were made.
TEST(HostInstances, TwoInstancesOfAPatchWithRandomnessPlayAlike)
{
    const Phrase phrase = notesPhrase(0.25);
    StereoRender renders[2];
    for (StereoRender& render : renders)
    {
        HostSession session;
        session.prepare();
        ASSERT_TRUE(session.load("CRYSTAL RANDOM ARP"));
        render = session.render(phrase);
    }
    EXPECT_GT(peakOf(renders[0].left.data(), renders[0].left.size()), 0.01f);
    EXPECT_EQ(largestDifference(renders[0], renders[1]), 0.0f);
}

// Modulation that the library does not use but a musician may set: every control-rate value a
// modulator or the host's transport can move, on the start-up sound.
namespace
{
struct Route
{
    const char* name;
    std::function<void(HostSession&)> setUp;
    bool hostPlaying = false;
};

// The sixteen steps of the motion sequencer, each from its number.
void setMotionSteps(HostSession& s, float (*value)(int step))
{
    for (int step = 1; step <= 16; ++step)
        s.set(juce::String::formatted("MotionSeqStep%02d", step).toRawUTF8(), value(step));
}

const Route routes[] = {
    { "LfoRatesModulated",
      [](HostSession& s) {
          s.route("Lfo1Destination1", "Lfo2FreeRate", "Lfo1Amount1", 80.0f);
          s.set("Lfo1FreeRate", 3.0f);
          s.set("Lfo2FreeRate", 5.0f);
          s.set("Lfo2Waveform", 5.0f); // random steps
          s.route("Lfo2Destination1", "Pitch", "Lfo2Amount1", 20.0f);
          s.route("Lfo2Destination2", "Operator2Volume", "Lfo2Amount2", 60.0f);
          s.route("EnvelopeDestination1", "Lfo1FreeRate", "EnvelopeAmount1", 70.0f);
      } },
    { "EnvelopeTimesModulated",
      [](HostSession& s) {
          s.route("EnvelopeDestination1", "TimeRatio", "EnvelopeAmount1", 60.0f);
          s.route("EnvelopeDestination2", "Operator1AmpDecay", "EnvelopeAmount2", -50.0f);
          s.set("Lfo1FreeRate", 7.0f);
          s.route("Lfo1Destination1", "Operator1AmpRelease", "Lfo1Amount1", 60.0f);
          s.route("Lfo1Destination2", "FilterDecay", "Lfo1Amount2", 60.0f);
          s.route("Lfo2Destination1", "EnvelopeAttack", "Lfo2Amount1", 50.0f);
          s.set("FilterState", 1.0f);
          s.set("FilterEnvelope", 60.0f);
          s.set("FilterCutoff", 800.0f);
      } },
    { "PerformanceIntoControlRates",
      [](HostSession& s) {
          s.route("PressureDestination1", "Lfo1FreeRate", "PressureAmount1", 80.0f);
          s.route("ModWheelDestination1", "TimeRatio", "ModWheelAmount1", 50.0f);
          s.route("Lfo1Destination1", "Pitch", "Lfo1Amount1", 15.0f);
          s.route("ModWheelDestination2", "VibratoAmount", "ModWheelAmount2", 80.0f);
          s.route("PressureDestination2", "Algorithm", "PressureAmount2", 100.0f);
      } },
    { "MotionSequencerOnNotes",
      [](HostSession& s) {
          s.set("MotionSeqState", 1.0f);
          setMotionSteps(s, [](int step) { return (float) ((step * 5) % 7) / 6.0f; });
          s.route("MotionSeqDestination1", "Algorithm", "MotionSeqAmount1", 100.0f);
          s.route("MotionSeqDestination2", "Operator2AmpDecay", "MotionSeqAmount2", 50.0f);
          s.set("MotionSeqRandomness", 30.0f);
      } },
    { "MonoGlideAndVibrato",
      [](HostSession& s) {
          s.set("PolyMode", 0.0f);
          s.set("Glide", 150.0f);
          s.set("VibratoSpeed", 6.0f);
          s.route("EnvelopeDestination1", "VibratoAmount", "EnvelopeAmount1", 80.0f);
          s.set("EnvelopeAttack", 300.0f);
      } },
    { "SyncedWhileTheHostPlays",
      [](HostSession& s) {
          s.set("Lfo1SyncMode", 1.0f);
          s.set("Lfo2SyncMode", 1.0f);
          s.set("Lfo2Waveform", 5.0f);
          s.route("Lfo1Destination1", "Pitch", "Lfo1Amount1", 20.0f);
          s.route("Lfo2Destination1", "Operator1Fine", "Lfo2Amount1", 40.0f);
          s.set("ArpeggiatorState", 1.0f);
          s.set("ArpeggiatorSyncMode", 2.0f);
          s.set("MotionSeqState", 1.0f);
          s.set("MotionSeqMode", 1.0f);
          setMotionSteps(s, [](int step) { return (float) (step % 4) / 3.0f; });
          s.route("MotionSeqDestination1", "Pitch", "MotionSeqAmount1", 30.0f);
          s.set("TremoloState", 1.0f);
          s.set("ChorusState", 1.0f);
          s.set("DelayState", 1.0f);
          s.set("DelaySyncMode", 1.0f);
      },
      true },
    { "FreeArpeggiatorWithRandomness",
      [](HostSession& s) {
          s.set("ArpeggiatorState", 1.0f);
          s.set("ArpeggiatorSyncMode", 0.0f);
          s.set("ArpeggiatorFreeRate", 70.0f);
          s.set("ArpeggiatorPlayMode", 4.0f);
          s.set("ArpeggiatorOctaveRange", 2.0f);
          s.set("MotionSeqState", 1.0f);
          s.set("MotionSeqRandomness", 80.0f);
          s.route("MotionSeqDestination1", "FilterCutoff", "MotionSeqAmount1", 60.0f);
          s.set("FilterState", 1.0f);
      } },
};

class ModulationRoutes : public ::testing::TestWithParam<Route>
{
};
} // namespace

TEST_P(ModulationRoutes, SoundTheSameWhateverTheHostCutsItsCalls)
{
    const bool full = fullSweep();
    const double scale = full ? 1.0 : 0.75;
    HostSession track;
    track.load("DEFAULT");
    GetParam().setUp(track);
    if (GetParam().hostPlaying)
        track.play(132.0);
    track.prepare();
    for (const Phrase& played : { notesPhrase(scale), controllersPhrase(scale) })
    {
        const char* what = played.events.size() > 8 ? "controllers" : "notes";
        track.processor().reset();
        const StereoRender reference = track.render(played, HostBlocks::fixed(256));
        EXPECT_GT(peakOf(reference.left.data(), reference.left.size()), 0.01f) << what;
        for (const Cutting& cutting : cuttings(true))
        {
            track.processor().reset();
            const float worst = largestDifference(reference, track.render(played, cutting.blocks));
            if (full)
                std::printf("routes\t%s\t%s\t%s\t%.1f\n", GetParam().name, what, cutting.name.c_str(), decibels(worst));
            EXPECT_LT(worst, allowedDifference)
                << what << " in blocks of " << cutting.name << ": " << decibels(worst) << " dBFS against blocks of 256";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Unused, ModulationRoutes, ::testing::ValuesIn(routes),
                         [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.name); });
