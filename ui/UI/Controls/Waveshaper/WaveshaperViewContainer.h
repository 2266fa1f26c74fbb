#pragma once

#include "ui/UI/Controls/UIContainer.h"
#include "ui/UI/Controls/Waveshaper/WaveshaperWindow.h"

#include <string>

class Parameter;

// The waveshaper's transfer curve (control kind 21). Its owner pushes the shape and the live
// values from the editor's tick; in its three-parameter form a drag on the curve edits the
// vertical (offset) and horizontal (depth) parameters. It listens to nothing and needs no tick of
// its own.
class WaveshaperViewContainer : public UIContainer
{
public:
    WaveshaperViewContainer(Parameter* parameter, std::string title);
    WaveshaperViewContainer(Parameter* parameter, Parameter* vertical, Parameter* horizontal, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void setIsGrey(bool grey) override;

    // Each repaints only on a change.
    void setAlgorithm(WaveshaperWindow::Algorithm algorithm);
    void setValues(float offset, float depth, float period, float strength);

    const WaveshaperWindow& getWindow() const { return window; }

private:
    WaveshaperWindow window;
};
