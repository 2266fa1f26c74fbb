#pragma once

#include "ui/UI/Controls/Slider/DoubleSliderView.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// Two frequencies as the ends of one range bar (control kind 1): the low one is the control's
// parameter, the high one its first extra. It listens to both in the tree, and a right-click
// anywhere on it offers both to the value editor, low first.
class DoubleSliderContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    // colours: the low, middle and high region's, replacing green, blue and red. Either end may be
    // null: it then stays unbound.
    DoubleSliderContainer(Parameter* low, Parameter* high, std::string title, std::vector<juce::Colour> colours);
    ~DoubleSliderContainer() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // Greys the middle region.
    void setIsGrey(bool grey) override;
    // Greys the low, middle and high region each on its own.
    void setIsGrey(const std::vector<bool>& regions);
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    DoubleSliderView& getView() { return *view; }

private:
    std::unique_ptr<DoubleSliderView> view;
};
