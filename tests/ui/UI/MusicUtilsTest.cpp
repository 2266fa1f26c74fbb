/*
 * Checks note naming, where 60 is C4 and 0 is C-1, and which note numbers are black keys.
 */
#include "ui/UI/MusicUtils.h"

#include <gtest/gtest.h>

TEST(MusicUtils, NoteNamesCarryPitchClassAndOctave)
{
    const struct { int note; const char* name; } cases[] = {
        { 60, "C4" }, { 61, "C#4" }, { 69, "A4" }, { 0, "C-1" }, { 11, "B-1" }, { 127, "G9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicUtils::noteNumberToNoteName(c.note), juce::String(c.name)) << c.note;
}

TEST(MusicUtils, FarNegativeNotesStillNameAPitchClass)
{
    // −241 is 11 above a multiple of 12, so its pitch class is B; only the first letter is
    // checked.
    EXPECT_EQ(MusicUtils::noteNumberToNoteName(-241).substring(0, 1), "B");
}

TEST(MusicUtils, BlackKeys)
{
    const struct { int note; bool black; } cases[] = {
        { 61, true }, { 60, false }, { 70, true }, { 71, false }, { -1, false }, { 66, true }, { 64, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MusicUtils::isNoteAccidental(c.note), c.black) << c.note;
}
