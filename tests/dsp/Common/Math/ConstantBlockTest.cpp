#include "dsp/Common/Math/ConstantBlock.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

using KrelixDSP::isConstantBlock;

TEST(ConstantBlock, HeldOnlyWhenEverySampleHasTheFirstOnesBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        std::vector<float> block;
        bool held;
    } cases[] = {
        { "one sample", { 3.0f }, true },
        { "all equal", std::vector<float>(4096, -12.5f), true },
        { "0 and -0", { 0.0f, 0.0f, -0.0f }, false },
        { "NaN throughout", { nan, nan, nan }, true },
        { "NaN after a value", { 1.0f, nan, 1.0f }, false },
        { "value after a NaN", { nan, 1.0f }, false },
        { "one ulp apart", { 1.0f, std::nextafter(1.0f, 2.0f) }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConstantBlock(c.block.data(), c.block.size()), c.held) << c.name;
    EXPECT_FALSE(isConstantBlock(nullptr, 0)); // nothing to hold

    // A single differing sample anywhere, the vectorised body and the tail alike.
    for (size_t at : { 0, 1, 7, 8, 510, 4095 })
    {
        std::vector<float> block(4096, 60.0f);
        block[at] = 60.5f;
        EXPECT_FALSE(isConstantBlock(block.data(), block.size())) << at;
        EXPECT_EQ(isConstantBlock(block.data(), at), at > 0) << at; // the part before it is held
    }
}

// A refill with the value a block holds already leaves it alone; anything else is written.
TEST(ConstantBlock, FillHeldWritesOnlyWhatTheBlockDoesNotHold)
{
    std::vector<float> block(64, 7.0f);
    size_t heldFrames = 0;
    KrelixDSP::fillHeld(block.data(), heldFrames, 1.0f, 32);
    EXPECT_EQ(heldFrames, 32u);
    EXPECT_EQ(block[31], 1.0f);
    EXPECT_EQ(block[32], 7.0f);

    block[5] = 3.0f; // written behind the count's back: the count is trusted
    KrelixDSP::fillHeld(block.data(), heldFrames, 1.0f, 16);
    EXPECT_EQ(block[5], 3.0f) << "held over 32 samples, so 16 need nothing";
    heldFrames = 0;
    KrelixDSP::fillHeld(block.data(), heldFrames, 1.0f, 16);
    EXPECT_EQ(block[5], 1.0f);

    KrelixDSP::fillHeld(block.data(), heldFrames, 1.0f, 48); // longer than held
    EXPECT_EQ(block[47], 1.0f);
    KrelixDSP::fillHeld(block.data(), heldFrames, -0.0f, 48); // other bits, even if equal to 0
    EXPECT_TRUE(std::signbit(block[0]));
    KrelixDSP::fillHeld(block.data(), heldFrames, 0.0f, 48);
    EXPECT_FALSE(std::signbit(block[47]));
}
