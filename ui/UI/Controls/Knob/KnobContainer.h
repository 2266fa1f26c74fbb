#pragma once

#include "ui/UI/Controls/Slider/SliderContainer.h"

class ParameterUI;

// A titled rotary knob (control kind 2), the control of most continuous parameters. It may carry
// an activity dot for a display-only parameter: the dot flashes when the kernel raises a trigger
// there (a positive value, which the knob consumes) and fades over the following ticks; idle it
// shows faintly.
class KnobContainer : public SliderContainer
{
public:
    KnobContainer(Parameter* parameter, std::string title, bool reversed, std::vector<std::string> values);
    KnobContainer(Parameter* parameter, ParameterUI* activity, std::string title, bool reversed,
                  std::vector<std::string> values);
    // A titled knob bound to nothing: attaching it binds nothing, and it has no activity dot.
    explicit KnobContainer(std::string title);

    void paint(juce::Graphics& g) override;
    void attach(juce::AudioProcessorValueTreeState& tree) override;
    void update() override;

    float getActivityLevel() const { return activityLevel; }

private:
    ParameterUI* activity = nullptr; // not owned
    FeedbackSlot activitySlot;
    float activityLevel = 0.0f;
};
