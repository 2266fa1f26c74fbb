#pragma once

#include "ui/UI/Controls/Button/LeftClickButton.h"

// A toggle button that a right press neither shows as pressed nor switches.
class LeftClickToggleButton : public LeftClickButton<juce::ToggleButton>
{
};
