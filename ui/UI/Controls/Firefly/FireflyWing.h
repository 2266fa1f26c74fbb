#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One of the four wings of the pitch read-out: a filled outline pointing away from the centre
// line, darker as its level rises. Wings 0 and 1 are the upper pair, 2 and 3 the lower; the even
// ones are the left wing of their pair.
class FireflyWing : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;

    // The outline at the wing's current size, in its own coordinates.
    juce::Path outline() const;
    juce::Colour colour() const;

    int index = 0;
    float level = 0.0f;
    // Upper wings in the read-out's second colour; the read-out never sets it.
    bool alternativeColour = false;
};
