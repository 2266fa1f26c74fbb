#pragma once

#include "ui/UI/Controls/Oscilloscopes/MultiCurvesComponent.h"
#include "ui/UI/Controls/UIContainer.h"

#include <string>

class ParameterUI;

// The moving picture of a multi-tap modulated delay (control kind 17). Its display-only parameter
// only names it; the delay time is the one setting it takes itself, the other curve settings go to
// the component. The component animates itself; a changed delay time shows at the next editor tick.
class MultiOscilloscopeContainer : public UIContainer
{
public:
    MultiOscilloscopeContainer(ParameterUI* parameter, std::string title);

    void resized() override;
    void attach(juce::AudioProcessorValueTreeState&) override {}
    void update() override;

    void setDelayTime(float time);

    MultiCurvesComponent& getCurves() { return curves; }

private:
    MultiCurvesComponent curves;
    bool needsRepaint = false;
};
