#pragma once

#include "ui/UI/Controls/OnOff/OnOffContainer.h"

// An on/off button for some bits of an integer parameter: on while any bit of the mask is set; a
// click sets or clears the mask's bits and keeps the others.
class BitFlagsContainer : public OnOffContainer
{
public:
    BitFlagsContainer(Parameter* parameter, std::string title, std::vector<std::string> values, int mask);

    void parameterChanged(const juce::String& parameterID, float newValue) override;

protected:
    float valueAfterClick(bool wasOn, float current) const override;

private:
    const int mask;
};
