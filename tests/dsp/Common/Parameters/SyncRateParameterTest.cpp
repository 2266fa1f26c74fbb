/*
 * Tests how SyncRateParameter turns a SyncRateParameterTemplate's list of numerator/denominator
 * rates into an index parameter whose range runs from 0 to the number of rates minus one, with the
 * default given as one of the rates. Depending on the store mode, the parameter either keeps each
 * rate's value in valueList and smooths it, or keeps only a rounded index. In both modes
 * stringFromValue names the rate at the index. Values outside the list clamp to its ends, and a
 * default that is not in the template is fatal.
 */
#include "dsp/Common/Parameters/SyncRateParameter.h"

#include "dsp/Common/Parameters/GenericTemplates.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The three rates are given shortest first. With the third argument true, the parameters below
// list them longest first, so index 0 reads 1/4 and index 2 reads 1/16.
SyncRateParameterTemplate shortRates(SyncRateParameterTemplate::StoreMode mode)
{
    return SyncRateParameterTemplate({ { 1, 16 }, { 1, 8 }, { 1, 4 } }, mode, true, {});
}
} // namespace

TEST(SyncRateParameter, DefaultIsTheIndexOfTheRate)
{
    // {1, 8} sits at index 1 of the reversed list, so defaultValue is 1.0. The last constructor
    // argument, 1 here, is expected back as feedbackValueCount.
    const SyncRateParameter p(24, "Rate", shortRates(SyncRateParameterTemplate::StoreRateValue), { 1, 8 }, 1);
    EXPECT_EQ(p.defaultValue, 1.0f);
    EXPECT_EQ(p.feedbackValueCount, 1);
    EXPECT_EQ(p.stringFromValue(0.0f), "1/4");
    EXPECT_EQ(p.stringFromValue(1.0f), "1/8");
    EXPECT_EQ(p.stringFromValue(2.0f), "1/16");
}

TEST(SyncRateParameter, StoreModes)
{
    // Rate-value mode stores each rate as numerator over denominator, so 1/4 becomes 0.25, and the
    // value stays smoothed and unrounded.
    const SyncRateParameter values(0, "Values", shortRates(SyncRateParameterTemplate::StoreRateValue), { 1, 4 }, 0);
    EXPECT_EQ(values.valueList, (std::vector<float> { 0.25f, 0.125f, 0.0625f }));
    EXPECT_FALSE(values.hasFlag(NotSmoothed));
    EXPECT_NE(values.value.getRamper(), nullptr);
    EXPECT_FALSE(values.value.isRounded());

    // Index mode stores no value per rate and rounds the value, with no ramper.
    const SyncRateParameter index(0, "Index", shortRates(SyncRateParameterTemplate::StoreIndex), { 1, 4 }, 0);
    EXPECT_TRUE(index.valueList.empty());
    EXPECT_TRUE(index.hasFlag(NotSmoothed));
    EXPECT_EQ(index.value.getRamper(), nullptr);
    EXPECT_TRUE(index.value.isRounded());
    EXPECT_EQ(index.stringFromValue(2.0f), "1/16"); // shows rates either way

    // Either mode spans indexes 0 to 2 for three rates, with unit scale and no value names or
    // index formatter.
    for (const SyncRateParameter* p : { &values, &index })
    {
        EXPECT_EQ(p->unit, UnitInteger);
        EXPECT_EQ(p->scale, 1.0f);
        EXPECT_EQ(p->minimum, 0.0f);
        EXPECT_EQ(p->maximum, 2.0f);
        EXPECT_TRUE(p->valueNames.empty());
        EXPECT_EQ(p->indexFormatter, nullptr);
    }
}

TEST(SyncRateParameter, RateTexts)
{
    // Passed false, the list keeps the template's order. 0/1 reads Off, a whole number of bars n/1
    // reads nbar or nbars, and any other rate reads as its fraction.
    const SyncRateParameterTemplate rates({ { 0, 1 }, { 1, 1 }, { 2, 1 }, { 4, 1 }, { 3, 16 }, { 5, 16 }, { 1, 3 } },
                                          SyncRateParameterTemplate::StoreRateValue, false, {});
    const SyncRateParameter p(0, "Rate", rates, { 1, 1 }, 0);
    const char* texts[] = { "Off", "1bar", "2bars", "4bars", "3/16", "5/16", "1/3" };
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(p.stringFromValue((float) i), texts[i]) << i;
    EXPECT_EQ(p.stringFromValue(1.5f), "2bars"); // halves round away from zero
}

TEST(SyncRateParameter, RateIndexStaysInsideTheList)
{
    // -2 clamps to index 0, and both 3 and 1e30 clamp to index 2. NaN and negative infinity land
    // on index 0.
    const SyncRateParameter p(0, "Rate", shortRates(SyncRateParameterTemplate::StoreRateValue), { 1, 4 }, 0);
    const struct { float value; const char* text; } cases[] = {
        { -2.0f, "1/4" }, { 3.0f, "1/16" }, { 1e30f, "1/16" },
        { std::numeric_limits<float>::quiet_NaN(), "1/4" }, { -std::numeric_limits<float>::infinity(), "1/4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.stringFromValue(c.value), c.text) << c.value;
}

TEST(SyncRateParameterDeathTest, DefaultMustBeOneOfTheRates)
{
    EXPECT_DEATH(SyncRateParameter(0, "Rate", shortRates(SyncRateParameterTemplate::StoreRateValue), { 1, 2 }, 0),
                 "The default sync rate is not one of the template's rates\\.");
    // Numerator and denominator must both match: 2/8 is the value of 1/4 but not the same rate.
    EXPECT_DEATH(SyncRateParameter(0, "Rate", shortRates(SyncRateParameterTemplate::StoreRateValue), { 2, 8 }, 0),
                 "The default sync rate is not one of the template's rates\\.");
}

TEST(SyncRateParameter, ArpeggiatorRatesRunFromShortestToLongest)
{
    const GenericTemplates templates;
    // The arpeggiator template runs from 1/64 up to 4 bars (4/1, the value 4.0), so the default
    // 1/16 is index 3.
    const SyncRateParameter p(24, "ArpeggiatorSyncRate", templates.arpeggiatorSyncRate, { 1, 16 }, 0);
    EXPECT_EQ(p.defaultValue, 3.0f);
    const char* texts[] = { "1/64", "1/32", "1/24", "1/16", "1/12", "1/8",  "1/6",   "3/16",
                            "1/4",  "5/16", "1/3",  "3/8",  "1/2",  "1bar", "2bars", "4bars" };
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.stringFromValue((float) i), texts[i]) << i;
    EXPECT_EQ(p.valueList.front(), 1.0f / 64.0f);
    EXPECT_EQ(p.valueList.back(), 4.0f);
}
