#include "instrument/dsp/FmDSPKernel.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "KernelRig.h"
#include "instrument/dsp/FmParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/AudioChecks.h"

namespace
{
using Id = KernelRig::Id;

TEST(FmDSPKernel, TheProbeNoteSoundsAtItsPitchAndLevelThenFallsToExactSilence)
{
    KernelRig rig;
    rig.noteOn(69);
    rig.render(66150);
    // The decay approaches the sustain level from above and by 1 s sits on it.
    const size_t settled = 44100;
    const float* l = rig.left().data() + settled;
    const size_t n = rig.size() - settled;
    EXPECT_NEAR(estimateFrequency(l, n, rig.sampleRate), 440.00003, 440.0 * 2e-6);
    EXPECT_NEAR(peakOf(l, n), KernelRig::probeLevel, KernelRig::probeLevel * 1e-6);
    EXPECT_EQ(rig.left(), rig.right()) << "a centred voice is the same on both channels";

    rig.noteOff(69);
    rig.forget();
    rig.render(44100);
    EXPECT_LT(largestStep(rig.left().data(), rig.size()), 0.02f) << "the release starts without a click";
    // The 500 ms release reaches exactly 0 and the voice stops rendering.
    const size_t silentFrom = 22050 + 256;
    EXPECT_EQ(peakOf(rig.left().data() + silentFrom, rig.size() - silentFrom), 0.0f);
    EXPECT_EQ(peakOf(rig.right().data() + silentFrom, rig.size() - silentFrom), 0.0f);
    EXPECT_GT(peakOf(rig.left().data() + 20000, 1000), 0.0f) << "still fading just before its end";
    EXPECT_EQ(rig.computingVoices(), 0u);
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
}

TEST(FmDSPKernel, ACallWritesExactlyItsFramesAtItsOffset)
{
    KernelRig rig;
    rig.noteOn(69);
    rig.render(44100);
    const float sentinel = 7.0f;
    for (auto& c : rig.scratch)
        std::fill(c.begin(), c.end(), sentinel);
    rig.kernel.process(64, 100, 0);
    for (size_t c = 0; c < 2; ++c)
    {
        const std::vector<float>& s = rig.scratch[c];
        for (size_t i = 0; i < s.size(); ++i)
        {
            if (i >= 100 && i < 164)
                ASSERT_NE(s[i], sentinel) << "channel " << c << " sample " << i;
            else
                ASSERT_EQ(s[i], sentinel) << "channel " << c << " sample " << i;
        }
        EXPECT_NEAR(peakOf(s.data() + 100, 64), KernelRig::probeLevel, 0.005f);
    }
}

TEST(FmDSPKernel, ACallOfMoreThan4096SamplesStopsTheProgramWithItsMessage)
{
    EXPECT_DEATH(KernelRig().kernel.process(4097, 0, 0), "^A rendering call covers at most 4096 samples\\.\n?$");
}

// An offset places the call in longer host buffers; the kernel writes there and nowhere else.
TEST(FmDSPKernel, AnOffsetBeyondTheInnerBlocksIsOnlyAPlaceInTheOutputs)
{
    KernelRig rig;
    std::vector<float> left(10000, 7.0f), right(10000, 7.0f);
    rig.outputs.channels[0] = left.data();
    rig.outputs.channels[1] = right.data();
    rig.noteOn(69);
    rig.kernel.process(4096, 5000, 0);
    rig.kernel.process(100, 9100, 0);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const bool written = (i >= 5000 && i < 9096) || (i >= 9100 && i < 9200);
        ASSERT_EQ(left[i] != 7.0f, written) << i;
    }
    EXPECT_TRUE(isCleanAudio(left.data() + 5000, 4200));
}

// A host's stop or panic sends All Notes Off (123) and All Sound Off (120) on every channel.
TEST(FmDSPKernel, AllNotesOffEndsTheChannelsNotesAsTheirNoteOffsWould)
{
    const size_t release = 22050 + 256; // the probe's 500 ms, then the voice's quiet end
    {
        SCOPED_TRACE("held");
        KernelRig rig;
        rig.noteOn(69);
        rig.noteOn(64, 100, 1); // another channel's note stays
        rig.render(4410);
        rig.midi(0xB0, 123, 0);
        rig.forget();
        rig.render(release + 4410);
        EXPECT_GT(peakOf(rig.left().data(), 441), 0.1f) << "released, not cut";
        EXPECT_GT(amplitudeAt(rig.left().data() + release, 4410, noteFrequency(64), rig.sampleRate), 0.1);
        EXPECT_LT(amplitudeAt(rig.left().data() + release, 4410, noteFrequency(69), rig.sampleRate), 1e-4);
        rig.midi(0xB1, 123, 0);
        rig.forget();
        rig.render(release + 4410);
        EXPECT_EQ(peakOf(rig.left().data() + release, 4410), 0.0f) << "exactly silent after the release";
    }
    {
        SCOPED_TRACE("under the pedal");
        KernelRig rig;
        rig.midi(0xB0, 64, 127);
        rig.noteOn(69);
        rig.render(4410);
        rig.midi(0xB0, 123, 0);
        rig.forget();
        rig.render(44100);
        EXPECT_NEAR(peakOf(rig.left().data() + 40000, 4100), KernelRig::probeLevel, 0.01f) << "the pedal holds it";
        rig.midi(0xB0, 64, 0);
        rig.forget();
        rig.render(release + 4410);
        EXPECT_EQ(peakOf(rig.left().data() + release, 4410), 0.0f) << "the pedal let it go";
    }
    {
        SCOPED_TRACE("arpeggiated");
        KernelRig rig(KernelRig::defaultRate, 2, true,
                      { { KernelRig::ArpeggiatorState, 1.0f }, { KernelRig::Operator1AmpRelease, 2.0f } });
        for (uint8_t n : { 60, 64, 67 })
            rig.noteOn(n);
        rig.render(44100);
        rig.midi(0xB0, 123, 0);
        rig.forget();
        rig.render(44100);
        // The step that was sounding ends at its gate; no new step begins.
        EXPECT_EQ(peakOf(rig.left().data() + 22050, 22050), 0.0f);
    }
}

TEST(FmDSPKernel, AllSoundOffSilencesTheChannelWithinTenMillisecondsWithoutAClick)
{
    KernelRig rig;
    rig.midi(0xB0, 64, 127); // what the pedal holds goes too
    rig.noteOn(69);
    rig.render(44100);
    const float steepest = largestStep(rig.left().data() + 40000, 4100); // the note's own slope
    rig.midi(0xB0, 120, 0);
    rig.forget();
    rig.render(4410);
    EXPECT_GT(peakOf(rig.left().data(), 64), 0.05f) << "a fade, not a cut";
    EXPECT_LE(largestStep(rig.left().data(), 441), steepest * 1.001f);
    EXPECT_EQ(peakOf(rig.left().data() + 441, 4410 - 441), 0.0f) << "silent within 10 ms";
    rig.midi(0xB0, 64, 0);
    rig.forget();
    rig.render(4410);
    EXPECT_EQ(peakOf(rig.left().data(), 4410), 0.0f) << "nothing comes back when the pedal goes up";
}

TEST(FmDSPKernel, ResetAllControllersCentresTheBend)
{
    KernelRig rig;
    rig.noteOn(69);
    rig.midi(0xE0, 0, 127); // up a whole tone, the default range
    rig.render(44100);
    EXPECT_NEAR(estimateFrequency(rig.left().data() + 22050, 22050, rig.sampleRate), noteFrequency(71), 0.05);
    rig.midi(0xB0, 121, 0);
    rig.forget();
    rig.render(44100); // the bend ramps over 45 ms
    EXPECT_NEAR(estimateFrequency(rig.left().data() + 22050, 22050, rig.sampleRate), 440.0, 0.05);
}

// A note played (velocity 100) or released at a sample of the run.
struct NoteEvent
{
    size_t at;
    uint8_t note;
    bool on;
};

struct CallSizeCase
{
    const char* name;
    bool probe; // operator 1 alone, else the default sound
    std::vector<std::pair<KernelRig::Id, float>> settings;
    std::vector<NoteEvent> notes;
    size_t length;
};

// Renders the case in calls of callSize, cut at its notes as the processor cuts a host block.
std::vector<float> renderInCalls(const CallSizeCase& c, size_t callSize)
{
    KernelRig rig(48000.0, 2, c.probe, c.settings);
    size_t at = 0;
    for (const NoteEvent& e : c.notes)
    {
        rig.render(e.at - at, callSize);
        at = e.at;
        if (e.on)
            rig.noteOn(e.note);
        else
            rig.noteOff(e.note);
    }
    rig.render(c.length - at, callSize);
    return rig.left();
}

// The host's block size changes nothing a listener hears: every call size agrees with calls of
// one sample to -100 dB, and no render has a step standing out of the waveform around it.
TEST(FmDSPKernel, TheOutputDoesNotDependOnTheCallSize)
{
    using Id = KernelRig::Id;
    const std::vector<std::pair<Id, float>> filterToTheTop { { Id::FilterState, 1.0f }, { Id::FilterCutoff, 1800.0f },
                                                              { Id::FilterKeyboard, 40.0f },
                                                              { Id::FilterEnvelope, 30.0f } };
    const CallSizeCase cases[] = {
        // A little FM makes phase errors audible.
        { "two held notes", true, { { Id::Operator2Volume, -12.0f } }, { { 0, 60, true }, { 0, 67, true } }, 20000 },
        // Key tracking and the envelope drive the cutoff past the top of its range within a few
        // milliseconds: the designs there must not jump, nor fall where the calls begin.
        { "the filter racing to the top, note 72", false, filterToTheTop, { { 0, 72, true } }, 9600 },
        { "the filter racing to the top, note 96", false, filterToTheTop, { { 0, 96, true } }, 9600 },
        // A curve that shapes silence into a DC level and a resonant filter ring on past the
        // carriers' release, and the voice's end must not depend on where a call begins.
        { "a driven, resonant note ending", false,
          { { Id::WaveshaperState, 1.0f }, { Id::WaveshaperAlgorithm, 5.0f }, { Id::Drive, 12.0f },
            { Id::FilterState, 1.0f }, { Id::FilterCutoff, 900.0f }, { Id::FilterResonance, 12.0f },
            { Id::Operator1AmpRelease, 40.0f } },
          { { 0, 45, true }, { 4800, 45, false } }, 14400 },
        // A mono acid line: glide, feedback, drive and a resonant filter envelope, the second key
        // taken legato while the first is held.
        { "a mono legato pair", false,
          { { Id::PolyMode, 0.0f }, { Id::Glide, 70.0f }, { Id::Feedback, 40.0f }, { Id::WaveshaperState, 1.0f },
            { Id::Drive, 10.0f }, { Id::FilterState, 1.0f }, { Id::FilterCutoff, 350.0f },
            { Id::FilterResonance, 14.0f }, { Id::FilterEnvelope, 55.0f } },
          { { 0, 48, true }, { 4800, 55, true }, { 7200, 48, false }, { 12000, 55, false } }, 19200 },
        // Arpeggiated notes begin and end inside calls; a short release lets a step's voice fall
        // idle before the next one.
        { "an arpeggio", true,
          { { Id::ArpeggiatorState, 1.0f }, { Id::ArpeggiatorPlayMode, 1.0f }, { Id::ArpeggiatorFreeRate, 60.0f },
            { Id::Operator1AmpRelease, 2.0f } },
          { { 0, 60, true }, { 0, 64, true }, { 0, 67, true }, { 12000, 60, false }, { 12000, 64, false },
            { 12000, 67, false } },
          16000 },
    };
    for (const CallSizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> reference = renderInCalls(c, 1);
        EXPECT_GT(peakOf(reference.data(), reference.size()), 0.01f);
        EXPECT_LT(largestStepAgainstLocalSlope(reference.data(), reference.size()), 4.0f);
        for (size_t callSize : { 17, 32, 64, 128, 256, 4096 })
        {
            const std::vector<float> out = renderInCalls(c, callSize);
            float worst = 0.0f;
            for (size_t i = 0; i < reference.size(); ++i)
                worst = std::max(worst, std::fabs(reference[i] - out[i]));
            EXPECT_LT(worst, 1e-5f) << "calls of " << callSize;
            EXPECT_LT(largestStepAgainstLocalSlope(out.data(), out.size()), 4.0f) << "calls of " << callSize;
        }
    }
}

// Every chance the instrument takes while it plays: random LFO steps on the pitch, the
// arpeggiator's random order and velocity deviation, the motion sequencer's random deviation on
// the pan. Two kernels seeded alike play alike, even while a third one draws in between; with a
// generator shared between instances they would split apart at the first draw the third made.
TEST(FmDSPKernel, KernelsSeededAlikeDrawAlikeWhateverAnotherDraws)
{
    KernelRig rigs[3];
    const uint64_t seeds[3] = { 1234, 1234, 99 };
    for (int i = 0; i < 3; ++i)
    {
        KernelRig& rig = rigs[i];
        rig.set(Lfo1Waveform, 5.0f);
        rig.set(Lfo1FreeRate, 12.0f);
        rig.set(Lfo1Destination1, 1.0f); // "Pitch"
        rig.set(Lfo1Amount1, 100.0f);
        rig.set(ArpeggiatorState, 1.0f);
        rig.set(ArpeggiatorPlayMode, 4.0f); // "Random"
        rig.set(ArpeggiatorFreeRate, 40.0f);
        rig.set(MotionSeqState, 1.0f);
        rig.set(MotionSeqRandomness, 100.0f);
        rig.set(MotionSeqDestination1, 6.0f); // "Pan"
        rig.set(MotionSeqAmount1, 100.0f);
        rig.kernel.seedRandom(seeds[i]);
        for (uint8_t n : { 60, 64, 67, 72 })
            rig.noteOn(n, 100);
    }
    for (int block = 0; block < 400; ++block)
        for (KernelRig& rig : rigs)
            rig.render(256, 256);

    for (KernelRig& rig : rigs)
    {
        EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
        EXPECT_GT(peakOf(rig.left().data(), rig.size()), 0.05f);
    }
    EXPECT_EQ(rigs[0].left(), rigs[1].left());
    EXPECT_EQ(rigs[0].right(), rigs[1].right());
    EXPECT_NE(rigs[0].left(), rigs[2].left()) << "another seed plays other chances";
}

// Stamps count samples from the host's start, so a session's first note may carry stamp 0: it
// triggers the motion sequencer like any other, the notes of one chord trigger it once, and a
// reset starts the count again.
TEST(FmDSPKernel, EveryChordStepsTheMotionSequencerOnceFromTheStreamsFirstSample)
{
    KernelRig rig(48000.0);
    rig.set(MotionSeqState, 1.0f);
    const auto note = [&rig](uint8_t key, int64_t stamp) {
        const uint8_t bytes[3] = { 0x90, key, 100 };
        rig.kernel.handleMIDIEvent(bytes, 3, stamp, 0);
    };
    const auto step = [&rig] { return rig.kernel.getMotionStage().sequencer.getStepPostion(); };
    for (int pass = 0; pass < 2; ++pass)
    {
        note(60, 0);
        note(64, 0);
        rig.render(64, 64);
        EXPECT_EQ(step(), 0) << "pass " << pass;
        note(67, 64);
        rig.render(64, 64);
        EXPECT_EQ(step(), 1) << "pass " << pass;
        rig.kernel.reset();
    }
}

// The envelope times are taken on the control grid. A time ratio that glides to a new value in
// small calls, most of which begin between the grid's points, ends up taken at its new value as
// in calls that all begin on a point: the next note's envelopes are the same.
TEST(FmDSPKernel, AnAutomatedTimeRatioIsTakenAtItsFinalValueWhateverTheCalls)
{
    std::vector<float> played[2];
    for (const size_t call : { 32, 128 })
    {
        KernelRig rig(48000.0);
        rig.set(FmParameterId::Operator1AmpDecay, 300.0f);
        rig.set(FmParameterId::Operator1AmpSustain, 0.0f);
        rig.render(4096, call);
        rig.set(FmParameterId::TimeRatio, 60.0f);
        rig.render(4096, call);
        const size_t start = rig.size();
        rig.noteOn(69);
        rig.render(24000, 128);
        played[call == 128 ? 1 : 0].assign(rig.left().begin() + (long) start, rig.left().end());
    }
    EXPECT_GT(peakOf(played[1].data(), played[1].size()), 0.01f);
    EXPECT_EQ(played[0], played[1]);
}

TEST(FmDSPKernel, NothingAllocatesWhileAudioRuns)
{
    KernelRig rig(48000.0);
    // The fastest arpeggiator: 1/64 at 200 BPM, random order over five octaves.
    rig.kernel.getMusicalContext().bpm = 200.0;
    rig.set(Id::ArpeggiatorSyncMode, 1.0f);
    rig.set(Id::ArpeggiatorSyncRate, 0.0f);
    rig.set(Id::ArpeggiatorPlayMode, 4.0f);
    rig.set(Id::ArpeggiatorOctaveRange, 4.0f);
    rig.set(Id::ChorusState, 1.0f);
    rig.set(Id::DelayState, 1.0f);
    rig.set(Id::ReverbState, 1.0f);
    rig.set(Id::TremoloState, 1.0f);
    rig.set(Id::WaveshaperState, 1.0f);
    rig.render(4800);

    {
        AllocationCounter counter;
        // A held chord in steady state.
        for (uint8_t n : { 60, 64, 67 })
            rig.noteOn(n);
        for (int i = 0; i < 200; ++i)
            rig.kernel.process(128, 0, 0);
        // A burst of 14 note-ons inside one block.
        for (uint8_t n = 70; n < 84; ++n)
            rig.noteOn(n);
        for (int i = 0; i < 50; ++i)
            rig.kernel.process(128, 0, 0);
        EXPECT_EQ(counter.count(), 0u) << "poly playing";
    }
    rig.set(Id::ArpeggiatorState, 1.0f);
    {
        AllocationCounter counter;
        for (int i = 0; i < 400; ++i)
        {
            if (i % 50 == 0)
                rig.noteOn((uint8_t) (48 + i / 50));
            rig.kernel.process(128, 0, 0);
        }
        for (uint8_t n = 48; n < 84; ++n)
            rig.noteOff(n);
        for (int i = 0; i < 100; ++i)
            rig.kernel.process(128, 0, 0);
        EXPECT_EQ(counter.count(), 0u) << "fastest arpeggiator";
    }
    // Pressure moving a value taken per part, which cuts the parts on the control grid, in calls
    // of odd sizes; a clear and a reset from the host.
    rig.set(FmParameterId::PressureDestination1, 4.0f); // "Algorithm"
    rig.set(FmParameterId::PressureAmount1, 100.0f);
    {
        AllocationCounter counter;
        for (int i = 0; i < 300; ++i)
        {
            rig.midi(0xd0, (uint8_t) (i % 128), 0);
            rig.kernel.process((size_t) (1 + (i * 37) % 300), 0, 0);
            if (i == 100)
                rig.kernel.requestClear();
            if (i == 200)
                rig.kernel.reset();
        }
        EXPECT_EQ(counter.count(), 0u) << "the control grid, a clear and a reset";
    }
    rig.render(4096);
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
    EXPECT_TRUE(isCleanAudio(rig.right().data(), rig.size()));
}
} // namespace
