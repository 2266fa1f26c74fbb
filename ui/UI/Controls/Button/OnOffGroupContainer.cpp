/*
 * Fills the base grid with one OnOffContainer per given parameter, in order.
 */
#include "ui/UI/Controls/Button/OnOffGroupContainer.h"

OnOffGroupContainer::OnOffGroupContainer(std::vector<Parameter*> parameters, std::string title,
                                         std::vector<std::string> values)
    : OnOffGroupContainerBase(parameters, std::move(title), values)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        std::vector<std::string> texts;
        if (i < values.size())
            texts.push_back(values[i]);
        // Each button gets only the text at its own index, or none, and the parameter as given,
        // null included.
        addButton(std::make_unique<OnOffContainer>(parameters[i], "", texts));
    }
}
