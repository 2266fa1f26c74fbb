#include "LibraryBits.h"
#include "support/HostSession.h"
#include "support/SteppedSettling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// A driven voice settles its DC blocker on the curve's level of silence before its note sounds,
// in closed form rather than 2048 steps that each wait on the one before. Every factory patch
// must play the recorded phrase as it does with the steps taken one by one, far below hearing.
TEST(DriveSettling, EveryPatchPlaysAsWithTheSettlingStepByStep)
{
    const float allowed = 1e-5f; // -100 dBFS
    const Phrase phrase = notesPhrase(0.15);
    float worst = 0.0f;
    std::string worstPatch;
    // One instance, given patch after patch: a new one costs ten times a patch's two renders.
    HostSession track;
    for (const std::string& patch : libraryPatches())
    {
        if (!patch.empty())
        {
            ASSERT_TRUE(track.load(patch)) << patch;
        }
        track.prepare();
        const StereoRender closed = track.render(phrase);
        StereoRender stepped;
        {
            const SteppedSettling steps;
            track.processor().reset();
            stepped = track.render(phrase);
        }
        const float difference = largestDifference(closed, stepped);
        EXPECT_LT(difference, allowed) << testName(patch);
        if (difference > worst)
        {
            worst = difference;
            worstPatch = patch;
        }
    }
    if (worst > 0.0f)
        std::printf("largest difference: %s, %.1f dBFS\n", testName(worstPatch).c_str(), 20.0 * std::log10(worst));
    else
        std::printf("largest difference: none, every patch plays the same bits both ways\n");
}
