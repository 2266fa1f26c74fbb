#pragma once

#include "ui/LookAndFeel/CommonLookAndFeel.h"

// Draws the editor's toggle and text buttons: on/off switches, radio-selector cells, the page
// selector's tabs, the power-symbol state button, the record button and buttons whose text names
// a small icon (waveforms, filter responses, ramps, routings, transport arrows). One instance
// serves one control, which fills the public settings after construction. Message thread only.
class ButtonLookAndFeel : public CommonLookAndFeel
{
public:
    // Where a toggle button's label goes: its font height and box, for a value-font height.
    struct LabelLayout
    {
        float fontHeight;
        juce::Rectangle<int> box;
    };
    static LabelLayout getToggleLabelLayout(int width, int height, float valueFontHeight, bool scaleTextToHeight);

    ButtonLookAndFeel() = default;
    ~ButtonLookAndFeel() override = default;

    // A pill in mainColour, brighter while hovered, pure white while pressed.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // The value font; 0.9 of the button's height with scaleTextToHeight.
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;

    // Label of an on or off button whose own text is empty.
    juce::String onText = "ON";
    juce::String offText = "OFF";
    // The four colours below replace mainColour and black.
    bool useCustomColors = false;
    juce::Colour onTextColor = juce::Colours::black;
    juce::Colour offTextColor = juce::Colours::black;
    juce::Colour onBoxColor = juce::Colours::black;
    // Also the base of the off gradient.
    juce::Colour offBoxColor = juce::Colours::black;
    // The box is a centred square of the smaller side.
    bool forceSquare = false;
    // Draw the power symbol.
    bool isStateButton = false;
    // Draw the record symbol.
    bool isRecordButton = false;
    // The button's text names an icon, drawn instead of a label.
    bool isIcon = false;
    // Outline an off box.
    bool drawBorder = true;
    // Fill an off box with a faint vertical gradient.
    bool hasOffGradient = false;
    // The label font is a fixed share of the button's height.
    bool scaleTextToHeight = false;
    // Longer labels are cut to this many characters; 0 or less: no limit.
    int maxTextCharacterCount = -1;

private:
    juce::Colour dimmedWhenGrey(juce::Colour colour) const;
    void drawPowerSymbol(juce::Graphics&, juce::Rectangle<float> box, bool on) const;
    void drawRecordSymbol(juce::Graphics&, juce::Rectangle<float> box, bool on) const;
    void drawNamedIcon(juce::Graphics&, const juce::String& name, float boxWidth, float boxHeight) const;
};
