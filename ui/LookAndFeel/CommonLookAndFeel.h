#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Parameter;

// The base of the editor's look-and-feels and the keeper of the editor-wide scale.
//
// Every size derives from a reference height of 360 units: the editor fixes the reference values
// once from its first window height (initValues) and afterwards only reports the current height
// (setCurrentWindowHeight); the getters scale the reference values by current / first height.
// Header, page selector and keyboard follow the window alone; fonts, line widths and margins are
// further scaled by the share of the height left to the pages, so that they keep their proportion
// to the page area. Line widths and margins never fall below one pixel, so lines never vanish at
// the smallest size.
//
// The scale is process-wide, shared by every editor of every instance: the last initValues and
// the last resize win. Message thread only.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float referenceHeight = 360.0f;

    static void initValues(float windowHeight, bool hasKeyboard, bool hasPageSelector);
    static void setCurrentWindowHeight(float windowHeight);

    // Current window height / first window height.
    static float getCurrentRatio();
    static juce::Font getValueFont();
    static juce::Font getTitleFont();
    static float getLineWidth();
    static float getRectLineWidth();
    static float getHorizontalMargin();
    static float getVerticalMargin();
    static float getHeaderHeight();
    static float getPageSelectorHeight();
    static float getKeyboardHeight();

    // The bound parameter's display text of the value, or "" when none is bound.
    juce::String updateValueText(float value) const;

    // Written by the control that owns this look-and-feel after construction.
    juce::Colour mainColour = Krelix::blue;
    Parameter* parameter = nullptr; // not owned
    bool isGrey = false;

private:
    // One each until the first initValues.
    inline static float initialWindowHeight = 1.0f;
    inline static float currentWindowHeight = 1.0f;
    inline static float initialPluginRatio = 1.0f;
    inline static float initialLineWidth = 1.0f;
    inline static float initialFontHeight = 1.0f;
    inline static float initialMargin = 1.0f;
    inline static float initialHeaderHeight = 1.0f;
    inline static float initialPageSelectorHeight = 1.0f;
    inline static float initialKeyboardHeight = 1.0f;
};
