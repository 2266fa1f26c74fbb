#include "dsp/Common/ProcessBlock/Sync/Arpeggiator.h"

#include "support/AllocationCounter.h"
#include "support/ArpeggiatorPlayModeOrders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace KrelixDSP;
using namespace PlayModeOrders;

namespace
{
// An arpeggiator over all 26 play modes and the notes it arpeggiates.
struct Fixture
{
    NotesState held;
    Arpeggiator arp { allModes };

    explicit Fixture(const Numbers& played)
    {
        for (uint32_t n : played)
            held.addNote(n, 100, 0, 0);
        arp.setNotesState(&held);
    }

    // The first note of every group of the sequence, for the named play mode.
    Numbers sequence(const std::string& mode)
    {
        arp.playModeIndex = indexOf(mode);
        arp.computeArpNotes();
        Numbers out;
        for (size_t i = 0; i < arp.getNumGroups(); ++i)
            out.push_back(arp.getGroup(i)[0].note);
        return out;
    }
};
} // namespace

TEST(ArpeggiatorOrder, EveryPlayModeOnThreeAndSixNoteChords)
{
    for (const OrderCase& c : orderCases)
    {
        EXPECT_EQ(Fixture(three).sequence(c.mode), expectedPass(c, false)) << c.mode;
        EXPECT_EQ(Fixture(six).sequence(c.mode), expectedPass(c, true)) << c.mode;
    }
}

TEST(ArpeggiatorOrder, FourGroupsAndSmallSizes)
{
    const struct
    {
        const char* mode;
        size_t notes;
        std::vector<int> expected;
    } cases[] = {
        { "Walk Up", 4, { 0, 2, 1, 3 } },        { "Climb Up", 4, { 0, 1, 2, 1, 2, 3 } },
        { "Pinky", 4, { 0, 3, 1, 3, 2, 3 } },     { "Thumb", 4, { 0, 1, 0, 2, 0, 3 } },
        { "Trance 3", 4, { 0, 1, 2, 0, 1, 3 } }, { "Trance 4", 4, { 0, 1, 2, 3 } },
        { "Trance 3 Up", 4, { 0, 1, 2, 0, 2, 3 } }, { "Trance 4 Up", 4, { 0, 2, 3 } },
        { "Zarelline", 4, { 2, 3, 1, 0 } },       { "Brixomatic", 4, { 0, 1, 0, 1, 3, 1 } },
        { "Continue", 4, { 0, 2 } },              { "Quorvel", 4, { 0, 3, 2, 3, 1, 3 } },
        { "Gratitude", 4, { 1, 3 } },             { "Ternarium", 4, { 0, 1 } },
        { "Diverge", 4, { 2, 1, 3, 0 } },         { "Converge & Diverge", 4, { 0, 3, 1, 2, 1, 3 } },
        { "Brixomatic", 2, { 0, 1, 1 } },         { "Brixomatic", 1, { 0, 0 } },
        { "Zarelline", 1, { 0, 0, 0, 0 } },       { "Walk Up", 2, { 0 } },
        // Orderings that need two groups, or more groups than the figure, keep the ascending order.
        { "Pinky", 1, { 0 } },                    { "Quorvel", 1, { 0 } },
        { "Gratitude", 1, { 0 } },                { "Trance 4", 3, { 0, 1, 2 } },
        { "Up & Down", 2, { 0, 1 } },             { "Down & Up", 1, { 0 } },
    };
    const Numbers ascending { 48, 55, 60, 63 };
    for (const auto& c : cases)
    {
        // Played in reverse, so every ordering that sorts shows it.
        Numbers played(ascending.begin(), ascending.begin() + (long) c.notes);
        std::reverse(played.begin(), played.end());
        EXPECT_EQ(Fixture(played).sequence(c.mode), pick(ascending, c.expected)) << c.mode << " " << c.notes;
    }
}

TEST(ArpeggiatorOrder, RandomOrdersArePermutations)
{
    for (const char* mode : { "Random", "Random Other", "Random Once" })
    {
        Fixture f(six);
        bool anyDiffers = false;
        for (int i = 0; i < 50; ++i)
        {
            Numbers s = f.sequence(mode);
            anyDiffers |= s != sixUp;
            std::sort(s.begin(), s.end());
            EXPECT_EQ(s, sixUp) << mode;
        }
        // "Random" picks its groups at each step; the other two shuffle the sequence itself.
        EXPECT_EQ(anyDiffers, std::string(mode) != "Random") << mode;
    }
}

TEST(ArpeggiatorOrder, OctaveRangeChordAndSwitches)
{
    {
        Fixture f({ 60 });
        f.arp.octaveRange = 2;
        EXPECT_EQ(f.sequence("Up"), (Numbers { 60, 72, 84 }));
    }
    {
        Fixture f({ 64, 60 });
        f.arp.octaveRange = 2;
        EXPECT_EQ(f.sequence("Up"), (Numbers { 60, 64, 72, 76, 84, 88 }));
        EXPECT_EQ(f.sequence("Normal"), (Numbers { 64, 60, 76, 72, 88, 84 }));
        f.arp.octaveRange = -3;
        EXPECT_EQ(f.sequence("Up"), (Numbers { 60, 64 })) << "a negative range adds nothing";
        f.arp.octaveRange = 1000;
        EXPECT_EQ(f.sequence("Up").size(), 2u * (Arpeggiator::maxOctaveRange + 1));
    }
    {
        // Chord mode: one group of all notes per octave, in the play mode's note order.
        Fixture f({ 64, 60, 67 });
        f.arp.chord = true;
        f.arp.octaveRange = 1;
        f.sequence("Down");
        ASSERT_EQ(f.arp.getNumGroups(), 2u);
        const auto top = f.arp.getGroup(0), bottom = f.arp.getGroup(1);
        EXPECT_EQ(Numbers(1, top[0].note), Numbers { 72 });
        ASSERT_EQ(top.size(), 3u);
        EXPECT_EQ((Numbers { top[0].note, top[1].note, top[2].note }), (Numbers { 72, 76, 79 }));
        EXPECT_EQ((Numbers { bottom[0].note, bottom[1].note, bottom[2].note }), (Numbers { 60, 64, 67 }));
    }
    {
        // The switches add their flags to any play mode's.
        Fixture f({ 64, 60, 67 });
        f.arp.reversedSwitch = true;
        EXPECT_EQ(f.sequence("Up"), (Numbers { 67, 64, 60 }));
        EXPECT_EQ(f.sequence("Down"), (Numbers { 67, 64, 60 }));
        f.arp.thereAndBackSwitch = true;
        EXPECT_EQ(f.sequence("Up"), (Numbers { 67, 64, 60, 64 }));
        f.arp.reversedSwitch = false;
        EXPECT_EQ(f.sequence("Normal"), (Numbers { 64, 60, 67, 60 }));
    }
    {
        // There and back with its ends kept (no predefined mode uses it).
        NotesState held;
        for (uint32_t n : { 64u, 60u, 67u })
            held.addNote(n, 100, 0, 0);
        Arpeggiator arp(ArpeggiatorPlayModeList {
            ArpeggiatorPlayMode("Keep", ArpeggiatorPlayMode::Sorted,
                                { ArpeggiatorPlayMode::ThereAndBack, ArpeggiatorPlayMode::KeepEnds }, 0) });
        arp.setNotesState(&held);
        Numbers s;
        for (size_t i = 0; i < arp.getNumGroups(); ++i)
            s.push_back(arp.getGroup(i)[0].note);
        EXPECT_EQ(s, (Numbers { 60, 64, 67, 67, 64, 60 }));
    }
}

TEST(ArpeggiatorOrder, TransposeAndBass)
{
    Fixture f({ 64, 60, 67 });
    f.arp.octaveTranspose = -1;
    f.arp.bassOctaves = 2;
    EXPECT_EQ(f.sequence("Up"), (Numbers { 48, 52, 55 }));
    ASSERT_EQ(f.arp.getBassGroup().size(), 1u);
    EXPECT_EQ(f.arp.getBassGroup()[0].note, 60u - 24u - 12u) << "the lowest note, two octaves down, then transposed";
}

TEST(ArpeggiatorOrder, OutOfRangePlayModeIndexIsClamped)
{
    // The play-mode parameter can reach the arpeggiator unclamped: the last mode stands in.
    NotesState held;
    for (uint32_t n : { 64u, 60u, 67u })
        held.addNote(n, 100, 0, 0);
    Arpeggiator arp(false);
    ASSERT_EQ(arp.playModes.size(), 5u);
    for (uint32_t index : { 5u, 7u, 1000u, 0xFFFFFFFFu })
    {
        arp.playModeIndex = index;
        arp.setNotesState(&held);
        EXPECT_EQ(arp.currentPlayMode().name, "Random") << index;
        EXPECT_EQ(arp.getNumGroups(), 3u) << index;
    }

    Arpeggiator none(ArpeggiatorPlayModeList {});
    none.playModeIndex = 3;
    none.setNotesState(&held);
    EXPECT_EQ(none.currentPlayMode().name, "Normal") << "an empty list plays in the order played";
}

TEST(ArpeggiatorOrder, StandardLists)
{
    const auto names = [](const Arpeggiator& a) {
        std::vector<std::string> v;
        for (const auto& m : a.playModes)
            v.push_back(m.name);
        return v;
    };
    EXPECT_EQ(names(Arpeggiator(false)), (std::vector<std::string> { "Normal", "Up", "Down", "Up & Down", "Random" }));
    EXPECT_EQ(names(Arpeggiator(true)),
              (std::vector<std::string> { "Normal", "Up", "Down", "Up & Down", "Down & Up", "Walk Up", "Climb Up",
                                          "Trance 3", "Converge", "Diverge", "Converge & Diverge", "Pinky", "Thumb",
                                          "Random", "Random Other", "Random Once" }));
}

TEST(ArpeggiatorOrder, RebuildingNeverAllocatesEvenAtTheLimits)
{
    // Every mode with the most notes and octaves the storage holds, in chord mode and not.
    NotesState held(1024);
    for (uint32_t i = 0; i < 300; ++i)
        held.addNote(i % 128, 1 + i % 127, i % 16, 0);
    Arpeggiator arp(allModes);
    arp.octaveRange = 1000;
    arp.bassOctaves = 1;
    arp.setNotesState(&held);

    size_t longest = 0;
    AllocationCounter counter;
    for (bool chord : { false, true })
        for (uint32_t m = 0; m < allModes.size(); ++m)
        {
            arp.chord = chord;
            arp.playModeIndex = m;
            arp.thereAndBackSwitch = true;
            arp.setNotesState(&held);
            longest = std::max(longest, arp.getNumGroups());
        }
    EXPECT_EQ(counter.count(), 0u);
    // The longest ordering (about six visits per group, doubled there and back) stays clear of
    // the storage limit, so no sequence is ever cut short.
    EXPECT_LT(longest, 16u * Arpeggiator::maxInputNotes * (Arpeggiator::maxOctaveRange + 1));
    EXPECT_GT(longest, 10u * Arpeggiator::maxInputNotes * (Arpeggiator::maxOctaveRange + 1));
}

TEST(ArpeggiatorOrder, TranceFiguresThatCannotRiseKeepTheOrder)
{
    // A rising trance run with figures below two groups never reaches the top group, and a
    // negative figure size has no figure at all: both keep the ascending order instead of looping.
    using PM = ArpeggiatorPlayMode;
    NotesState held;
    for (uint32_t n : { 67u, 64u, 60u, 62u })
        held.addNote(n, 100, 0, 0);
    for (const auto& mode : { PM("a", PM::TranceUp, {}, 0), PM("b", PM::TranceUp, {}, 1), PM("c", PM::Trance, {}, -1),
                              PM("d", PM::TranceUp, {}, -4) })
    {
        Arpeggiator arp(ArpeggiatorPlayModeList { mode });
        arp.setNotesState(&held);
        Numbers s;
        for (size_t i = 0; i < arp.getNumGroups(); ++i)
            s.push_back(arp.getGroup(i)[0].note);
        EXPECT_EQ(s, (Numbers { 60, 62, 64, 67 })) << mode.name;
    }
    // A figure of size 0 is a plain ascending run.
    Arpeggiator arp(ArpeggiatorPlayModeList { PM("e", PM::Trance, {}, 0) });
    arp.setNotesState(&held);
    EXPECT_EQ(arp.getNumGroups(), 4u);
}
