#pragma once

#include "ui/UI/Controls/Filter/DoubleFilterView.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>

// Two filters in series over one response view (control kind 12). It listens to every parameter
// of both filters, and a right-click anywhere on it offers both cutoffs to the value editor, the
// second filter's first.
class DoubleFilterContainer : public UIContainer, public juce::AudioProcessorValueTreeState::Listener
{
public:
    DoubleFilterContainer(FilterParameterGroup first, FilterParameterGroup second, std::string name);
    ~DoubleFilterContainer() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;
    void update() override;
    // Any thread.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    // Index 0 is the first filter, 1 the second; drawn at the next tick.
    void setCurrentState(int index, bool on);
    void setType(int index, BiquadFilterType type);

    DoubleFilterView& getView() { return *view; }

private:
    FilterParameterGroup firstGroup;
    FilterParameterGroup secondGroup;
    std::unique_ptr<DoubleFilterView> view;
};
