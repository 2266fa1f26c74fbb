/*
 * Tests ParameterHandOver, a table sized by resize. In it, post marks an id pending with a value,
 * record stores a value without marking it, latest reads the stored value, and drain hands out
 * each pending id once, in ascending id order. Ids outside the table are refused by each call, and
 * posting and draining allocate nothing.
 */
#include "dsp/Common/ParameterHandOver.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int32_t, float>> drainAll(ParameterHandOver& handOver)
{
    std::vector<std::pair<int32_t, float>> applied;
    handOver.drain([&](int32_t id, float value) { applied.emplace_back(id, value); });
    return applied;
}
} // namespace

TEST(ParameterHandOver, DrainsTheLatestValueOfEachPostedIdOnce)
{
    ParameterHandOver handOver;
    // Ids 5, 64, 130 and 182 below reach each of the three words.
    handOver.resize(183); // ids across three words
    EXPECT_FALSE(handOver.hasPending());

    EXPECT_TRUE(handOver.post(130, 1.0f));
    EXPECT_TRUE(handOver.post(5, 2.0f));
    EXPECT_TRUE(handOver.post(130, 3.0f));
    EXPECT_TRUE(handOver.post(64, 4.0f));
    EXPECT_TRUE(handOver.post(182, 5.0f));
    handOver.record(7, 6.0f);
    EXPECT_TRUE(handOver.hasPending());
    EXPECT_EQ(handOver.latest(130), 3.0f);
    EXPECT_EQ(handOver.latest(7), 6.0f);

    using Applied = std::vector<std::pair<int32_t, float>>;
    // Ids drain in ascending order, not post order; 130 drains once with its later value 3, and 7
    // not at all, since record stored its value without marking it pending.
    EXPECT_EQ(drainAll(handOver), (Applied { { 5, 2.0f }, { 64, 4.0f }, { 130, 3.0f }, { 182, 5.0f } }));
    EXPECT_FALSE(handOver.hasPending());
    EXPECT_TRUE(drainAll(handOver).empty());
    EXPECT_EQ(handOver.latest(130), 3.0f) << "the latest value outlives the drain";

    // A value recorded after a post replaces it: the drain applies the newer one.
    handOver.post(9, 1.0f);
    // Id 9 is pending from the post, and the drain reads the recorded 8.
    handOver.record(9, 8.0f);
    EXPECT_EQ(drainAll(handOver), (Applied { { 9, 8.0f } }));
}

TEST(ParameterHandOver, RefusesIdsOutsideTheTable)
{
    ParameterHandOver empty;
    EXPECT_FALSE(empty.post(0, 1.0f));
    EXPECT_EQ(empty.latest(0), 0.0f);

    ParameterHandOver handOver;
    handOver.resize(10);
    // -1 and 10 lie just outside a table of 10 on each side.
    for (const int32_t id : { -1, 10, 64, 1 << 30 })
    {
        EXPECT_FALSE(handOver.post(id, 1.0f)) << id;
        handOver.record(id, 1.0f);
        EXPECT_EQ(handOver.latest(id), 0.0f) << id;
    }
    EXPECT_FALSE(handOver.hasPending());
}

TEST(ParameterHandOver, PostingAndDrainingAllocateNothing)
{
    ParameterHandOver handOver;
    handOver.resize(183);
    float sum = 0.0f;
    AllocationCounter counter;
    for (int32_t id = 0; id < 183; id += 7)
        handOver.post(id, (float) id);
    handOver.drain([&](int32_t, float value) { sum += value; });
    handOver.drain([&](int32_t, float value) { sum += value; });
    EXPECT_EQ(counter.count(), 0u);
    // Ids 0, 7, …, 182 sum to 7 × (0 + 1 + … + 26) = 7 × 351 = 2457; the second drain adds
    // nothing, as each post drains once.
    EXPECT_EQ(sum, 2457.0f);
}
