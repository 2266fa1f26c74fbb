#include "instrument/dsp/FmPolySynth.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "KernelRig.h"
#include "support/AudioChecks.h"

namespace
{
using Id = KernelRig::Id;

// The notes voice i holds, ignoring silent voices.
std::set<uint32_t> soundingNotes(KernelRig& rig)
{
    std::set<uint32_t> notes;
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
    {
        const FmMonoSynth& v = rig.kernel.getVoiceManager().getVoice(i);
        if (v.currentNote.velocity != 0)
            notes.insert(v.currentNote.note);
    }
    return notes;
}

double level(KernelRig& rig, size_t from, size_t n, double note)
{
    return amplitudeAt(rig.left().data() + from, n, noteFrequency(note), rig.sampleRate);
}

// Whether the note's pitch is heard in the last `frames` samples.
bool hears(KernelRig& rig, double note, size_t frames = 8192)
{
    const float* x = rig.left().data() + rig.size() - frames;
    return amplitudeAt(x, frames, noteFrequency(note), rig.sampleRate) > 0.01;
}

TEST(FmPolySynth, FifteenNotesInOneCallLeaveTheHighestWithoutAVoice)
{
    KernelRig rig;
    for (uint8_t n = 50; n < 65; ++n)
        rig.noteOn(n);
    rig.render(128);
    EXPECT_EQ(rig.computingVoices(), FmPolySynth::voiceCount);
    const std::set<uint32_t> held = soundingNotes(rig);
    EXPECT_EQ(held.size(), FmPolySynth::voiceCount);
    EXPECT_EQ(held.count(64), 0u) << "dispatch runs in ascending order; the 15th key finds every voice taken";
    EXPECT_EQ(held.count(50), 1u);
}

// From 11 busy voices on, every change of the held notes cuts the oldest one at once, even while
// its key is still down, and that key does not come back.
TEST(FmPolySynth, TheTwelfthKeyStealsTheOldestVoice)
{
    KernelRig rig;
    const uint8_t first = 48;
    for (uint8_t k = 0; k < 12; ++k)
    {
        rig.noteOn((uint8_t) (first + 2 * k));
        rig.render(128);
    }
    rig.forget();
    rig.render(256);
    const std::set<uint32_t> held = soundingNotes(rig);
    EXPECT_EQ(held.count(first), 0u) << "the first key was stolen";
    EXPECT_EQ(held.size(), 11u);
    EXPECT_FALSE(rig.kernel.getNotesState().isHeld(first)) << "and dropped from the held notes";
    // The stolen voice is silent within one call of its fast release.
    rig.forget();
    rig.render(8192);
    EXPECT_FALSE(hears(rig, first));
    EXPECT_TRUE(hears(rig, first + 2));

    // With 11 still busy, any change of the held notes cuts the oldest again, even the release
    // of the key already stolen.
    rig.noteOff(first);
    rig.forget();
    rig.render(8192);
    EXPECT_EQ(soundingNotes(rig).size(), 10u);
    EXPECT_EQ(soundingNotes(rig).count(first + 2), 0u);
}

// A burst of 14 keys fills every voice; a 15th key pressed in the next call must still get one
// (rule order: keys that already sound keep their voices before any voice is handed out), and
// the voice being stolen is never stolen twice.
TEST(FmPolySynth, ANewKeyIsNotLostWhenEveryVoiceIsBusy)
{
    KernelRig rig;
    for (uint8_t n = 60; n < 74; ++n)
        rig.noteOn(n);
    rig.render(128);
    rig.noteOn(40); // lower than every held key
    rig.render(128);
    std::set<uint32_t> held = soundingNotes(rig);
    EXPECT_EQ(held.count(40), 1u) << "the new key found a voice";
    // Every voice holds exactly one key: none was claimed twice.
    size_t voicesOn40 = 0;
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        voicesOn40 += rig.kernel.getVoiceManager().getVoice(i).currentNote.note == 40 ? 1 : 0;
    EXPECT_EQ(voicesOn40, 1u);
    rig.forget();
    rig.render(8192);
    EXPECT_TRUE(hears(rig, 40));

    rig.render(44100);
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
}

// Two changes in quick succession while 11 or more voices are busy: the second steal must free
// another voice, not pick again the one still fading out of the first.
TEST(FmPolySynth, AVoiceFadingOutOfAStealIsNotStolenAgain)
{
    KernelRig rig;
    for (uint8_t n = 60; n < 72; ++n)
    {
        rig.noteOn(n);
        rig.render(128);
    }
    FmPolySynth& synth = rig.kernel.getVoiceManager();
    rig.noteOn(80);
    rig.render(16);
    rig.noteOn(81);
    rig.render(16);
    size_t fading = 0;
    for (size_t i = 0; i < FmPolySynth::voiceCount; ++i)
        fading += synth.isFastReleasing(i) ? 1 : 0;
    EXPECT_EQ(fading, 2u) << "each of the two changes released a different voice";
    EXPECT_FALSE(rig.kernel.getNotesState().isHeld(60));
    EXPECT_FALSE(rig.kernel.getNotesState().isHeld(61));
    EXPECT_FALSE(rig.kernel.getNotesState().isHeld(62));
    EXPECT_TRUE(rig.kernel.getNotesState().isHeld(63));
}

TEST(FmPolySynth, MonoModePlaysTheLastKeyAndFallsBackToTheOneStillHeld)
{
    KernelRig rig;
    rig.set(Id::PolyMode, 0.0f);
    rig.set(Id::Retrigger, 0.0f);
    rig.noteOn(57);
    rig.render(4410);
    rig.noteOn(69);
    rig.forget();
    rig.render(8192);
    EXPECT_TRUE(hears(rig, 69));
    EXPECT_FALSE(hears(rig, 57));
    EXPECT_EQ(rig.computingVoices(), 1u);

    rig.noteOff(69);
    rig.forget();
    rig.render(8192);
    EXPECT_TRUE(hears(rig, 57)) << "back to the key still held";
    EXPECT_FALSE(hears(rig, 69));
    // Legato: no new attack, so the level never rises above the sustain.
    EXPECT_LT(peakOf(rig.left().data(), rig.size()), KernelRig::probeLevel * 1.05f);

    rig.noteOff(57);
    rig.forget();
    rig.render(44100);
    EXPECT_EQ(peakOf(rig.left().data() + 30000, rig.size() - 30000), 0.0f) << "all keys up releases the voice";
}

// Voice 0 runs its modulation in every call, also while idle. A call longer than the one in which
// its note ended used to read, past that call's length, the gate an earlier and longer call had
// left there: the envelopes rose again and the ended note came back, in mono mode the only voice.
// The host cuts its blocks at note events, so calls of every length follow one another.
TEST(FmPolySynth, AnEndedNoteStaysEndedWhateverTheCallLengthsThatFollow)
{
    for (const bool poly : { false, true })
    {
        SCOPED_TRACE(poly ? "poly" : "mono");
        KernelRig rig;
        rig.set(Id::PolyMode, poly ? 1.0f : 0.0f);
        rig.set(Id::Operator1AmpRelease, 2.0f);
        rig.noteOn(57);
        rig.render(4096, 4096);
        rig.noteOff(57);
        rig.render(2000, 1000); // a 2 ms release, then the voice stops
        rig.forget();
        rig.render(8192, 4096);
        EXPECT_EQ(peakOf(rig.left().data(), rig.size()), 0.0f);
        EXPECT_EQ(rig.computingVoices(), 0u);
    }
}

// A clear (a state restored, a preset loaded) silences the notes it finds sounding, held keys or
// released ones, and every voice falls idle; keys pressed afterwards sound.
TEST(FmPolySynth, AClearLeavesNoVoiceSounding)
{
    for (const bool poly : { false, true })
        for (const bool released : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << (poly ? "poly" : "mono") << (released ? ", released" : ", held"));
            KernelRig rig;
            rig.set(Id::PolyMode, poly ? 1.0f : 0.0f);
            rig.noteOn(57);
            rig.noteOn(64);
            rig.render(4096);
            if (released)
            {
                rig.noteOff(57);
                rig.noteOff(64);
            }
            rig.kernel.requestClear();
            rig.render(1024);
            rig.noteOff(57);
            rig.noteOff(64);
            rig.forget();
            rig.render(8192);
            EXPECT_EQ(peakOf(rig.left().data(), rig.size()), 0.0f);
            EXPECT_EQ(rig.computingVoices(), 0u);

            rig.noteOn(60);
            rig.render(8192);
            EXPECT_TRUE(hears(rig, 60.0));
        }
}

// Setting a state or switching a mode hands the held notes to the voices again. With no key
// held, a mono voice has nothing to release and must stay at rest: woken, it rendered what its
// drive makes of silence (the second Chebyshev curve maps 0 to -1), a sound with no note.
TEST(FmPolySynth, RedispatchingNoNoteInMonoModeWakesNoVoice)
{
    struct Change
    {
        const char* what;
        std::vector<std::pair<Id, float>> before, after;
    };
    const Change changes[] = {
        { "poly to mono", {}, { { Id::PolyMode, 0.0f } } },
        { "arpeggiator on in mono", { { Id::PolyMode, 0.0f } }, { { Id::ArpeggiatorState, 1.0f } } },
        { "arpeggiator off in mono", { { Id::PolyMode, 0.0f }, { Id::ArpeggiatorState, 1.0f } },
          { { Id::ArpeggiatorState, 0.0f } } },
    };
    for (const Change& change : changes)
        for (const bool played : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << change.what << (played ? ", after a note" : ""));
            std::vector<std::pair<Id, float>> settings { { Id::WaveshaperState, 1.0f },
                                                         { Id::WaveshaperAlgorithm, 5.0f } };
            settings.insert(settings.end(), change.before.begin(), change.before.end());
            KernelRig rig(KernelRig::defaultRate, 2, true, settings);
            if (played)
            {
                rig.noteOn(57);
                rig.render(4410);
                rig.noteOff(57);
                rig.render(44100);
                ASSERT_EQ(rig.computingVoices(), 0u);
            }
            rig.forget();
            for (const auto& [id, value] : change.after)
                rig.set(id, value);
            for (int block = 0; block < 40; ++block)
            {
                rig.render(128);
                EXPECT_EQ(rig.computingVoices(), 0u) << "block " << block;
            }
            EXPECT_EQ(peakOf(rig.left().data(), rig.size()), 0.0f);
            EXPECT_EQ(peakOf(rig.right().data(), rig.size()), 0.0f);
        }
}

TEST(FmPolySynth, RetriggerRestartsTheEnvelopeOnlyInMonoMode)
{
    for (const bool poly : { false, true })
    {
        KernelRig rig;
        rig.set(Id::PolyMode, poly ? 1.0f : 0.0f);
        rig.set(Id::Retrigger, 1.0f);
        rig.noteOn(57);
        rig.render(44100);
        rig.noteOn(69);
        rig.forget();
        rig.render(4410);
        // A restarted envelope peaks at 1 (squared) before it decays; a legato one stays at sustain.
        const float peak = peakOf(rig.left().data(), rig.size());
        if (poly)
            EXPECT_GT(peak, KernelRig::probeLevel * 1.2f) << "poly: a new voice attacks";
        else
            EXPECT_GT(peak, KernelRig::probeLevel * 1.2f) << "mono with retrigger: the voice attacks again";
    }
    KernelRig legato;
    legato.set(Id::PolyMode, 0.0f);
    legato.set(Id::Retrigger, 0.0f);
    legato.noteOn(57);
    legato.render(44100);
    legato.noteOn(69);
    legato.forget();
    legato.render(4410);
    EXPECT_LT(peakOf(legato.left().data(), legato.size()), KernelRig::probeLevel * 1.05f);
}

TEST(FmPolySynth, SwitchingPolyModeReleasesTheOtherVoicesAndRedispatches)
{
    KernelRig rig;
    for (uint8_t n : { 60, 64, 67 })
        rig.noteOn(n);
    rig.render(4410);
    rig.set(Id::PolyMode, 0.0f);
    rig.forget();
    rig.render(44100);
    rig.forget();
    rig.render(8192);
    EXPECT_TRUE(hears(rig, 67));
    EXPECT_FALSE(hears(rig, 60));
    EXPECT_FALSE(hears(rig, 64));

    rig.set(Id::PolyMode, 1.0f);
    rig.forget();
    rig.render(44100);
    rig.forget();
    rig.render(8192);
    for (double n : { 60.0, 64.0, 67.0 })
        EXPECT_TRUE(hears(rig, n)) << n;
}

struct OffsetCase
{
    const char* name;
    int32_t id;
    float value;
    double semitones;
};

class PitchOffsets : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(PitchOffsets, MoveEveryVoice)
{
    const OffsetCase c = GetParam();
    KernelRig rig;
    rig.set(c.id, c.value);
    rig.noteOn(69);
    rig.noteOn(64);
    rig.render(22050);
    const float* x = rig.left().data() + 8820;
    const size_t n = rig.size() - 8820;
    EXPECT_GT(amplitudeAt(x, n, noteFrequency(69 + c.semitones), rig.sampleRate), 0.05);
    EXPECT_GT(amplitudeAt(x, n, noteFrequency(64 + c.semitones), rig.sampleRate), 0.05);
    if (c.semitones != 0.0)
    {
        EXPECT_LT(amplitudeAt(x, n, noteFrequency(69), rig.sampleRate), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Tuning, PitchOffsets,
                         ::testing::Values(OffsetCase { "OctaveDown2", Id::Octave, -2.0f, -24.0 },
                                           OffsetCase { "OctaveUp1", Id::Octave, 1.0f, 12.0 },
                                           OffsetCase { "Tune7", Id::Tune, 7.0f, 7.0 },
                                           OffsetCase { "TuneMinus12", Id::Tune, -12.0f, -12.0 },
                                           OffsetCase { "FineHalf", Id::Fine, 0.5f, 0.5 },
                                           OffsetCase { "Unchanged", Id::Fine, 0.0f, 0.0 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FmPolySynth, EveryKeySoundsAtItsOwnPitch)
{
    for (uint8_t note : { 33, 45, 60, 69, 81, 96 })
    {
        KernelRig rig;
        rig.noteOn(note);
        rig.render(22050);
        const float* x = rig.left().data() + 8820;
        EXPECT_NEAR(estimateFrequency(x, rig.size() - 8820, rig.sampleRate), noteFrequency(note), noteFrequency(note) * 1e-5)
            << (int) note;
    }
}

struct BendCase
{
    float range;
    uint8_t msb;
    double semitones;
};

class PitchBend : public ::testing::TestWithParam<BendCase>
{
};

// The wheel's upper seven bits times the range, reached linearly over 45 ms.
TEST_P(PitchBend, RaisesEveryVoiceByTheRangeAfterItsRamp)
{
    const BendCase c = GetParam();
    KernelRig rig;
    rig.set(Id::PitchBend, c.range);
    rig.noteOn(69);
    rig.render(4410);
    rig.midi(0xE0, 0, c.msb);
    rig.forget();
    rig.render(1024);
    const double early = estimateFrequency(rig.left().data(), 1024, rig.sampleRate);
    rig.forget();
    rig.render(22050);
    const double settled = estimateFrequency(rig.left().data() + 2048, rig.size() - 2048, rig.sampleRate);
    EXPECT_NEAR(settled, noteFrequency(69 + c.semitones), noteFrequency(69 + c.semitones) * 1e-4);
    if (c.semitones != 0.0)
    {
        // Mid-glide: strictly between its start and its end.
        const double lo = std::min(noteFrequency(69), noteFrequency(69 + c.semitones));
        const double hi = std::max(noteFrequency(69), noteFrequency(69 + c.semitones));
        EXPECT_GT(early, lo * 1.001);
        EXPECT_LT(early, hi * 0.999);
    }
}

INSTANTIATE_TEST_SUITE_P(Wheel, PitchBend,
                         ::testing::Values(BendCase { 12.0f, 127, 12.0 }, BendCase { 12.0f, 0, -12.0 },
                                           BendCase { 2.0f, 127, 2.0 }, BendCase { 12.0f, 64, 0.0 },
                                           BendCase { 6.6f, 127, 7.0 })); // the range is rounded
} // namespace

namespace
{
// Per-note expression: the bend of a note's own MIDI channel moves that note alone, by up to 48
// semitones, gliding there.
TEST(FmPolySynth, AChannelsBendMovesOnlyTheNotesOnThatChannel)
{
    KernelRig rig;
    rig.noteOn(45, 100, 1);
    rig.noteOn(50, 100, 2);
    rig.render(4410);
    rig.midi(0xE1, 0x7F, 0x7F); // channel 2 fully up
    rig.forget();
    rig.render(22050);
    const double bent = 45.0 + (16383.0 / 16384.0 - 0.5) * 2.0 * 48.0;
    EXPECT_GT(level(rig, 4410, 17640, bent), 0.05);
    EXPECT_LT(level(rig, 4410, 17640, 45.0), 0.01);
    EXPECT_GT(level(rig, 4410, 17640, 50.0), 0.05) << "the note on channel 3 stays";
    EXPECT_TRUE(isCleanAudio(rig.left().data(), rig.size()));
}
} // namespace
