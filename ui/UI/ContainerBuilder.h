#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

class ParameterBase;
class UIContainer;

// Turns a parameter's UI settings into its control: a new container of the class that the
// control kind (a ContainerType code) selects, owned by the caller, or null for a code it does
// not build.
class ContainerBuilder
{
public:
    virtual ~ContainerBuilder() = default;

    virtual UIContainer* build(ParameterBase* parameter, std::string label, int type, std::vector<ParameterBase*> extras,
                               std::vector<std::string> values, std::vector<juce::Colour> colours) = 0;
};
