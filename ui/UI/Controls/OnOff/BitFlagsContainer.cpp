/*
 * Shows the mask bits of an integer parameter as one on/off button, and writes back only those
 * bits on a click.
 */
#include "ui/UI/Controls/OnOff/BitFlagsContainer.h"

#include <cmath>

BitFlagsContainer::BitFlagsContainer(Parameter* parameter, std::string title, std::vector<std::string> values, int mask)
    : OnOffContainer(parameter, std::move(title), std::move(values)), mask(mask)
{
}

void BitFlagsContainer::parameterChanged(const juce::String&, float newValue)
{
    storeOn(((int) std::round(newValue) & mask) != 0);
}

float BitFlagsContainer::valueAfterClick(bool wasOn, float current) const
{
    const int bits = (int) current;
    // With mask 6, a click from off at 9 writes 15, and a click from on at 15 writes 9.
    return (float) (wasOn ? bits & ~mask : bits | mask);
}
