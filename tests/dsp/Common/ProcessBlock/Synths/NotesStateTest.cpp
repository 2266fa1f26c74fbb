/*
 * Exercises NotesState through its public calls: pressing and releasing keys with and without the
 * sustain pedal, re-strikes, the order stamps shared by every instance, offset clamping, key
 * tracking and note values, channel queries, eviction from a full list and playing without
 * allocation. Each test builds a fresh state, drives a sequence of calls and checks getNotes,
 * getHeld, hasChanged and the last note and channel. The two helpers flatten the note list into
 * plain vectors so a whole list is compared in one assertion.
 */
#include "dsp/Common/ProcessBlock/Synths/NotesState.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace
{
// Note numbers in list order, the order in which entries were added or last re-struck; getHeld is
// expected in ascending number order instead, as the pedal test shows.
std::vector<uint32_t> numbersOf(const NotesState& s)
{
    std::vector<uint32_t> v;
    for (const auto& n : s.getNotes())
        v.push_back(n.note);
    return v;
}

// Sustain flags in list order, so a vector of two flags also shows that a re-strike made a second
// entry.
std::vector<bool> sustainedOf(const NotesState& s)
{
    std::vector<bool> v;
    for (const auto& n : s.getNotes())
        v.push_back(n.sustained);
    return v;
}
} // namespace

TEST(NotesState, SustainAndReStruckKeys)
{
    // Note 60 (velocity 100), pedal down, 60 off, 60 again: an identical re-strike replaces the
    // sustained entry, any other adds a second entry that the pedal's release also removes.
    const struct
    {
        // Velocity and channel of the re-strike; a change in either one stops it from counting as
        // identical.
        uint32_t secondVelocity;
        uint32_t secondChannel;
        // Flags expected for the list after the re-strike, before notesProcessed and pedal-up.
        std::vector<bool> sustainedBeforePedalUp;
        size_t entriesAfterPedalUp;
    } cases[] = {
        { 90, 0, { true, false }, 0 },
        { 100, 1, { true, false }, 0 },
        { 100, 0, { false }, 1 },
    };
    // Velocity 90 on channel 0 leaves the sustained 60 and a new held 60, and pedal-up releases by
    // number, so both go and 0 remain; 100 on channel 0 replaces the sustained entry with a held
    // one, which pedal-up keeps.
    for (const auto& c : cases)
    {
        NotesState s;
        s.addNote(60, 100, 0, 0);
        s.setSustainState(true);
        s.removeNote(60, false);
        EXPECT_EQ(sustainedOf(s), std::vector<bool>({ true }));
        EXPECT_TRUE(s.isHeld(60)) << "a sustained note still counts as held";
        s.addNote(60, c.secondVelocity, c.secondChannel, 0);
        EXPECT_EQ(sustainedOf(s), c.sustainedBeforePedalUp) << c.secondVelocity;

        // Clears the change flag, so hasChanged below reports only what pedal-up did.
        s.notesProcessed();
        s.setSustainState(false);
        EXPECT_EQ(s.getNotes().size(), c.entriesAfterPedalUp) << c.secondVelocity;
        EXPECT_EQ(s.isHeld(60), c.entriesAfterPedalUp > 0);
        EXPECT_EQ(s.hasChanged(), c.entriesAfterPedalUp == 0) << "only a sustained entry makes pedal-up a change";
        EXPECT_EQ(s.getLastNote(), 60u);
    }
}

TEST(NotesState, PedalUpReleasesOnlySustainedNumbersInListOrder)
{
    NotesState s;
    s.setSustainState(true);
    // Only 67 goes to channel 3, which the release at the end reads back.
    for (uint32_t n : { 64u, 60u, 67u, 72u })
        s.addNote(n, 100, n == 67 ? 3u : 0u, 0);
    // With the pedal down these releases only mark 67 and 60 as sustained, so getHeld still lists
    // all four.
    s.removeNote(67, false);
    s.removeNote(60, false);
    EXPECT_EQ(s.getHeld(), (std::vector<uint32_t> { 60, 64, 67, 72 }));

    s.setSustainState(false);
    // Pedal-up removes the two sustained numbers and keeps the remaining entries in the order they
    // were added.
    EXPECT_EQ(numbersOf(s), (std::vector<uint32_t> { 64, 72 }));
    EXPECT_EQ(s.getHeld(), (std::vector<uint32_t> { 64, 72 }));
    EXPECT_FALSE(s.getSustainState());

    // The release that empties the list names the last note and its channel.
    s.removeNote(72, true);
    s.addNote(67, 90, 3, 0);
    // Releasing 64 leaves 67 alone, so only the release of 67 empties the list and sets the last
    // note and channel.
    s.removeNote(64, false);
    s.removeNote(67, false);
    EXPECT_EQ(s.getLastNote(), 67u);
    EXPECT_EQ(s.getLastChannel(), 3u);
}

TEST(NotesState, ForcedReleaseIgnoresThePedal)
{
    NotesState s;
    s.addNote(60, 100, 0, 0);
    s.setSustainState(true);
    // A forced release deletes the entry at once instead of marking it sustained.
    s.removeNote(60, true);
    EXPECT_TRUE(s.getNotes().empty());
    EXPECT_FALSE(s.isHeld(60));
}

TEST(NotesState, ReleasingANoteNotHeldOnlyMarksAChange)
{
    NotesState s;
    s.addNote(64, 100, 0, 0);
    s.notesProcessed();
    // 61 was never added: the list is untouched but the state still reports a change.
    s.removeNote(61, false);
    EXPECT_TRUE(s.hasChanged());
    EXPECT_EQ(numbersOf(s), std::vector<uint32_t> { 64 });
    // No 60 is played here, so 60 is what a new state reports before any release empties its list.
    EXPECT_EQ(s.getLastNote(), 60u) << "untouched until a release empties the list";
}

TEST(NotesState, OrderStampsAreFreshAndIncreasing)
{
    NotesState a, b;
    a.addNote(60, 100, 0, 0);
    b.addNote(61, 100, 0, 0);
    a.addNote(62, 100, 0, 0);
    // The counter is shared, so earlier tests move its start; only the differences between stamps
    // are checked.
    const int64_t first = a.getNotes()[0].order;
    EXPECT_GE(first, 1);
    EXPECT_EQ(b.getNotes()[0].order, first + 1) << "the counter is shared by every instance";
    EXPECT_EQ(a.getNotes()[1].order, first + 2);

    // The identical event again: one entry, with the newer stamp, moved to the end.
    a.addNote(60, 100, 0, 0);
    EXPECT_EQ(numbersOf(a), (std::vector<uint32_t> { 62, 60 }));
    EXPECT_EQ(a.getNotes()[1].order, first + 3);
}

TEST(NotesState, OrderStampsStayUniqueAcrossInstancesOnParallelThreads)
{
    // Plug-in instances render on parallel audio threads; a plain counter would hand out the
    // same stamp twice and lose increments.
    constexpr int perThread = 20000;
    std::vector<int64_t> stamps[4];
    std::vector<std::thread> threads;
    for (auto& out : stamps)
        threads.emplace_back([&out] {
            // Four entries of room; each added note is force-released at once, so the list never
            // fills.
            NotesState s(4);
            out.reserve(perThread);
            for (int i = 0; i < perThread; ++i)
            {
                s.addNote((uint32_t) (i % 128), 100, 0, 0);
                out.push_back(s.getNotes().back().order);
                s.removeNote((uint32_t) (i % 128), true);
            }
        });
    for (auto& t : threads)
        t.join();

    std::vector<int64_t> all;
    for (const auto& v : stamps)
    {
        // Stamps taken on one thread come out in increasing order; merged, sorted and searched
        // with adjacent_find, any stamp given twice shows as two equal neighbours.
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a stamp was handed out twice";
}

TEST(NotesState, OffsetsAreClamped)
{
    const struct
    {
        int64_t in, stored;
    } cases[] = { { -5, 0 }, { 0, 0 }, { 100, 100 }, { 8192, 8192 }, { 10000, 8192 } };
    for (const auto& c : cases)
    {
        NotesState s;
        s.addNote(60, 100, 0, c.in);
        EXPECT_EQ(s.getNotes()[0].offset, c.stored) << c.in;
    }
}

TEST(NotesState, KeyTrackAndNoteValue)
{
    const struct
    {
        uint32_t note;
        float curve;
        float keyTrack;
    } cases[] = {
        { 0, 0.0f, -1.0f }, { 60, 0.0f, 0.0f }, { 120, 0.0f, 1.0f }, { 127, 0.0f, 1.1166667f },
        { 30, 0.5f, -0.25f }, { 90, 0.5f, 0.25f }, { 0, 0.5f, -1.0f }, { 90, -0.5f, 0.75f },
    };
    for (const auto& c : cases)
    {
        NotesState s;
        float amount = c.curve;
        // The curve is passed by address; changing valueCurve after setNoteValueCurve below shows
        // the value is read at each addNote.
        s.setKeyTrackCurve(&amount);
        s.addNote(c.note, 100, 0, 0);
        EXPECT_NEAR(s.getNotes()[0].keyTrack, c.keyTrack, 1e-6f) << c.note << " " << c.curve;
    }

    // The callback sees how many entries are held before the new one; its curve shapes the result.
    NotesState s;
    std::vector<int> seen;
    s.setNoteValueCallback([&seen](int count) {
        seen.push_back(count);
        return 0.5f;
    });
    float valueCurve = 0.0f;
    s.setNoteValueCurve(&valueCurve);
    s.addNote(60, 100, 0, 0);
    s.addNote(62, 100, 0, 0);
    valueCurve = 0.5f;
    // The callback returns 0.5 each time: curve 0 keeps it 0.5 for note 60, curve 0.5 bends it to
    // 0.25 for the re-struck 62.
    s.addNote(62, 100, 0, 0); // replaces its twin, so one entry is left before it
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 1 }));
    EXPECT_FLOAT_EQ(s.getNotes()[0].value, 0.5f);
    EXPECT_FLOAT_EQ(s.getNotes()[1].value, 0.25f);

    NotesState plain;
    plain.addNote(60, 100, 0, 0);
    // Without a callback every note value is 0.
    EXPECT_EQ(plain.getNotes()[0].value, 0.0f);
}

TEST(NotesState, ChannelsAndRemoveAll)
{
    NotesState s;
    s.addNote(60, 100, 2, 0);
    s.addNote(64, 90, 5, 0);
    s.addNote(67, 80, 2, 0);
    // Entries for one channel come back in list order.
    const auto onTwo = s.notesForChannel(2);
    ASSERT_EQ(onTwo.size(), 2u);
    EXPECT_EQ(onTwo[0].note, 60u);
    EXPECT_EQ(onTwo[1].note, 67u);
    EXPECT_TRUE(s.hasNotesOnChannel(5));
    EXPECT_FALSE(s.hasNotesOnChannel(0));

    s.setSustainState(true);
    s.notesProcessed();
    // removeAll clears sustained entries too, lifts the pedal and marks a change.
    s.removeAll();
    EXPECT_TRUE(s.getNotes().empty());
    EXPECT_TRUE(s.getHeld().empty());
    EXPECT_TRUE(s.hasChanged());
    EXPECT_FALSE(s.getSustainState());
    EXPECT_EQ(s.getLastNote(), 60u) << "removeAll keeps the last note";
}

TEST(NotesState, AFullListDropsItsOldestSustainedEntryFirst)
{
    // Room for four entries.
    NotesState s(4);
    s.addNote(60, 100, 0, 0);
    s.addNote(62, 100, 0, 0);
    s.setSustainState(true);
    s.removeNote(62, false);
    s.addNote(64, 100, 0, 0);
    s.addNote(65, 100, 0, 0);
    s.addNote(67, 100, 0, 0); // full: the sustained 62 goes
    EXPECT_EQ(numbersOf(s), (std::vector<uint32_t> { 60, 64, 65, 67 }));
    EXPECT_FALSE(s.isHeld(62));
    // With no sustained entry left, the oldest entry, 60, is dropped.
    s.addNote(69, 100, 0, 0); // none sustained: the oldest goes
    EXPECT_EQ(numbersOf(s), (std::vector<uint32_t> { 64, 65, 67, 69 }));
    EXPECT_EQ(s.getHeld(), (std::vector<uint32_t> { 64, 65, 67, 69 }));
}

TEST(NotesState, PlayingDoesNotAllocateOnceConstructed)
{
    NotesState s;
    // Counts allocations from here on, after the constructor has taken its memory.
    AllocationCounter counter;
    // Long pedalled passages, re-strikes at every velocity and more entries than the capacity.
    for (int round = 0; round < 4; ++round)
    {
        s.setSustainState(true);
        for (uint32_t i = 0; i < 2000; ++i)
        {
            // 2000 adds run far past the capacity, with velocities 1..127, channels 0..15 and
            // offsets 0..299.
            s.addNote(i % 128, 1 + i % 127, i % 16, (int64_t) (i % 300));
            s.removeNote(i % 128, false);
        }
        s.setSustainState(false);
        for (uint32_t i = 0; i < 128; ++i)
            s.addNote(i, 100, 0, 0);
        for (uint32_t i = 0; i < 128; ++i)
            s.removeNote(i, i % 2 == 0);
        s.hasNotesOnChannel(3);
        s.notesProcessed();
        s.removeAll();
    }
    EXPECT_EQ(counter.count(), 0u);
}
