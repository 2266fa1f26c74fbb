#pragma once

#include "ui/UI/Controls/FeedbackSlot.h"
#include "ui/UI/Controls/UIView.h"

// One or two level bars drawn from a display-only parameter's values: a level in decibels plus
// 100 (the output meter, bars rising from the bottom), or a linear value (the LFO meters, from
// the middle). It repaints only when a value changed since the last tick, or while it waits.
class PeakMeterView : public UIView
{
public:
    void paint(juce::Graphics& g) override;

    // The editor's tick.
    void update();
    // While waiting the background pulses, with a repaint every tick.
    void setIsWaiting(bool waiting);

    // Empty until attached, and for a parameter without display values: the bars' backgrounds
    // only. A channel beyond the parameter's values shows its background only too.
    FeedbackSlot values;
    bool isStereo = false;
    // The bars share the middle 60 % of the width (not while horizontal).
    bool forceAdapt = true;
    // Values -1 to 1 from the middle; takes precedence over isUp.
    bool isSymmetric = false;
    // Values are decibels plus 100, as the engine's peak meter writes them.
    bool isDecibel = true;
    // Bars anchored at the bottom edge.
    bool isUp = false;
    // Bars grow to the right.
    bool isHorizontal = false;

    // The bar of one channel, as drawn for value v: empty when v draws none.
    juce::Rectangle<float> barBounds(int channel, float v) const;
    // The area of one channel's bar.
    juce::Rectangle<float> channelBounds(int channel) const;

private:
    float lastValues[2] = { -1.0f, -1.0f };
    bool lastStereo = false;
    bool waiting = false;
    int waitingCounter = 0;
};
