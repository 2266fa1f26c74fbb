#pragma once

#include "ui/UI/Controls/ADSR/ADSRShape.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/UIContainer.h"

#include <memory>
#include <string>
#include <vector>

class Parameter;

// An envelope editor (control kind 24): one untitled bar slider per parameter, side by side, the
// first four (attack, decay, sustain, release) under the envelope's outline. Each slider is bound
// to its parameter by the framework's attachment, so every drag is one undo step. Further
// parameters are extra columns to the right, titled "VELOCITY" when the name says Velocity.
class ADSRContainer : public UIContainer
{
public:
    // Null entries of others get no column.
    ADSRContainer(Parameter* first, std::vector<Parameter*> others, std::string title);

    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    // The sliders only: the outline keeps its own colours.
    void setMainColor(juce::Colour colour) override;
    // Shows each slider's modulation.
    void update() override;

    // Copies the first four sliders' positions into the outline.
    void valueDidChange();
    // Slider i's position as a proportion 0 to 1 of its length.
    float getValueForParameter(int i) const;

    int getSliderCount() const { return (int) sliders.size(); }
    SliderContainer& getSlider(int i) { return *sliders[(size_t) i]; }
    ADSRShape& getShape() { return shape; }
    // Whether the outline shows: only over four real sliders.
    bool hasOutline() const { return sliders.size() >= 4; }

private:
    std::vector<Parameter*> parameters; // not owned
    std::vector<std::unique_ptr<SliderContainer>> sliders;
    ADSRShape shape;
};
