#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The names of presets or folders in their order, to compare a whole list at once.
template <class Named>
std::vector<juce::String> namesOf(const std::vector<Named*>& items)
{
    std::vector<juce::String> names;
    for (const Named* item : items)
        names.push_back(item->name);
    return names;
}
