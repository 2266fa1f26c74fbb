#include "dsp/Common/Parameters/ParameterBufferList.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// A ramp's block as the parameter list hands it over.
struct Block
{
    explicit Block(float value) : samples(4096, value) {}
    float* data() { return samples.data(); }
    std::vector<float> samples;
};

constexpr size_t voices = 14;
constexpr size_t perVoiceId = 5;
constexpr size_t sharedId = 6;
constexpr size_t plainId = 7;

struct ParameterBufferListTest : testing::Test
{
    void SetUp() override
    {
        list.reserveIds(8);
        list.setModulatedParameters({ { (int64_t) sharedId, false }, { (int64_t) perVoiceId, true } }, voices);
    }

    ParameterBufferList list;
    Block ramp { 0.5f };
};
} // namespace

TEST_F(ParameterBufferListTest, UnmodulatedEntryHandsOutTheRampItself)
{
    list.writeAt(plainId, ramp.data(), true, 64);
    for (size_t voice : { 0, 3, 13, 20 })
        EXPECT_EQ(list.getBuffer(voice, plainId), ramp.data()) << voice;
    EXPECT_EQ(list[plainId], ramp.data());
    EXPECT_TRUE(list.hasChanged(plainId));
}

TEST_F(ParameterBufferListTest, EachVoiceModulatesItsOwnCopy)
{
    list.writeAt(perVoiceId, ramp.data(), true, 64);

    float* voice3 = list.getBuffer(3, perVoiceId);
    ASSERT_NE(voice3, ramp.data());
    EXPECT_EQ(voice3[0], 0.5f);
    EXPECT_EQ(voice3[63], 0.5f);
    EXPECT_EQ(voice3[64], 0.0f); // only the frames of the block are copied

    voice3[0] = 9.0f; // modulation added in place
    EXPECT_EQ(list.getBuffer(3, perVoiceId), voice3);
    EXPECT_EQ(voice3[0], 9.0f); // a second read keeps the modulated values
    EXPECT_EQ(ramp.samples[0], 0.5f);
    EXPECT_EQ(list.getBuffer(4, perVoiceId)[0], 0.5f); // nothing leaks into another voice

    EXPECT_EQ(list.getBuffer(20, perVoiceId), list.getBuffer(0, perVoiceId)); // beyond the copies: copy 0
    EXPECT_NE(list.getBuffer(0, perVoiceId), voice3);
}

TEST_F(ParameterBufferListTest, CopiesRefreshAfterEveryWrite)
{
    list.writeAt(perVoiceId, ramp.data(), true, 64);
    list.getBuffer(3, perVoiceId)[0] = 9.0f;

    // A block in which the ramp did not change: the source stays, the copies refresh.
    list.writeAt(perVoiceId, nullptr, false, 32);
    float* voice3 = list.getBuffer(3, perVoiceId);
    EXPECT_EQ(voice3[0], 0.5f);
    EXPECT_EQ(list.getFrames(), 32u);

    Block next(0.25f);
    list.writeAt(perVoiceId, next.data(), true, 32);
    EXPECT_EQ(list.getBuffer(3, perVoiceId)[0], 0.25f);
}

TEST_F(ParameterBufferListTest, SharedCopyServesEveryVoice)
{
    list.writeAt(sharedId, ramp.data(), true, 64);
    float* shared = list.getBuffer(0, sharedId);
    EXPECT_NE(shared, ramp.data());
    for (size_t voice : { 1, 3, 13 })
        EXPECT_EQ(list.getBuffer(voice, sharedId), shared) << voice;

    EXPECT_FALSE(list.isParameterModulatedPerVoice(sharedId));
    EXPECT_FALSE(list.isParameterModulatedPerVoice(plainId));
    EXPECT_TRUE(list.isParameterModulatedPerVoice(perVoiceId));
    EXPECT_EQ(list.getVoiceCount(), voices);
}

TEST_F(ParameterBufferListTest, ModulatedEntryReadBeforeAnyWriteIsSilent)
{
    list.writeAt(plainId, ramp.data(), true, 64); // sets the block length only
    const float* copy = list.getBuffer(2, perVoiceId);
    ASSERT_NE(copy, nullptr);
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(copy[i], 0.0f) << i;
}

TEST_F(ParameterBufferListTest, UnchangedWriteToAnUnknownIdChangesNothing)
{
    ParameterBufferList fresh;
    fresh.writeAt(40, ramp.data(), false, 64);
    EXPECT_EQ(fresh.size(), 0u);
    EXPECT_EQ(fresh.getFrames(), 64u);
}

TEST_F(ParameterBufferListTest, ModulatedValueFollowsTheLastPlayedVoice)
{
    list.writeAt(perVoiceId, ramp.data(), true, 64);
    list.writeAt(sharedId, ramp.data(), true, 64);
    list.getBuffer(6, perVoiceId)[10] = 0.75f;
    list.getBuffer(0, sharedId)[10] = 0.125f;

    list.setLastPlayedVoice(6);
    EXPECT_EQ(list.getModulatedValue({ (int64_t) perVoiceId, true }, 10), 0.75f);
    EXPECT_EQ(list.getModulatedValue({ (int64_t) sharedId, false }, 10), 0.125f);
    list.setLastPlayedVoice(2);
    EXPECT_EQ(list.getModulatedValue({ (int64_t) perVoiceId, true }, 10), 0.5f);
}

TEST_F(ParameterBufferListTest, ReservedListNeverAllocatesOnTheAudioThread)
{
    AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        for (size_t id = 0; id < 8; ++id)
            list.writeAt(id, ramp.data(), block == 0, 128);
        for (size_t voice = 0; voice < 20; ++voice)
            for (size_t id = 0; id < 8; ++id)
                list.getBuffer(voice, id);
        list.getModulatedValue({ (int64_t) perVoiceId, true }, 3);
    }
    EXPECT_EQ(counter.count(), 0u);
}

// The read-only views hand out exactly what getBuffer would, in every state of an entry, and leave
// the copies as getBuffer would find them.
TEST_F(ParameterBufferListTest, ReadOnlyViewsMatchGetBuffer)
{
    Block modulatedRamp { 0.25f };
    const struct
    {
        const char* name;
        size_t id;
        bool written;
        bool modulatedCopy;
    } cases[] = {
        { "plain, written", plainId, true, false },
        { "plain, never written", plainId, false, false },
        { "per voice, fresh", perVoiceId, true, false },
        { "per voice, modulated copy", perVoiceId, true, true },
        { "per voice, never written", perVoiceId, false, false },
        { "shared, modulated copy", sharedId, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParameterBufferList fresh;
        fresh.reserveIds(8);
        fresh.setModulatedParameters({ { (int64_t) sharedId, false }, { (int64_t) perVoiceId, true } }, voices);
        fresh.writeAt(c.id, c.written ? modulatedRamp.data() : nullptr, c.written, 64);
        if (c.modulatedCopy)
            fresh.getBuffer(3, c.id)[0] = 9.0f;

        float first = -1.0f;
        const bool hasFirst = fresh.getFirstValue(3, c.id, first);
        const float* view = fresh.getReadBuffer(3, c.id);
        const float* block = fresh.getBuffer(3, c.id);
        ASSERT_EQ(hasFirst, block != nullptr);
        if (block == nullptr)
        {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        EXPECT_EQ(first, block[0]);
        for (size_t i = 0; i < 64; ++i)
            ASSERT_EQ(view != nullptr ? view[i] : 0.0f, block[i]) << i;
    }
}

TEST_F(ParameterBufferListTest, AnOverwrittenCopyKeepsItsValuesForTheBlock)
{
    list.writeAt(perVoiceId, ramp.data(), true, 64);
    float* copy = list.getBufferToOverwrite(2, perVoiceId);
    std::fill(copy, copy + 64, 3.0f);
    EXPECT_EQ(list.getBuffer(2, perVoiceId), copy);
    EXPECT_EQ(copy[63], 3.0f);
    EXPECT_EQ(list.getBuffer(4, perVoiceId)[0], 0.5f);
    list.writeAt(perVoiceId, ramp.data(), false, 64); // the next block refreshes it again
    EXPECT_EQ(list.getBuffer(2, perVoiceId)[0], 0.5f);
}

// A read input is marked held only while every sample of its block has one value: readers take
// the one value for the whole block.
TEST_F(ParameterBufferListTest, AReadInputIsHeldOnlyWhileItsBlockHoldsOneValue)
{
    Block moving { 0.5f };
    moving.samples[40] = 0.75f;
    auto isHeld = [&](size_t voice, size_t id) {
        const ParameterInput input = list.getReadInput(voice, id);
        if (input.held)
        {
            for (size_t i = 0; i < list.getFrames(); ++i)
                EXPECT_EQ(input.buffer[i], input.value) << i;
        }
        return input.held;
    };

    list.writeAt(plainId, ramp.data(), true, 64, true);
    list.writeAt(perVoiceId, ramp.data(), true, 64, true);
    EXPECT_TRUE(isHeld(0, plainId));
    EXPECT_TRUE(isHeld(3, perVoiceId)) << "an untouched copy reads the ramp at rest";
    list.getBuffer(3, perVoiceId)[10] = 9.0f; // modulation added in place
    EXPECT_FALSE(isHeld(3, perVoiceId));
    EXPECT_TRUE(isHeld(4, perVoiceId));

    list.writeAt(plainId, moving.data(), true, 64, false);
    list.writeAt(perVoiceId, moving.data(), true, 64, false);
    EXPECT_FALSE(isHeld(0, plainId)) << "a ramp on its way";
    EXPECT_FALSE(isHeld(3, perVoiceId));

    // A copy filled with one value holds it until it is handed out for writing.
    list.fillCopy(3, perVoiceId, 2.0f);
    EXPECT_TRUE(isHeld(3, perVoiceId));
    EXPECT_FALSE(isHeld(4, perVoiceId));
    list.writeAt(perVoiceId, moving.data(), false, 64, false);
    EXPECT_FALSE(isHeld(3, perVoiceId)) << "the next block starts from the ramp again";
    list.fillCopy(3, perVoiceId, 2.0f); // what the copy holds already
    EXPECT_TRUE(isHeld(3, perVoiceId));
    list.getBuffer(3, perVoiceId)[5] = 1.0f;
    EXPECT_FALSE(isHeld(3, perVoiceId));
    list.writeAt(perVoiceId, moving.data(), false, 64, false);
    list.fillCopy(3, perVoiceId, 2.0f); // refilled over the write
    EXPECT_TRUE(isHeld(3, perVoiceId));
    list.writeAt(perVoiceId, moving.data(), false, 128, false);
    list.fillCopy(3, perVoiceId, 2.0f); // a longer block: filled further
    EXPECT_TRUE(isHeld(3, perVoiceId));
    list.fillCopy(3, perVoiceId, -2.0f);
    EXPECT_TRUE(isHeld(3, perVoiceId));
    EXPECT_EQ(list.getBuffer(3, perVoiceId)[127], -2.0f);

    // The value a ramp at rest holds throughout: the copy may go on reading the ramp.
    list.writeAt(perVoiceId, ramp.data(), true, 128, true);
    list.fillCopy(3, perVoiceId, 0.5f);
    EXPECT_TRUE(isHeld(3, perVoiceId));
    EXPECT_EQ(list.getReadBuffer(3, perVoiceId)[127], 0.5f);
    EXPECT_EQ(list.getBuffer(3, perVoiceId)[127], 0.5f);
}

// A caller that writes every sample from what it reads takes the copy without a refresh, and is
// told where the samples to read lie: the ramp's block while the copy is stale, the copy itself
// once something wrote into it in this block.
TEST_F(ParameterBufferListTest, ACopyToUpdateReadsWhereItsSamplesLie)
{
    Block other { 0.25f };
    list.writeAt(perVoiceId, ramp.data(), true, 64, true);
    list.writeAt(plainId, other.data(), true, 64);

    const float* current = nullptr;
    const uint64_t before = list.getRevision();
    float* copy = list.getBufferToUpdate(2, perVoiceId, current);
    EXPECT_EQ(current, ramp.data());
    EXPECT_NE(copy, ramp.data());
    EXPECT_GT(list.getRevision(), before);
    EXPECT_FALSE(list.isCopyStale(2, perVoiceId));
    EXPECT_TRUE(list.isCopyStale(3, perVoiceId));
    for (size_t i = 0; i < 64; ++i)
        copy[i] = current[i] + 1.0f;
    EXPECT_FALSE(list.getReadInput(2, perVoiceId).held) << "a copy handed out for writing";

    EXPECT_EQ(list.getBufferToUpdate(2, perVoiceId, current), copy);
    EXPECT_EQ(current, copy) << "written in this block already";
    EXPECT_EQ(list.getBufferToUpdate(0, plainId, current), other.data());
    EXPECT_EQ(current, other.data());

    // A copy filled with one value and then written through this is filled again, not trusted.
    list.writeAt(perVoiceId, ramp.data(), false, 64, true);
    list.fillCopy(2, perVoiceId, 2.0f);
    copy = list.getBufferToUpdate(2, perVoiceId, current);
    copy[7] = 5.0f;
    list.writeAt(perVoiceId, ramp.data(), false, 64, true);
    list.fillCopy(2, perVoiceId, 2.0f);
    EXPECT_EQ(list.getReadBuffer(2, perVoiceId)[7], 2.0f);
    EXPECT_TRUE(list.getReadInput(2, perVoiceId).held);
}

// A kept fill reads as the copy in every block its voice renews its keeps, and only there; anything
// that could make it read otherwise is counted, so that the voice knows to fill it again.
TEST_F(ParameterBufferListTest, AKeptCopyHoldsItsFillUntilSomethingMovesIt)
{
    Block moved { 0.75f };
    const size_t voice = 3;
    auto block = [&] {
        list.beginBlock(64);
        list.renewKeeps(voice);
    };
    list.writeAt(perVoiceId, ramp.data(), true, 64, true);
    list.renewKeeps(voice);
    list.keepCopy(voice, perVoiceId, 2.0f);
    uint64_t breaks = list.getKeepBreaks();
    const uint64_t ramps = list.getRampRevision();

    // Blocks pass without a fill: the copy still reads the fill, held.
    for (int i = 0; i < 3; ++i)
    {
        block();
        EXPECT_EQ(list.getReadBuffer(voice, perVoiceId)[63], 2.0f);
        EXPECT_TRUE(list.getReadInput(voice, perVoiceId).held);
        float first = 0.0f, unkept = 0.0f;
        EXPECT_TRUE(list.getFirstValue(voice, perVoiceId, first));
        EXPECT_TRUE(list.getUnkeptFirstValue(voice, perVoiceId, unkept));
        EXPECT_EQ(first, 2.0f);
        EXPECT_EQ(unkept, 0.5f) << "what the copy reads but for the keep: its ramp";
        EXPECT_FALSE(list.isCopyStale(voice, perVoiceId));
        EXPECT_EQ(list.getReadBuffer(voice + 1, perVoiceId), ramp.data()) << "another voice's copy";
        list.keepCopy(voice, perVoiceId, 2.0f); // the same fill again
    }
    EXPECT_EQ(list.getKeepBreaks(), breaks);
    EXPECT_EQ(list.getRampRevision(), ramps);

    // A block in which the voice does not renew: the copy reads its ramp, as a stale one does.
    list.beginBlock(64);
    EXPECT_EQ(list.getReadBuffer(voice, perVoiceId), ramp.data());
    block();
    EXPECT_EQ(list.getReadBuffer(voice, perVoiceId)[0], 2.0f);

    // Each of these ends the keep and is counted.
    struct Case
    {
        const char* what;
        std::function<void()> move;
        float reads; // the copy's first sample afterwards, in the next renewed block
    };
    const Case cases[] = {
        { "the ramp writes", [&] { list.writeAt(perVoiceId, moved.data(), true, 64, true); }, 0.75f },
        { "the same ramp block written again", [&] { list.writeAt(perVoiceId, ramp.data(), false, 64, true); }, 0.5f },
        { "handed out for writing", [&] { list.getBuffer(voice, perVoiceId)[0] = 9.0f; }, 0.5f },
        { "overwritten", [&] { list.getBufferToOverwrite(voice, perVoiceId)[0] = 9.0f; }, 0.5f },
        { "filled for one block", [&] { list.fillCopy(voice, perVoiceId, 4.0f); }, 0.5f },
        { "filled with another kept value", [&] { list.keepCopy(voice, perVoiceId, 3.0f); }, 3.0f },
    };
    for (const Case& c : cases)
    {
        list.writeAt(perVoiceId, ramp.data(), true, 64, true);
        block();
        list.keepCopy(voice, perVoiceId, 2.0f);
        breaks = list.getKeepBreaks();
        c.move();
        EXPECT_GT(list.getKeepBreaks(), breaks) << c.what;
        block();
        EXPECT_EQ(list.getReadBuffer(voice, perVoiceId)[0], c.reads) << c.what;
    }

    // A value its ramp holds throughout leaves the copy reading the ramp; handing that copy out is
    // counted too, as what it reads may change.
    list.writeAt(perVoiceId, ramp.data(), true, 64, true);
    block();
    list.keepCopy(voice, perVoiceId, 0.5f);
    EXPECT_EQ(list.getReadBuffer(voice, perVoiceId), ramp.data());
    breaks = list.getKeepBreaks();
    list.getBuffer(voice, perVoiceId);
    EXPECT_GT(list.getKeepBreaks(), breaks);

    // A longer block than the fill: no longer kept.
    block();
    list.keepCopy(voice, perVoiceId, 2.0f);
    list.beginBlock(128);
    list.renewKeeps(voice);
    EXPECT_GT(list.getRampRevision(), ramps);
    EXPECT_EQ(list.getReadBuffer(voice, perVoiceId), ramp.data());

    // A copy every voice shares is filled for the block alone.
    list.writeAt(sharedId, ramp.data(), true, 64, true);
    block();
    list.keepCopy(voice, sharedId, 2.0f);
    EXPECT_EQ(list.getReadBuffer(voice, sharedId)[0], 2.0f);
    block();
    EXPECT_EQ(list.getReadBuffer(voice, sharedId), ramp.data());
}
