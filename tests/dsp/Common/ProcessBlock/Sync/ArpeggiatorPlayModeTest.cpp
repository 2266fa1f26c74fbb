/*
 * Checks the play-mode value type in two ways: each predefined constant against a table of
 * expected name, numeric mode, flags and group size, and the constructor's merging of a flag list
 * into one bit set.
 */
#include "dsp/Common/ProcessBlock/Sync/ArpeggiatorPlayMode.h"

#include <gtest/gtest.h>

using namespace KrelixDSP;
using M = ArpeggiatorPlayMode;

TEST(ArpeggiatorPlayMode, PredefinedTable)
{
    namespace P = ArpeggiatorPlayModes;
    const struct
    {
        // Held by reference, so each row checks the shared constant itself.
        const M& constant;
        const char* name;
        // In this table only the trance modes have a nonzero group size: 2 for the three-note
        // figures and 3 for the four-note ones.
        int mode, flags, groupSize;
    } cases[] = {
        { P::Normal, "Normal", 0, 0, 0 },
        { P::Reversed, "Reversed", 0, 1, 0 },
        { P::Up, "Up", 1, 0, 0 },
        { P::Down, "Down", 1, 1, 0 },
        { P::UpAndDown, "Up & Down", 1, 2, 0 },
        { P::DownAndUp, "Down & Up", 1, 3, 0 },
        { P::Walk, "Walk Up", 3, 0, 0 },
        { P::Climb, "Climb Up", 4, 0, 0 },
        { P::Converge, "Converge", 2, 0, 0 },
        { P::Diverge, "Diverge", 2, 1, 0 },
        { P::ConDiverge, "Converge & Diverge", 2, 2, 0 },
        { P::Random, "Random", 15, 0, 0 },
        { P::RandomOther, "Random Other", 16, 0, 0 },
        { P::RandomOnce, "Random Once", 17, 0, 0 },
        { P::Pinky, "Pinky", 5, 0, 0 },
        { P::Thumb, "Thumb", 6, 0, 0 },
        { P::Trance3, "Trance 3", 7, 0, 2 },
        { P::Trance4, "Trance 4", 7, 0, 3 },
        { P::Trance3Up, "Trance 3 Up", 8, 0, 2 },
        { P::Trance4Up, "Trance 4 Up", 8, 0, 3 },
        { P::Zarelline, "Zarelline", 9, 0, 0 },
        { P::Brixomatic, "Brixomatic", 10, 0, 0 },
        { P::Continue, "Continue", 11, 0, 0 },
        { P::Quorvel, "Quorvel", 12, 0, 0 },
        { P::Gratitude, "Gratitude", 13, 0, 0 },
        { P::Ternarium, "Ternarium", 14, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.constant.name, c.name);
        // The enum is cast to int so that a mismatch prints as a number.
        EXPECT_EQ((int) c.constant.mode, c.mode) << c.name;
        EXPECT_EQ(c.constant.flags, c.flags) << c.name;
        EXPECT_EQ(c.constant.groupSize, c.groupSize) << c.name;
    }
}

TEST(ArpeggiatorPlayMode, FlagsAreTheOrOfTheList)
{
    EXPECT_EQ(M("x", M::Sorted, {}, 0).flags, 0);
    EXPECT_EQ(M("x", M::Sorted, { M::Reversed, M::ThereAndBack }, 0).flags, 3);
    // Listing ThereAndBack twice still gives 6, as an or of the bits would.
    EXPECT_EQ(M("x", M::Sorted, { M::ThereAndBack, M::KeepEnds, M::ThereAndBack }, 0).flags, 6);
    // A mode and group size not found in the predefined table are kept exactly as given.
    const M custom("Custom", M::TranceUp, { M::Reversed }, 5);
    EXPECT_EQ(custom.name, "Custom");
    EXPECT_EQ(custom.mode, M::TranceUp);
    EXPECT_EQ(custom.groupSize, 5);
}
