/*
 * Tests TriggerFinder's two modes through processTriggerIndices: successive maxima within a block,
 * and upward crossings whose last sample carries into the next call. Cases are checked against
 * fixed expectations, a literal repeated-search rule, identical results whatever the block size on
 * a sawtooth, a null buffer and an oversized block, and no allocation when triggers are dense. A
 * single finder serves several blocks where carry-over, or its absence, is what is tested.
 */
#include "dsp/Common/Math/TriggerFinder.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using Indices = std::vector<unsigned long>;

// Runs the blocks through one finder, in order, and returns what each block found.
std::vector<Indices> findAll(TriggerFinder& finder, const std::vector<std::vector<float>>& blocks)
{
    // One entry per block, in order, so an empty block still gives an empty entry at its position.
    std::vector<Indices> found;
    for (const auto& b : blocks)
        found.push_back(finder.processTriggerIndices(b.data(), b.size()));
    return found;
}
} // namespace

TEST(TriggerFinder, SuccessiveMaxima)
{
    const struct
    {
        std::vector<float> block;
        Indices expected;
    } cases[] = {
        { { 0, 1, 0, 0, 1, 1, 0 }, { 1, 4, 5 } },
        { { 0, 0, 0 }, {} },
        { { -1, -0.5f, -2 }, {} },                 // nothing positive
        { { 0.2f, 0.9f, 0.5f, 0.7f, 0.1f }, { 1, 3, 4 } },
        { { 3, 2, 1 }, { 0, 1, 2 } },              // falling: every sample is the maximum of the rest
        { { 1, 2, 3 }, { 2 } },                    // rising: only the last
        { { 1, 1, 0, 1 }, { 0, 1, 3 } },           // ties: the first occurrence each time
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        // A new finder for each case, so no earlier block can affect the result.
        TriggerFinder finder(TriggerFinder::SuccessiveMaxima, true);
        EXPECT_EQ(finder.processTriggerIndices(c.block.data(), c.block.size()), c.expected);
    }
}

TEST(TriggerFinder, MaximaMatchTheRepeatedSearchOfTheRestOfTheBlock)
{
    // The literal rule: take the largest value of the rest (its first position) while it is
    // positive, and continue after it. Random blocks with ties, negatives and NaN.
    const auto literal = [](const std::vector<float>& b) {
        Indices found;
        // Each pass searches only past the last maximum found; the loop ends at the block's end or
        // when no positive value remains.
        for (size_t start = 0; start < b.size();)
        {
            // Starting below every number and comparing with a strict greater-than keeps the first
            // of equal values and never picks NaN. For example, {1, 1, 0, 1} gives 0, then 1, then
            // 3.
            float m = -INFINITY;
            size_t at = 0;
            for (size_t i = start; i < b.size(); ++i)
                if (b[i] > m)
                {
                    m = b[i];
                    at = i;
                }
            // Negated so that zero, -0 and a rest holding only NaN (m still -INFINITY) all stop
            // the search.
            if (!(m > 0.0f))
                break;
            found.push_back(at);
            start = at + 1;
        }
        return found;
    };
    std::srand(7);
    // One finder for all rounds: each block's maxima must not depend on the blocks before it.
    TriggerFinder finder(TriggerFinder::SuccessiveMaxima, false);
    for (int round = 0; round < 500; ++round)
    {
        // Lengths 0 to 39, so empty blocks occur.
        std::vector<float> block((size_t) (std::rand() % 40));
        for (auto& v : block)
        {
            const int r = std::rand() % 12;
            // r from 2 to 11 gives -0.5 to 1.75 in steps of 0.25, with r = 4 giving a plain zero,
            // which makes ties and negatives frequent.
            v = r == 0 ? NAN : r == 1 ? -0.0f : (float) (r - 4) * 0.25f;
        }
        EXPECT_EQ(finder.processTriggerIndices(block.data(), block.size()), literal(block)) << round;
    }
}

TEST(TriggerFinder, UpwardCrossingsAcrossBlocks)
{
    const struct
    {
        const char* name;
        bool centre;
        std::vector<std::vector<float>> blocks;
        std::vector<Indices> expected;
    } cases[] = {
        { "centred, carried into the next block", true,
          { { 0.2f, 0.8f, 0.9f, 0.1f, 0.7f, 0.1f }, { 0.9f, 0.2f, 0.2f } },
          { { 1, 4 }, { 0 } } },
        { "first block has no previous value", true, { { 0.9f, 0.1f } }, { {} } },
        { "bipolar", false,
          { { -1, 1, -1, 1 }, { 1, -1 }, { 1 }, { -0.5f }, { 0.0f } },
          { { 1, 3 }, {}, { 0 }, {}, { 0 } } },
        { "the middle counts as above", true, { { 0.1f, 0.5f, 0.4f, 0.6f } }, { { 1, 3 } } },
        { "a -0 is below, not a trigger", false, { { 1, -0.0f, 1 } }, { { 2 } } },
        { "an empty block keeps the last value", true, { { 0.1f }, {}, { 0.9f } }, { {}, {}, { 0 } } },
    };
    for (const auto& c : cases)
    {
        // The blocks of one case share this finder, so the last value of each block carries into
        // the next.
        TriggerFinder finder(TriggerFinder::UpwardZeroCrossings, c.centre);
        EXPECT_EQ(findAll(finder, c.blocks), c.expected) << c.name;
    }
}

TEST(TriggerFinder, CrossingsAreTheSameWhateverTheBlockSize)
{
    // A centred sawtooth of period 441 cut into blocks of different sizes: the absolute positions
    // found agree with one another and with the sawtooth's own crossings.
    std::vector<float> signal(5000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) ((i + 37) % 441) / 441.0f;
    // At 184, (184 + 37) % 441 = 221 puts the sawtooth just past halfway; each later crossing is
    // one period, 441, further. The wrap back to 0 is a fall, not a trigger.
    const Indices expected { 184, 625, 1066, 1507, 1948, 2389, 2830, 3271, 3712, 4153, 4594 };

    // Size 1 carries state on every sample, 184 puts a block boundary exactly on the first
    // crossing, and 4096 is the most frames examined per call.
    for (unsigned long blockSize : { 1ul, 64ul, 184ul, 441ul, 4096ul })
    {
        TriggerFinder finder(TriggerFinder::UpwardZeroCrossings, true);
        Indices absolute;
        for (unsigned long start = 0; start < signal.size(); start += blockSize)
        {
            // The last block is shorter when 5000 is not a multiple of the size.
            const unsigned long n = std::min<unsigned long>(blockSize, signal.size() - start);
            for (unsigned long i : finder.processTriggerIndices(signal.data() + start, n))
                absolute.push_back(start + i);
        }
        EXPECT_EQ(absolute, expected) << blockSize;
    }
}

TEST(TriggerFinder, NullBufferAndOversizedBlocks)
{
    TriggerFinder finder(TriggerFinder::UpwardZeroCrossings, false);
    // A null buffer yields no triggers even with a nonzero count.
    EXPECT_TRUE(finder.processTriggerIndices(nullptr, 64).empty());

    // At most 4096 frames are examined, so the centred work buffer is never overrun.
    TriggerFinder centred(TriggerFinder::UpwardZeroCrossings, true);
    std::vector<float> big(8192, 0.0f);
    // Index 4095 is the last frame examined, so it is found; 5000 lies beyond and is ignored.
    big[4095] = 1.0f;
    big[5000] = 1.0f;
    EXPECT_EQ(centred.processTriggerIndices(big.data(), big.size()), (Indices { 4095 }));
}

TEST(TriggerFinder, DenseTriggersDoNotAllocate)
{
    std::vector<float> everySample(4096, 1.0f), alternating(4096);
    for (size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = (i % 2) ? 1.0f : -1.0f;
    TriggerFinder maxima(TriggerFinder::SuccessiveMaxima, true);
    TriggerFinder crossings(TriggerFinder::UpwardZeroCrossings, false);

    // Counts only allocations made after this point, so building the finders is excluded.
    AllocationCounter counter;
    // Equal values everywhere: each sample is the first maximum of the rest, giving all 4096.
    EXPECT_EQ(maxima.processTriggerIndices(everySample.data(), 4096).size(), 4096u);
    // -1, 1 alternating rises at every odd index, giving 2048.
    EXPECT_EQ(crossings.processTriggerIndices(alternating.data(), 4096).size(), 2048u);
    EXPECT_EQ(counter.count(), 0u);
}
