#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIView.h"

#include <vector>

// A column of round lights, one per display value of a parameter. In level mode each shows its
// value as it is; in trigger mode a positive value is a trigger: it lights its LED, the view
// consumes it in the kernel's slot, and the light fades over the next ticks.
class LEDView : public UIView
{
public:
    LEDView();

    void paint(juce::Graphics& g) override;

    // The editor's tick: reads the source and repaints when a light changed.
    void update();
    void setLEDCount(int count);
    int getLEDCount() const { return (int) levels.size(); }
    float getLevel(int index) const { return levels[(size_t) index]; }

    FeedbackSlot source; // empty until attached, and for a parameter without display values: all dark
    bool trigMode = false;

private:
    std::vector<float> levels; // the shown brightness of each LED, 0 to 1
};
