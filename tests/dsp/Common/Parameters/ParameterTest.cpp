/*
 * Tests the smoothing and display parts of a parameter. ParameterRamper moves from its current
 * value to a target over a count of samples and fills a fixed-capacity buffer one block at a time
 * through getAndStep, reporting whether the block changed. postValue only records a request, which
 * may come from another thread, and a later prepare or rampToRequested turns it into a ramp.
 * ParameterValue holds an optional ramper, and Parameter adds the range, unit, flags, value lists,
 * display texts and conversions between values and list indexes. The helpers read blocks back to
 * back and build plain list parameters.
 */
#include "dsp/Common/Parameters/Parameter.h"

#include "dsp/Common/Parameters/ParameterTemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Used to check that invalid inputs end up inside a list instead of outside it.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// Reads blocks of the given sizes from a ramper and strings them together.
std::vector<float> readBlocks(ParameterRamper& ramper, const std::vector<size_t>& sizes)
{
    std::vector<float> out;
    for (size_t frames : sizes)
    {
        // The changed flag is ignored here; only the samples matter.
        bool changed = false;
        const float* block = ramper.getAndStep(frames, changed);
        out.insert(out.end(), block, block + frames);
    }
    return out;
}

Parameter listParameter(std::vector<float> values)
{
    // A list template with no flags and no formatter, with default 0 and feedback count 0.
    return Parameter(0, "List", ParameterTemplate(std::move(values), {}, nullptr), 0.0f, 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Ramper

TEST(ParameterRamper, RampOf881ReadInBlocksOf512)
{
    ParameterRamper ramper;
    // The arguments are target, length in samples and whether to round; this ramp goes from 0 to 1
    // in steps of 1/881.
    ramper.startRamp(1.0f, 881, false);

    bool changed = false;
    const float* block = ramper.getAndStep(512, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(block[0], 0.0f); // starts where the ramp stood
    for (size_t i = 1; i < 512; ++i)
        ASSERT_GT(block[i], block[i - 1]) << i;
    // 511 steps of 1/881 give 511/881.
    EXPECT_NEAR(block[511], 511.0f / 881.0f, 1e-6f);

    changed = false;
    block = ramper.getAndStep(512, changed);
    EXPECT_TRUE(changed);
    EXPECT_LT(block[368], 1.0f);
    // 512 + 369 = 881, so index 369 of the second block is the 881st step overall.
    EXPECT_NEAR(block[369], 1.0f, 1e-6f); // the 370th sample is the 881st step
    for (size_t i = 370; i < 512; ++i)
        ASSERT_EQ(block[i], 1.0f) << i;

    changed = false;
    block = ramper.getAndStep(512, changed);
    EXPECT_TRUE(changed); // first block at rest: filled with the target
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(block[i], 1.0f);

    changed = false;
    ramper.getAndStep(512, changed);
    EXPECT_FALSE(changed); // at rest, already filled: untouched

    ramper.getAndStep(256, changed);
    EXPECT_TRUE(changed); // a new block length refills
}

// Each sample is named by its distance from the ramp's end, not carried from call to call: the
// glide of a note and every parameter ramp give the same samples whatever the host's block size.
TEST(ParameterRamper, AnyBlockSizesReadTheSameSamples)
{
    auto read = [](const std::vector<size_t>& sizes) {
        ParameterRamper ramper;
        // A zero-length ramp jumps to 61.3 first, so the real ramp starts from a value other than
        // zero.
        ramper.startRamp(61.3f, 0, false);
        ramper.startRamp(43.7f, 3307, false);
        return readBlocks(ramper, sizes);
    };
    // Reading one sample at a time is the reference; 4000 samples cover the 3307-sample ramp and
    // some time at rest.
    const std::vector<float> reference = read(std::vector<size_t>(4000, 1));
    // Every layout adds up to 4000 (4000, 250 x 16, and 17 + 1000 + 1 + 2982), and the comparison
    // is exact, not approximate.
    for (const std::vector<size_t>& sizes : { std::vector<size_t> { 4000 }, std::vector<size_t>(250, 16),
                                              std::vector<size_t> { 17, 1000, 1, 2982 } })
        EXPECT_EQ(read(sizes), reference) << sizes.size() << " blocks";
}

TEST(ParameterRamper, RetargetingContinuesFromTheCurrentPosition)
{
    ParameterRamper ramper;
    ramper.startRamp(10.0f, 1000, false);
    bool changed = false;
    // After 500 steps of 0.01 the ramp stands near 5, and the last sample read is 499 x 0.01.
    const float last = ramper.getAndStep(500, changed)[499];

    ramper.startRamp(-4.0f, 300, false);
    const std::vector<float> next = readBlocks(ramper, { 300, 10 });
    // One step on from where the previous block ended, then straight to the new target.
    const float expectedStep = (last + 10.0f / 1000.0f + 4.0f) / 300.0f;
    EXPECT_NEAR(next[0], last + 10.0f / 1000.0f, 1e-4f);
    EXPECT_NEAR(next[0] - next[1], expectedStep, 1e-4f);
    EXPECT_NEAR(next[299], -4.0f + expectedStep, 1e-4f);
    // The ramp reaches -4 exactly at sample 300, after 300 steps.
    EXPECT_EQ(next[300], -4.0f);
}

TEST(ParameterRamper, DescendingRampStopsAtItsTarget)
{
    ParameterRamper ramper;
    ramper.startRamp(5.0f, 0, false);
    // Jumps to 5, then descends over 100 samples in steps of -0.1.
    ramper.startRamp(-5.0f, 100, false);
    const std::vector<float> out = readBlocks(ramper, { 64, 64 });
    EXPECT_EQ(out[0], 5.0f);
    for (size_t i = 1; i < 100; ++i)
        ASSERT_LT(out[i], out[i - 1]) << i;
    EXPECT_NEAR(out[100], -5.0f, 1e-5f);
    for (size_t i = 101; i < out.size(); ++i)
        ASSERT_EQ(out[i], -5.0f) << i;
}

// With rounding on, startRamp returns and targets the rounded value.
TEST(ParameterRamper, RoundedRampKeepsTheRequestedValue)
{
    ParameterRamper ramper;
    EXPECT_EQ(ramper.startRamp(2.5f, 0, true), 3.0f);
    EXPECT_EQ(ramper.getTarget(), 3.0f);
    // A zero-length rounded ramp also stores the rounded value as the request, while the
    // 100-sample ramp below keeps 2.5 as the request and targets 3.
    EXPECT_EQ(ramper.getRequestedValue(), 3.0f);

    EXPECT_EQ(ramper.startRamp(-2.5f, 0, true), -3.0f); // halves away from zero

    ParameterRamper ramping;
    EXPECT_EQ(ramping.startRamp(2.5f, 100, true), 3.0f);
    EXPECT_EQ(ramping.getRequestedValue(), 2.5f);
    EXPECT_EQ(ramping.getTarget(), 3.0f);
    const std::vector<float> out = readBlocks(ramping, { 128 });
    EXPECT_NEAR(out[100], 3.0f, 1e-6f);
    EXPECT_EQ(out[127], 3.0f);
}

TEST(ParameterRamper, NewRamperIsZeroedAndAtRest)
{
    ParameterRamper ramper;
    EXPECT_EQ(ramper.getRemaining(), 0u);
    EXPECT_EQ(ramper.getTarget(), 0.0f);
    // The whole buffer up to capacity starts at zero.
    for (size_t i = 0; i < ParameterRamper::capacity; ++i)
        ASSERT_EQ(ramper.getBuffer()[i], 0.0f);
    bool changed = false;
    ramper.getAndStep(64, changed);
    // The first block of a new ramper counts as changed because its buffer has not yet been filled
    // for this length.
    EXPECT_TRUE(changed);
}

TEST(ParameterRamper, PostingCountsOnlyRealChanges)
{
    ParameterRamper ramper;
    // A post is compared with the stored request; the same value again counts as no change.
    ramper.postValue(0.0f); // equal to the stored value: no change
    EXPECT_FALSE(ramper.takePostedChange());

    ramper.postValue(0.7f);
    ramper.postValue(0.7f);
    // Two posts of the same value count as one change, and takePostedChange clears the pending
    // change.
    EXPECT_EQ(ramper.getChangeCount(), 1);
    EXPECT_TRUE(ramper.takePostedChange());
    EXPECT_FALSE(ramper.takePostedChange());
    EXPECT_EQ(ramper.getRequestedValue(), 0.7f);
    EXPECT_EQ(ramper.getRemaining(), 0u); // posting never touches the ramp itself
}

// Blocks keep running while another thread posts: the last posted value is never lost, however
// a post falls between reading the request and re-targeting.
TEST(ParameterRamper, PostedFromAnotherThreadWhileBlocksRun)
{
    // A first argument of true gives the value a ramper (with false it is null).
    ParameterValue value(true, false);
    std::atomic<bool> done { false };
    // Posts 1 to 20000 while the main thread keeps preparing and checking out 16-frame blocks.
    std::thread poster([&] {
        for (int i = 1; i <= 20000; ++i)
            value.getRamper()->postValue((float) i);
        done = true;
    });
    bool changed = false;
    while (!done)
    {
        value.prepare(100);
        value.checkout(16, changed);
    }
    poster.join();
    // A last prepare after join picks up any post that arrived after the loop's final pass.
    value.prepare(100);
    EXPECT_EQ(value.getRamper()->getTarget(), 20000.0f);
    EXPECT_EQ(value.getRamper()->getRequestedValue(), 20000.0f);
}

// Unlike startRamp with rounding, rampToRequested keeps 2.5, and a length of 0 clears both the
// remaining count and the step.
TEST(ParameterRamper, RampToRequestedDoesNotRound)
{
    ParameterRamper ramper;
    ramper.postValue(2.5f);
    ramper.rampToRequested(10);
    EXPECT_EQ(ramper.getTarget(), 2.5f);
    EXPECT_EQ(ramper.getRemaining(), 10u);
    ramper.rampToRequested(0);
    EXPECT_EQ(ramper.getRemaining(), 0u);
    EXPECT_EQ(ramper.getStep(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Value

TEST(ParameterValue, PrepareRetargetsPostedValuesOnceWithoutRounding)
{
    ParameterValue value(true, true);
    // With nothing posted, prepare leaves the ramper at rest.
    value.prepare(100);
    EXPECT_EQ(value.getRamper()->getRemaining(), 0u);

    value.getRamper()->postValue(2.4f);
    // The posted 2.4 becomes a 100-sample ramp.
    value.prepare(100);
    EXPECT_EQ(value.getRamper()->getTarget(), 2.4f); // no rounding on this path
    EXPECT_EQ(value.getRamper()->getRemaining(), 100u);

    bool changed = false;
    value.checkout(60, changed);
    value.prepare(100); // nothing new posted: the ramp goes on
    // 60 of the 100 samples are used, so 40 remain; prepare does not restart the ramp.
    EXPECT_EQ(value.getRamper()->getRemaining(), 40u);
}

TEST(ParameterValue, UnsmoothedValueHasNoBlock)
{
    // Without smoothing, setValue stores and returns the value at once, checkout returns null
    // without reporting a change, and prepare and init leave the value as it is.
    ParameterValue value(false, false);
    EXPECT_EQ(value.getRamper(), nullptr);
    EXPECT_EQ(value.setValue(4.2f, 100), 4.2f);
    EXPECT_EQ(value.getDSPValue(), 4.2f);
    bool changed = false;
    EXPECT_EQ(value.checkout(64, changed), nullptr);
    EXPECT_FALSE(changed);
    value.prepare(100);
    value.init();
    EXPECT_EQ(value.getDSPValue(), 4.2f);
}

TEST(ParameterValue, InitJumpsToTheRequestedValue)
{
    ParameterValue value(true, false);
    value.setValue(5.0f, 1000);
    bool changed = false;
    value.checkout(10, changed);
    // Called 10 samples into a 1000-sample ramp to 5, init jumps straight to 5, so the next block
    // holds 5 throughout and reports a change.
    value.init();
    changed = false;
    const float* block = value.checkout(32, changed);
    EXPECT_TRUE(changed);
    for (size_t i = 0; i < 32; ++i)
        ASSERT_EQ(block[i], 5.0f);
}

// ---------------------------------------------------------------------------------------------
// Parameter

TEST(Parameter, ExplicitConstructionDerivesRamperAndRounding)
{
    // Each case gives a unit and flags, the ORed flags expected, whether a ramper exists and
    // whether values are rounded.
    const struct
    {
        ParameterUnit unit;
        std::vector<ParameterFlags> flags;
        int32_t expectedFlags;
        bool smoothed;
        bool rounded;
    } cases[] = {
        { UnitPlain, {}, 0, true, false },
        { UnitInteger, {}, 0, true, true },
        { UnitInteger, { NotSmoothed }, NotSmoothed, false, true },
        { UnitFrequency, { LinearFrequency, RawFeedback }, LinearFrequency | RawFeedback, true, false },
        { UnitRate, { ShowHertz, StoredAsText, AlwaysShowFeedback }, ShowHertz | StoredAsText | AlwaysShowFeedback,
          true, false },
    };
    for (const auto& c : cases)
    {
        // The arguments are id, name, minimum, maximum, default, unit, flags and scale.
        Parameter p(7, "Name", 0.0f, 10.0f, 3.0f, c.unit, c.flags, 0.5f);
        EXPECT_EQ(p.flags, c.expectedFlags);
        EXPECT_EQ(p.value.getRamper() != nullptr, c.smoothed);
        EXPECT_EQ(p.value.isRounded(), c.rounded);
        EXPECT_EQ(p.feedbackValueCount, 0);
        EXPECT_EQ(p.scale, 0.5f);
        EXPECT_EQ(p.defaultValue, 3.0f);
        EXPECT_TRUE(p.valueList.empty());
        EXPECT_EQ(p.forwardValueCurve, nullptr);
    }
}

// A list parameter gets UnitInteger and is still not rounded, so 0.5 is kept.
TEST(Parameter, ListParametersAreNeverRounded)
{
    Parameter p = listParameter({ 0.5f, 1.0f, 2.0f });
    EXPECT_EQ(p.unit, UnitInteger);
    EXPECT_FALSE(p.value.isRounded());
    EXPECT_EQ(p.setValue(0.5f, 10), 0.5f); // list values ramp unrounded
}

TEST(Parameter, DSPAndUIValues)
{
    Parameter integer(0, "Int", 0.0f, 10.0f, 0.0f, UnitInteger, {});
    integer.setValue(2.4f, 100);
    // The integer unit rounds the target down to 2, while both getters return the request 2.4.
    EXPECT_EQ(integer.value.getRamper()->getTarget(), 2.0f);
    EXPECT_EQ(integer.getDSPValue(), 2.4f); // the request, not the rounded target
    EXPECT_EQ(integer.getUIValue(), 2.4f);

    Parameter scaled(0, "Scaled", 0.0f, 100.0f, 0.0f, UnitPercent, {}, 0.01f);
    scaled.setValue(0.5f, 0);
    EXPECT_EQ(scaled.getUIValue(), 0.5f); // no division by the scale here

    Parameter list = listParameter({ 0.25f, 0.5f, 1.0f });
    list.setValue(1.0f, 0);
    // For a list the UI value is the index of the entry: 1.0 sits at index 2.
    EXPECT_EQ(list.getUIValue(), 2.0f);
}

TEST(Parameter, ConvertValueForUI)
{
    Parameter scaled(0, "Scaled", -100.0f, 100.0f, 0.0f, UnitPercent, {}, 0.01f);
    // With scale 0.01 a DSP value is divided by the scale and clamped to the range: -7 gives -700,
    // which clamps to -100, and NaN is expected to give the maximum.
    const struct { float dsp; float ui; } cases[] = {
        { 0.5f, 50.0f }, { -1.0f, -100.0f }, { 3.0f, 100.0f }, { -7.0f, -100.0f }, { notANumber, 100.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(scaled.convertValueForUI(c.dsp), c.ui) << c.dsp;

    Parameter list = listParameter({ 0.25f, 0.5f, 1.0f });
    EXPECT_EQ(list.convertValueForUI(0.5f), 1.0f);
    // 0.9 is nearest to 1.0, which sits at index 2.
    EXPECT_EQ(list.convertValueForUI(0.9f), 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Display texts

TEST(Parameter, UnitDisplayTexts)
{
    // Each case builds a parameter with the given range, unit and flags and expects this text for
    // the value.
    const struct
    {
        ParameterUnit unit;
        float minimum;
        float maximum;
        std::vector<ParameterFlags> flags;
        float value;
        const char* text;
    } cases[] = {
        { UnitPlain, 0.0f, 10.0f, {}, 2.34f, "2.3" },
        { UnitInteger, 0.0f, 10.0f, {}, 3.4f, "3" },
        { UnitOnOff, 0.0f, 1.0f, {}, 0.4f, "Off" },
        { UnitOnOff, 0.0f, 1.0f, {}, 0.6f, "On" },
        { UnitOnOff, 0.0f, 1.0f, {}, 1.4f, "On" },
        { UnitOnOff, 0.0f, 1.0f, {}, 1.6f, "Off" },
        { UnitPercent, 0.0f, 100.0f, {}, 42.4f, "42%" },
        { UnitSeconds, 0.2f, 16.0f, {}, 1.26f, "1.3s" },
        { UnitMilliseconds, 2.0f, 16000.0f, {}, 999.4f, "999ms" },
        { UnitMilliseconds, 2.0f, 16000.0f, {}, 1000.0f, "1.0s" },
        { UnitMilliseconds, 2.0f, 16000.0f, {}, 2500.0f, "2.5s" },
        { UnitDegrees, 0.0f, 360.0f, {}, 90.2f, "90\xC2\xB0" },
        { UnitRate, 0.0625f, 40.0f, {}, 0.5f, "2.0s" },
        { UnitRate, 0.0625f, 40.0f, {}, 2.0f, "500ms" },
        { UnitRate, 0.0625f, 40.0f, {}, 4.0f, "250ms" },
        { UnitRate, 0.025f, 10.0f, { ShowHertz }, 4.0f, "4.00Hz" },
        { UnitFrequency, 20.0f, 20000.0f, {}, 9.96f, "10.0Hz" },
        { UnitFrequency, 20.0f, 20000.0f, {}, 9.5f, "9.5Hz" },
        { UnitFrequency, 20.0f, 20000.0f, {}, 440.0f, "440Hz" },
        { UnitFrequency, -20.0f, 20.0f, {}, -10.0f, "-10Hz" },
        { UnitFrequency, -20.0f, 20.0f, {}, -9.9f, "-9.9Hz" },
        { UnitOther, 0.0f, 10.0f, {}, 1.26f, "1.3" },
        { UnitDecibels, -60.0f, 12.0f, {}, -6.2f, "-6dB" },
        { (ParameterUnit) 11, 0.0f, 10.0f, {}, 1.26f, "1.3" },
        { UnitPlain, -0.5f, 0.5f, {}, 0.25f, ".25" },
        { UnitPlain, -0.5f, 0.5f, {}, -0.25f, "-.25" },
        { UnitPlain, -0.5f, 0.5f, {}, 0.0f, ".00" },
        { UnitPercent, -0.5f, 0.5f, {}, 0.1f, ".10%" },
        // A value that rounds up to the whole number keeps its digit.
        { UnitPlain, -0.5f, 0.99f, {}, 0.996f, "1.00" },
        { UnitPlain, -0.99f, 0.5f, {}, -0.996f, "-1.00" },
    };
    for (const auto& c : cases)
    {
        // The default is set to the minimum so that every range is valid.
        Parameter p(0, "P", c.minimum, c.maximum, c.minimum, c.unit, c.flags);
        EXPECT_EQ(p.stringFromValue(c.value), c.text) << "unit " << c.unit << " value " << c.value;
    }
}

// Each list entry shows only the decimals it needs: 0.25, 1 and 1.5.
TEST(Parameter, ListValuesShowAsFewDecimalsAsTheyNeed)
{
    const struct { std::vector<float> values; std::vector<std::string> texts; } cases[] = {
        { { 0.25f, 1.0f, 1.5f }, { "0.25", "1", "1.5" } },
        { { 0.001f, 0.01f, 0.1f, 1.0f, 10.0f }, { "0.001", "0.01", "0.1", "1", "10" } },
        { { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f }, { "2", "3", "4", "6", "8" } },
    };
    for (const auto& c : cases)
    {
        Parameter p = listParameter(c.values);
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(p.stringFromValue((float) i), c.texts[i]) << i;
    }
}

// Value names are used before the list, and a formatter is used before the list's numbers. The
// value is rounded to an index: 1.4 gives 1 (Pitch) and 1.6 gives 2 (#2).
TEST(Parameter, NamesAndFormatterComeBeforeTheList)
{
    ParameterTemplate named(0.0f, 2.0f, UnitInteger);
    named.valueNames = { "None", "Pitch", "Volume" };
    Parameter p(0, "Named", named, 0.0f, 0);
    EXPECT_EQ(p.stringFromValue(1.4f), "Pitch");

    ParameterTemplate formatted({ 0.5f, 1.0f, 2.0f }, {}, [](int32_t i) { return "#" + std::to_string(i); });
    Parameter q(0, "Formatted", formatted, 0.0f, 0);
    EXPECT_EQ(q.stringFromValue(1.6f), "#2");
}

TEST(Parameter, IndexesFromValuesStayInsideTheirVectors)
{
    ParameterTemplate named(0.0f, 1.0f, UnitInteger);
    named.valueNames = { "A", "B" };
    Parameter names(0, "Names", named, 0.0f, 0);

    // The formatter reads a table of its own that is exactly as long as the list.
    ParameterTemplate formatted({ 2.0f, 3.0f }, {}, [](int32_t i) { return std::string(std::vector<const char*> { "x", "y" }.at((size_t) i)); });
    Parameter formatter(0, "Formatted", formatted, 0.0f, 0);

    Parameter list = listParameter({ 0.25f, 0.5f });

    // Values below the range, NaN and -infinity must pick the first entry; values above the range,
    // infinity and 1e30 must pick the last.
    const struct { float value; const char* name; const char* formatted; const char* listed; } cases[] = {
        { -3.0f, "A", "x", "0.25" }, { 5.0f, "B", "y", "0.5" },        { notANumber, "A", "x", "0.25" },
        { infinity, "B", "y", "0.5" },    { -infinity, "A", "x", "0.25" },       { 1e30f, "B", "y", "0.5" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(names.stringFromValue(c.value), c.name) << c.value;
        EXPECT_EQ(formatter.stringFromValue(c.value), c.formatted) << c.value;
        EXPECT_EQ(list.stringFromValue(c.value), c.listed) << c.value;
    }
}

TEST(Parameter, StringToIntValue)
{
    Parameter onOff(0, "OnOff", 0.0f, 1.0f, 0.0f, UnitOnOff, { NotSmoothed });
    // Text that is neither On nor Off, including the empty string, is expected to give 0.
    const struct { const char* text; float value; } onOffCases[] = { { "Off", 0.0f }, { "On", 1.0f }, { "x", 0.0f }, { "", 0.0f } };
    for (const auto& c : onOffCases)
        EXPECT_EQ(onOff.stringToIntValue(c.text), c.value) << c.text;

    Parameter repeat(0, "Repeat", 1.0f, 8.0f, 1.0f, UnitInteger, {});
    EXPECT_EQ(repeat.stringToIntValue("5"), 5.0f);
    // 9 is outside 1 to 8, so the result is 0.
    EXPECT_EQ(repeat.stringToIntValue("9"), 0.0f);

    Parameter empty(0, "Empty", 3.5f, 2.0f, 3.0f, UnitInteger, {});
    EXPECT_EQ(empty.stringToIntValue("3"), 0.0f); // maximum below the integer part of the minimum
}

// ---------------------------------------------------------------------------------------------
// List lookups

TEST(Parameter, ValueToIndexFindsTheNearestEntry)
{
    Parameter up = listParameter({ 0.25f, 0.5f, 1.0f });
    Parameter down = listParameter({ 1.0f, 0.5f, 0.25f });
    Parameter empty(0, "Empty", 0.0f, 1.0f, 0.0f, UnitPlain, {});
    // Each case gives the value to find, the index to try first and the index expected. A hint
    // that is outside the list or NaN must not change the result, and a parameter without a list
    // answers 0.
    const struct { Parameter* p; float x; float hint; float index; } cases[] = {
        { &up, 0.3f, 0.0f, 0.0f },    { &up, 0.375f, 0.0f, 0.0f }, // a tie keeps the lower index
        { &up, 7.0f, 0.0f, 2.0f },    { &up, notANumber, 0.0f, 0.0f },   { &up, 0.5f, 0.0f, 1.0f },
        { &up, -5.0f, 0.0f, 0.0f },   { &up, 0.8f, 0.0f, 2.0f },  { &down, 0.3f, 0.0f, 2.0f },
        { &down, 0.8f, 0.0f, 0.0f },  { &up, 1.0f, 2.0f, 2.0f }, // the hint matches
        { &up, 0.5f, 7.0f, 1.0f },    { &up, 0.5f, -3.0f, 1.0f }, // hints outside the list
        { &up, 0.25f, notANumber, 0.0f },    { &up, 0.5f, infinity, 1.0f },   { &empty, 0.5f, 3.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p->valueToIndex(c.x, c.hint), c.index) << c.x << " hint " << c.hint;
}

TEST(Parameter, BlockValueToIndexCarriesItsHint)
{
    Parameter p = listParameter({ 1.0f, 2.0f, 4.0f });
    float block[] = { 1.0f, 2.1f, 3.5f, 4.0f };
    // Converts the block in place and keeps the last index found as indexHint: 2.1 is nearest 2
    // (index 1) and 3.5 is nearest 4 (index 2).
    p.valueToIndex(block, 4);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[1], 1.0f);
    EXPECT_EQ(block[2], 2.0f);
    EXPECT_EQ(block[3], 2.0f);
    EXPECT_EQ(p.indexHint, 2.0f);

    // A block of zero length leaves the hint as it was.
    p.valueToIndex(block, 0);
    EXPECT_EQ(p.indexHint, 2.0f);
}

TEST(Parameter, IndexToValueStaysInsideTheList)
{
    Parameter p = listParameter({ 1.0f, 2.0f, 4.0f });
    // Indexes are rounded to the nearest entry and clamped: 0.4 gives 1.0, 0.6 gives 2.0, 1.5 and
    // 2.49 give 4.0, and 9, infinity and -infinity clamp to the ends.
    float block[] = { -3.0f, 0.4f, 0.6f, 1.5f, 2.49f, 9.0f, infinity, -infinity, notANumber };
    const float expected[] = { 1.0f, 1.0f, 2.0f, 4.0f, 4.0f, 4.0f, 4.0f, 1.0f };
    p.indexToValue(block, 9);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], expected[i]) << i;
    // For NaN the test only requires the result to be one of the list's entries.
    EXPECT_TRUE(block[8] == 1.0f || block[8] == 2.0f || block[8] == 4.0f) << block[8];

    Parameter empty(0, "Empty", 0.0f, 1.0f, 0.0f, UnitPlain, {});
    float untouched[] = { 0.7f };
    // Without a list, the block is left untouched.
    empty.indexToValue(untouched, 1);
    EXPECT_EQ(untouched[0], 0.7f);
}
