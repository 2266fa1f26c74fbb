#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The attack-decay-sustain-release outline laid over an envelope editor's first four sliders.
// Attack and decay each take at most a quarter of the width, sustain a quarter, release the rest
// scaled by its value. Clicks pass through to the sliders below.
class ADSRShape : public juce::Component
{
public:
    ADSRShape();

    void paint(juce::Graphics& g) override;

    // Each a proportion 0 to 1 of its slider's length.
    void setValues(float attack, float decay, float sustain, float release);
    // The outline's corners, from the bottom left, in the shape's coordinates.
    juce::Path outline() const;

private:
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};
