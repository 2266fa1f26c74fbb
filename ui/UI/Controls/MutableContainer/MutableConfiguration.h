#pragma once

#include "dsp/Common/Parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

// What a mutable container shows in each of its modes: per mode, the controls stacked top to
// bottom, each with its share of the height, its title and the range and units it shows its
// parameter in. Written by the container's owner, which keeps it alive while the container lives.
namespace MutableConfiguration
{
struct ValueSettings
{
    float defaultValue = 0.0f; // in shown units
    float minimum = 0.0f;
    float maximum = 1.0f;
    juce::String unit;
    // From the parameter's values to shown units, and back; null: linear between minimum and
    // maximum.
    ValueCurve toShown = nullptr;
    ValueCurve fromShown = nullptr;
    // The position of a control greyed while this entry's parameter is 0; -1 for none.
    int greyedPosition = -1;
};

struct Control
{
    enum Kind
    {
        Slider = 0,
        Knob = 1,
        OnOffButton = 2,
        RadioSelector = 3,
    };

    int kind = Slider; // any other value names no control
    int weight = 1;
    std::string title;
    const ValueSettings* valueSettings = nullptr; // not owned
};

// Mode name to its controls (not owned).
using Modes = std::map<std::string, std::vector<const Control*>>;
} // namespace MutableConfiguration
