#pragma once

#include "ui/LookAndFeel/KrelixPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the drawn views inside controls: the owning container writes the two fields, the
// view reads them when it paints.
class UIView : public juce::Component
{
public:
    bool isGrey = false;
    juce::Colour mainColour = Krelix::blue;
};
