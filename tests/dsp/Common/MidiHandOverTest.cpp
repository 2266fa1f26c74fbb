/*
 * Tests MidiHandOver, a fixed-capacity ring of timestamped MIDI messages: post fills it and drain
 * empties it through a callback. Each test uses a fresh instance and drains it through drainAll or
 * a lambda. It then checks what comes out, in which order, and which posts are refused. The cases
 * cover plain first-in-first-out order, refused sizes and null data, and a full ring refusing
 * without blocking across wrap-arounds. They also cover bend and modulation moves coalescing
 * outside the ring, and room kept back for the note-off of every note the ring carried.
 */
#include "dsp/Common/MidiHandOver.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// A record copied out inside the drain callback, so the result does not rely on the record's bytes
// pointer after drain returns; equality on bytes and timestamp lets whole drains compare as
// vectors.
struct Drained
{
    std::vector<uint8_t> bytes;
    int64_t timestamp;
    bool operator==(const Drained& other) const { return bytes == other.bytes && timestamp == other.timestamp; }
};

// Collects every record one drain hands out, in drain order, copying r.size bytes from r.bytes.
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
    // Posting note with size 1 carries only its first byte, so the third record drains as { 0x90
    // }: the size argument decides the length.
    EXPECT_TRUE(handOver.post(note, 1, 12));
    EXPECT_EQ(drainAll(handOver), (std::vector<Drained> { { { 0x90, 60, 100 }, 10 }, { { 0xD0, 64 }, 11 }, { { 0x90 }, 12 } }));
    EXPECT_TRUE(handOver.isEmpty());
    EXPECT_TRUE(drainAll(handOver).empty());
}

TEST(MidiHandOver, RefusesWhatItCannotCarry)
{
    MidiHandOver handOver;
    const uint8_t sysex[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 };
    // Six bytes are more than a record takes, zero bytes are refused, and so is null data with a
    // nonzero size; no refusal leaves anything in the ring.
    EXPECT_FALSE(handOver.post(sysex, sizeof(sysex), 0));
    EXPECT_FALSE(handOver.post(sysex, 0, 0));
    EXPECT_FALSE(handOver.post(nullptr, 3, 0));
    EXPECT_TRUE(handOver.isEmpty());
}

TEST(MidiHandOver, AFullRingRefusesInsteadOfBlockingAndWrapsAround)
{
    MidiHandOver handOver;
    const uint8_t timbre[] = { 0xB0, 74, 0 };
    // Three fill-and-drain cycles carry the ring's positions past its end, so the later cycles run
    // over wrapped slots.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        for (size_t i = 0; i < MidiHandOver::capacity; ++i)
            ASSERT_TRUE(handOver.post(timbre, 3, (int64_t) i));
        // With capacity records in, the next post returns false at once instead of waiting for a
        // drain.
        EXPECT_FALSE(handOver.post(timbre, 3, -1)) << "full";

        // Only the records present when a drain starts are handed out.
        size_t seen = 0;
        int64_t expected = 0;
        // The callback itself allocates nothing, so any count here comes from drain.
        AllocationCounter counter;
        handOver.drain([&](const MidiHandOver::Record& r) {
            EXPECT_EQ(r.timestamp, expected++);
            ++seen;
            if (seen == 1)
                handOver.post(timbre, 3, 999); // fails: the slots are still being read
        });
        EXPECT_EQ(counter.count(), 0u);
        EXPECT_EQ(seen, MidiHandOver::capacity);
        EXPECT_TRUE(handOver.post(timbre, 3, 1000));
        // Exactly one record: the post of 999 made during the drain was refused, or this drain
        // would return it too.
        EXPECT_EQ(drainAll(handOver).size(), 1u);
    }
}

TEST(MidiHandOver, WheelMovesCoalesceToTheLatestPositionOfEachWheelAndAlwaysGetThrough)
{
    MidiHandOver handOver;
    const uint8_t timbre[] = { 0xB0, 74, 0 };
    for (size_t i = 0; i < MidiHandOver::capacity; ++i)
        ASSERT_TRUE(handOver.post(timbre, 3, 0));
    // Filling the ring first shows that the wheel messages below get through without ring room.
    ASSERT_FALSE(handOver.post(timbre, 3, 0)) << "the ring is full";

    // A bend and its return to rest, the modulation wheel up and down, a bend on channel 2.
    for (int i = 0; i <= 100; ++i)
    {
        // Bend data runs 0x40 + i % 64, so i = 100 gives 0x40 + 36; the rest post at 500 then
        // replaces it with 0x40. Modulation ends at 127 - 100 = 27 at timestamp 100.
        const uint8_t bend[] = { 0xE0, 0x00, (uint8_t) (0x40 + (i % 64)) };
        const uint8_t modulation[] = { 0xB0, 1, (uint8_t) (127 - i) };
        EXPECT_TRUE(handOver.post(bend, 3, i));
        EXPECT_TRUE(handOver.post(modulation, 3, i));
    }
    const uint8_t rest[] = { 0xE0, 0x00, 0x40 };
    EXPECT_TRUE(handOver.post(rest, 3, 500));
    const uint8_t otherChannel[] = { 0xE1, 0x7F, 0x7F };
    EXPECT_TRUE(handOver.post(otherChannel, 3, 501));

    const std::vector<Drained> drained = drainAll(handOver);
    // 202 wheel posts and two more drain as only three records after the capacity ring records:
    // one for the bend on 0xE0, one for the modulation controller and one for the bend on 0xE1.
    ASSERT_EQ(drained.size(), MidiHandOver::capacity + 3);
    // The ring first, then one message per wheel moved: its latest.
    EXPECT_EQ(drained[MidiHandOver::capacity - 1].bytes, (std::vector<uint8_t> { 0xB0, 74, 0 }));
    const std::vector<Drained> wheels(drained.end() - 3, drained.end());
    // The test fixes this order of the three wheels, each with the timestamp of its latest post:
    // 500, 100 and 501.
    EXPECT_EQ(wheels, (std::vector<Drained> { { { 0xE0, 0x00, 0x40 }, 500 }, { { 0xB0, 1, 27 }, 100 }, { { 0xE1, 0x7F, 0x7F }, 501 } }));
    EXPECT_TRUE(handOver.isEmpty());
    EXPECT_TRUE(drainAll(handOver).empty()) << "each position once";

    // Another controller on the wheel's status byte is no wheel: it takes the ring.
    const uint8_t sustain[] = { 0xB0, 64, 127 };
    // Controller 64 shares status 0xB0 with the modulation wheel but is no wheel, so it goes
    // through the ring and drains before the later modulation post.
    EXPECT_TRUE(handOver.post(sustain, 3, 7));
    const uint8_t modulation[] = { 0xB0, 1, 5 };
    EXPECT_TRUE(handOver.post(modulation, 3, 8));
    EXPECT_EQ(drainAll(handOver), (std::vector<Drained> { { { 0xB0, 64, 127 }, 7 }, { { 0xB0, 1, 5 }, 8 } }));
}

TEST(MidiHandOver, TheRingKeepsRoomForTheNoteOffOfEveryNoteItCarried)
{
    const auto message = [](uint8_t status, uint8_t data1, uint8_t data2) { return std::array<uint8_t, 3> { status, data1, data2 }; };
    const struct
    {
        const char* name;
        std::array<uint8_t, 3> filler; // what fills the ring besides the notes
        size_t notes;                  // distinct notes held, each on its key
        std::array<uint8_t, 3> noteOff; // as sent for note n = 0
    } cases[] = {
        { "note-ons alone fill it", message(0x90, 0, 100), 0, message(0x80, 0, 0) },
        { "a few held notes among other messages", message(0xD0, 64, 0), 5, message(0x80, 0, 64) },
        { "a note-on with velocity 0 is a note-off too", message(0xB0, 74, 10), 40, message(0x90, 0, 0) },
        { "on another channel", message(0xB3, 74, 10), 3, message(0x83, 0, 0) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MidiHandOver handOver;
        // The low nibble of the note-off gives the channel, so notes, filler and releases in one
        // case share it; the fourth case uses channel 3.
        const uint8_t channel = c.noteOff[0] & 0x0F;
        size_t held = 0;
        for (; held < c.notes; ++held)
        {
            // Note n goes on key n, so no two held notes share a key.
            const auto on = message((uint8_t) (0x90 | channel), (uint8_t) held, 100);
            ASSERT_TRUE(handOver.post(on.data(), 3, 0));
        }
        // Then whatever comes until nothing more is taken: new notes, or the filler.
        size_t taken = 0;
        // Posts up to twice the capacity and stops at the first refusal, which must come sooner
        // because slots are held back for note-offs.
        for (size_t k = 0; k < 2 * MidiHandOver::capacity; ++k)
        {
            auto next = c.filler;
            if ((next[0] & 0xF0) == 0x90)
                next[1] = (uint8_t) (held + taken);
            if (!handOver.post(next.data(), 3, 1))
                break;
            ++taken;
        }
        if ((c.filler[0] & 0xF0) == 0x90)
            held += taken;
        ASSERT_GT(taken, 0u);
        EXPECT_FALSE(handOver.post(c.filler.data(), 3, 2)) << "no room for more";
        // A note-off on the next channel, which wraps 15 to 0, matches no held note, so no
        // held-back slot covers it.
        const uint8_t stranger[] = { (uint8_t) (0x80 | ((channel + 1) & 0x0F)), 60, 0 }; // a note it never carried
        EXPECT_FALSE(handOver.post(stranger, 3, 2)) << "no room kept for it";

        // Every held note is still released, and the ring is then exactly full.
        for (size_t n = 0; n < held; ++n)
        {
            auto off = c.noteOff;
            off[1] = (uint8_t) n;
            // Each release fits into a slot kept for it, although the ring refused the filler just
            // before.
            EXPECT_TRUE(handOver.post(off.data(), 3, 3)) << n;
        }
        auto again = c.noteOff;
        // Note 0 was released already, so no slot remains for a second note-off.
        EXPECT_FALSE(handOver.post(again.data(), 3, 3)) << "released already: nothing kept for a second one";

        const std::vector<Drained> drained = drainAll(handOver);
        // Held notes, filler and releases fill exactly capacity slots, so the ring kept back no
        // more than the releases needed.
        EXPECT_EQ(drained.size(), MidiHandOver::capacity);
        // Each note-off comes after its note-on.
        std::vector<int> released(128, 0);
        for (const Drained& d : drained)
        {
            const bool on = (d.bytes[0] & 0xF0) == 0x90 && d.bytes[2] != 0;
            // A note-on with velocity 0 counts as a note-off, as in the third case.
            const bool off = (d.bytes[0] & 0xF0) == 0x80 || ((d.bytes[0] & 0xF0) == 0x90 && d.bytes[2] == 0);
            if (on)
            {
                // A key goes from 0 to 1 at its note-on and back at its note-off; a second note-on
                // before the off, or an off before its on, fails here.
                EXPECT_EQ(released[d.bytes[1]]++, 0) << (int) d.bytes[1];
            }
            else if (off)
            {
                EXPECT_EQ(released[d.bytes[1]]--, 1) << (int) d.bytes[1];
            }
        }
        // All 128 keys at zero means every note-on drained was followed by its note-off.
        EXPECT_EQ(std::count(released.begin(), released.end(), 0), 128) << "no note left on";
        // Drained: room again.
        const auto on = message((uint8_t) (0x90 | channel), 60, 100);
        // After the drain no note is held, so a new note-on is taken again.
        EXPECT_TRUE(handOver.post(on.data(), 3, 4));
    }
}
