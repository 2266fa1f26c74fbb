#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle button that only the left button (or a touch) switches. A right press belongs to the
// control around it, which opens the value editor: the button neither shows it as pressed nor
// toggles on its release.
class LeftClickToggleButton : public juce::ToggleButton
{
public:
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    bool ignoringPress = false; // from a right press to its release
};
