#include "dsp/Common/MidiHandOver.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Drained
{
    std::vector<uint8_t> bytes;
    int64_t timestamp;
    bool operator==(const Drained& other) const { return bytes == other.bytes && timestamp == other.timestamp; }
};

std::vector<Drained> drainAll(MidiHandOver& handOver)
{
    std::vector<Drained> out;
    handOver.drain([&](const MidiHandOver::Record& r) {
        out.push_back({ std::vector<uint8_t>(r.bytes, r.bytes + r.size), r.timestamp });
    });
    return out;
}
} // namespace

TEST(MidiHandOver, KeepsOrderSizeAndTimestamp)
{
    MidiHandOver handOver;
    const uint8_t note[] = { 0x90, 60, 100 };
    const uint8_t pressure[] = { 0xD0, 64 };
    EXPECT_TRUE(handOver.post(note, 3, 10));
    EXPECT_TRUE(handOver.post(pressure, 2, 11));
    EXPECT_TRUE(handOver.post(note, 1, 12));
    EXPECT_EQ(drainAll(handOver), (std::vector<Drained> { { { 0x90, 60, 100 }, 10 }, { { 0xD0, 64 }, 11 }, { { 0x90 }, 12 } }));
    EXPECT_TRUE(handOver.isEmpty());
    EXPECT_TRUE(drainAll(handOver).empty());
}

TEST(MidiHandOver, RefusesWhatItCannotCarry)
{
    MidiHandOver handOver;
    const uint8_t sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    EXPECT_FALSE(handOver.post(sysex, sizeof(sysex), 0));
    EXPECT_FALSE(handOver.post(sysex, 0, 0));
    EXPECT_FALSE(handOver.post(nullptr, 3, 0));
    EXPECT_TRUE(handOver.isEmpty());
}

TEST(MidiHandOver, AFullRingRefusesInsteadOfBlockingAndWrapsAround)
{
    MidiHandOver handOver;
    const uint8_t wheel[] = { 0xB0, 1, 0 };
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        for (size_t i = 0; i < MidiHandOver::capacity; ++i)
            ASSERT_TRUE(handOver.post(wheel, 3, (int64_t) i));
        EXPECT_FALSE(handOver.post(wheel, 3, -1)) << "full";

        // Only the records present when a drain starts are handed out.
        size_t seen = 0;
        int64_t expected = 0;
        AllocationCounter counter;
        handOver.drain([&](const MidiHandOver::Record& r) {
            EXPECT_EQ(r.timestamp, expected++);
            ++seen;
            if (seen == 1)
                handOver.post(wheel, 3, 999); // fails: the slots are still being read
        });
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_EQ(seen, MidiHandOver::capacity);
        EXPECT_TRUE(handOver.post(wheel, 3, 1000));
        EXPECT_EQ(drainAll(handOver).size(), 1u);
    }
}
