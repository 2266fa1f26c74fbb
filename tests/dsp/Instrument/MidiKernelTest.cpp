/*
 * Checks how MidiKernel decodes raw MIDI bytes into its per-channel values, held notes and sustain
 * state, and which hooks it calls for each. RecordingKernel overrides every hook to append its
 * name to a log, so a test can clear the log, send one message and compare the exact order of
 * calls. Snapshot captures all the decoded state so that ignored input can be shown to change
 * nothing. Further tests cover how often the note hooks run per block, re-struck keys under the
 * pedal, the velocity curve, relative timbre, clearing output buffers from an offset, setup and
 * panic, timestamps, and the absence of allocation on the rendering path.
 */
#include "dsp/Instrument/InstrumentDSPKernel.h"

#include "dsp/Common/Math/DSPMath.h"
#include "support/AllocationCounter.h"
#include "support/RenderingKernel.h"
#include "support/TestParameterList.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
// Views of string literals: recording a hook allocates nothing.
using Log = std::vector<std::string_view>;

// Records every hook in the order it is called.
class RecordingKernel : public InstrumentDSPKernel
{
public:
    // Room for 16384 log entries is reserved up front. Clearing the log keeps that room, so
    // logging during the allocation test does not count as an allocation.
    RecordingKernel()
    {
        log.reserve(1 << 14);
        allocParameters(std::make_unique<TestParameterList>(group));
        initParameters();
    }

    void clear() override { log.push_back("clear"); }
    // Indexed directly by parameter id, so every id sent must be below TestParameterList::idCount.
    void updateParameter(int32_t id, float value) override { lastUpdate[(size_t) id] = value; }

    void didAddNote(int64_t timestamp) override
    {
        log.push_back("didAddNote");
        lastTimestamp = timestamp;
    }
    void didRemoveNote(int64_t timestamp) override
    {
        log.push_back("didRemoveNote");
        lastTimestamp = timestamp;
    }
    void updateNoteOffVelocity() override { log.push_back("updateNoteOffVelocity"); }
    void updatePitchBendState() override { log.push_back("updatePitchBendState"); }
    void updateChannelPitchBendState() override { log.push_back("updateChannelPitchBendState"); }
    void updateMPETimbreState() override { log.push_back("updateMPETimbreState"); }
    void updateChannelPressureState() override { log.push_back("updateChannelPressureState"); }
    void updateChannelExtraModulationState() override { log.push_back("updateChannelExtraModulationState"); }
    void updateModWheelState() override { log.push_back("updateModWheelState"); }
    void updateXAxisState() override { log.push_back("updateXAxisState"); }
    void updateYAxisState() override { log.push_back("updateYAxisState"); }
    void checkNotesStateUpdate() override { log.push_back("checkNotesStateUpdate"); }
    void allSoundOff(uint32_t channel) override
    {
        log.push_back("allSoundOff");
        silencedChannel = (int) channel;
    }

    // Passes the vector's size as the message length, so a test sends exactly the bytes it lists.
    void send(const Bytes& bytes, int64_t timestamp = 0) { handleMIDIEvent(bytes.data(), bytes.size(), timestamp, 0); }

    ModulationDestinationGroup group;
    std::array<float, TestParameterList::idCount> lastUpdate {};
    Log log;
    // -1 until a note hook has run.
    int64_t lastTimestamp = -1;
    // -1 until allSoundOff is called.
    int silencedChannel = -1;
};

// The held note numbers and whether the pedal holds each.
std::vector<std::pair<uint32_t, bool>> heldNotes(const MidiKernel& k)
{
    std::vector<std::pair<uint32_t, bool>> held;
    for (const Note& n : k.getNotesState().getNotes())
        held.push_back({ n.note, n.sustained });
    return held;
}

// Everything the decoder can change, for comparing before and after a message.
struct Snapshot
{
    // Copies every decoded value. The notes are kept only as a count, which is enough to see a
    // note added or dropped.
    explicit Snapshot(const MidiKernel& k)
        : pitchBend(k.getPitchBend()), modWheel(k.getModWheel()), xAxis(k.getXAxis()), yAxis(k.getYAxis()),
          notesChanged(k.getNotesChanged()), noteOff(k.getNoteOffVelocities()), bends(k.getChannelPitchBends()),
          pressures(k.getChannelPressures()), timbres(k.getTimbres()), extras(k.getExtraModulations()),
          notes(k.getNotesState().getNotes().size()), sustain(k.getNotesState().getSustainState())
    {
    }
    bool operator==(const Snapshot& o) const
    {
        // Floats are compared exactly: an ignored message must leave every value bit for bit as it
        // was.
        return pitchBend == o.pitchBend && modWheel == o.modWheel && xAxis == o.xAxis && yAxis == o.yAxis
               && notesChanged == o.notesChanged && noteOff == o.noteOff && bends == o.bends
               && pressures == o.pressures && timbres == o.timbres && extras == o.extras && notes == o.notes
               && sustain == o.sustain;
    }

    float pitchBend, modWheel, xAxis, yAxis;
    bool notesChanged;
    MidiKernel::ChannelValues noteOff, bends, pressures, timbres, extras;
    size_t notes;
    bool sustain;
};

// The first three hooks of any note-on, including a note-on with velocity 0, as the cases below
// expect.
const Log noteOnPrefix = { "updateChannelExtraModulationState", "updateNoteOffVelocity", "updateMPETimbreState" };

Log concat(Log a, const Log& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Maps a 7-bit value onto 0..1, computed in double and then narrowed; for example u(64) ≈ 0.50394.
float u(int v) { return (float) ((double) v / 127.0); }
} // namespace

// Each case uses a fresh kernel. It sends the setup messages, clears the log, then sends the
// message under test with timestamp 777 and requires exactly the listed hooks in order.
TEST(MidiKernel, DecodesEachMessageKindIntoItsStateAndHooks)
{
    const struct
    {
        const char* what;
        std::vector<Bytes> before; // sent first, their hooks not checked
        Bytes message;
        Log hooks;
        std::function<void(const RecordingKernel&)> check;
    } cases[] = {
        { "note on", {}, { 0x93, 60, 100 }, concat(noteOnPrefix, { "didAddNote" }),
          [](const RecordingKernel& k) {
              ASSERT_EQ(k.getNotesState().getNotes().size(), 1u);
              const Note& n = k.getNotesState().getNotes()[0];
              EXPECT_EQ(n.note, 60u);
              EXPECT_EQ(n.velocity, 100u);
              // The channel is the low nibble of the status byte 0x93.
              EXPECT_EQ(n.channel, 3u);
              EXPECT_TRUE(k.getNotesChanged());
          } },
        { "note on resets the channel's expression", { { 0xB2, 74, 100 }, { 0x92, 50, 1 }, { 0xB2, 75, 0 }, { 0x82, 50, 90 } },
          { 0x92, 50, 64 }, concat(noteOnPrefix, { "didAddNote" }),
          [](const RecordingKernel& k) {
              // A note-on zeroes channel 2's extra modulation and note-off velocity left by the
              // earlier messages, but keeps the timbre set by controller 74.
              EXPECT_EQ(k.getExtraModulations()[2], 0.0f);
              EXPECT_EQ(k.getNoteOffVelocities()[2], 0.0f);
              EXPECT_FLOAT_EQ(k.getTimbres()[2], u(100)) << "absolute timbre is kept";
          } },
        { "velocity 0 is a note off that leaves the note-off velocity at 0", { { 0x90, 60, 100 }, { 0x80, 61, 90 } },
          { 0x90, 60, 0 }, concat(noteOnPrefix, { "didRemoveNote" }),
          [](const RecordingKernel& k) {
              EXPECT_TRUE(k.getNotesState().getNotes().empty());
              // The note-on path zeroes the note-off velocity even after a note-off at 90 on the
              // same channel, then removes note 60.
              EXPECT_EQ(k.getNoteOffVelocities()[0], 0.0f);
          } },
        { "note off", { { 0x95, 60, 100 } }, { 0x85, 60, 64 }, { "didRemoveNote", "updateNoteOffVelocity" },
          [](const RecordingKernel& k) {
              EXPECT_TRUE(k.getNotesState().getNotes().empty());
              // Velocity 64 is stored as u(64) on channel 5, the status byte's channel.
              EXPECT_FLOAT_EQ(k.getNoteOffVelocities()[5], u(64));
              EXPECT_TRUE(k.getNotesChanged());
          } },
        { "channel pressure 127", {}, { 0xD1, 127 }, { "updateChannelPressureState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getChannelPressures()[1], 1.0f); } },
        { "channel pressure 64, squared", {}, { 0xD1, 64 }, { "updateChannelPressureState" },
          [](const RecordingKernel& k) { EXPECT_NEAR(k.getChannelPressures()[1], 0.254f, 0.001f); } },
        { "global bend centre, any lsb", {}, { 0xE0, 127, 64 }, { "updatePitchBendState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getPitchBend(), 0.0f); } },
        { "global bend top", {}, { 0xE0, 0, 127 }, { "updatePitchBendState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getPitchBend(), 1.0f); } },
        { "global bend bottom", {}, { 0xE0, 5, 0 }, { "updatePitchBendState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getPitchBend(), -1.0f); } },
        { "per-note bend centre", {}, { 0xE1, 0, 64 }, { "updateChannelPitchBendState" },
          [](const RecordingKernel& k) {
              // On other channels the bend is per channel, in ±48, and the global bend stays 0.
              EXPECT_EQ(k.getChannelPitchBends()[1], 0.0f);
              EXPECT_EQ(k.getPitchBend(), 0.0f);
          } },
        { "per-note bend bottom", {}, { 0xEF, 0, 0 }, { "updateChannelPitchBendState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getChannelPitchBends()[15], -48.0f); } },
        { "per-note bend top", {}, { 0xE1, 127, 127 }, { "updateChannelPitchBendState" },
          [](const RecordingKernel& k) { EXPECT_NEAR(k.getChannelPitchBends()[1], 47.994f, 1e-3f); } },
        { "modulation wheel", {}, { 0xB4, 1, 127 }, { "updateModWheelState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getModWheel(), 1.0f); } },
        { "sustain 64 holds", {}, { 0xB0, 64, 64 }, {},
          [](const RecordingKernel& k) {
              EXPECT_TRUE(k.getNotesState().getSustainState());
              EXPECT_TRUE(k.getNotesChanged());
          } },
        { "sustain 63 releases", { { 0xB0, 64, 127 } }, { 0xB0, 64, 63 }, {},
          [](const RecordingKernel& k) { EXPECT_FALSE(k.getNotesState().getSustainState()); } },
        { "timbre", {}, { 0xB6, 74, 32 }, { "updateMPETimbreState" },
          [](const RecordingKernel& k) { EXPECT_FLOAT_EQ(k.getTimbres()[6], u(32)); } },
        { "extra modulation on a channel with a note", { { 0x97, 40, 100 } }, { 0xB7, 75, 127 },
          { "updateChannelExtraModulationState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getExtraModulations()[7], 1.0f); } },
        { "extra modulation on a channel without notes", { { 0x97, 40, 100 } }, { 0xB8, 75, 0 }, {},
          [](const RecordingKernel& k) { EXPECT_EQ(k.getExtraModulations()[8], 0.0f); } },
        { "X axis", {}, { 0xB0, 113, 0 }, { "updateXAxisState" },
          [](const RecordingKernel& k) {
              EXPECT_EQ(k.getXAxis(), -1.0f);
              EXPECT_EQ(k.getYAxis(), 0.0f);
          } },
        { "Y axis only", { { 0xB0, 74, 100 } }, { 0xB0, 114, 127 }, { "updateYAxisState" },
          [](const RecordingKernel& k) {
              EXPECT_EQ(k.getYAxis(), 1.0f);
              EXPECT_EQ(k.getXAxis(), 0.0f);
              EXPECT_FLOAT_EQ(k.getTimbres()[0], u(100));
          } },
        // A host's stop or panic: the channel mode messages, whatever their value.
        { "all notes off releases the channel's notes as their note-offs would",
          { { 0x92, 60, 100 }, { 0x92, 64, 100 }, { 0x93, 67, 100 }, { 0xB2, 74, 50 } }, { 0xB2, 123, 0 },
          { "didRemoveNote", "updateNoteOffVelocity" },
          [](const RecordingKernel& k) {
              // Both channel-2 notes are released with a single pair of hooks. Note 67 is on
              // channel 3, so it stays.
              EXPECT_EQ(heldNotes(k), (std::vector<std::pair<uint32_t, bool>> { { 67, false } }));
              EXPECT_TRUE(k.getNotesChanged());
              EXPECT_FLOAT_EQ(k.getTimbres()[2], u(50)) << "the controllers stay";
          } },
        { "all notes off leaves the notes to the pedal", { { 0xB0, 64, 127 }, { 0x90, 60, 100 }, { 0x90, 64, 100 } },
          { 0xB0, 123, 0 }, { "didRemoveNote", "updateNoteOffVelocity" },
          [](const RecordingKernel& k) {
              // Under the pedal, all notes off keeps both notes as sustained entries instead of
              // dropping them.
              EXPECT_EQ(heldNotes(k), (std::vector<std::pair<uint32_t, bool>> { { 60, true }, { 64, true } }));
              EXPECT_TRUE(k.getNotesState().getSustainState());
          } },
        { "all sound off drops the channel's notes, the pedal's too, and stops them",
          { { 0xB0, 64, 127 }, { 0x91, 60, 100 }, { 0x81, 60, 0 }, { 0x91, 62, 100 }, { 0x90, 64, 100 } },
          { 0xB1, 120, 0 }, { "allSoundOff" },
          [](const RecordingKernel& k) {
              // Channel 1 loses note 60, which the pedal was holding, and note 62. Note 64 is on
              // channel 0 and survives.
              EXPECT_EQ(heldNotes(k), (std::vector<std::pair<uint32_t, bool>> { { 64, false } }));
              EXPECT_EQ(k.silencedChannel, 1);
              EXPECT_TRUE(k.getNotesChanged());
          } },
        { "reset all controllers on a note channel",
          { { 0xB0, 1, 127 }, { 0xB0, 64, 127 }, { 0x93, 60, 100 }, { 0x83, 60, 0 }, { 0xD3, 100 },
            { 0xE3, 0, 100 }, { 0xB3, 74, 90 }, { 0xE0, 0, 127 }, { 0xD2, 100 } },
          { 0xB3, 121, 0 },
          { "updateModWheelState", "updateChannelPressureState", "updateChannelPitchBendState", "updateMPETimbreState" },
          [](const RecordingKernel& k) {
              EXPECT_EQ(k.getModWheel(), 0.0f);
              // The pedal and the mod wheel were set on channel 0 but are reset from channel 3, so
              // neither belongs to one channel; releasing the pedal drops note 60.
              EXPECT_FALSE(k.getNotesState().getSustainState());
              EXPECT_TRUE(k.getNotesState().getNotes().empty()) << "the pedal let the note go";
              EXPECT_EQ(k.getChannelPressures()[3], 0.0f);
              EXPECT_EQ(k.getChannelPitchBends()[3], 0.0f);
              EXPECT_EQ(k.getTimbres()[3], 0.0f);
              EXPECT_EQ(k.getPitchBend(), 1.0f) << "channel 1's bend is not this channel's";
              EXPECT_GT(k.getChannelPressures()[2], 0.0f) << "nor channel 3's pressure";
          } },
        { "reset all controllers on channel 1 centres the global bend", { { 0xE0, 0, 127 } }, { 0xB0, 121, 0 },
          { "updateModWheelState", "updateChannelPressureState", "updatePitchBendState", "updateMPETimbreState" },
          [](const RecordingKernel& k) { EXPECT_EQ(k.getPitchBend(), 0.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingKernel kernel;
        kernel.init(2, 44100.0);
        for (const Bytes& b : c.before)
            kernel.send(b);
        kernel.log.clear();
        kernel.send(c.message, 777);
        EXPECT_EQ(kernel.log, c.hooks);
        c.check(kernel);
    }
}

// The held note, the timbre and one processed block give the snapshot non-default state that any
// wrongly decoded message would change.
TEST(MidiKernel, IgnoresWhatItDoesNotDecode)
{
    // Truncated cases hold a valid message beyond their size: only size bytes may be read.
    const struct
    {
        const char* what;
        Bytes bytes;
        size_t size;
    } cases[] = {
        { "empty", { 0x90, 60, 100 }, 0 },
        { "status only", { 0x90, 60, 100 }, 1 },
        { "truncated note on", { 0x90, 60, 100 }, 2 },
        { "truncated bend", { 0xE1, 0, 0 }, 2 },
        { "truncated pressure", { 0xD1, 100 }, 1 },
        { "running status", { 60, 100 }, 2 },
        { "note on with a status byte as note", { 0x90, 0xBC, 100 }, 3 },
        { "note on with a status byte as velocity", { 0x90, 60, 0xE4 }, 3 },
        { "note off with a status byte", { 0x80, 60, 0x90 }, 3 },
        { "controller value out of range", { 0xB0, 1, 0xFF }, 3 },
        { "controller number out of range", { 0xB0, 0x81, 64 }, 3 },
        { "pressure out of range", { 0xD0, 0xFF }, 2 },
        { "bend out of range", { 0xE2, 0x80, 0xFF }, 3 },
        { "polyphonic pressure", { 0xA0, 60, 100 }, 3 },
        { "program change", { 0xC0, 5 }, 2 },
        { "unknown controller", { 0xB0, 7, 100 }, 3 },
        { "system exclusive", { 0xF0, 0x7E, 0x7F, 0xF7 }, 4 },
        { "clock", { 0xF8 }, 1 },
        { "song position", { 0xF2, 0, 0 }, 3 },
    };
    RecordingKernel kernel;
    kernel.init(2, 44100.0);
    kernel.send({ 0x90, 64, 90 });
    kernel.send({ 0xB0, 74, 90 });
    kernel.process(16, 0, 0);
    const Snapshot before(kernel);
    for (const auto& c : cases)
    {
        kernel.log.clear();
        kernel.handleMIDIEvent(c.bytes.data(), c.size, 0, 0);
        EXPECT_TRUE(kernel.log.empty()) << c.what;
        EXPECT_TRUE(Snapshot(kernel) == before) << c.what;
    }
    // A null pointer with a non-zero size must be ignored as well.
    kernel.handleMIDIEvent(nullptr, 3, 0, 0);
    EXPECT_TRUE(kernel.log.empty());
}

TEST(MidiKernel, NoteHooksRunOncePerBlockAfterANoteChange)
{
    RecordingKernel kernel;
    kernel.init(2, 44100.0);
    const Log noteHooks = { "checkNotesStateUpdate", "updateChannelPitchBendState", "updateChannelPressureState",
                            "updateMPETimbreState" };

    // Before setup, a block with no note change calls no hooks.
    kernel.process(64, 0, 0);
    EXPECT_TRUE(kernel.log.empty());
    kernel.setup();
    kernel.process(64, 0, 0);
    EXPECT_EQ(kernel.log, noteHooks) << "setup empties the held notes";
    kernel.log.clear();
    kernel.process(64, 0, 0);
    EXPECT_TRUE(kernel.log.empty());

    kernel.send({ 0x90, 60, 100 });
    kernel.send({ 0x90, 64, 100 });
    kernel.log.clear();
    // A call with a non-zero offset and a last argument of 1 runs no note hooks, even with two new
    // notes pending.
    kernel.process(64, 64, 1);
    EXPECT_TRUE(kernel.log.empty()) << "not in a continuation call";
    kernel.process(64, 0, 0);
    // The pending change survives the skipped call, and the hooks run once for both notes, then
    // not again.
    EXPECT_EQ(kernel.log, noteHooks) << "once for both notes";
    kernel.log.clear();
    kernel.process(64, 0, 0);
    EXPECT_TRUE(kernel.log.empty());

    // The sustain pedal and updateNotesState count as note changes; other messages do not.
    for (const Bytes& b : { Bytes { 0xB0, 64, 127 }, Bytes {} })
    {
        if (b.empty())
            kernel.updateNotesState();
        else
            kernel.send(b);
        kernel.log.clear();
        kernel.process(64, 0, 0);
        // Both the pedal and a direct updateNotesState call trigger the full sequence of note
        // hooks.
        EXPECT_EQ(kernel.log, noteHooks);
    }
    kernel.send({ 0xB0, 1, 100 });
    kernel.send({ 0xD0, 100 });
    kernel.log.clear();
    kernel.process(64, 0, 0);
    // The mod wheel and channel pressure do not count as note changes.
    EXPECT_TRUE(kernel.log.empty());
}

TEST(MidiKernel, SustainWithReStruckKeys)
{
    const struct
    {
        int secondVelocity;
        size_t entriesUnderPedal;
        size_t entriesAfterPedal;
    } cases[] = { { 90, 2, 0 }, { 100, 1, 1 } };
    for (const auto& c : cases)
    {
        RecordingKernel kernel;
        kernel.init(2, 44100.0);
        kernel.send({ 0x90, 60, 100 });
        kernel.send({ 0xB0, 64, 127 });
        kernel.send({ 0x80, 60, 0 });
        kernel.send({ 0x90, 60, (uint8_t) c.secondVelocity });
        const auto& notes = kernel.getNotesState().getNotes();
        ASSERT_EQ(notes.size(), c.entriesUnderPedal) << c.secondVelocity;
        EXPECT_EQ(notes.front().sustained, c.entriesUnderPedal == 2);
        kernel.send({ 0xB0, 64, 0 });
        EXPECT_EQ(notes.size(), c.entriesAfterPedal) << c.secondVelocity;
        if (c.entriesAfterPedal == 0)
        {
            EXPECT_EQ(kernel.getNotesState().getLastNote(), 60u);
        }
    }
}

TEST(MidiKernel, VelocityCurveAndRelativeTimbre)
{
    // Works without init: velocity decoding and timbre need no channel count or sample rate.
    RecordingKernel kernel;
    kernel.velocityCurve = 0.5f;
    kernel.send({ 0x90, 60, 64 });
    kernel.send({ 0x90, 61, 1 });
    kernel.velocityCurve = -0.5f;
    kernel.send({ 0x90, 62, 64 });
    const auto& notes = kernel.getNotesState().getNotes();
    ASSERT_EQ(notes.size(), 3u);
    // A curve of 0.5 maps velocity 64 through responseCurve below 64, and a curve of -0.5 maps it
    // above. Velocity 1 is held at 1.
    EXPECT_EQ(notes[0].velocity, (uint32_t) (127.0f * KrelixDSP::responseCurve(64.0f / 127.0f, 0.5f)));
    EXPECT_LT(notes[0].velocity, 64u);
    EXPECT_EQ(notes[1].velocity, 1u) << "never below 1";
    EXPECT_GT(notes[2].velocity, 64u);

    // In relative mode a note takes the channel's last timbre as its zero and later timbre moves
    // are doubled around it.
    kernel.relativeTimbre = true;
    kernel.send({ 0xB1, 74, 100 });
    kernel.send({ 0x91, 70, 100 });
    EXPECT_EQ(kernel.getTimbres()[1], 0.0f);
    kernel.send({ 0xB1, 74, 127 });
    // (127 − 100)/127·2 ≈ 0.425 above the note's zero.
    EXPECT_FLOAT_EQ(kernel.getTimbres()[1], (u(127) - u(100)) * 2.0f);
    kernel.send({ 0xB1, 74, 0 });
    // (0 − 100)/127·2 ≈ −1.57, which is held at −1.
    EXPECT_EQ(kernel.getTimbres()[1], -1.0f) << "clamped";
}

TEST(MidiKernel, ClearsOutputsFromTheOffset)
{
    const struct
    {
        int32_t channels;
        bool secondChannelSet;
    } cases[] = { { 1, true }, { 2, true }, { 2, false }, { 8, true } };
    for (const auto& c : cases)
    {
        RecordingKernel kernel;
        kernel.init(c.channels, 44100.0);
        std::vector<float> left(512, 1.0f), right(512, 1.0f);
        BufferList outputs;
        outputs.channels[0] = left.data();
        outputs.channels[1] = c.secondChannelSet ? right.data() : nullptr;
        kernel.setBuffers(&outputs);
        // A 100-frame block at offset 300 must zero only frames 300..399 of each channel up to the
        // kernel's channel count, skipping a null channel. A mono kernel leaves the right buffer
        // alone.
        kernel.process(100, 300, 0);
        for (size_t i = 0; i < 512; ++i)
        {
            const bool inBlock = i >= 300 && i < 400;
            ASSERT_EQ(left[i], inBlock ? 0.0f : 1.0f) << i;
            ASSERT_EQ(right[i], inBlock && c.channels > 1 && c.secondChannelSet ? 0.0f : 1.0f) << i;
        }
    }
}

TEST(MidiKernel, SetupAndPanicDropTheHeldNotes)
{
    RecordingKernel kernel;
    kernel.init(2, 44100.0);
    // The same kernel is reused, so the second pass re-sends the note and the pedal before
    // midiPanic.
    for (const bool panic : { false, true })
    {
        kernel.send({ 0x90, 60, 100 });
        kernel.send({ 0xB0, 64, 127 });
        kernel.process(8, 0, 0);
        kernel.log.clear();
        if (panic)
            kernel.midiPanic();
        else
            kernel.setup();
        EXPECT_TRUE(kernel.getNotesState().getNotes().empty());
        EXPECT_FALSE(kernel.getNotesState().getSustainState());
        EXPECT_TRUE(kernel.getNotesChanged());
        // Both drop the notes and the pedal, but only midiPanic calls clear.
        EXPECT_EQ(kernel.log, panic ? Log { "clear" } : Log {});
    }
}

TEST(MidiKernel, TimestampsReachTheNoteHooks)
{
    RecordingKernel kernel;
    kernel.send({ 0x90, 60, 100 }, 42);
    // A direct send reaches the note hooks at once with its timestamp.
    EXPECT_EQ(kernel.lastTimestamp, 42);
    kernel.send({ 0x80, 60, 100 }, 43);
    EXPECT_EQ(kernel.lastTimestamp, 43);
    const uint8_t on[] = { 0x90, 61, 100 };
    kernel.postMidi(on, 3, 44);
    kernel.process(8, 0, 0);
    // postMidi only queues the message, so its timestamp reaches the hook during the next process
    // call.
    EXPECT_EQ(kernel.lastTimestamp, 44);
}

TEST(MidiKernel, NothingAllocatesOnTheAudioThreadOncePrepared)
{
    RenderingKernel<RecordingKernel> rig(4096, { { TestParameterList::Amount, true }, { TestParameterList::Time, false } },
                                         14);
    RecordingKernel& kernel = rig.kernel;
    // Every decoded kind, plus ignored ones such as polyphonic pressure, program change, system
    // exclusive and a status byte used as a note number.
    const std::vector<Bytes> everyKind = {
        { 0x90, 60, 100 }, { 0x91, 64, 90 }, { 0xB0, 64, 127 }, { 0x80, 60, 0 }, { 0x90, 60, 0 },
        { 0xB1, 75, 100 }, { 0xB1, 74, 20 }, { 0xB0, 1, 64 },   { 0xB0, 113, 3 }, { 0xB0, 114, 4 },
        { 0xD1, 80 },      { 0xE0, 0, 90 },  { 0xE1, 3, 100 },  { 0xA0, 60, 3 },  { 0xC0, 4 },
        { 0xF0, 1, 2 },    { 0xB0, 64, 0 },  { 0x90, 0x80, 1 }, { 0x81, 64, 3 },
    };
    kernel.process(512, 0, 0); // first blocks fill every ramp's buffer

    // Counting starts only after the rig is built and the first block has rendered.
    AllocationCounter counter;
    for (int block = 0; block < 300; ++block)
    {
        for (const Bytes& b : everyKind)
            kernel.handleMIDIEvent(b.data(), b.size(), block, 0);
        // Fresh notes every block: the held-note list must recycle its room, not grow.
        const uint8_t note[] = { 0x92, (uint8_t) (block % 128), 100 };
        // Each note is both handled directly and posted, through both input paths.
        kernel.handleMIDIEvent(note, 3, block, 0);
        kernel.postMidi(note, 3, block);
        kernel.setParameter(TestParameterList::Amount, (float) (block % 100));
        kernel.setParameter(TestParameterList::Mode, (float) (block % 5));
        kernel.postParameter(TestParameterList::Cutoff, 100.0f + (float) block);
        kernel.postParameter(TestParameterList::Destination, (float) (block % 4));
        if (block % 50 == 0)
            kernel.requestClear();
        // Alternates 4096-frame and 64-frame blocks.
        const size_t frames = block % 3 == 0 ? 4096 : 64;
        rig.renderBlock(frames);
        kernel.log.clear();
    }
    EXPECT_EQ(counter.count(), 0u);
    // More than 100 entries remain, so the zero count above held while the list was large.
    EXPECT_GT(kernel.getNotesState().getNotes().size(), 100u);
}
