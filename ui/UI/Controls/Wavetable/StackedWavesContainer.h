#pragma once

#include "ui/LookAndFeel/ButtonLookAndFeel.h"
#include "ui/UI/Controls/Button/LeftClickToggleButton.h"
#include "ui/UI/Controls/Slider/SliderContainer.h"
#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/Controls/Wavetable/StackedWavesWindow.h"

#include <memory>
#include <string>

class Parameter;

// A table of waves edited through two parameters: the window, a vertical slider for the first
// parameter at its right, a horizontal slider for the second along its bottom and a "2D"/"3D"
// switch between flat and stacked drawing in the corner between them. The base of the wavetable
// and the table waveshaper views; the editor ticks it every time.
class StackedWavesContainer : public UIContainer
{
public:
    ~StackedWavesContainer() override;

    // A right press offers the first and the second parameter, in that order.
    void mouseDown(const juce::MouseEvent& event) override;
    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void update() override;

    // The mode switch's click: stacked while on, written to the owner's flag when it handed one.
    void updateVisualisationMode();

    juce::ToggleButton& getModeButton() { return modeButton; }
    SliderContainer& getVerticalSlider() { return verticalSlider; }
    SliderContainer& getHorizontalSlider() { return horizontalSlider; }

protected:
    // sideShare and bottomShare: the vertical slider's width and the horizontal slider's height as
    // shares of the width inside the margins.
    StackedWavesContainer(Parameter* first, Parameter* second, std::string title,
                          std::unique_ptr<StackedWavesWindow> window, bool stacked, float sideShare, float bottomShare);

    // The owner's stacked-mode flag, shown on the switch at once (a difference switches the window).
    void setStackedFlag(bool* stacked);

    ButtonLookAndFeel modeLookAndFeel; // declared before the button, which it outlives
    LeftClickToggleButton modeButton;
    std::unique_ptr<StackedWavesWindow> window;
    SliderContainer verticalSlider;
    SliderContainer horizontalSlider;

private:
    Parameter* first;  // not owned
    Parameter* second; // not owned
    bool* stackedFlag = nullptr;
    const float sideShare;
    const float bottomShare;
};
