#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A download's progress: a filled bar with the percentage. The owner writes progress (0 to 1) and
// repaints.
class StatusBar : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;

    // "DOWNLOADING ... " and the whole percentage, halves away from zero.
    juce::String getText() const;

    float progress = 0.5f;
};
