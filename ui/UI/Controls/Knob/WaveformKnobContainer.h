#pragma once

#include "ui/UI/Controls/Knob/KnobContainer.h"

// A knob that shows a picture instead of its value (control kind 3): "doublefilter", "shape",
// "warmth", or "waveform" with "|"-separated shape names.
class WaveformKnobContainer : public KnobContainer
{
public:
    WaveformKnobContainer(Parameter* parameter, std::string title, bool reversed, std::string pictureName);
};
