#pragma once

#include "ui/UI/Controls/Button/LeftClickButton.h"

// The drop-down list's "previous" and "next" arrows: a filled triangle in its own colour over a
// soft shadow, pressed in by a pixel while held. Direction is a share of a full turn from
// pointing right (0.5 points left). Only the left button steps: a right press is the control's.
class CustomArrowButton : public LeftClickButton<juce::ArrowButton>
{
public:
    CustomArrowButton(const juce::String& name, float direction, juce::Colour colour);

    void setColor(juce::Colour newColour);
    juce::Colour getColor() const { return colour; }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Colour colour;
    juce::Path arrow; // in the unit square
};
