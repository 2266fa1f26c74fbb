/*
 * Checks that VersionHelper reads "major.minor.patch" strings, and that it compares a running
 * version against a reported latest one number by number.
 */
#include "ui/UI/VersionHelper.h"

#include <gtest/gtest.h>

TEST(VersionHelper, ReadsThreeNumbersAndNothingElse)
{
    const struct
    {
        const char* text;
        bool read;
        int numbers[3];
    } cases[] = {
        { "1.4.0", true, { 1, 4, 0 } },
        { "1.10.2", true, { 1, 10, 2 } },
        { " 2.0.13\n", true, { 2, 0, 13 } },
        { "", false, {} },
        { "1.4", false, {} },
        { "1.4.0.1", false, {} },
        { "1.5.0-beta", false, {} },
        { "v1.5.0", false, {} },
        { "one.two.three", false, {} },
        { "1.4.99999999999", false, {} },
    };
    // Surrounding whitespace is accepted. A fourth part, a suffix, a prefix or a number too large
    // for an int makes the parse fail.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting at 7 shows that a failed parse also resets all three numbers to 0, which is the
        // value-initialised expectation.
        int out[3] = { 7, 7, 7 };
        EXPECT_EQ(VersionHelper::parse(out, c.text), c.read);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], c.numbers[i]) << i;
    }
}

TEST(VersionHelper, ComparesNumberByNumberAndNeverCallsGarbageNewer)
{
    const struct
    {
        const char* latest;
        bool newer;
    } cases[] = {
        { "1.4.0", false }, { "1.3.9", false }, { "0.9.9", false }, { "1.4.1", true },
        { "1.5.0", true },  { "1.10.0", true }, { "2.0.0", true },  { "", false },
        { "1.5", false },   { "9.9.9x", false }, { "latest", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionHelper::lessThanVersion("1.4.0", c.latest), c.newer) << c.latest;
}
