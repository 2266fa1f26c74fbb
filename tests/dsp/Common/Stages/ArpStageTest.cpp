/*
 * Tests ArpStage, which turns held notes into timed note-ons and note-offs, by driving it through
 * a local Rig that feeds it host blocks, sub-block offsets, rate blocks and a transport. The Rig
 * records each emitted note at its absolute sample, so tests check onsets, note lengths and note
 * order against sample counts worked out at 44.1 kHz. Other tests set parameters through
 * updateParameter and read the arpeggiator's fields back to check rounding, clamping and when the
 * sequence is rebuilt. One test runs forty blocks of changing settings under an AllocationCounter
 * and expects no allocation.
 */
#include "dsp/Common/Stages/ArpStage.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace KrelixDSP;
namespace P = ArpeggiatorPlayModes;
using Numbers = std::vector<uint32_t>;

namespace
{
// The kernel's ids of the arpeggiator parameters, and three more for the local indices the
// kernel does not map.
enum Id : unsigned long
{
    SyncMode = 23,
    PlayMode = 26,
    OctaveRange = 27,
    Gate = 28,
    Repeat = 29,
    Chord = 1005,
    Reverse = 1006,
    ThereAndBack = 1007,
    // Beyond maps to local index 8, which ParametersReachTheArpeggiator uses to show that local
    // indices past 7 are ignored.
    Beyond = 1008,
};

// Five modes, so the highest valid play mode index for a default Rig is 4; larger values clamp to
// it in the parameter test.
const ArpeggiatorPlayModeList instrumentModes { P::Normal, P::Up, P::Down, P::UpAndDown, P::Random };

// Twenty-six modes, in the order the play-mode parameter indexes them; indexOf looks names up
// here, and the allocation test cycles block % 26 through all of them.
const ArpeggiatorPlayModeList allModes {
    P::Normal,     P::Reversed, P::Up,        P::Down,       P::UpAndDown, P::DownAndUp, P::Walk,
    P::Climb,      P::Converge, P::Diverge,   P::ConDiverge, P::Random,    P::RandomOther, P::RandomOnce,
    P::Pinky,      P::Thumb,    P::Trance3,   P::Trance4,    P::Trance3Up, P::Trance4Up, P::Zarelline,
    P::Brixomatic, P::Continue, P::Quorvel,   P::Gratitude,  P::Ternarium,
};

struct Event
{
    bool on;
    uint32_t note;
    int64_t at; // absolute sample
    // Stamp shared by a note-on and its note-off, used to pair them.
    int64_t order;
    // Order is left out of equality, so runs with different block sizes compare by direction, note
    // and sample alone.
    bool operator==(const Event& o) const { return on == o.on && note == o.note && at == o.at; }
};

std::ostream& operator<<(std::ostream& s, const Event& e) { return s << (e.on ? "on " : "off ") << e.note << " @" << e.at; }

// Held notes and an arp stage driven the way the kernel drives it: host blocks with the host's
// position at their start, optionally cut into sub-blocks that pass their offset, the rate
// blocks read at every call, and the phrase started as the kernel starts it.
struct Rig
{
    NotesState held;
    ArpStage stage;
    // The tempo sent with every call; run derives the host's ppq position from it.
    double bpm = 120.0;
    bool playing = false;
    double startPpq = 0.0;
    // Read through a pointer at each process call, so a test may change it between runs; withRatio
    // false passes a null block instead.
    float syncRatio = 1.0f / 16.0f;
    float freeRate = 250.0f;
    bool withRatio = true;
    // Left empty, these pass null blocks to process; set, they pass a pointer to the value.
    std::optional<float> swing, chance;
    std::vector<Event> events;
    // Absolute sample where the next run starts; run advances it, so consecutive runs continue one
    // timeline.
    int64_t now = 0;

    explicit Rig(const Numbers& notes, ArpeggiatorPlayModeList modes = instrumentModes) : stage(std::move(modes))
    {
        stage.parameterMap = { { SyncMode, 0 }, { Gate, 1 },    { PlayMode, 2 },     { OctaveRange, 3 },
                               { Repeat, 4 },   { Chord, 5 },   { Reverse, 6 },      { ThereAndBack, 7 },
                               { Beyond, 8 } };
        // init must come before the notes are attached and the phrase is started, as all later
        // timing assumes 44100 Hz.
        stage.init(44100.0);
        stage.enabled = true;
        for (uint32_t n : notes)
            held.addNote(n, 100, 0, 0);
        stage.arpeggiator.setNotesState(&held);
        // Resets the clock and arpeggiator so each Rig starts its first step at sample 0.
        startPhrase();
    }

    void set(unsigned long id, float value) { stage.updateParameter(id, value); }

    void startPhrase()
    {
        // Only these fields are reset; held notes and parameters are kept.
        stage.clock.sampleCounter = 0;
        stage.arpeggiator.stepPosition = 0;
        stage.arpeggiator.cycleCount = 0;
        stage.arpeggiator.done = false;
        stage.arpeggiator.pulseCounter = 99;
    }

    void run(int64_t total, unsigned long blockSize = 441, unsigned long cut = 0)
    {
        // At 120 BPM this is 1/22050 of a beat per sample, so a quarter note lasts 22050 samples.
        const double beatsPerSample = bpm / 60.0 / 44100.0;
        for (int64_t end = now + total; now < end;)
        {
            const auto n = (unsigned long) std::min<int64_t>((int64_t) blockSize, end - now);
            TransportStateStruct transport;
            // The position is taken at the host block's start only; sub-blocks cut from it reuse
            // the same transport and pass their offset instead.
            transport.ppqPosition = startPpq + (double) now * beatsPerSample;
            transport.isPlaying = playing;
            // A cut of 0 means one process call per host block; otherwise calls of cut samples,
            // the last one shorter if cut does not divide n.
            const unsigned long step = cut == 0 ? n : cut;
            for (unsigned long offset = 0; offset < n; offset += step)
            {
                const unsigned long m = std::min(step, n - offset);
                stage.updateContext({ bpm, 4.0, 4 }, transport);
                // The rate blocks are passed again on every call, as the kernel passes them.
                stage.process(m, offset, withRatio ? &syncRatio : nullptr, &freeRate, swing ? &*swing : nullptr,
                              chance ? &*chance : nullptr);
                for (const Note& e : stage.arpeggiator.output.getNotes())
                    events.push_back({ e.velocity > 0, e.note, now + (int64_t) offset + e.offset, e.order });
                // The output is read before notesProcessed so each call's notes are recorded once.
                stage.arpeggiator.output.notesProcessed();
            }
            now += (int64_t) n;
        }
    }

    Numbers started() const
    {
        Numbers v;
        for (const auto& e : events)
            if (e.on)
                v.push_back(e.note);
        return v;
    }

    std::vector<int64_t> onsets() const
    {
        std::vector<int64_t> v;
        for (const auto& e : events)
            if (e.on)
                v.push_back(e.at);
        return v;
    }
};

// Maps indices of a test case's table to note numbers; indices must be inside notes.
Numbers pick(const Numbers& notes, const std::vector<int>& indices)
{
    Numbers out;
    for (int i : indices)
        out.push_back(notes[(size_t) i]);
    return out;
}

// Concatenates pass times, e.g. { 60, 64 } twice gives 60 64 60 64.
Numbers repeated(const Numbers& pass, size_t times)
{
    Numbers out;
    for (size_t t = 0; t < times; ++t)
        out.insert(out.end(), pass.begin(), pass.end());
    return out;
}

// On an unknown name the failure is recorded without stopping the test, which then carries on with
// index 0.
uint32_t indexOf(const std::string& name)
{
    for (size_t i = 0; i < allModes.size(); ++i)
        if (allModes[i].name == name)
            return (uint32_t) i;
    ADD_FAILURE() << "no play mode " << name;
    return 0;
}
} // namespace

TEST(ArpStage, StepAndGatePositionsWhateverTheBlockSize)
{
    // 44.1 kHz, 120 BPM, sync rate 1/16. A note ends when its age reaches gate x the step
    // length, counting its first sample: stepLength 5512 and gate 50 % end it 2755 samples on.
    const struct
    {
        const char* name;
        int syncMode;
        bool playing;
        float freeRate, gate, ratio;
        std::vector<int64_t> onsets;
        // Samples from a note-on to its note-off.
        int64_t length;
    } cases[] = {
        { "free 250 ms", 0, false, 250, 50, 1.0f / 16, { 0, 11025, 22050, 33075 }, 5512 },
        { "free 250 ms, host playing", 0, true, 250, 50, 1.0f / 16, { 0, 11025, 22050, 33075 }, 5512 },
        { "free 20 ms, gate 0", 0, false, 20, 0, 1.0f / 16, { 0, 882, 1764, 2646 }, 8 },
        { "tempo rate", 1, false, 250, 50, 1.0f / 16, { 0, 5512, 11024, 16536, 22048 }, 2755 },
        { "tempo rate, host playing", 1, true, 250, 50, 1.0f / 16, { 0, 5512, 11024, 16536, 22048 }, 2755 },
        { "tempo rate 1/64", 1, false, 250, 25, 1.0f / 64, { 0, 1378, 2756, 4134, 5512 }, 344 },
        { "locked, host playing", 2, true, 250, 50, 1.0f / 16, { 0, 5512, 11024, 16537, 22049, 27562 }, 2755 },
        { "locked 3/16, host playing", 2, true, 250, 50, 3.0f / 16, { 0, 16537, 33074 }, 8268 },
        { "locked, host stopped", 2, false, 250, 50, 1.0f / 16, { 0, 5512, 11024, 16536, 22048 }, 2755 },
    };
    // Each case is played in whole blocks of 4096, 1, 64 and 441 samples, and as 4096-sample host
    // blocks cut into calls of 100; all must give the same events.
    const struct
    {
        unsigned long block, cut;
    } ways[] = { { 4096, 0 }, { 1, 0 }, { 64, 0 }, { 441, 0 }, { 4096, 100 } };

    for (const auto& c : cases)
    {
        std::vector<Event> first;
        for (const auto& w : ways)
        {
            Rig rig({ 64, 60, 67 });
            rig.playing = c.playing;
            rig.freeRate = c.freeRate;
            rig.syncRatio = c.ratio;
            rig.set(SyncMode, (float) c.syncMode);
            rig.set(Gate, c.gate);
            // Play mode 1 is Up, so the first note started is 60, the lowest of the three held
            // notes.
            rig.set(PlayMode, 1.0f);
            // 40000 samples hold at least three steps of the slowest case (11025 samples each),
            // enough for every onset list above.
            rig.run(40000, w.block, w.cut);

            // Every note ends `length` samples after it starts, in the block where that falls,
            // and its note-off carries the stamp of its own note-on.
            std::map<int64_t, Event> open;
            for (const Event& e : rig.events)
                if (e.on)
                    open[e.order] = e;
                else
                {
                    ASSERT_TRUE(open.count(e.order)) << c.name << ": a note-off without its note-on";
                    EXPECT_EQ(e.at - open[e.order].at, c.length) << c.name << ", block " << w.block;
                    EXPECT_EQ(e.note, open[e.order].note);
                    open.erase(e.order);
                }

            const auto onsets = rig.onsets();
            ASSERT_GE(onsets.size(), c.onsets.size()) << c.name;
            // Only the first onsets are compared, as faster cases start more notes in 40000
            // samples than are listed.
            EXPECT_EQ(std::vector<int64_t>(onsets.begin(), onsets.begin() + (long) c.onsets.size()), c.onsets)
                << c.name << ", block " << w.block << " cut " << w.cut;
            EXPECT_EQ(rig.started()[0], 60u);
            // The first way of playing is the reference; every other way must match it event for
            // event.
            if (first.empty())
                first = rig.events;
            else
                EXPECT_EQ(rig.events, first) << c.name << ", block " << w.block << " cut " << w.cut;
        }
    }
}

TEST(ArpStage, NoteOffsInLaterBlocksEndAtTheirOwnOffset)
{
    // Notes of 2756 samples in blocks of 512: each note-off falls in a later block than its
    // note-on, at its own offset there, named by the note-on's stamp, so that whoever reads the
    // block releases the voice at that sample rather than at the note-on's old offset.
    Rig rig({ 60, 64 });
    // Tempo rate at 1/16, 5512 samples a step; the Rig leaves the gate at its initial value.
    rig.set(SyncMode, 1.0f);
    int checked = 0;
    std::map<int64_t, int64_t> startedAt; // stamp -> absolute sample
    for (int block = 0; block < 40; ++block)
    {
        const int64_t blockStart = rig.now;
        // A default transport is sent, so the host is not playing.
        rig.stage.updateContext({ 120.0, 4.0, 4 }, {});
        rig.stage.process(512, 0, &rig.syncRatio, &rig.freeRate, nullptr, nullptr);
        const auto& out = rig.stage.arpeggiator.output;
        for (const Note& e : out.getNotes())
            if (e.velocity > 0)
                startedAt[e.order] = blockStart + e.offset;
            else
            {
                ASSERT_TRUE(startedAt.count(e.order));
                // 2755 is the note length the first test gives for a 1/16 step at a 50 % gate; the
                // expected offset counts from the current block's start.
                const int64_t expected = startedAt[e.order] + 2755 - blockStart;
                EXPECT_LT(startedAt[e.order], blockStart) << "started in an earlier block";
                EXPECT_EQ(e.offset, expected);
                // noteOffOffset is checked too, so a reader looking a note-off up by note and
                // stamp gets the same sample as the event itself.
                EXPECT_EQ(out.noteOffOffset(e.note, e.order), expected);
                ++checked;
            }
        rig.stage.arpeggiator.output.notesProcessed();
        rig.now += 512;
    }
    // Forty blocks of 512 samples hold about three steps, so at least three note-offs must fall in
    // a later block.
    EXPECT_GE(checked, 3);
}

TEST(ArpStage, EveryPlayModeOnThreeAndSixNoteChords)
{
    // Played order 64, 60, 67 (ascending 60 64 67) and 62, 69, 60, 65, 64, 67 (ascending
    // 60 62 64 65 67 69); one pass as indices into the ascending notes ("Normal" and
    // "Reversed" into the played order). Two passes are played, one note per clock step.
    const Numbers three { 64, 60, 67 }, threeUp { 60, 64, 67 };
    const Numbers six { 62, 69, 60, 65, 64, 67 }, sixUp { 60, 62, 64, 65, 67, 69 };
    const struct
    {
        const char* mode;
        std::vector<int> three, six;
    } cases[] = {
        { "Normal", { 0, 1, 2 }, { 0, 1, 2, 3, 4, 5 } },
        { "Reversed", { 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
        { "Up", { 0, 1, 2 }, { 0, 1, 2, 3, 4, 5 } },
        { "Down", { 2, 1, 0 }, { 5, 4, 3, 2, 1, 0 } },
        { "Up & Down", { 0, 1, 2, 1 }, { 0, 1, 2, 3, 4, 5, 4, 3, 2, 1 } },
        { "Down & Up", { 2, 1, 0, 1 }, { 5, 4, 3, 2, 1, 0, 1, 2, 3, 4 } },
        { "Walk Up", { 0, 2 }, { 0, 2, 1, 3, 2, 4, 3, 5 } },
        { "Climb Up", { 0, 1, 2 }, { 0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5 } },
        { "Converge", { 0, 2, 1 }, { 0, 5, 1, 4, 2, 3 } },
        { "Diverge", { 1, 2, 0 }, { 3, 2, 4, 1, 5, 0 } },
        { "Converge & Diverge", { 0, 2, 1, 2 }, { 0, 5, 1, 4, 2, 3, 2, 4, 1, 5 } },
        { "Pinky", { 0, 2, 1, 2 }, { 0, 5, 1, 5, 2, 5, 3, 5, 4, 5 } },
        { "Thumb", { 0, 1, 0, 2 }, { 0, 1, 0, 2, 0, 3, 0, 4, 0, 5 } },
        { "Trance 3", { 0, 1, 2 }, { 0, 1, 2, 0, 1, 3, 0, 1, 4, 0, 1, 5 } },
        { "Trance 4", { 0, 1, 2 }, { 0, 1, 2, 3, 0, 1, 2, 4, 0, 1, 2, 5 } },
        { "Trance 3 Up", { 0, 1, 2 }, { 0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5 } },
        { "Trance 4 Up", { 0, 1, 2 }, { 0, 2, 3, 4, 0, 4, 5 } },
        { "Zarelline", { 2, 2, 1, 0 }, { 2, 3, 1, 0, 3, 4, 2, 1, 4, 5, 3, 2 } },
        { "Brixomatic", { 0, 1, 0, 1 }, { 0, 1, 0, 1, 3, 1, 4, 2, 5, 3 } },
        { "Continue", { 0, 2 }, { 0, 2, 4, 1, 3, 5 } },
        { "Quorvel", { 0, 2 }, { 0, 5, 2, 5, 1, 5, 3, 5, 2, 5, 4, 5, 3, 5 } },
        { "Gratitude", { 1 }, { 1, 3, 4, 1, 2, 0, 2, 4, 5, 2, 3, 1, 3, 5 } },
        { "Ternarium", { 0, 1 }, { 0, 1, 4, 3, 2, 4, 1, 2, 5, 4, 3, 5, 2, 3 } },
    };
    for (const auto& c : cases)
        for (bool isSix : { false, true })
        {
            // Only these two modes follow the order the notes were played in; all others index the
            // ascending notes.
            const bool played = std::string(c.mode) == "Normal" || std::string(c.mode) == "Reversed";
            const Numbers& notes = isSix ? six : three;
            const Numbers pass = pick(played ? notes : (isSix ? sixUp : threeUp), isSix ? c.six : c.three);
            Rig rig(notes, allModes);
            rig.set(SyncMode, 1.0f);
            // 1/64 gives steps of 1378 samples.
            rig.syncRatio = 1.0f / 64.0f;
            rig.set(PlayMode, (float) indexOf(c.mode));
            // Stops 100 samples before the step after the second pass; for three notes that is
            // 8168 samples, after six onsets ending at 6890 and before the seventh at 8268.
            rig.run((int64_t) pass.size() * 2 * 1378 - 100);
            EXPECT_EQ(rig.started(), repeated(pass, 2)) << c.mode << (isSix ? ", six notes" : ", three notes");
        }
}

TEST(ArpStage, RandomPlayModesByDistribution)
{
    const Numbers six { 62, 69, 60, 65, 64, 67 }, sixUp { 60, 62, 64, 65, 67, 69 };
    {
        // "Random": every step any of the notes, each about as often.
        Rig rig(six, allModes);
        rig.set(PlayMode, (float) indexOf("Random"));
        rig.set(Gate, 0.0f);
        // A free rate of 1 ms is 44.1 samples a step, and gate 0 keeps the notes as short as
        // possible.
        rig.freeRate = 1.0f;
        // 132000 samples give about 2990 steps, enough for each share to come within 0.03 of 1/6.
        rig.run(3000 * 44);
        std::map<uint32_t, int> counts;
        for (uint32_t n : rig.started())
            ++counts[n];
        ASSERT_EQ(counts.size(), 6u);
        for (const auto& [note, count] : counts)
            EXPECT_NEAR(count / (double) rig.started().size(), 1.0 / 6.0, 0.03) << note;
    }
    for (const char* mode : { "Random Other", "Random Once" })
    {
        // Each pass plays every note once; "Random Other" reshuffles at each pass, "Random
        // Once" keeps its order.
        Rig rig(six, allModes);
        rig.set(PlayMode, (float) indexOf(mode));
        rig.set(Gate, 0.0f);
        rig.freeRate = 1.0f;
        // 5270 samples hold exactly 120 steps of 44.1 samples: the 120th starts at 5247 and a
        // 121st would start at 5292.
        rig.run(120 * 44 - 10);
        const auto started = rig.started();
        ASSERT_EQ(started.size(), 120u);
        std::vector<Numbers> passes;
        for (size_t p = 0; p < 20; ++p)
        {
            Numbers pass(started.begin() + (long) p * 6, started.begin() + (long) p * 6 + 6);
            passes.push_back(pass);
            std::sort(pass.begin(), pass.end());
            EXPECT_EQ(pass, sixUp) << mode << ", pass " << p;
        }
        // A reshuffled order repeating all 20 passes is taken as a failure, so Random Other is
        // expected to give at least one pass in another order.
        const bool allSame = std::all_of(passes.begin(), passes.end(), [&](const auto& p) { return p == passes[0]; });
        EXPECT_EQ(allSame, std::string(mode) == "Random Once") << mode;
    }
}

TEST(ArpStage, RepeatsAndOctaveRange)
{
    const struct
    {
        Numbers notes;
        float playMode, repeat, octaves;
        Numbers started;
    } cases[] = {
        { { 64, 60, 67 }, 1, 3, 0, { 60, 60, 60, 64, 64, 64, 67, 67, 67 } },
        { { 64, 60, 67 }, 1, 1, 0, { 60, 64, 67, 60, 64, 67, 60, 64, 67 } },
        { { 64, 60, 67 }, 1, 0, 0, { 60, 64, 67, 60, 64, 67, 60, 64, 67 } },
        { { 60 }, 1, 1, 2, { 60, 72, 84, 60, 72, 84, 60, 72, 84 } },
        { { 64, 60 }, 1, 1, 2, { 60, 64, 72, 76, 84, 88, 60, 64, 72 } },
        { { 64, 60 }, 2, 2, 1, { 76, 76, 72, 72, 64, 64, 60, 60, 76 } },
        { { 64, 60 }, 3, 1, 1, { 60, 64, 72, 76, 72, 64, 60, 64, 72 } },
        { { 60 }, 1, 1, -1, { 60, 60, 60, 60, 60, 60, 60, 60, 60 } },
        // Halves round away from 0: 2 repeats, 1 octave.
        { { 64, 60 }, 1, 1.5f, 0.5f, { 60, 60, 64, 64, 72, 72, 76, 76, 60 } },
    };
    for (const auto& c : cases)
    {
        Rig rig(c.notes);
        rig.set(PlayMode, c.playMode);
        rig.set(Repeat, c.repeat);
        rig.set(OctaveRange, c.octaves);
        // Nine steps of 11025 samples, stopping 10 samples before a tenth.
        rig.run(9 * 11025 - 10);
        EXPECT_EQ(rig.started(), c.started) << c.playMode << " repeat " << c.repeat << " octaves " << c.octaves;
    }
}

TEST(ArpStage, ParametersReachTheArpeggiator)
{
    Rig rig({ 64, 60, 67 });
    // A reference, so reads below see each change as set is called.
    const auto& arp = rig.stage.arpeggiator;
    const struct
    {
        unsigned long id;
        float value;
        const char* what;
        double (*read)(const ArpStage&);
        double expected;
    } cases[] = {
        { SyncMode, 2.0f, "sync mode", [](const ArpStage& s) { return (double) s.syncMode; }, 2 },
        { SyncMode, 0.5f, "sync mode, halves away from 0", [](const ArpStage& s) { return (double) s.syncMode; }, 1 },
        { SyncMode, NAN, "sync mode, not a number", [](const ArpStage& s) { return (double) s.syncMode; }, 0 },
        { Gate, 50.0f, "gate", [](const ArpStage& s) { return s.arpeggiator.gate; }, 0.5 },
        { Gate, 0.0f, "gate 0", [](const ArpStage& s) { return s.arpeggiator.gate; }, 0.01 },
        { Gate, -20.0f, "gate below 0", [](const ArpStage& s) { return s.arpeggiator.gate; }, 0.01 },
        { Gate, NAN, "gate, not a number", [](const ArpStage& s) { return s.arpeggiator.gate; }, 0.01 },
        { Gate, 150.0f, "gate above 100", [](const ArpStage& s) { return s.arpeggiator.gate; }, 1.5 },
        { PlayMode, 2.5f, "play mode", [](const ArpStage& s) { return (double) s.arpeggiator.playModeIndex; }, 3 },
        { PlayMode, 7.0f, "play mode beyond the list", [](const ArpStage& s) { return (double) s.arpeggiator.playModeIndex; }, 4 },
        { PlayMode, -3.0f, "play mode below 0", [](const ArpStage& s) { return (double) s.arpeggiator.playModeIndex; }, 0 },
        { PlayMode, 1e30f, "play mode huge", [](const ArpStage& s) { return (double) s.arpeggiator.playModeIndex; }, 4 },
        { PlayMode, NAN, "play mode, not a number", [](const ArpStage& s) { return (double) s.arpeggiator.playModeIndex; }, 0 },
        { OctaveRange, 2.0f, "octave range", [](const ArpStage& s) { return (double) s.arpeggiator.octaveRange; }, 2 },
        { Repeat, 3.4f, "repeat", [](const ArpStage& s) { return (double) s.arpeggiator.stepRepeats; }, 3 },
        { Chord, 0.6f, "chord", [](const ArpStage& s) { return (double) s.arpeggiator.chord; }, 1 },
        { Reverse, 1.0f, "reverse", [](const ArpStage& s) { return (double) s.arpeggiator.reversedSwitch; }, 1 },
        { ThereAndBack, -1.0f, "there and back", [](const ArpStage& s) { return (double) s.arpeggiator.thereAndBackSwitch; }, 1 },
        { ThereAndBack, 0.4f, "there and back off", [](const ArpStage& s) { return (double) s.arpeggiator.thereAndBackSwitch; }, 0 },
    };
    // The cases run on one Rig in turn, so each starts from the state the previous one left.
    for (const auto& c : cases)
    {
        rig.set(c.id, c.value);
        EXPECT_EQ(c.read(rig.stage), c.expected) << c.what;
    }

    // Ids outside the map and local indices above 7 change nothing.
    rig.set(Chord, 0.0f);
    rig.set(PlayMode, 1.0f);
    const double gate = arp.gate;
    // 0, 22, 24 and 30 are not in the map; Beyond is, but its local index 8 is past 7.
    for (unsigned long id : { 0ul, 22ul, 24ul, 30ul, (unsigned long) Beyond })
        rig.set(id, 3.0f);
    EXPECT_EQ(arp.gate, gate);
    EXPECT_EQ(arp.playModeIndex, 1u);
    EXPECT_EQ(rig.stage.syncMode, 0);
}

TEST(ArpStage, OnlyAChangedValueRebuildsTheSequence)
{
    // The held notes change behind the arpeggiator's back: a parameter set to the value it
    // already has leaves the sequence as it was, a changed one rebuilds it from the new notes.
    Rig rig({ 64, 60, 67 });
    rig.set(PlayMode, 1.0f);
    const auto& arp = rig.stage.arpeggiator;
    // Three groups, one per held note, with chord off.
    ASSERT_EQ(arp.getNumGroups(), 3u);
    // The note is added to the held notes without telling the arpeggiator, so the group count
    // shows whether a rebuild took place.
    rig.held.addNote(72, 100, 0, 0);
    for (unsigned long id : { (unsigned long) PlayMode, (unsigned long) OctaveRange, (unsigned long) Chord,
                              (unsigned long) Reverse, (unsigned long) ThereAndBack })
    {
        // 1.2 rounds to 1, the play mode already set, so nothing is rebuilt.
        rig.set(id, id == PlayMode ? 1.2f : 0.0f);
        EXPECT_EQ(arp.getNumGroups(), 3u) << "id " << id;
    }
    // Repeat and gate change here, yet the group count stays 3.
    rig.set(Repeat, 2.0f);
    rig.set(Gate, 20.0f);
    EXPECT_EQ(arp.getNumGroups(), 3u);

    const struct
    {
        unsigned long id;
        float value;
        size_t groups;
        uint32_t firstNote;
    } changes[] = {
        { PlayMode, 2.0f, 4, 72 },    { OctaveRange, 1.0f, 8, 84 }, { Chord, 1.0f, 2, 72 },
        { Reverse, 1.0f, 2, 72 },     { ThereAndBack, 1.0f, 2, 72 }, { Chord, 0.0f, 14, 84 },
    };
    for (const auto& c : changes)
    {
        rig.set(c.id, c.value);
        EXPECT_EQ(arp.getNumGroups(), c.groups) << "id " << c.id;
        EXPECT_EQ(arp.getGroup(0)[0].note, c.firstNote) << "id " << c.id;
    }
}

TEST(ArpStage, ChanceAndSwingBlocks)
{
    for (float chance : { 50.0f, 150.0f, -10.0f })
    {
        // One note at a 1 ms rate and gate 0 makes each step a chance to start it.
        Rig rig({ 60 });
        rig.freeRate = 1.0f;
        rig.set(Gate, 0.0f);
        rig.chance = chance;
        // 88000 samples give about 1995 steps; the share is taken against 2000.
        rig.run(2000 * 44);
        const double share = rig.started().size() / 2000.0;
        // Above 100 every step plays; below 0 the expected share is 1/1001, and at 50 it is
        // 501/1001.
        const double expected = chance > 100.0f ? 1.0 : chance < 0.0f ? 1.0 / 1001.0 : 501.0 / 1001.0;
        EXPECT_NEAR(share, expected, chance == 50.0f ? 0.05 : 0.005) << chance;
        // The stored chance is the block's value clamped to 0 through 100.
        EXPECT_EQ(rig.stage.arpeggiator.chance, std::clamp((double) chance, 0.0, 100.0));
    }

    const struct
    {
        float swing;
        std::vector<int64_t> onsets;
    } cases[] = {
        { 50.0f, { 0, 11025, 22050, 33075, 44100 } },
        { 75.0f, { 0, 16537, 22049, 38586, 44098 } },
        { 25.0f, { 0, 5512, 22049, 27561, 44098, 49610 } },
        { 250.0f, { 0, 22050, 22051, 44101, 44102 } }, // held to a full swing
    };
    for (const auto& c : cases)
    {
        Rig rig({ 60, 64 });
        rig.swing = c.swing;
        rig.run(50000);
        EXPECT_EQ(rig.onsets(), c.onsets) << "swing " << c.swing;
    }
}

TEST(ArpStage, RatesAndTempoGuards)
{
    {
        // Without a sync-ratio block the tempo step is a whole note.
        Rig rig({ 60 });
        // With no ratio block, one step per four quarters is 88200 samples.
        rig.withRatio = false;
        rig.set(SyncMode, 1.0f);
        rig.run(200000, 4096);
        EXPECT_EQ(rig.stage.clock.stepsPerQuarter, 0.25);
        EXPECT_EQ(rig.onsets(), (std::vector<int64_t> { 0, 88200, 176400 }));
    }
    {
        // A ratio or free rate that is not a positive number keeps the last one that was.
        Rig rig({ 60 });
        rig.set(SyncMode, 1.0f);
        rig.run(100);
        // Each bad value keeps the 1/16 ratio, 4 steps per quarter; the free rate shows 125 ms,
        // which is 1/16 at 120 BPM.
        for (float bad : { 0.0f, -0.25f, NAN, INFINITY })
        {
            rig.syncRatio = bad;
            rig.freeRate = bad;
            rig.run(100);
            EXPECT_EQ(rig.stage.clock.stepsPerQuarter, 4.0) << bad;
            EXPECT_EQ(rig.stage.clock.rate, 125.0f) << bad;
        }
        // Back in free mode the rate is the last valid free rate, 250 ms, and steps come 11025
        // samples apart.
        rig.set(SyncMode, 0.0f);
        rig.run(100);
        EXPECT_EQ(rig.stage.clock.rate, 250.0f);
        // Ends the run at 22050 samples in all, so only the onsets at 0 and 11025 fall inside it.
        rig.run(22050 - 600);
        EXPECT_EQ(rig.onsets(), (std::vector<int64_t> { 0, 11025 }));
    }
    {
        // A host reporting a tempo of 0 or below keeps the last valid one (120 at start).
        Rig rig({ 60 });
        rig.set(SyncMode, 1.0f);
        for (double bpm : { 0.0, -90.0, (double) NAN })
        {
            // Not a number is rejected along with 0 and negative tempos; the stage, arpeggiator
            // and clock all keep 120.
            rig.stage.updateContext({ bpm, 4.0, 4 }, {});
            EXPECT_EQ(rig.stage.tempo, 120.0);
            EXPECT_EQ(rig.stage.arpeggiator.tempo, 120.0);
            EXPECT_EQ(rig.stage.clock.tempo, 120.0);
        }
        rig.bpm = 90.0;
        rig.run(10);
        // After one call at 90 BPM the host reports 0, which is ignored, so 90 stays in force.
        rig.bpm = 0.0;
        rig.run(22050 - 10);
        EXPECT_EQ(rig.stage.tempo, 90.0);
        // At 90 BPM a quarter is 29400 samples and a 1/16 step is 7350.
        EXPECT_EQ(rig.onsets(), (std::vector<int64_t> { 0, 7350, 14700 }));
    }
}

TEST(ArpStage, DisabledStageKeepsItsClockButPlaysNothing)
{
    Rig rig({ 60 });
    rig.stage.enabled = false;
    rig.run(30000);
    EXPECT_TRUE(rig.events.empty());
    // The free clock at 250 ms wraps every 11025 samples, so after 30000 samples it stands at
    // 30000 - 22050 = 7950.
    EXPECT_EQ(rig.stage.clock.sampleCounter, 30000 - 2 * 11025) << "the free clock ran on";
}

TEST(ArpStage, AudioThreadCallsDoNotAllocate)
{
    Rig rig({ 60, 62, 64, 65, 67, 69, 71, 72 }, allModes);
    rig.chance = 80.0f;
    rig.swing = 60.0f;
    // Reserved before counting starts so the Rig's own recording does not count as an allocation.
    rig.events.reserve(100000);
    AllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        // block % 26 reaches every mode in allModes; the other settings change in differing cycles
        // so the stage is rebuilt often.
        rig.set(PlayMode, (float) (block % 26));
        rig.set(OctaveRange, (float) (block % 4));
        rig.set(SyncMode, (float) (block % 3));
        rig.set(Chord, (float) (block % 5 == 0));
        rig.set(Reverse, (float) (block % 2));
        rig.set(ThereAndBack, (float) (block % 3 == 1));
        rig.set(Repeat, (float) (block % 3));
        rig.set(Gate, 30.0f + (float) block);
        // Odd blocks pass a zero ratio, which the stage has to reject.
        rig.syncRatio = block % 2 == 0 ? 1.0f / 64.0f : 0.0f;
        rig.playing = block % 7 != 3;
        // Every ninth block starting at block 4 reports a tempo of 0.
        rig.bpm = block % 9 == 4 ? 0.0 : 200.0;
        // Host blocks of 4096 cut into calls of 512, as the first test does.
        rig.run(4096, 4096, 512);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(rig.events.size(), 100u);
}
