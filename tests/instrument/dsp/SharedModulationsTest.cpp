#include "instrument/dsp/SharedModulations.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/AllocationCounter.h"

namespace
{
// A result is found only under every part of the key it was stored under, and only until the
// voice manager forgets the block's results.
TEST(SharedModulations, AResultIsFoundUnderItsWholeKeyUntilForgotten)
{
    SharedModulations shared;
    std::vector<float> result(128), source(128), amount(128), ramp(128), other(128);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = (float) i * 0.5f;
    const SharedModulations::Key key { 3, 7, source.data(), amount.data(), ramp.data() };
    EXPECT_EQ(shared.find(key), nullptr);
    shared.store(key, result.data(), 128);
    result[5] = -1.0f; // the voice's copy may move on: the stored block stays
    const float* found = shared.find(key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found[5], 2.5f);
    EXPECT_EQ(found[127], 63.5f);

    const SharedModulations::Key others[] = { { 4, 7, source.data(), amount.data(), ramp.data() },
                                              { 3, 8, source.data(), amount.data(), ramp.data() },
                                              { 3, 7, other.data(), amount.data(), ramp.data() },
                                              { 3, 7, source.data(), other.data(), ramp.data() },
                                              { 3, 7, source.data(), amount.data(), other.data() } };
    for (const auto& k : others)
        EXPECT_EQ(shared.find(k), nullptr);

    shared.store(others[2], other.data(), 128); // one result per slot and block: the first stays
    EXPECT_NE(shared.find(key), nullptr);
    EXPECT_EQ(shared.find(others[2]), nullptr);

    shared.forget();
    EXPECT_EQ(shared.find(key), nullptr);
    // A slot that moved nothing leaves the parameter's block as the result.
    shared.storeUnmoved(key);
    EXPECT_EQ(shared.find(key), ramp.data());
    EXPECT_EQ(shared.find(others[4]), nullptr);
    shared.store(key, result.data(), 128);
    EXPECT_EQ(shared.find(key), ramp.data()) << "still the first result of the block";
    shared.forget();
    shared.store({ SharedModulations::slotCapacity, 0, nullptr, nullptr, nullptr }, result.data(), 128);

    AllocationCounter counter;
    shared.store(key, result.data(), 128);
    shared.find(key);
    shared.forget();
    EXPECT_EQ(counter.count(), 0u);
}
} // namespace
