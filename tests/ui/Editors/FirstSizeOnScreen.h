#pragma once

#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "ui/Editors/Editor.h"
#include "ui/UI/PluginHeader.h"

#include <map>

// The first size on a display narrower than the editor: 80 % of the display's width, at the
// design's aspect ratio, each side truncated. Included by the folders that SPRAX_TEST_SCREENS gives
// a display of their own; the display's size comes as SPRAX_TEST_SCREEN.
using FirstSizeOnScreen = ProcessorTest;

TEST_F(FirstSizeOnScreen, IsEightyPercentOfTheDisplaysWidthAtTheDesignsAspectRatio)
{
    const std::map<juce::String, juce::Rectangle<int>> expected {
        { "1500x900", { 0, 0, 1200, 505 } }, // 1200 x 590 / 1400 = 505.71
        { "1024x768", { 0, 0, 819, 345 } },  // 819.2 x 590 / 1400 = 345.23
    };
    ASSERT_EQ(expected.count(SPRAX_TEST_SCREEN), 1u);
    auto processor = makeProcessor();
    Editor editor(*processor, new FixtureDesign(*processor->getKernel()->getParameters()), new FixtureBuilder());
    editor.stopTimer();
    EXPECT_EQ(editor.getBounds(), expected.at(SPRAX_TEST_SCREEN));
    EXPECT_NEAR(editor.getConstrainer()->getFixedAspectRatio(), 1400.0 / 590.0, 1e-4);
    // The limits stay those of the design.
    EXPECT_EQ(editor.getConstrainer()->getMinimumWidth(), 700);
    EXPECT_EQ(editor.getConstrainer()->getMaximumHeight(), 708);
    // The first height fixes the scale: the header keeps its 35 of 360 units.
    EXPECT_EQ(editor.getHeader().getHeight(), (int) (35.0f / 360.0f * (float) expected.at(SPRAX_TEST_SCREEN).getHeight()));
}
