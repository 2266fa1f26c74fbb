/*
 * Draws three vertical wheel sliders side by side, at values 0, 0.5 and 1, once per editor scale.
 * Pixel colours on each wheel's centre line must show a darker thumb, a fifth of the height tall,
 * that rises with the value over a lighter track.
 */
#include "LookAndFeelProbes.h"
#include "ui/LookAndFeel/WheelLookAndFeel.h"

class WheelLookAndFeelDrawing : public GuiTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(WheelLookAndFeelDrawing, TheThumbIsAFifthOfTheTrackAndRisesWithTheValue)
{
    const float scale = GetParam();
    setEditorScale(scale);
    const int w = (int) (24 * scale), h = (int) (75 * scale), gap = (int) (10 * scale);
    const double values[] = { 0.0, 0.5, 1.0 };
    // One look serves all three wheels. It is declared before them, so it outlives every wheel.
    WheelLookAndFeel look;
    std::vector<std::unique_ptr<juce::Slider>> wheels;
    Sheet sheet(3 * (w + gap), h);
    for (size_t i = 0; i < std::size(values); ++i)
    {
        wheels.push_back(std::make_unique<juce::Slider>(juce::Slider::LinearVertical, juce::Slider::NoTextBox));
        wheels.back()->setRange(0.0, 1.0);
        wheels.back()->setValue(values[i], juce::dontSendNotification);
        wheels.back()->setLookAndFeel(&look);
        sheet.place(*wheels.back(), { (int) i * (w + gap), 0, w, h });
    }
    const juce::Image image = snapshot(sheet, scaleName(scale));

    const juce::Colour track = Krelix::background.overlaidWith(Krelix::blue.withAlpha(0.2f));
    const juce::Colour thumb = Krelix::blue.darker(0.1f);
    for (size_t i = 0; i < std::size(values); ++i)
    {
        SCOPED_TRACE(values[i]);
        const float x = (float) i * (float) (w + gap) + (float) w / 2.0f;
        // At the bottom for 0, its top at 0.4 of the height for 0.5, at the top for 1.
        const float top = (float) (((double) h - 0.2 * h) * (1.0 - values[i]));
        const float bottom = top + 0.2f * (float) h;
        EXPECT_TRUE(pixelNear(image, { x, (top + bottom) / 2 }, thumb));
        // Probes sit 1.5 pixels inside each thumb edge. Probes outside an edge run only when more
        // than 2 pixels of track remain there, since at 0 the thumb touches the bottom and at 1
        // the top.
        EXPECT_TRUE(pixelNear(image, { x, top + 1.5f }, thumb));
        EXPECT_TRUE(pixelNear(image, { x, bottom - 1.5f }, thumb));
        if (top > 2)
        {
            EXPECT_TRUE(pixelNear(image, { x, top - 1.5f }, track));
        }
        if (bottom < (float) h - 2)
        {
            EXPECT_TRUE(pixelNear(image, { x, bottom + 1.5f }, track));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EditorScales, WheelLookAndFeelDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));
