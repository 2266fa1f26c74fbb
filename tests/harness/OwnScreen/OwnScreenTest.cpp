#include "support/GuiTest.h"

// This folder is listed in SPRAX_TEST_SCREENS: its tests run on a display of their own.
TEST(OwnScreen, IsThePrimaryDisplayOfTheListedSize)
{
    const juce::StringArray size = juce::StringArray::fromTokens(SPRAX_TEST_SCREEN, "x", "");
    const juce::Displays::Display* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->totalArea, juce::Rectangle<int>(0, 0, size[0].getIntValue(), size[1].getIntValue()));
}
