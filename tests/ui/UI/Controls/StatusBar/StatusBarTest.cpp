/*
 * Checks that a status bar names its progress as a rounded percentage after a fixed prefix, and
 * that at half progress it fills the left half of its width in blue and leaves the right half
 * clear under a white outline.
 */
#include "support/ControlFixture.h"
#include "ui/UI/Controls/StatusBar/StatusBar.h"

using StatusBarTest = GuiTest;

TEST_F(StatusBarTest, FillsItsShareAndNamesThePercentage)
{
    setEditorScale();
    const struct
    {
        float progress;
        const char* text;
    } cases[] = {
        { 0.5f, "DOWNLOADING ... 50%" },
        { 0.004f, "DOWNLOADING ... 0%" },
        { 0.125f, "DOWNLOADING ... 13%" }, // halves away from zero
        { 1.0f, "DOWNLOADING ... 100%" },
    };
    StatusBar bar;
    bar.setSize(300, 30);
    for (const auto& c : cases)
    {
        bar.progress = c.progress;
        EXPECT_EQ(bar.getText(), c.text);
    }

    bar.progress = 0.5f;
    const juce::Image image = snapshot(bar, "half");
    // At 300 pixels wide, half progress ends at x 150, so x 145 lies inside the fill and x 155
    // outside it.
    EXPECT_TRUE(pixelNear(image, { 20, 15 }, Krelix::blue));
    EXPECT_TRUE(pixelNear(image, { 145, 3 }, Krelix::blue));
    EXPECT_TRUE(pixelNear(image, { 155, 3 }, juce::Colours::transparentBlack));
    EXPECT_TRUE(pixelNear(image, { 280, 15 }, juce::Colours::transparentBlack));
    EXPECT_TRUE(pixelNear(image, { 280, 0.5f }, juce::Colours::white, 160)); // the outline, half a pixel wide
}
