/*
 * Builds the filter pad from the XY container and forwards type and order changes to its view.
 */
#include "ui/UI/Controls/Filter/FilterContainer.h"

FilterContainer::FilterContainer(Parameter* frequency, Parameter* resonance, std::string name)
    : XYControlContainer<FilterView>(frequency, resonance, std::move(name))
{
}

void FilterContainer::setType(BiquadFilterType type)
{
    view->setType(type);
}

void FilterContainer::setOrder(int order)
{
    view->setOrder(order);
}
