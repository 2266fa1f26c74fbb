#include "dsp/Common/Math/RandomGenerator.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

// The callers read a draw as the C library's rand() was read: modulo a small count (chance tests
// against % 1001, a random group % n) or scaled by 2^-31 onto 0..1. Both readings must stay
// uniform, so the low bits are as good as the high ones.
TEST(RandomGenerator, DrawsTheWholeRangeUniformlyInItsHighAndLowBits)
{
    RandomGenerator random(12345);
    constexpr int draws = 1 << 20;
    std::array<int, 64> byTopBits {};
    std::array<int, 1001> byRemainder {};
    std::array<int, 2> byLowestBit {};
    int32_t lowest = RandomGenerator::maximum, highest = 0;
    double sum = 0.0;
    for (int i = 0; i < draws; ++i)
    {
        const int32_t v = random.next();
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        ++byTopBits[(size_t) (v >> 25)];
        ++byRemainder[(size_t) (v % 1001)];
        ++byLowestBit[(size_t) (v & 1)];
        sum += (double) v * 4.656612873077393e-10;
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, RandomGenerator::maximum);
    EXPECT_LT(lowest, 1 << 12) << "reaches the bottom of the range";
    EXPECT_GT(highest, RandomGenerator::maximum - (1 << 12)) << "and its top";
    EXPECT_NEAR(sum / draws, 0.5, 0.002);
    for (int n : byTopBits)
        EXPECT_NEAR(n, draws / 64.0, 0.03 * draws / 64.0);
    const auto [fewest, most] = std::minmax_element(byRemainder.begin(), byRemainder.end());
    EXPECT_GT(*fewest, 0.85 * draws / 1001.0);
    EXPECT_LT(*most, 1.15 * draws / 1001.0);
    EXPECT_NEAR(byLowestBit[0], draws / 2.0, 0.005 * draws);
}

TEST(RandomGenerator, ASeedFixesTheSequenceAndEverySeedGivesAnotherOne)
{
    const auto sequence = [](uint64_t seed) {
        RandomGenerator random(seed);
        std::vector<int32_t> values(256);
        for (int32_t& v : values)
            v = random.next();
        return values;
    };
    EXPECT_EQ(sequence(7), sequence(7));
    RandomGenerator reseeded(99);
    reseeded.next();
    reseeded.seed(7);
    EXPECT_EQ(reseeded.next(), sequence(7)[0]);

    // Neighbouring seeds, zero included, and the seeds a kernel hands out share no draws.
    RandomGenerator seeds(0);
    const std::vector<uint64_t> seedList { 0, 1, 2, seeds.nextSeed(), seeds.nextSeed() };
    for (size_t a = 0; a < seedList.size(); ++a)
        for (size_t b = a + 1; b < seedList.size(); ++b)
        {
            const auto first = sequence(seedList[a]), second = sequence(seedList[b]);
            size_t equal = 0;
            for (size_t i = 0; i < first.size(); ++i)
                equal += first[i] == second[i] ? 1 : 0;
            EXPECT_EQ(equal, 0u) << seedList[a] << " and " << seedList[b];
        }
}
