#pragma once

#include "ui/UI/Controls/XY/XYControlView.h"

// The view of a pad for a momentary effect: a press switches a trigger parameter on and sets X and
// Y from the pointer, the release switches the trigger off and leaves X and Y where they were.
// While the trigger is on, a read-out in the bottom-left corner shows Y as a time from 50 to 2000
// ms and, while it is fully on, a small curve whose bend follows X; a centred square grows a
// little. A spiral gauge shows a speed as a share of a turn, and a pulsing overlay with
// "HOLDING..." a hold state set from outside.
class TimeStopXYControlView : public XYControlView
{
public:
    TimeStopXYControlView();
    ~TimeStopXYControlView() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    // The editor's tick: repaints after a change, and on every tick while holding, which drives
    // the pulse.
    void update() override;

    // A share of a full turn, clockwise from 12 o'clock; negative turns the other way.
    void setSpeed(float newSpeed);
    void setIsTriggerHolding(bool holding);

    const juce::Label& getTimeLabel() const { return timeLabel; }
    const juce::Label& getHoldingLabel() const { return holdingLabel; }
    int getFrameCounter() const { return frameCounter; }
    const juce::Path& getSpeedIconPath() const { return speedIconPath; }

    // The spiral in its 100 x 100 design box.
    static juce::Path createSpeedIcon();

    // Set by the owning container.
    ParameterSettings* triggerSettings = nullptr;
    juce::RangedAudioParameter* triggerHostParameter = nullptr;
    Parameter* triggerParameter = nullptr;

private:
    // The trigger's value, 0 before attach.
    float triggerValue() const;
    void setTrigger(float value);
    // The read-out follows Y while the trigger is on.
    void refreshTimeLabel();

    float speed = -1.0f;
    bool isTriggerHolding = false;
    int frameCounter = 0;
    juce::Label timeLabel;
    juce::Label holdingLabel;
    juce::Path speedIconPath; // at the current size; rebuilt when empty
    float rowHeight = 0.0f;
    float columnWidth = 0.0f;
    float margin = 0.0f;
};
