/*
 * Tests how ParameterTemplate turns a modulation destination group or a list of values into a
 * range, unit, flags and tables of names or values, and how SyncRateParameterTemplate orders and
 * converts its rates. A Parameter built from a template is expected to keep its own copy of the
 * template's tables.
 */
#include "dsp/Common/Parameters/ParameterTemplate.h"

#include "dsp/Common/ProcessBlock/Synths/ModulationHelper.h"

#include <gtest/gtest.h>

TEST(ParameterTemplate, DestinationSelectorTakesTheGroupsNames)
{
    ModulationDestinationGroup group;
    group.add("None", 0.0f, 0.0f);
    group.add("Pitch", 1.0f, 1.0f);
    // With three destinations the selector must range from 0 to 2 and name its values in the order
    // they were added.
    group.addSym("Volume", -1.0f, 1.0f);

    const ParameterTemplate selector(&group);
    EXPECT_EQ(selector.minimum, 0.0f);
    // The maximum is one less than the number of destinations.
    EXPECT_EQ(selector.maximum, 2.0f);
    EXPECT_EQ(selector.unit, UnitInteger);
    // The selector always carries NotSmoothed, so a Parameter built from it has no ramper.
    EXPECT_EQ(selector.flags, NotSmoothed | DestinationSelector);
    EXPECT_EQ(selector.valueNames, (std::vector<std::string> { "None", "Pitch", "Volume" }));
    EXPECT_EQ(selector.destinationGroup, &group);
    // A selector's values are indexes into the names, so it has no list of values.
    EXPECT_TRUE(selector.valueList.empty());

    const Parameter p(4, "Destination", selector, 0.0f, 0);
    EXPECT_EQ(p.value.getRamper(), nullptr); // unsmoothed
    EXPECT_EQ(p.stringFromValue(2.0f), "Volume");
    EXPECT_EQ(p.destinationGroup, &group);
}

TEST(ParameterTemplateDeathTest, DestinationSelectorNeedsADestination)
{
    ModulationDestinationGroup empty;
    // A group with no destinations ends the process with this message.
    EXPECT_DEATH(ParameterTemplate selector(&empty), "A destination selector needs at least one destination\\.");
}

TEST(ParameterTemplate, ListTemplate)
{
    const IndexFormatter formatter = [](int32_t i) { return std::to_string(i * 10); };
    // A four-entry list gives the index range 0 to 3 with an integer unit; the flags in the braces
    // are ORed together.
    const ParameterTemplate list({ 0.5f, 1.0f, 2.0f, 3.0f }, { StoredAsText, RawFeedback }, formatter);
    EXPECT_EQ(list.minimum, 0.0f);
    EXPECT_EQ(list.maximum, 3.0f);
    EXPECT_EQ(list.unit, UnitInteger);
    EXPECT_EQ(list.flags, StoredAsText | RawFeedback);
    EXPECT_EQ(list.scale, 1.0f);
    EXPECT_EQ(list.indexFormatter, formatter);
    EXPECT_EQ(list.destinationGroup, nullptr);

    // With a single entry the maximum is 0, and an empty flag list gives flags 0.
    const ParameterTemplate plain({ 1.0f }, {}, nullptr);
    EXPECT_EQ(plain.flags, 0);
    EXPECT_EQ(plain.maximum, 0.0f);
}

TEST(ParameterTemplate, ParameterCopiesTheTemplate)
{
    ParameterTemplate shape({ 0.25f, 0.5f }, { StoredAsText }, nullptr);
    shape.valueNames = { "Quarter", "Half" };
    const Parameter p(9, "FromTemplate", shape, 1.0f, 3);
    // Clearing the template afterwards must not change the parameter's valueList, which the checks
    // below confirm.
    shape.valueList.clear(); // the parameter keeps its own copy

    EXPECT_EQ(p.id, 9);
    EXPECT_EQ(p.name, "FromTemplate");
    EXPECT_EQ(p.defaultValue, 1.0f);
    EXPECT_EQ(p.feedbackValueCount, 3);
    EXPECT_EQ(p.flags, StoredAsText);
    EXPECT_EQ(p.valueList, (std::vector<float> { 0.25f, 0.5f }));
    // Value 1 selects index 1 and so the second name.
    EXPECT_EQ(p.stringFromValue(1.0f), "Half");
}

TEST(SyncRateParameterTemplate, ReverseComesFirst)
{
    // true reverses the given rates, so {1/16, 1/8, 1/4} is stored as {1/4, 1/8, 1/16}; each entry
    // in valueList is numerator over denominator, e.g. 1/4 gives 0.25.
    const SyncRateParameterTemplate rates({ { 1, 16 }, { 1, 8 }, { 1, 4 } }, SyncRateParameterTemplate::StoreRateValue,
                                          true, { StoredAsText });
    ASSERT_EQ(rates.rates.size(), 3u);
    EXPECT_EQ(rates.rates[0], (KrelixDSP::SyncRate { 1, 4 }));
    EXPECT_EQ(rates.rates[2], (KrelixDSP::SyncRate { 1, 16 }));
    EXPECT_EQ(rates.valueList, (std::vector<float> { 0.25f, 0.125f, 0.0625f }));
    EXPECT_EQ(rates.minimum, 0.0f);
    EXPECT_EQ(rates.maximum, 2.0f);
    EXPECT_EQ(rates.unit, UnitInteger);
    EXPECT_EQ(rates.flags, StoredAsText);

    // With false the rates stay in the given order.
    const SyncRateParameterTemplate kept({ { 1, 16 }, { 1, 8 } }, SyncRateParameterTemplate::StoreIndex, false, {});
    EXPECT_EQ(kept.rates[0], (KrelixDSP::SyncRate { 1, 16 }));
    EXPECT_EQ(kept.storeMode, SyncRateParameterTemplate::StoreIndex);
}
