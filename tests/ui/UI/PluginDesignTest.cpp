/*
 * Tests that PluginDesign::build asks a subclass for its pages and parameter settings exactly once
 * each, keeps them in pages and uiSettings, and builds a header. Everything the subclass does not
 * override falls back to the base class's defaults. A second test pins ParameterUISettings'
 * defaults and shows that the constructor keeps its arguments in order: label, type, extra
 * parameters, flag, values, flags and colours.
 */
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Page.h"
#include "ui/UI/ParameterUISettings.h"
#include "ui/UI/PluginDesign.h"
#include "ui/UI/PluginHeader.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A design that says no more than it must.
class BareDesign : public PluginDesign
{
public:
    // Counts its calls so the test can show that build reads the stack once. The pointer it
    // returns refers to the member page, so it stays valid as long as the design does.
    std::vector<Page*> getUiStack() override
    {
        ++stackCalls;
        return { &page };
    }
    std::map<int, ParameterUISettings> getUiSettings() override
    {
        ++settingsCalls;
        // A single entry, id 37 with label "attack" and type 2, which the test looks up after
        // build to show that the map is kept as returned.
        return { { 37, ParameterUISettings("attack", 2, {}, false, {}, { true, false }, {}) } };
    }

    Page page { {}, "ONLY" };
    int stackCalls = 0;
    int settingsCalls = 0;
};
} // namespace

TEST(PluginDesign, TakesPagesAndSettingsOnceAndDefaultsTheRest)
{
    BareDesign design;
    design.build("krlxsprax");
    EXPECT_EQ(design.stackCalls, 1);
    EXPECT_EQ(design.settingsCalls, 1);
    EXPECT_EQ(design.pages, std::vector<Page*> { &design.page });
    ASSERT_EQ(design.uiSettings.count(37), 1u);
    EXPECT_EQ(design.uiSettings[37].label, "attack");
    // The header, from the design's (here empty) categories.
    ASSERT_NE(design.header, nullptr);
    EXPECT_TRUE(design.header->getPresetBrowser().getCategoriesSelector().getTags().empty());

    // These are the base class defaults: a refresh rate of 60, no groups or categories, no logos
    // and no preset pack info.
    EXPECT_EQ(design.getRefreshRate(), 60);
    EXPECT_TRUE(design.getParameterGroups().empty());
    EXPECT_TRUE(design.getMutableGroups().empty());
    EXPECT_TRUE(design.getCategories().empty());
    EXPECT_EQ(design.getAppLogo(), nullptr);
    EXPECT_FALSE(design.getSmallLogo().isValid());
    EXPECT_FALSE(design.getTransparentLogo().isValid());
    EXPECT_FALSE(design.showPresetPackInfo());

    // Only the exact name "None" is the empty destination.
    EXPECT_EQ(design.getCustomColorForModulationDestination("None"), Krelix::background);
    // The match is case-sensitive, so lower-case "none" gets white like any other name.
    EXPECT_EQ(design.getCustomColorForModulationDestination("none"), Krelix::white);
    EXPECT_EQ(design.getCustomColorForModulationDestination("FilterCutoff"), Krelix::white);
}

TEST(ParameterUISettings, AsksForNoControlByDefaultAndKeepsTheFlagsAsGiven)
{
    const ParameterUISettings none;
    EXPECT_EQ(none.type, -1);
    EXPECT_EQ(none.label, "");
    EXPECT_FALSE(none.flag);
    // With no arguments the flags hold two false entries, not an empty vector, and the section
    // colour is black.
    EXPECT_EQ(none.flags, (std::vector<bool> { false, false }));
    EXPECT_EQ(none.sectionColour, juce::Colours::black);
    EXPECT_EQ(none.container, nullptr);

    const ParameterUISettings oneFlag("cutoff", 11, { 92 }, false, { "a", "b" }, { true }, { Krelix::red });
    EXPECT_EQ(oneFlag.type, 11);
    EXPECT_EQ(oneFlag.extraParameters, std::vector<int> { 92 });
    EXPECT_EQ(oneFlag.values, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(oneFlag.flags, std::vector<bool> { true });
    EXPECT_EQ(oneFlag.colours, std::vector<juce::Colour> { Krelix::red });
    // The constructor takes no section colour, so it stays black whatever colours are given.
    EXPECT_EQ(oneFlag.sectionColour, juce::Colours::black);
    EXPECT_FALSE(oneFlag.flag);

    // The fourth setting is kept as given, and copied with the rest.
    const ParameterUISettings flagged("drive", 2, {}, true, {}, { false, false }, {});
    EXPECT_TRUE(flagged.flag);
    const ParameterUISettings copy = flagged;
    EXPECT_TRUE(copy.flag);
}
