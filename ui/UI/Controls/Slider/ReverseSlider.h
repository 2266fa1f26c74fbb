#pragma once

#include "ui/UI/Controls/Slider/CustomSlider.h"

// A slider that runs from its maximum to its minimum.
class ReverseSlider : public CustomSlider
{
public:
    double proportionOfLengthToValue(double proportion) override;
    double valueToProportionOfLength(double value) override;
};
