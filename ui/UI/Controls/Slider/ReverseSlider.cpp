/*
 * Flips the proportion both ways, so 0 of the length maps to the maximum and 1 to the minimum.
 */
#include "ui/UI/Controls/Slider/ReverseSlider.h"

double ReverseSlider::proportionOfLengthToValue(double proportion)
{
    return CustomSlider::proportionOfLengthToValue(1.0 - proportion);
}

double ReverseSlider::valueToProportionOfLength(double value)
{
    return 1.0 - CustomSlider::valueToProportionOfLength(value);
}
