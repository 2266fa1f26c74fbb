#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The strip under a curve sequencer step: its curve type as an icon.
class CurveSequencerStepFooter : public juce::Component
{
public:
    // How a step's segment runs from its start to its end. Carried by a parameter as a whole
    // number; any other number is drawn as a hold, with no icon.
    enum CurveMode : int
    {
        Hold = 0,       // the step's level throughout
        LineToNext = 1, // a straight line to the next step's level
        LineUp = 2,     // a straight line from the level up to the top
        LineDown = 3,   // a straight line from the top down to the level
        SCurve = 4,     // a half-cosine from the level to the next step's level
    };

    void paint(juce::Graphics& g) override;
    void paintButton(juce::Graphics& g);

    void setColor(juce::Colour colour);
    void setIsGrey(bool grey);

    CurveMode curveMode = Hold; // written by the step
    juce::Colour colour = Krelix::blue;
    bool isGrey = false;
};
