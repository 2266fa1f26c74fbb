#pragma once

#include "ui/UI/Controls/Filter/FilterView.h"
#include "ui/UI/Controls/XY/XYControlContainer.h"

// The filter pad (control kind 11): the cutoff frequency across, the resonance in dB up, over the
// filter's drawn response. The editor sets the response's type and order as the filter's own
// parameters change.
class FilterContainer : public XYControlContainer<FilterView>
{
public:
    FilterContainer(Parameter* frequency, Parameter* resonance, std::string name);

    // Any thread: they only store, and the pad redraws at the next editor tick.
    void setType(BiquadFilterType type);
    void setOrder(int order);
};
