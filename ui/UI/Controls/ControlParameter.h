#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <juce_core/juce_core.h>

// One parameter of a right-clicked control, for the value-entry overlay. With a custom range the
// overlay shows and takes values in that range's units instead of the parameter's own: toNormalised
// converts shown values to the parameter's, fromNormalised back (linear between minimum and maximum
// when absent).
struct ControlParameter
{
    ControlParameter() = default;
    ControlParameter(juce::String name, Parameter* parameter) : name(std::move(name)), parameter(parameter) {}
    ControlParameter(juce::String name, Parameter* parameter, float defaultValue, juce::String unit, float minimum,
                     float maximum, ValueCurve toNormalised, ValueCurve fromNormalised)
        : name(std::move(name)),
          parameter(parameter),
          hasCustomRange(true),
          defaultValue(defaultValue),
          unit(std::move(unit)),
          minimum(minimum),
          maximum(maximum),
          toNormalised(toNormalised),
          fromNormalised(fromNormalised)
    {
    }

    juce::String name;
    Parameter* parameter = nullptr; // null for a display-only parameter
    bool hasCustomRange = false;
    float defaultValue = 0.0f;
    juce::String unit;
    float minimum = 0.0f;
    float maximum = 0.0f;
    ValueCurve toNormalised = nullptr;
    ValueCurve fromNormalised = nullptr;
};
