#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <string>

// What a control that edits several parameters keeps of each: its range and its identifier in
// the parameter tree.
struct ParameterSettings
{
    explicit ParameterSettings(const Parameter& parameter)
        : minimum(parameter.minimum), maximum(parameter.maximum), identifier(parameter.name)
    {
    }

    float minimum;
    float maximum;
    std::string identifier;
};
