#pragma once

#include "ui/UI/Controls/ControlParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

// One parameter of a right-clicked control as the value-entry overlay edits it: the host parameter
// of the processor's tree, found by the parameter's name, and the control's description of it.
struct EditableParameter
{
    EditableParameter(juce::RangedAudioParameter* parameter, ControlParameter control)
        : parameter(parameter), control(std::move(control))
    {
    }

    juce::RangedAudioParameter* parameter; // the tree's; not owned
    ControlParameter control;
};
