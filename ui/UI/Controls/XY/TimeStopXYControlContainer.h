#pragma once

#include "ui/UI/Controls/XY/TimeStopXYControlView.h"
#include "ui/UI/Controls/XY/XYControlContainer.h"

#include <memory>
#include <string>

// A pad for a momentary effect (control kind 9): X and Y shape it, a trigger parameter is on from
// the press to the release. A right-click offers X and Y to the value editor, not the trigger.
class TimeStopXYControlContainer : public XYControlContainer<TimeStopXYControlView>
{
public:
    // Any of the three may be null: it then stays unbound.
    TimeStopXYControlContainer(Parameter* x, Parameter* y, Parameter* trigger, std::string name);
    ~TimeStopXYControlContainer() override;

    void attach(juce::AudioProcessorValueTreeState& tree) override;

    // A share of a full turn shown by the gauge; -1 shows all of it.
    void setSpeed(float speed);
    void setIsTriggerHolding(bool holding);

private:
    std::unique_ptr<XYControlView::ParameterSettings> triggerSettings;
    juce::AudioProcessorValueTreeState* triggerTree = nullptr; // set once listening
};
