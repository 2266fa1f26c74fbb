#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the panels laid over the page selector and the page (about box, alert, preset
// browser, value entry): a translucent rounded panel that hides itself when the user clicks
// outside it. The overlay covers the whole area it is given, so such a click reaches nothing
// underneath. Subclasses may shrink the panel after Overlay::resized. None is modal.
class Overlay : public juce::Component
{
public:
    Overlay() = default;
    ~Overlay() override = default;

    // Hides the overlay when the click lies outside the panel.
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    // The panel becomes the local bounds.
    void resized() override;

    // The drawn panel, in local coordinates.
    juce::Rectangle<int> panel;
    // The panel's opacity.
    float alpha = 0.85f;
};
