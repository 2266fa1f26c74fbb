/*
 * Checks the preset look-and-feels through their fonts and through real buttons drawn on the
 * editor background at each reference scale. Each drawing test sets the buttons' colour ids as
 * their owners do, snapshots the sheet and probes pixels: fills on the body's centre line,
 * outlines at the edge's inner pixel, and text as white ink. The app-name look-and-feel is checked
 * by where its title and version ink fall, compared with widths measured from the same light font.
 */
#include "LookAndFeelProbes.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/PresetButtonLookAndFeel.h"
#include "ui/Processors/ProductInfo.h"

#include <vector>

namespace
{
// A neutral grey, distinct from the blue on colour and the orange outline, which lets each probe
// tell fill, on state and outline apart.
const juce::Colour fillColour(70, 70, 70);
const juce::Colour onColour = Krelix::blue;
const juce::Colour outlineColour = Krelix::orange;

// Colours as the owners set them.
void colour(juce::Button& button, juce::Colour toggleOutline = juce::Colours::white)
{
    // The drawing tests expect textColourOnId as the text buttons' outline and textColourOffId as
    // the toggles' outline. Neither id sets the text colour, which is expected to be white.
    button.setColour(juce::TextButton::buttonColourId, fillColour);
    button.setColour(juce::TextButton::buttonOnColourId, onColour);
    button.setColour(juce::TextButton::textColourOnId, outlineColour);
    button.setColour(juce::TextButton::textColourOffId, toggleOutline);
}
} // namespace

TEST(PresetButtonLookAndFeel, FontsAreLightAndFollowTheComponentsHeight)
{
    PresetButtonLookAndFeel look;
    juce::TextButton button;
    juce::Label label;
    label.setSize(100, 30);
    for (const float scale : { 0.5f, 1.2f })
    {
        setEditorScale(scale);
        // The values match at 0.5 and at 1.2. Here the text button font is 0.7 of the 40 passed
        // in, and the label font is 0.8 of the label's 30-pixel height.
        EXPECT_FLOAT_EQ(look.getTextButtonFont(button, 40).getHeight(), 28.0f);
        EXPECT_FLOAT_EQ(look.getLabelFont(label).getHeight(), 24.0f);
        EXPECT_EQ(look.getTextButtonFont(button, 40).getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
        EXPECT_EQ(look.getLabelFont(label).getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
    }
}

using PresetButtonLookAndFeelDrawing = EditorScaleTest;

TEST_P(PresetButtonLookAndFeelDrawing, TextButtonsTakeTheirColoursFromTheColourIds)
{
    PresetButtonLookAndFeel look;
    // Sizes are truncated: at scale 0.5 a cell is 60 by 16 with a gap of 4, so the row is 4 × 64 =
    // 256 wide.
    const int w = size(120), h = size(32), gap = size(8);
    Widgets row(4 * (w + gap), h);
    const auto cell = [&](int i) { return juce::Rectangle<int>(i * (w + gap), 0, w, h); };
    std::vector<juce::Button*> buttons;
    for (int i = 0; i < 4; ++i)
    {
        buttons.push_back(&row.add(std::make_unique<juce::TextButton>("SAVE"), look, cell(i)));
        colour(*buttons.back());
    }
    // Button states are set directly, without a mouse, and the snapshot draws them as they stand.
    buttons[1]->setState(juce::Button::buttonOver);
    // Pressed while hovered.
    buttons[2]->setState(juce::Button::buttonDown);
    buttons[3]->setEnabled(false);
    const juce::Image image = snapshot(row.sheet, scaleName(scale()));

    // Hover brightens the fill by 0.08, pressed takes the on colour, and disabled keeps the fill
    // while darkening the outline by 0.4.
    const juce::Colour fills[] = { fillColour, fillColour.brighter(0.08f), onColour, fillColour };
    const juce::Colour outlines[] = { outlineColour, outlineColour, outlineColour, outlineColour.darker(0.4f) };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const juce::Point<float> origin = cell(i).getPosition().toFloat();
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(0.5f * (float) h, 0.5f * (float) h), fills[i]));
        // A 2-pixel outline centred on the edge: its inner pixel.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(0.5f, 0.5f * (float) h), outlines[i]));
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>((float) w / 2, 0.5f), outlines[i]));
    }
    // Only the first button is checked for text, as white ink over the fill colour.
    EXPECT_FALSE(inkOf(image, cell(0), juce::Colours::white, fillColour).isEmpty());
}

TEST_P(PresetButtonLookAndFeelDrawing, TogglesArePillsWithWhiteText)
{
    PresetButtonLookAndFeel look;
    const int w = size(120), h = size(32), gap = size(8);
    // Extra room below the cells for the low toggle, which is 2 pixels tall.
    Widgets row(4 * (w + gap), h + gap + 2);
    const auto cell = [&](int i) { return juce::Rectangle<int>(i * (w + gap), 0, w, h); };
    // Off, on, on and hovered, off without an outline (its colour transparent black), and one
    // too low for a body, which shows nothing.
    const juce::Rectangle<int> places[] = { cell(0), cell(1), cell(2), cell(3), { 0, h + gap, w, 2 } };
    std::vector<juce::Button*> buttons;
    for (const auto& place : places)
    {
        buttons.push_back(&row.add(std::make_unique<juce::ToggleButton>("ALL"), look, place));
        // The fourth toggle, at index 3, is the one given a transparent outline.
        colour(*buttons.back(), buttons.size() == 4 ? juce::Colours::transparentBlack : juce::Colours::white);
    }
    buttons[1]->setToggleState(true, juce::dontSendNotification);
    buttons[2]->setToggleState(true, juce::dontSendNotification);
    buttons[2]->setState(juce::Button::buttonOver);
    const juce::Image image = snapshot(row.sheet, scaleName(scale()));

    const juce::Colour fills[] = { fillColour, onColour, onColour.brighter(0.08f), fillColour };
    // The body is inset by 1 pixel at the top and bottom; at scale 1, h = 32 gives 30.
    const float bodyHeight = (float) (h - 2);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const juce::Point<float> origin = cell(i).getPosition().toFloat();
        // The body is inset by 2 and 1 and rounded by half its height.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(2 + bodyHeight / 2, 0.5f * (float) h), fills[i]));
        // Left of the 2-pixel inset, so only the background shows.
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(0.5f, 0.5f * (float) h), Krelix::background));
        // Near the body's top-left, inside the inset but outside the rounded cap, so still
        // background; at scale 1 this is (5, 1.5).
        EXPECT_TRUE(pixelNear(image, origin + juce::Point<float>(2 + 0.1f * bodyHeight, 1.5f), Krelix::background));
        // The outline, 0.04 of the body's height thick, lightens the pixel left of the body.
        const auto outline = coverageOf(image.getPixelAt((int) origin.x + 1, h / 2), juce::Colours::white,
                                        Krelix::background, 6);
        ASSERT_TRUE(outline.has_value());
        EXPECT_EQ(*outline > 0.1f, i != 3) << *outline;
        // Text is looked for only between the caps, inset by half the body height.
        EXPECT_FALSE(inkOf(image, cell(i).reduced((int) bodyHeight / 2, 2), juce::Colours::white, fills[i]).isEmpty());
    }
    const juce::Rectangle<int> low(0, h + gap, w, 2);
    // Both rows at the low toggle's middle and one point near its left end are probed.
    for (const auto& point : { juce::Point<float>(w / 2.0f, (float) h + gap + 0.5f), juce::Point<float>(w / 2.0f, (float) h + gap + 1.5f),
                               juce::Point<float>(3.5f, (float) h + gap + 1.5f) })
        EXPECT_TRUE(pixelNear(image, point, Krelix::background));
}

TEST_P(PresetButtonLookAndFeelDrawing, TheAppNameIsTheTitleOverTheVersion)
{
    AppNameButtonLookAndFeel look;
    const int w = size(400), h = size(40);
    Widgets row(w, h);
    auto& button = row.add(std::make_unique<juce::TextButton>(""), look, { 0, 0, w, h });
    button.setColour(juce::TextButton::buttonColourId, Krelix::background);
    button.setColour(juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    const juce::Image image = snapshot(row.sheet, scaleName(scale()));

    // The title at 0.72 and the version at 0.42 of the box, which is 4 smaller than the button.
    const float box = (float) (h - 4);
    const juce::String version = juce::String("v") + ProductInfo::getVersion();
    // Widths are measured with the same light font at the expected heights; at scale 1, h = 40
    // gives a box of 36, so the font heights are 25.92 for the title and 15.12 for the version.
    const float titleWidth = Krelix::getFontLight().withHeight(0.72f * box).getStringWidthFloat(ProductInfo::title);
    const float versionWidth = Krelix::getFontLight().withHeight(0.42f * box).getStringWidthFloat(version);
    // The title is found as white ink and the version as blue ink, each over the background.
    const juce::Rectangle<int> title = inkOf(image, image.getBounds(), juce::Colours::white, Krelix::background).getBounds();
    const juce::Rectangle<int> number = inkOf(image, image.getBounds(), Krelix::blue, Krelix::background).getBounds();
    ASSERT_FALSE(title.isEmpty());
    ASSERT_FALSE(number.isEmpty());
    // The tolerance grows with the scale: 3 pixels at 0.5 and 4.4 at 1.2.
    const float slack = 2.0f + 2.0f * scale();
    // Both lines start 2 pixels in, half of the box's 4-pixel reduction.
    EXPECT_NEAR((float) title.getX(), 2.0f, slack);
    EXPECT_NEAR((float) title.getRight(), 2.0f + titleWidth, slack);
    EXPECT_NEAR((float) number.getX(), 2.0f, slack);
    EXPECT_NEAR((float) number.getRight(), 2.0f + versionWidth, slack);
    // Title at the top, version at the bottom.
    EXPECT_LT(title.getY(), h / 4);
    EXPECT_GT(number.getY(), h / 2);
    EXPECT_LE(number.getBottom(), h - 2);
}

INSTANTIATE_TEST_SUITE_P(EditorScales, PresetButtonLookAndFeelDrawing, ::testing::Values(0.5f, 1.0f, 1.2f));
