/*
 * Exercises the arpeggiator by driving it the way its stage does. Held notes sit in a NotesState,
 * and a clock buffer written by hand carries the pulse values. Rig renders that buffer block by
 * block and collects every note-on and note-off from the output at an absolute sample position.
 * Most tests set public fields of Arpeggiator before a run and compare the resulting event stream.
 * A few call process directly and inspect NotesStateArpeggiatorOut or the allocation count.
 */
#include "dsp/Common/ProcessBlock/Sync/Arpeggiator.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using namespace KrelixDSP;
namespace P = ArpeggiatorPlayModes;

namespace
{
// One collected output entry: a note-on when velocity is above 0, otherwise a note-off.
struct Event
{
    bool on;
    uint32_t note;
    uint32_t velocity;
    int64_t at; // absolute sample
    // Order stamp copied from the output entry; only the direct output tests look at it.
    int64_t order;
    bool operator==(const Event& o) const
    {
        // Order is not compared, so the 0 written in the expected lists never matters.
        return on == o.on && note == o.note && velocity == o.velocity && at == o.at;
    }
};

std::ostream& operator<<(std::ostream& s, const Event& e)
{
    // Printed by gtest on a mismatch, for example "on 60 v90 @0".
    return s << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.at;
}

// Held notes, an arpeggiator over them and a clock written by hand, rendered block by block the
// way the stage drives it; events are collected at absolute sample positions.
struct Rig
{
    NotesState held;
    Arpeggiator arp;
    // Sized for blocks up to 4096 samples, the largest block any test passes to run.
    std::vector<float> clockBlock = std::vector<float>(4096, 0.0f);
    std::vector<float> resetBlock = std::vector<float>(4096, 0.0f);
    std::vector<Event> events;
    // Absolute sample at the start of the next block; run advances it, so consecutive runs
    // continue one timeline.
    int64_t now = 0;

    // Every held note gets velocity 90, which is why the expected note-ons carry 90 unless a
    // velocity option changes it.
    explicit Rig(std::vector<uint32_t> notes, ArpeggiatorPlayMode mode = P::Up, double sampleRate = 44100.0)
        : arp(ArpeggiatorPlayModeList { mode })
    {
        arp.init(1, sampleRate);
        for (uint32_t n : notes)
            held.addNote(n, 90, 0, 0);
        // Called after the notes are added: notes that arrive without this call find no sequence
        // (see the stale case below).
        arp.setNotesState(&held);
        startPhrase();
    }

    // What the kernel does when the first key of a phrase goes down: the next pulse plays step 0.
    void startPhrase()
    {
        arp.stepPosition = 0;
        arp.cycleCount = 0;
        arp.done = false;
        // NotesChangingMidSequence checks that a pulse finding no held notes leaves this value at
        // 99.
        arp.pulseCounter = 99;
    }

    // Renders `total` samples with clock values at absolute positions.
    void run(int64_t total, const std::map<int64_t, float>& clock, unsigned long blockSize = 512,
             const std::vector<int64_t>& resets = {})
    {
        for (int64_t end = now + total; now < end;)
        {
            // The last block may be short: 40000 samples in 4096-sample blocks give nine full
            // blocks and one of 3136.
            const auto n = (unsigned long) std::min<int64_t>((int64_t) blockSize, end - now);
            // Both buffers are cleared whole each block, because process may write into the clock
            // block (failed chance pulses are zeroed) and old values must not leak into the next
            // block.
            std::fill(clockBlock.begin(), clockBlock.end(), 0.0f);
            std::fill(resetBlock.begin(), resetBlock.end(), 0.0f);
            // lower_bound(now) picks the pulses in [now, now + n) and writes each at its offset
            // within the block.
            for (auto it = clock.lower_bound(now); it != clock.end() && it->first < now + (int64_t) n; ++it)
                clockBlock[(size_t) (it->first - now)] = it->second;
            for (int64_t r : resets)
                if (r >= now && r < now + (int64_t) n)
                    resetBlock[(size_t) (r - now)] = 1.0f;
            // A null reset pointer is passed when the test gives no resets.
            arp.process(clockBlock.data(), n, 0, resets.empty() ? nullptr : resetBlock.data());
            for (const Note& e : arp.output.getNotes())
                events.push_back({ e.velocity > 0, e.note, e.velocity, now + e.offset, e.order });
            // Empties the output entries; without this call the same events would be collected
            // again in the next block.
            arp.output.notesProcessed();
            now += (int64_t) n;
        }
    }

    std::vector<uint32_t> notesStarted() const
    {
        std::vector<uint32_t> v;
        for (const auto& e : events)
            if (e.on)
                v.push_back(e.note);
        return v;
    }

    std::vector<uint32_t> velocities() const
    {
        std::vector<uint32_t> v;
        for (const auto& e : events)
            if (e.on)
                v.push_back(e.velocity);
        return v;
    }
};

// For example pulsesEvery(1000, 3, 2000) gives pulses at 2000, 3000 and 4000.
std::map<int64_t, float> pulsesEvery(int64_t period, int count, int64_t first = 0)
{
    std::map<int64_t, float> m;
    for (int i = 0; i < count; ++i)
        m[first + i * period] = 1.0f;
    return m;
}
} // namespace

TEST(Arpeggiator, StepAndGatePositionsWhateverTheBlockSize)
{
    // Free rate 250 ms at 44.1 kHz with gate 0.5: a step is 11025 samples and a note ends 5512
    // samples after it starts, also when start and end fall into different blocks.
    const std::vector<Event> expected {
        { true, 60, 90, 0, 0 },      { false, 60, 0, 5512, 0 },  { true, 64, 90, 11025, 0 },
        { false, 64, 0, 16537, 0 },  { true, 67, 90, 22050, 0 }, { false, 67, 0, 27562, 0 },
        { true, 60, 90, 33075, 0 },  { false, 60, 0, 38587, 0 },
    };
    // Block sizes from 1 to 4096 must give identical events; the held order 64, 60, 67 plays in Up
    // mode as 60, 64, 67 and then wraps to 60.
    for (unsigned long blockSize : { 1ul, 64ul, 441ul, 4096ul })
    {
        Rig rig({ 64, 60, 67 });
        rig.run(40000, pulsesEvery(11025, 4), blockSize);
        EXPECT_EQ(rig.events, expected) << "block size " << blockSize;
        EXPECT_EQ(rig.arp.stepLength, 11025u);
    }
}

// Step length is rate ms × sample rate / 1000 when free (20 ms gives 882), or a quarter's samples
// / steps per quarter when synced (22050 / 4 = 5512.5 gives 5512). Every noteLength fits
// ceil(stepLength × gate) − 1: 12000 × 0.5 gives 5999, 11025 × 0.01 gives 110.
TEST(Arpeggiator, NoteLengthFromRateTempoAndGate)
{
    const struct
    {
        bool sync;
        double tempo, sampleRate, stepsPerQuarter, gate;
        float rate;
        uint64_t stepLength;
        int64_t noteLength;
    } cases[] = {
        { false, 120, 44100, 4, 0.5, 250, 11025, 5512 },
        { false, 120, 44100, 4, 0.01, 250, 11025, 110 },
        { false, 120, 44100, 4, 0.25, 250, 11025, 2756 },
        { false, 120, 48000, 4, 0.5, 250, 12000, 5999 },
        { false, 120, 44100, 4, 0.5, 20, 882, 440 },
        { true, 120, 44100, 4, 0.5, 250, 5512, 2755 },
        { true, 90, 44100, 4, 0.5, 250, 7350, 3674 },
        { true, 120, 44100, 0.25, 0.5, 250, 88200, 44099 },
    };
    for (const auto& c : cases)
    {
        Rig rig({ 60 }, P::Up, c.sampleRate);
        rig.arp.sync = c.sync;
        rig.arp.updateContext({ c.tempo, 4.0, 4 }, {});
        rig.arp.stepsPerQuarter = c.stepsPerQuarter;
        rig.arp.gate = c.gate;
        rig.arp.rate = c.rate;
        // A single pulse at 100 in a 100000-sample run, so even the 44099-sample note ends inside
        // it and exactly one on and one off are collected.
        rig.run(100000, { { 100, 1.0f } }, 4096);
        EXPECT_EQ(rig.arp.stepLength, c.stepLength) << c.tempo << " " << c.gate;
        ASSERT_EQ(rig.events.size(), 2u);
        EXPECT_EQ(rig.events[1].at - rig.events[0].at, c.noteLength) << c.tempo << " " << c.gate;
    }
}

// Zero, negative and NaN tempos are ignored. At 90 BPM a sixteenth is 29400 / 4 = 7350 samples,
// and the note from the pulse at 0 ends at 3674.
TEST(Arpeggiator, TempoOfZeroOrBelowKeepsTheLastValidTempo)
{
    Rig rig({ 60 });
    rig.arp.sync = true;
    for (double bpm : { 0.0, -10.0, std::nan("") })
        rig.arp.updateContext({ bpm, 4.0, 4 }, {});
    EXPECT_EQ(rig.arp.tempo, 120.0) << "120 until a valid tempo arrives";
    rig.arp.updateContext({ 90.0, 4.0, 4 }, {});
    rig.arp.updateContext({ 0.0, 4.0, 4 }, {});
    EXPECT_EQ(rig.arp.tempo, 90.0);
    rig.run(20000, { { 0, 1.0f } });
    EXPECT_EQ(rig.arp.stepLength, 7350u);
    ASSERT_EQ(rig.events.size(), 2u);
    EXPECT_EQ(rig.events[1].at, 3674);

    // Step lengths that make no sense (no steps per quarter, a negative rate) are 0, not an
    // undefined conversion: the note ends on the sample it starts.
    for (double spq : { 0.0, -4.0 })
    {
        Rig r({ 60 });
        r.arp.sync = true;
        r.arp.stepsPerQuarter = spq;
        r.run(1000, { { 10, 1.0f } });
        // Zero steps per quarter yields the large fixed length the test expects; a negative count
        // yields 0.
        EXPECT_EQ(r.arp.stepLength, spq == 0.0 ? 9000000000000000ull : 0ull) << spq;
    }
    Rig negative({ 60 });
    negative.arp.rate = -250.0f;
    negative.run(1000, { { 10, 1.0f } });
    EXPECT_EQ(negative.arp.stepLength, 0u);
    ASSERT_EQ(negative.events.size(), 2u);
    // With a step length of 0 the note-off lands on the pulse sample itself.
    EXPECT_EQ(negative.events[1].at, 10);
}

// Repeats of 0 and 1 both play each step once; 2 and 3 play each held note that many pulses in a
// row.
TEST(Arpeggiator, StepRepeats)
{
    const struct
    {
        int repeats;
        std::vector<uint32_t> started;
    } cases[] = {
        { 0, { 60, 64, 67, 60, 64, 67 } },
        { 1, { 60, 64, 67, 60, 64, 67 } },
        { 2, { 60, 60, 64, 64, 67, 67 } },
        { 3, { 60, 60, 60, 64, 64, 64 } },
    };
    for (const auto& c : cases)
    {
        Rig rig({ 67, 64, 60 });
        rig.arp.stepRepeats = c.repeats;
        rig.run(6 * 1000, pulsesEvery(1000, 6));
        EXPECT_EQ(rig.notesStarted(), c.started) << c.repeats;
    }

    // A repeated step ends its own previous note where the repeat starts.
    Rig rig({ 60 });
    rig.arp.stepRepeats = 2;
    // With gate 4 the first note would outlast its step, so its only note-off is the one the
    // repeat at 1000 produces.
    rig.arp.gate = 4.0;
    rig.run(3000, pulsesEvery(1000, 2));
    const std::vector<Event> expected { { true, 60, 90, 0, 0 }, { false, 60, 0, 1000, 0 }, { true, 60, 90, 1000, 0 } };
    EXPECT_EQ(rig.events, expected);
}

TEST(Arpeggiator, MuteChanceAndRepeatCycles)
{
    {
        // A pulse of exactly 0.5 advances silently.
        Rig rig({ 67, 64, 60 });
        // Pulse values: 1.0 at 0 plays 60, the mute value at 1000 skips 64 silently, 2000 plays
        // 67, and 0.7 at 3000 still plays 60.
        rig.run(4000, { { 0, 1.0f }, { 1000, Arpeggiator::kMuteValue }, { 2000, 1.0f }, { 3000, 0.7f } });
        EXPECT_EQ(rig.notesStarted(), (std::vector<uint32_t> { 60, 67, 60 }));
    }
    {
        // With chance 0 a pulse passes only when a draw % 1001 is 0; failed pulses are cleared
        // in the clock block.
        Rig rig({ 60 });
        rig.arp.chance = 0.0;
        int cleared = 0;
        // Every sample of each 1000-sample block is 1.0, so 20000 chances are drawn. About 20
        // should pass: fewer than 70 may pass, and at least one must.
        for (int block = 0; block < 20; ++block)
        {
            std::fill(rig.clockBlock.begin(), rig.clockBlock.end(), 1.0f);
            rig.arp.process(rig.clockBlock.data(), 1000, 0, nullptr);
            cleared += (int) std::count(rig.clockBlock.begin(), rig.clockBlock.begin() + 1000, 0.0f);
            rig.arp.output.notesProcessed();
        }
        EXPECT_GT(cleared, 20000 - 70);
        EXPECT_LT(cleared, 20000);
    }
    {
        Rig rig({ 60 });
        rig.arp.chance = 50.0;
        // The tiny gate ends each note before the next pulse 10 samples later.
        rig.arp.gate = 0.0001;
        rig.run(40000, pulsesEvery(10, 4000));
        const double share = (double) rig.notesStarted().size() / 4000.0;
        EXPECT_NEAR(share, 0.5, 0.05);
    }
    {
        // A failed pulse can still advance the sequence silently.
        Rig rig({ 67, 64, 60 });
        rig.arp.chance = 0.0;
        rig.arp.advanceOnFailedChance = true;
        // Both pulses fail (one in 1001 could pass) yet advance past 60 and 64, so the first pulse
        // with chance 100 plays the third step, 67.
        rig.run(2000, pulsesEvery(1000, 2));
        rig.arp.chance = 100.0;
        rig.run(1000, { { 2000, 1.0f } });
        ASSERT_FALSE(rig.notesStarted().empty());
        EXPECT_EQ(rig.notesStarted().back(), 67u);
    }
    {
        // After two passes the arpeggiator falls silent, until a reset pulse.
        Rig rig({ 67, 64, 60 });
        // Two passes of three notes use six of the ten pulses; the remaining four play nothing and
        // done is set.
        rig.arp.repeatCycles = 2;
        rig.run(10000, pulsesEvery(1000, 10), 512, {});
        EXPECT_EQ(rig.notesStarted(), (std::vector<uint32_t> { 60, 64, 67, 60, 64, 67 }));
        EXPECT_TRUE(rig.arp.done);
        // The reset at 10000 coincides with a pulse, so the seventh note-on is step 0 (60) and the
        // pulse at 11000 adds an eighth.
        rig.run(2000, pulsesEvery(1000, 2, 10000), 512, { 10000 });
        EXPECT_EQ(rig.notesStarted().size(), 8u);
        EXPECT_EQ(rig.notesStarted()[6], 60u) << "a reset restarts at step 0";
    }
}

// The fixed value is a share of 127 (50 gives 64) with a floor of 1. Spread 50 moves the outer
// notes 32 away from the held 90; spread 100 reaches 27 below and clamps the top at 127; a
// negative spread reverses the order.
TEST(Arpeggiator, Velocities)
{
    const struct
    {
        const char* name;
        bool fixed;
        double fixedValue;
        float spread;
        std::vector<uint32_t> expected;
    } cases[] = {
        { "held velocity", false, 100, 0, { 90, 90, 90 } },
        { "fixed 100", true, 100, 0, { 127, 127, 127 } },
        { "fixed 50", true, 50, 0, { 64, 64, 64 } },
        { "fixed 0", true, 0, 0, { 1, 1, 1 } },
        { "spread 50", false, 100, 50, { 122, 90, 58 } },
        { "spread 100 clamps", false, 100, 100, { 127, 90, 27 } },
        { "spread -100", false, 100, -100, { 27, 90, 127 } },
    };
    for (const auto& c : cases)
    {
        // Three notes per step, so one pulse plays the whole spread.
        Rig rig({ 60, 64, 67 });
        rig.arp.notesPerStep = 3;
        rig.arp.fixedVelocity = c.fixed;
        rig.arp.fixedVelocityValue = c.fixedValue;
        rig.arp.velocitySpread = c.spread;
        rig.run(100, { { 0, 1.0f } });
        EXPECT_EQ(rig.velocities(), c.expected) << c.name;
    }

    // A fixed-velocity buffer is read at the pulse's sample.
    Rig buffered({ 60 });
    std::vector<float> fixed(4096, 100.0f);
    // Only sample 37 holds 25, so a velocity of 32 proves the buffer is read at the pulse rather
    // than at the block start, where 100 would give 127.
    fixed[37] = 25.0f;
    buffered.arp.fixedVelocity = true;
    buffered.arp.fixedVelocityBuffer = fixed.data();
    buffered.run(100, { { 37, 1.0f } }, 4096);
    EXPECT_EQ(buffered.velocities(), std::vector<uint32_t> { 32 });

    // Random velocity: nearest(10 x 1.27) = 13 either side of the held velocity.
    Rig random({ 60 });
    random.arp.velocityRandom = 10.0;
    random.arp.gate = 0.0001;
    // 3000 pulses are enough to reach both ends of the range, while the mean stays near the held
    // velocity.
    random.run(30000, pulsesEvery(10, 3000));
    const auto v = random.velocities();
    ASSERT_EQ(v.size(), 3000u);
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), 77u);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 103u);
    double mean = 0;
    for (uint32_t x : v)
        mean += x;
    EXPECT_NEAR(mean / (double) v.size(), 90.0, 1.0);
}

// The six held notes are indices 0 to 5. Spacing 2 gives indices 0 and 2 (60, 64). An increment of
// 3 starts step 1 at index 3, and 3, 5, 7 wrap to 65, 69, 62 or, folding, mirror 7 to index 4
// (67). Offset 1 with stride 2 gives indices 1, 3, 5.
TEST(Arpeggiator, StepsWithSeveralNotes)
{
    const struct
    {
        const char* name;
        int notesPerStep, noteSpacing, fold, indexOffset, stepIncrement;
        std::vector<std::vector<uint32_t>> steps; // note-ons per pulse
    } cases[] = {
        { "one note", 1, 1, 0, 0, 1, { { 60 }, { 62 }, { 64 } } },
        { "two apart", 2, 2, 0, 0, 1, { { 60, 64 }, { 62, 65 }, { 64, 67 } } },
        { "wrapping", 3, 2, 0, 0, 3, { { 60, 64, 67 }, { 65, 69, 62 }, { 60, 64, 67 } } },
        { "folding", 3, 2, 1, 0, 3, { { 60, 64, 67 }, { 65, 69, 67 }, { 60, 64, 67 } } },
        { "offset and stride", 1, 1, 0, 1, 2, { { 62 }, { 65 }, { 69 } } },
        { "more notes than groups", 9, 1, 0, 0, 1, { { 60, 62, 64, 65, 67, 69 }, { 62, 64, 65, 67, 69, 60 } } },
    };
    for (const auto& c : cases)
    {
        Rig rig({ 60, 62, 64, 65, 67, 69 });
        rig.arp.notesPerStep = c.notesPerStep;
        rig.arp.noteSpacing = c.noteSpacing;
        rig.arp.foldExtraNotes = c.fold;
        rig.arp.indexOffset = c.indexOffset;
        rig.arp.stepIncrement = c.stepIncrement;
        // Notes end long before the next pulse, so each note-on is bucketed under the pulse that
        // started it.
        rig.arp.gate = 0.001;
        rig.run((int64_t) c.steps.size() * 1000, pulsesEvery(1000, (int) c.steps.size()));
        std::vector<std::vector<uint32_t>> steps(c.steps.size());
        for (const auto& e : rig.events)
            if (e.on)
                steps[(size_t) (e.at / 1000)].push_back(e.note);
        EXPECT_EQ(steps, c.steps) << c.name;
    }

    // Chord mode plays every note at once; notes per step plays no part.
    Rig chord({ 64, 60 });
    chord.arp.chord = true;
    chord.arp.notesPerStep = 4;
    chord.arp.octaveRange = 1;
    // The sequence is rebuilt explicitly after chord and octave range change; the two pulses then
    // yield these four note-ons in this order.
    chord.arp.computeArpNotes();
    chord.run(2000, pulsesEvery(1000, 2));
    EXPECT_EQ(chord.notesStarted(), (std::vector<uint32_t> { 60, 64, 72, 76 }));

    // Bass octaves and transpose reach the output notes.
    Rig bass({ 64, 60 });
    bass.arp.bassOctaves = 1;
    bass.arp.transpose = 2;
    // Rebuilds after the fields change. The lowest note 60 transposed by 2 gives 62, and the bass
    // note an octave below gives 50.
    bass.arp.setNotesState(&bass.held);
    bass.run(1000, { { 0, 1.0f } });
    EXPECT_EQ(bass.notesStarted(), (std::vector<uint32_t> { 62, 50 }));
}

// Without extra notes an index wraps modulo n (7 gives 1, −1 gives 5), as it also does with extra
// notes and fold 0. With extra notes and fold 1 it mirrors at the ends: 6 gives 5, 8 gives 3, 13
// gives 1. A count of zero or below always gives 0.
TEST(Arpeggiator, ClampIndex)
{
    Arpeggiator arp(false);
    const struct
    {
        int64_t a, n;
        bool extra;
        int fold, expected;
    } cases[] = {
        { 0, 6, false, 0, 0 },  { 7, 6, false, 0, 1 },  { -1, 6, false, 0, 5 }, { -7, 6, true, 0, 5 },
        { 6, 6, true, 1, 5 },   { 8, 6, true, 1, 3 },   { 13, 6, true, 1, 1 },  { -8, 6, true, 1, 3 },
        { 8, 6, false, 1, 2 },  { 5, 0, false, 0, 0 },  { 5, 0, true, 1, 0 },   { 3, -2, true, 1, 0 },
    };
    for (const auto& c : cases)
    {
        arp.foldExtraNotes = c.fold;
        EXPECT_EQ(arp.clampIndex(c.a, c.n, c.extra), c.expected) << c.a << " " << c.n << " " << c.extra << " " << c.fold;
    }
}

TEST(Arpeggiator, RandomModesByDistribution)
{
    {
        // Each of three notes should take about a third of 3000 pulses.
        Rig rig({ 60, 64, 67 }, P::Random);
        rig.arp.gate = 0.0001;
        rig.run(30000, pulsesEvery(10, 3000));
        std::map<uint32_t, int> counts;
        for (uint32_t n : rig.notesStarted())
            ++counts[n];
        ASSERT_EQ(counts.size(), 3u);
        for (const auto& [note, count] : counts)
            EXPECT_NEAR(count / 3000.0, 1.0 / 3.0, 0.05) << note;
    }
    for (bool reshuffled : { true, false })
    {
        // Every pass plays each note once; "Random Other" reshuffles between passes, "Random
        // Once" keeps its order until the notes change.
        Rig rig({ 60, 62, 64, 65, 67, 69 }, reshuffled ? P::RandomOther : P::RandomOnce);
        rig.arp.gate = 0.001;
        // 180 pulses make 30 passes of six notes, each sorted and checked to hold every note once.
        rig.run(180 * 100, pulsesEvery(100, 180));
        const auto started = rig.notesStarted();
        ASSERT_EQ(started.size(), 180u);
        std::vector<std::vector<uint32_t>> passes;
        for (size_t p = 0; p < 30; ++p)
        {
            std::vector<uint32_t> pass(started.begin() + (long) p * 6, started.begin() + (long) p * 6 + 6);
            passes.push_back(pass);
            std::sort(pass.begin(), pass.end());
            EXPECT_EQ(pass, (std::vector<uint32_t> { 60, 62, 64, 65, 67, 69 })) << p;
        }
        // Passes are kept unsorted, so equal passes mean an unchanged order.
        const bool allSame = std::all_of(passes.begin(), passes.end(), [&](const auto& p) { return p == passes[0]; });
        EXPECT_EQ(allSame, !reshuffled);
    }
}

TEST(Arpeggiator, NotesChangingMidSequenceContinueFromThePosition)
{
    Rig rig({ 67, 64, 60 });
    rig.run(2000, pulsesEvery(1000, 2));
    // 72 is added after 60 and 64 have played; the sequence continues at step 2 (67), then plays
    // 72, then wraps to 60.
    rig.held.addNote(72, 90, 0, 0);
    rig.arp.setNotesState(&rig.held);
    rig.run(3000, pulsesEvery(1000, 3, 2000));
    EXPECT_EQ(rig.notesStarted(), (std::vector<uint32_t> { 60, 64, 67, 72, 60 }));

    // Notes that arrive without a rebuild find no sequence: the pulse plays nothing.
    Rig stale({});
    stale.held.addNote(60, 90, 0, 0);
    stale.run(1000, { { 0, 1.0f } });
    EXPECT_TRUE(stale.events.empty());
    stale.arp.setNotesState(&stale.held);
    stale.run(1000, { { 1000, 1.0f } });
    EXPECT_EQ(stale.notesStarted(), std::vector<uint32_t> { 60 });

    // Without held notes a pulse changes nothing.
    Rig empty({});
    empty.run(1000, { { 0, 1.0f } });
    // The counter still holds the value startPhrase set.
    EXPECT_EQ(empty.arp.pulseCounter, 99);
}

TEST(Arpeggiator, ClockGateEndsNotesAtMinusOne)
{
    Rig rig({ 64, 60 });
    // With the clock gate, notes ignore the gate length and both sound until the −1 value, where
    // they end on the same sample.
    rig.arp.clockGate = true;
    rig.run(30000, { { 0, 1.0f }, { 100, 1.0f }, { 20000, -1.0f } });
    const std::vector<Event> expected {
        { true, 60, 90, 0, 0 }, { true, 64, 90, 100, 0 }, { false, 60, 0, 20000, 0 }, { false, 64, 0, 20000, 0 },
    };
    EXPECT_EQ(rig.events, expected);
    EXPECT_TRUE(rig.arp.getSounding().empty());
}

TEST(Arpeggiator, NoteOffsInLaterBlocksCarryTheirOwnOffsetAndStamp)
{
    // A note starting at sample 300 of a 512-sample block ends 5512 samples later, at offset 180
    // of block 11: the note-off entry there names that offset and the note-on's stamp, never the
    // note-on's offset 300.
    Rig rig({ 60 });
    rig.run(512, { { 300, 1.0f } });
    ASSERT_EQ(rig.events.size(), 1u);
    const int64_t stamp = rig.events[0].order;

    for (int block = 1; block < 11; ++block)
    {
        rig.run(512, {});
        ASSERT_EQ(rig.events.size(), 1u) << "still sounding in block " << block;
    }
    std::vector<float> silence(512, 0.0f);
    // Called directly, without Rig collecting, so the output entries of block 11 can be inspected
    // before notesProcessed.
    rig.arp.process(silence.data(), 512, 0, nullptr);
    const auto& out = rig.arp.output;
    ASSERT_EQ(out.getNotes().size(), 1u);
    EXPECT_EQ(out.getNotes()[0].velocity, 0u);
    EXPECT_EQ(out.getNotes()[0].offset, 180);
    EXPECT_EQ(out.getNotes()[0].order, stamp);
    // A stamp of 0 matches as well as the exact stamp; a later stamp or another note number finds
    // nothing and gives −1.
    EXPECT_EQ(out.noteOffOffset(60, stamp), 180);
    EXPECT_EQ(out.noteOffOffset(60, 0), 180);
    EXPECT_EQ(out.noteOffOffset(60, stamp + 1), -1);
    EXPECT_EQ(out.noteOffOffset(61, 0), -1);
    EXPECT_TRUE(out.hasChanged());
    EXPECT_TRUE(out.getHeld().empty()) << "a note-off does not count as held";
}

TEST(Arpeggiator, OutputStateNoteOffsAndProcessing)
{
    // In one block: the note-off takes the stamp of the last entry of its number and velocity 0.
    NotesStateArpeggiatorOut out;
    // A note-off takes the stamp of the last entry with its number; with no such entry its stamp
    // is 0, and the negative offset −3 comes out as 0.
    out.addNote(60, 100, 2, 10);
    out.addNote(64, 100, 2, 10);
    out.addNoteOff(60, 2, 500, 0.5f, 0.25f);
    out.addNoteOff(67, 2, -3, 0.0f, 0.0f);
    const auto& n = out.getNotes();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[2].velocity, 0u);
    EXPECT_EQ(n[2].order, n[0].order);
    EXPECT_EQ(n[2].offset, 500);
    EXPECT_FLOAT_EQ(n[2].keyTrack, 0.5f);
    EXPECT_FLOAT_EQ(n[2].value, 0.25f);
    EXPECT_EQ(n[3].order, 0) << "no entry of that number";
    EXPECT_EQ(n[3].offset, 0);
    out.notesProcessed();
    EXPECT_TRUE(out.getNotes().empty());
    EXPECT_FALSE(out.hasChanged());

    // Without clearAll only the numbers that got a note-off leave at notesProcessed.
    out.clearAll = false;
    out.addNote(60, 100, 0, 0);
    out.addNote(64, 100, 0, 0);
    out.addNoteOff(60, 0, 5, 0, 0);
    out.addNoteOff(60, 0, 6, 0, 0);
    out.notesProcessed();
    ASSERT_EQ(out.getNotes().size(), 1u);
    EXPECT_EQ(out.getNotes()[0].note, 64u);
    out.notesProcessed();
    EXPECT_EQ(out.getNotes().size(), 1u) << "the pending note-offs were used up";
}

TEST(Arpeggiator, SetNotesStatePassesTheCurvesOn)
{
    NotesState held;
    float keyCurve = 0.5f;
    held.setKeyTrackCurve(&keyCurve);
    // The key-track curve pointer is handed to the output unchanged, and note values come from
    // this callback (0.75).
    held.setNoteValueCallback([](int) { return 0.75f; });
    held.addNote(90, 100, 0, 0);
    Arpeggiator arp(false);
    arp.init(1, 44100.0);
    arp.setNotesState(&held);
    EXPECT_EQ(arp.output.getKeyTrackCurve(), &keyCurve);
    // Set by hand, as Rig's startPhrase does, so the first pulse plays step 0.
    arp.pulseCounter = 99;
    std::vector<float> clock(16, 0.0f);
    clock[0] = 1.0f;
    arp.process(clock.data(), clock.size(), 0, nullptr);
    ASSERT_EQ(arp.output.getNotes().size(), 1u);
    EXPECT_FLOAT_EQ(arp.output.getNotes()[0].keyTrack, 0.25f);
    EXPECT_FLOAT_EQ(arp.output.getNotes()[0].value, 0.75f);
}

TEST(Arpeggiator, AudioThreadCallsDoNotAllocate)
{
    // Worst cases: every note held in many octaves, 128 notes a step (more events a block than
    // the output holds), random orders rebuilt at each pass, notes that never end (more than
    // the sounding list holds), and the held notes changing between blocks.
    const ArpeggiatorPlayModeList modes { P::Up, P::RandomOther, P::Random, P::ConDiverge, P::Gratitude };
    // 128 notes spread over 16 channels, ten octaves and 200 notes a step produce more events per
    // block than the output holds.
    NotesState held;
    for (uint32_t n = 0; n < 128; ++n)
        held.addNote(n, 100, n % 16, 0);
    Arpeggiator arp(modes);
    arp.init(1, 44100.0);
    arp.octaveRange = 10;
    arp.notesPerStep = 200;
    arp.bassOctaves = 1;
    arp.velocityRandom = 50.0;
    arp.velocitySpread = 30.0f;
    arp.stepRepeats = 2;
    arp.setNotesState(&held);
    std::vector<float> clock(4096), reset(4096, 0.0f);
    reset[100] = 1.0f;

    // Counting starts after setup, so only the block loop and the final note-off are measured.
    AllocationCounter counter;
    for (int block = 0; block < 16; ++block)
    {
        // Each block selects one of the five modes, turns chord on in blocks 3 and 10, removes a
        // note in blocks 5 and 15, reports tempo 0 every fourth block, and pulses every 256
        // samples, 16 times a block.
        arp.playModeIndex = (uint32_t) block % 5;
        // Gate 1000 keeps notes sounding through the first eight blocks; 0.01 then ends them
        // quickly.
        arp.gate = block < 8 ? 1000.0 : 0.01;
        arp.chord = block % 7 == 3;
        if (block % 10 == 5)
            held.removeNote((uint32_t) block, true);
        arp.setNotesState(&held);
        for (size_t i = 0; i < clock.size(); ++i)
            clock[i] = i % 256 == 0 ? 1.0f : 0.0f;
        arp.updateContext({ block % 4 == 0 ? 0.0 : 140.0, 4.0, 4 }, {});
        arp.process(clock.data(), 4096, 0, reset.data());
        arp.output.notesProcessed();
    }
    // Ends everything still sounding, so the sounding list must be empty afterwards.
    arp.allNotesOff(0);
    arp.output.notesProcessed();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_TRUE(arp.getSounding().empty());
}
