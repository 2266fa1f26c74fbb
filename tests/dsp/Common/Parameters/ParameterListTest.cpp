/*
 * Tests ParameterList, a table with one slot per id that holds DSP parameters (given an explicit
 * range or built from a template) and display-only entries. Each block is driven in a fixed order:
 * post or set values, call prepareParameters, call checkOutBuffers into a ParameterBufferList,
 * then read. The tests cover insertion order, null answers for ids outside the table or in empty
 * slots, and exact-name lookup. They also cover the changed flag, held blocks and stale voice
 * copies, ramp lengths at common rates, running without allocation, and the messages that end the
 * process when a construction rule is broken.
 */
#include "dsp/Common/Parameters/ParameterList.h"

#include "dsp/Common/Parameters/GenericTemplates.h"
#include "dsp/Common/Parameters/ParameterBufferList.h"
#include "dsp/Common/Parameters/SyncRateParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// Exists only to supply getFavourites; the inherited constructor takes the number of id slots.
class TestList : public ParameterList
{
public:
    using ParameterList::ParameterList;
    // The catalogue test expects exactly this one-element vector back.
    std::vector<int64_t> getFavourites() override { return { 0 }; }
};

// The catalogue adds these ids with addUI; every other id below 183 becomes a DSP parameter, so
// 183 - 5 = 178 of them.
const std::set<int32_t> displayOnlyIds = { 1, 84, 105, 115, 153 };

// 183 ids: 5 display-only entries and 178 DSP parameters, added in an order that is not the id
// order (each group of three back to front), mixing explicit values and templates.
std::vector<int32_t> fillLikeTheInstrument(ParameterList& list, const GenericTemplates& t)
{
    // Holds the DSP ids in the order they were added, so the catalogue test can compare it with
    // getDSPParameters.
    std::vector<int32_t> dspOrder;
    // Makes 61 groups of three ids. std::min clamps the top of the last group to 182, so base 0
    // adds 2, 1, 0 and base 180 adds 182, 181, 180.
    for (int32_t base = 0; base < 183; base += 3)
        for (int32_t id = std::min(base + 2, 182); id >= base; --id)
        {
            const std::string name = "Parameter" + std::to_string(id);
            // Id 1 gets 2 as its third addUI argument and the others get 1; another test reads
            // this argument back as feedbackValueCount.
            if (displayOnlyIds.count(id))
                list.addUI(id, name, id == 1 ? 2 : 1);
            else
            {
                // Cycles through four ways of adding by id modulo 4: 8 gets an explicit plain
                // range, 5 the percent template, 6 the on/off template and 7 the arpeggiator
                // sync-rate template.
                if (id % 4 == 0)
                    list.add(id, name, 0.0f, 1.0f, 0.5f, UnitPlain, {});
                else if (id % 4 == 1)
                    list.addTemplate(id, name, t.percent, 50.0f, 1);
                else if (id % 4 == 2)
                    list.addTemplate(id, name, t.onOff, 0.0f, 0);
                else
                    list.addTemplate(id, name, t.arpeggiatorSyncRate, KrelixDSP::SyncRate { 1, 16 }, 0);
                // Display-only ids are never pushed, so the vector ends with 178 entries.
                dspOrder.push_back(id);
            }
        }
    return dspOrder;
}

// Reads the block of one id from the buffer list after each check-out.
std::vector<float> render(ParameterList& list, ParameterBufferList& buffers, int32_t id,
                          const std::vector<size_t>& blockSizes)
{
    // The same buffer list is reused across blocks, so the entry for a smoothed id can still be
    // read in blocks where nothing changed; a fresh list would leave it null.
    std::vector<float> out;
    for (size_t frames : blockSizes)
    {
        // Calls prepareParameters before each check-out, so a value posted earlier becomes a ramp
        // in the first block.
        list.prepareParameters();
        list.checkOutBuffers(frames, buffers);
        const float* block = buffers[(size_t) id];
        out.insert(out.end(), block, block + frames);
    }
    return out;
}
} // namespace

// Getting a parameter by id must not depend on the order of adding, while getDSPParameters must
// keep that order rather than sort by id.
TEST(ParameterList, FullCatalogueKeepsInsertionOrder)
{
    const GenericTemplates t;
    TestList list(183);
    const std::vector<int32_t> dspOrder = fillLikeTheInstrument(list, t);

    ASSERT_EQ(list.getDSPParameters().size(), 178u);
    for (size_t i = 0; i < dspOrder.size(); ++i)
        ASSERT_EQ(list.getDSPParameters()[i]->id, dspOrder[i]) << i;
    for (int32_t id = 0; id < 183; ++id)
    {
        Parameter* p = list.getDSPParameter(id);
        // Null is expected exactly for the five display-only ids and for no DSP id.
        EXPECT_EQ(p == nullptr, displayOnlyIds.count(id) == 1) << id;
        if (p != nullptr)
        {
            EXPECT_EQ(p->id, id);
        }
    }
    // The count is the constructor's size and includes display-only slots.
    EXPECT_EQ(list.getIdCount(), 183u);
    EXPECT_EQ(list.getFavourites(), (std::vector<int64_t> { 0 }));
    EXPECT_TRUE(list.getUnrandomizable().empty());
    EXPECT_TRUE(list.displayModulations());
}

TEST(ParameterList, LookupsOutsideTheTableAnswerNull)
{
    // A table of 4 has slots 0 to 3; only slot 3 is filled.
    TestList list(4);
    list.add(3, "Last", 0.0f, 1.0f, 0.0f, UnitPlain, {});
    // Negative ids, the size itself and the extremes of int32_t must all answer null rather than
    // index past the table.
    for (int32_t id : { -1, 4, 183, INT_MAX, INT_MIN })
        EXPECT_EQ(list.getDSPParameter(id), nullptr) << id;
    EXPECT_EQ(list.getDSPParameter(0), nullptr); // empty slot
    EXPECT_NE(list.getDSPParameter(3), nullptr);
}

// getParameter compares whole names with case, also finds display-only entries, and with two
// parameters of the same name returns the one added first (id 0).
TEST(ParameterList, FindsParametersByExactName)
{
    TestList list(4);
    list.add(0, "Volume", -60.0f, 12.0f, 0.0f, UnitDecibels, {});
    ParameterUI* peak = list.addUI(1, "Peak", 2);
    list.add(2, "Volume", 0.0f, 1.0f, 0.0f, UnitPlain, {}); // a later duplicate never wins

    // Each case pairs a name with the pointer expected back; a prefix, a longer name, a different
    // case or the empty string matches nothing.
    const struct { const char* name; ParameterBase* found; } cases[] = {
        { "Volume", list.getDSPParameter(0) }, { "volume", nullptr }, { "Volum", nullptr },
        { "VolumeX", nullptr },               { "Peak", peak },       { "", nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.getParameter(c.name), c.found) << c.name;
    EXPECT_EQ(peak->feedbackValueCount, 2);

    // A list with no slots still answers null for a name.
    TestList empty(0);
    EXPECT_EQ(empty.getParameter("Volume"), nullptr);
}

TEST(ParameterList, SyncTemplateMakesARateParameter)
{
    const GenericTemplates t;
    TestList list(30);
    // Returns the typed SyncRateParameter and registers it under the same id, so both pointers
    // must be equal.
    SyncRateParameter* rate = list.addTemplate(24, "ArpeggiatorSyncRate", t.arpeggiatorSyncRate, { 1, 16 }, 0);
    EXPECT_EQ(list.getDSPParameter(24), rate);
    // The default rate {1, 16} is expected to be stored as 3, which the parameter displays again
    // as 1/16.
    EXPECT_EQ(rate->defaultValue, 3.0f);
    EXPECT_EQ(rate->stringFromValue(3.0f), "1/16");
}

TEST(ParameterList, CheckOutReportsAChangeOnce)
{
    TestList list(3);
    Parameter* smooth = list.add(0, "Smooth", 0.0f, 10.0f, 0.0f, UnitPlain, {});
    list.add(1, "Immediate", 0.0f, 10.0f, 0.0f, UnitPlain, { NotSmoothed });
    // A ramp length of 0 puts the target in place at once, so the whole first block holds 4.
    smooth->setValue(4.0f, 0);

    // A write without a change leaves a fresh list's entry unwritten, so each check-out goes to a
    // fresh list to show the changed flag it carried.
    ParameterBufferList first;
    list.checkOutBuffers(64, first);
    // The list stores the ramper's own buffer pointer instead of a copy of its samples.
    ASSERT_EQ(first[0], smooth->value.getRamper()->getBuffer());
    EXPECT_TRUE(first.hasChanged(0));
    EXPECT_EQ(first[0][63], 4.0f);
    EXPECT_EQ(first[1], nullptr); // unsmoothed parameters write nothing

    ParameterBufferList second;
    list.checkOutBuffers(64, second);
    // On a second check-out with the same length and no new value, nothing is written for id 0,
    // but the frame count is still recorded.
    EXPECT_EQ(second[0], nullptr);
    EXPECT_FALSE(second.hasChanged(0));
    EXPECT_EQ(second.getFrames(), 64u);
}

TEST(ParameterList, ARampAtRestKeepsItsBlockHeldWhileItsCopiesGoStaleEveryBlock)
{
    TestList list(2);
    Parameter* resting = list.add(0, "Resting", 0.0f, 10.0f, 3.0f, UnitPlain, {});
    list.add(1, "Other", 0.0f, 10.0f, 0.0f, UnitPlain, {});
    resting->setValue(3.0f, 0);
    ParameterBufferList buffers;
    // Sizes the list for both ids before setModulatedParameters gives each of 4 voices a copy of
    // id 0.
    buffers.reserveIds(2);
    buffers.setModulatedParameters({ { 0, true } }, 4);

    // Each block: its length, what happens before the check-out, whether the ramp's block is held.
    const struct
    {
        // Block length passed to checkOutBuffers.
        size_t frames;
        // Runs before prepareParameters in that block.
        std::function<void()> before;
        // Expected first sample of the ramp's block.
        float first;
        // Expected read.held: true in every block where the ramp does not move, including one that
        // refills for a new length.
        bool held;
    } blocks[] = {
        { 64, [] {}, 3.0f, true },
        { 64, [] {}, 3.0f, true },
        { 32, [] {}, 3.0f, true },                                  // a new length refills
        { 32, [&] { resting->setValue(5.0f, 64); }, 3.0f, false },  // a ramp
        { 32, [] {}, 3.0f + 2.0f * 32.0f / 64.0f, false },
        { 32, [] {}, 5.0f, true },                                  // at rest again
        { 32, [] {}, 5.0f, true },
    };
    for (size_t b = 0; b < std::size(blocks); ++b)
    {
        SCOPED_TRACE(b);
        blocks[b].before();
        list.prepareParameters();
        list.checkOutBuffers(blocks[b].frames, buffers);
        EXPECT_EQ(buffers.getFrames(), blocks[b].frames);
        // Each check-out marks voice 2's copy stale again, even in the first block, before any
        // voice has written to it.
        EXPECT_TRUE(buffers.isCopyStale(2, 0)) << "a copy written in the block before";
        // A stale copy is read through the ramper's shared buffer rather than the voice's own
        // copy.
        const ParameterInput read = buffers.getReadInput(2, 0);
        ASSERT_EQ(read.buffer, resting->value.getRamper()->getBuffer());
        EXPECT_NEAR(read.buffer[0], blocks[b].first, 1e-6f);
        EXPECT_EQ(read.held, blocks[b].held);
        // Writing through getBuffer makes the copy current, which the next line checks, until the
        // next check-out.
        buffers.getBuffer(2, 0)[0] = -1.0f; // voice 2 modulates its copy
        EXPECT_FALSE(buffers.isCopyStale(2, 0));
    }
}

// The kernel's ramp length is floor(rate x 0.02f): a posted value reaches its target exactly that
// many samples later, however the blocks are cut.
TEST(ParameterList, RampLengthsAtCommonRates)
{
    // Each length is one below rate x 0.02 because 0.02f is stored slightly below 0.02; for
    // example 44100 x 0.02f = 881.99998, which floors to 881.
    const struct { double rate; uint64_t rampLength; } cases[] = { { 44100.0, 881 }, { 48000.0, 959 }, { 96000.0, 1919 } };
    // The sizes add up to 5110 samples, more than the longest ramp of 1919, and the 1 and the
    // uneven 37 make the ramp's end fall at different places inside a block for each rate.
    const std::vector<size_t> blocks = { 64, 100, 512, 37, 1, 4096, 300 };
    for (const auto& c : cases)
        for (float target : { 1.0f, -0.3f, 440.0f, 0.001f })
        {
            SCOPED_TRACE(testing::Message() << c.rate << " Hz to " << target);
            TestList list(1);
            Parameter* p = list.add(0, "Value", -1000.0f, 1000.0f, 0.0f, UnitPlain, {});
            // The list uses this length when prepareParameters turns a posted value into a ramp.
            list.rampLength = c.rampLength;
            ParameterBufferList buffers;
            buffers.reserveIds(1);

            // postValue only records the request; the first prepareParameters inside render starts
            // the ramp from 0.
            p->value.getRamper()->postValue(target);
            const std::vector<float> out = render(list, buffers, 0, blocks);
            const size_t n = (size_t) c.rampLength;
            EXPECT_NEAR(out[0], 0.0f, 1e-6f * std::abs(target)); // the start, to the float rounding of n x step
            // Together with the next line this pins the ramp's end: out[0] is the start, sample n
            // - 1 is still short of the target and sample n is exactly the target.
            EXPECT_NE(out[n - 1], target);
            EXPECT_EQ(out[n], target);
            // The distance to the target must shrink at every sample, so the ramp can neither
            // stall nor overshoot.
            for (size_t i = 1; i < n; ++i)
                ASSERT_LT(std::abs(out[i] - target), std::abs(out[i - 1] - target)) << i;
            for (size_t i = n; i < out.size(); ++i)
                ASSERT_EQ(out[i], target) << i;
        }
}

// After setup, 40 blocks of posting, preparing, checking out and reading every voice buffer are
// expected to cause no heap allocation.
TEST(ParameterList, SetUpListRunsWithoutAllocating)
{
    const GenericTemplates t;
    TestList list(183);
    fillLikeTheInstrument(list, t);
    list.rampLength = 881;
    ParameterBufferList buffers;
    // Sizes the buffer list for all 183 ids before counting starts, so no check-out has to grow
    // it.
    buffers.reserveIds(list.getIdCount());
    // Three ids are modulated across 14 voices; the bools are passed on unchanged.
    buffers.setModulatedParameters({ { 0, true }, { 3, false }, { 182, true } }, 14);

    AllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        // Posts at blocks 0, 7, 14, 21, 28 and 35; only smoothed parameters have a ramper, hence
        // the null check.
        if (block % 7 == 0)
            for (Parameter* p : list.getDSPParameters())
                if (p->value.getRamper() != nullptr)
                    p->value.getRamper()->postValue((float) block);
        list.prepareParameters();
        // Odd blocks have 64 frames and even blocks 512, so the length changes every block and
        // every ramp at rest refills.
        list.checkOutBuffers(block % 2 ? 64 : 512, buffers);
        // Asks for a buffer for every voice and every id, including ids that are not modulated and
        // display-only ids.
        for (size_t voice = 0; voice < 14; ++voice)
            for (size_t id = 0; id < 183; ++id)
                buffers.getBuffer(voice, id);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST(ParameterListDeathTest, ConstructionContracts)
{
    const auto addName = [](const char* name) {
        TestList list(2);
        list.add(0, name, 0.0f, 1.0f, 0.0f, UnitPlain, {});
    };
    // The message is a regular expression, so the final dot is escaped.
    EXPECT_DEATH(addName("Lfo:Rate"), "Parameter names must not contain ':'\\.");
    EXPECT_DEATH(
        {
            TestList list(2);
            list.addUI(1, "Meter:Left", 1);
        },
        "Parameter names must not contain ':'\\.");

    const auto addAt = [](int32_t id, bool displayOnly) {
        TestList list(3);
        if (displayOnly)
            list.addUI(id, "Meter", 1);
        else
            list.add(id, "Value", 0.0f, 1.0f, 0.0f, UnitPlain, {});
    };
    // 3 equals the size, 4 is past it and -1 is negative; both ways of adding must stop on each of
    // them.
    for (int32_t id : { 3, 4, -1 })
        for (bool displayOnly : { false, true })
            EXPECT_DEATH(addAt(id, displayOnly), "Parameter id outside the list\\.") << id;

    // A taken id is refused even when the second entry is display-only.
    EXPECT_DEATH(
        {
            TestList list(3);
            list.add(1, "First", 0.0f, 1.0f, 0.0f, UnitPlain, {});
            list.addUI(1, "Second", 0);
        },
        "Parameter id added twice\\.");
}
