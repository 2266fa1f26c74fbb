#pragma once

#include "ui/UI/Controls/Meters/LEDView.h"
#include "ui/UI/Controls/UIContainer.h"

class ParameterUI;

// A titled column of activity lights for a display-only parameter (control kind 15). Refreshed on
// every editor tick; it listens to nothing.
class LEDContainer : public UIContainer
{
public:
    LEDContainer(ParameterUI* parameter, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void setMainColor(juce::Colour colour) override;
    void update() override;

    void setLEDCount(int count);
    // On: a positive value flashes its light, which then fades.
    void setTrigMode(bool on);

    const LEDView& getView() const { return view; }

private:
    LEDView view;
};
