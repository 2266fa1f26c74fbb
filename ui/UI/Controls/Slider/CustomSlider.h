#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The slider of the knob and slider controls. The right button belongs to the container (it opens
// the value editor): a right press never reaches the framework's slider, and neither does a right
// double-click, which the framework would take as a return to the default.
class CustomSlider : public juce::Slider
{
public:
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
};
