#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

class UIContainer;

// One parameter's control, as a design asks for it.
struct ParameterUISettings
{
    ParameterUISettings() = default;
    // flags replaces the default pair whole: a list of one entry gives the control one side-tick
    // flag.
    ParameterUISettings(std::string label, int type, std::vector<int> extraParameters, bool flag,
                        std::vector<std::string> values, std::vector<bool> flags, std::vector<juce::Colour> colours);

    std::string label;
    int type = -1; // a ContainerType code; negative: no control
    std::vector<int> extraParameters; // further parameters the control edits, in the order it takes them
    bool flag = false; // kept as the design's table gives it; no control reads it
    std::vector<std::string> values;  // item texts; empty: a drop-down list takes the parameter's value names
    std::vector<bool> flags { false, false }; // left and right side ticks
    std::vector<juce::Colour> colours;
    juce::Colour sectionColour = juce::Colours::black; // set by the editor: the colour of the section that shows it
    UIContainer* container = nullptr; // a ready-made control, used instead of the builder's; not owned
};
