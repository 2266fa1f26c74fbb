/*
 * Checks the shared look-and-feel's static sizes, fonts and value text. Sizes come from two static
 * settings: the height the editor first opened at, with the panels it shows (initValues), and the
 * current window height (setCurrentWindowHeight). The current ratio is the current height over the
 * first one, and every size in the table follows it, with the line width held at no less than 1.
 * Each test sets both settings before reading, since earlier tests leave them changed.
 */
#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"

#include <gtest/gtest.h>

namespace
{
// Every size the look-and-feel derives, read together so that one case can compare them all.
struct Sizes
{
    float header, pageSelector, keyboard, valueFont, titleFont, lineWidth, rectLineWidth, horizontalMargin,
        verticalMargin;
};

// Reads the sizes as they stand after the last initValues and setCurrentWindowHeight calls.
Sizes currentSizes()
{
    return { CommonLookAndFeel::getHeaderHeight(),    CommonLookAndFeel::getPageSelectorHeight(),
             CommonLookAndFeel::getKeyboardHeight(),  CommonLookAndFeel::getValueFont().getHeight(),
             CommonLookAndFeel::getTitleFont().getHeight(), CommonLookAndFeel::getLineWidth(),
             CommonLookAndFeel::getRectLineWidth(),   CommonLookAndFeel::getHorizontalMargin(),
             CommonLookAndFeel::getVerticalMargin() };
}

// Each field is compared on its own and named in the failure message, so a mismatch shows which
// size drifted.
void expectSizes(const Sizes& actual, const Sizes& expected)
{
    // The worked numbers are given to two or three decimals.
    const float tolerance = 0.005f;
    EXPECT_NEAR(actual.header, expected.header, tolerance) << "header";
    EXPECT_NEAR(actual.pageSelector, expected.pageSelector, tolerance) << "page selector";
    EXPECT_NEAR(actual.keyboard, expected.keyboard, tolerance) << "keyboard";
    EXPECT_NEAR(actual.valueFont, expected.valueFont, tolerance) << "value font";
    EXPECT_NEAR(actual.titleFont, expected.titleFont, tolerance) << "title font";
    EXPECT_NEAR(actual.lineWidth, expected.lineWidth, tolerance) << "line width";
    EXPECT_NEAR(actual.rectLineWidth, expected.rectLineWidth, tolerance) << "rectangle line width";
    EXPECT_NEAR(actual.horizontalMargin, expected.horizontalMargin, tolerance) << "horizontal margin";
    EXPECT_NEAR(actual.verticalMargin, expected.verticalMargin, tolerance) << "vertical margin";
}
} // namespace

TEST(CommonLookAndFeel, ScalesEverySizeFromTheFirstHeightAndTheCurrentOne)
{
    // Cases vary the current height against a first height of 590, and which panels are shown. The
    // rows keep fixed relations: the title font is 1.5 times the value font (22.76 gives 34.14),
    // the rectangle line width is half the line width, and the vertical margin is twice the
    // horizontal one.
    const struct
    {
        const char* name;
        float firstHeight;
        bool keyboard, pageSelector;
        float currentHeight;
        Sizes expected;
    } cases[] = {
        // Pages get 250 of the 360 reference units.
        { "opened at 590", 590, true, true, 590, { 57.36f, 40.97f, 81.94f, 22.76f, 34.14f, 1.707f, 0.854f, 2.504f, 5.008f } },
        // The line width stops at 1; the margin, 1.252, stays above it.
        { "halved to 295", 590, true, true, 295, { 28.68f, 20.49f, 40.97f, 11.38f, 17.07f, 1.0f, 0.5f, 1.252f, 2.504f } },
        { "grown to 708", 590, true, true, 708, { 68.83f, 49.17f, 98.33f, 27.31f, 40.97f, 2.049f, 1.024f, 3.005f, 6.009f } },
        // Pages get 325 units: no page selector, no keyboard.
        { "neither", 590, false, false, 590, { 57.36f, 0.0f, 0.0f, 29.59f, 44.39f, 2.219f, 1.110f, 3.255f, 6.510f } },
        { "keyboard only", 590, true, false, 590, { 57.36f, 0.0f, 81.94f, 25.04f, 37.56f, 1.878f, 0.939f, 2.754f, 5.508f } },
        { "page selector only", 590, false, true, 590, { 57.36f, 40.97f, 0.0f, 27.31f, 40.97f, 2.049f, 1.024f, 3.005f, 6.009f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Here initValues comes before setCurrentWindowHeight, as when the editor first opens; the
        // next test checks the other order.
        CommonLookAndFeel::initValues(c.firstHeight, c.keyboard, c.pageSelector);
        CommonLookAndFeel::setCurrentWindowHeight(c.currentHeight);
        expectSizes(currentSizes(), c.expected);
    }
}

TEST(CommonLookAndFeel, ANewFirstHeightKeepsTheCurrentOne)
{
    // An editor reopened at its remembered size reports its height before the values are fixed.
    CommonLookAndFeel::setCurrentWindowHeight(708);
    CommonLookAndFeel::initValues(590, true, true);
    // 708 over 590 gives 1.2, so the header is 57.36 times 1.2, about 68.83, as in the grown case.
    EXPECT_NEAR(CommonLookAndFeel::getCurrentRatio(), 1.2f, 1e-6f);
    EXPECT_NEAR(CommonLookAndFeel::getHeaderHeight(), 68.83f, 0.005f);
}

TEST(CommonLookAndFeel, FontsAreOswaldLightAndTheTitleOneAndAHalfTimesTheValue)
{
    CommonLookAndFeel::initValues(590, true, true);
    CommonLookAndFeel::setCurrentWindowHeight(590);
    const juce::Font value = CommonLookAndFeel::getValueFont();
    const juce::Font title = CommonLookAndFeel::getTitleFont();
    // The very typeface made from the embedded font, not one looked up again by its name.
    EXPECT_EQ(value.getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
    EXPECT_EQ(title.getTypefacePtr(), Krelix::getFontLight().getTypefacePtr());
    EXPECT_FLOAT_EQ(title.getHeight(), 1.5f * value.getHeight());
}

TEST(CommonLookAndFeel, ValueTextComesFromTheBoundParameter)
{
    CommonLookAndFeel lookAndFeel;
    // With no parameter bound, the text is empty whatever the value.
    EXPECT_EQ(lookAndFeel.updateValueText(3.0f), "");

    Parameter gain(0, "Gain", -60.0f, 6.0f, 0.0f, UnitDecibels, {});
    // The parameter is bound by raw pointer, so gain must outlive every call that reads it.
    lookAndFeel.parameter = &gain;
    EXPECT_EQ(lookAndFeel.updateValueText(-3.5f), juce::String(gain.stringFromValue(-3.5f)));
    // Rules out both sides being empty, which would pass the equality above trivially.
    EXPECT_NE(lookAndFeel.updateValueText(-3.5f), "");
}
