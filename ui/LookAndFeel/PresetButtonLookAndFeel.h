#pragma once

#include "ui/LookAndFeel/CommonLookAndFeel.h"

// The common look of the header's, the preset browser's, the dialogs' and the overlays' buttons
// and labels: rounded buttons in the colours each owner sets through the framework's text-button
// colour ids, and light text proportional to the component's height.
//   buttonColourId    fill of a text button and of an off toggle button
//   buttonOnColourId  fill of a pressed text button and of an on toggle button
//   textColourOffId   outline of a toggle button (none while transparent black)
//   textColourOnId    outline of a text button
// It holds no settings of its own; each owner makes one and deletes it after the components that
// use it. Message thread only.
class PresetButtonLookAndFeel : public CommonLookAndFeel
{
public:
    PresetButtonLookAndFeel() = default;
    ~PresetButtonLookAndFeel() override = default;

    // Gives a text button this look, the overlays' fills (a shade above the background, the
    // background when pressed) and this outline colour.
    void applyTo(juce::TextButton& button, juce::Colour outline);

    // The given background colour is ignored: the fill comes from the button's colour ids.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    juce::Font getLabelFont(juce::Label&) override;
};

// The header's product-name button: the product title with its version under it, drawn over the
// text-button background in place of the button's own text.
class AppNameButtonLookAndFeel : public PresetButtonLookAndFeel
{
public:
    AppNameButtonLookAndFeel() = default;
    ~AppNameButtonLookAndFeel() override = default;

    void drawButtonText(juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                        bool shouldDrawButtonAsDown) override;
};
