/*
 * Keeps the scale in static members, written only by initValues and setCurrentWindowHeight and
 * read by static getters, so every look-and-feel reads the same numbers. Fonts, line widths and
 * margins multiply in initialPluginRatio; header, page selector and keyboard heights do not.
 */
#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/KrelixFonts.h"

#include <algorithm>

void CommonLookAndFeel::initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector)
{
    const float a = windowHeight / referenceHeight;
    initialWindowHeight = windowHeight;
    initialLineWidth = 1.5f * a;
    initialFontHeight = 20.0f * a;
    initialMargin = 2.2f * a;
    initialHeaderHeight = 35.0f * a;
    initialPageSelectorHeight = hasPageSelector ? 25.0f * a : 0.0f;
    initialKeyboardHeight = hasKeyboard ? 50.0f * a : 0.0f;
    initialPluginRatio = (windowHeight - initialHeaderHeight - initialPageSelectorHeight - initialKeyboardHeight)
                         / windowHeight;
}

void CommonLookAndFeel::setCurrentWindowHeight(float windowHeight)
{
    currentWindowHeight = windowHeight;
}

float CommonLookAndFeel::getCurrentRatio()
{
    return currentWindowHeight / initialWindowHeight;
}

// Each scaled value is r * (reference * ratio), in this order, so every caller gets the same bits.

juce::Font CommonLookAndFeel::getValueFont()
{
    return Krelix::getFontLight().withHeight(getCurrentRatio() * (initialFontHeight * initialPluginRatio));
}

juce::Font CommonLookAndFeel::getTitleFont()
{
    const juce::Font valueFont = getValueFont();
    // The title font keeps the value font's scale, at one and a half times its height.
    return valueFont.withHeight(valueFont.getHeight() * 1.5f);
}

float CommonLookAndFeel::getLineWidth()
{
    return std::max(1.0f, getCurrentRatio() * (initialLineWidth * initialPluginRatio));
}

float CommonLookAndFeel::getRectLineWidth()
{
    // Halved after the one-pixel floor, so a rectangle outline can be half a pixel thick.
    return getLineWidth() / 2.0f;
}

float CommonLookAndFeel::getHorizontalMargin()
{
    return std::max(1.0f, getCurrentRatio() * (initialMargin * initialPluginRatio));
}

float CommonLookAndFeel::getVerticalMargin()
{
    return getHorizontalMargin() * 2.0f;
}

float CommonLookAndFeel::getHeaderHeight()
{
    return getCurrentRatio() * initialHeaderHeight;
}

float CommonLookAndFeel::getPageSelectorHeight()
{
    return getCurrentRatio() * initialPageSelectorHeight;
}

float CommonLookAndFeel::getKeyboardHeight()
{
    return getCurrentRatio() * initialKeyboardHeight;
}

juce::String CommonLookAndFeel::updateValueText(float value) const
{
    if (parameter == nullptr)
        return {};
    return juce::String(parameter->stringFromValue(value));
}
