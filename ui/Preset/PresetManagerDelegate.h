#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ParameterList;

// What the preset library asks of the processor that owns it. Message thread.
class PresetManagerDelegate
{
public:
    virtual ~PresetManagerDelegate() = default;

    // Puts a new parameter tree in place (the kernel clears, the undo history is emptied).
    virtual void replaceTreeState(juce::ValueTree tree) = 0;
    // Stores the favourites text in the settings file.
    virtual void saveFavoritePresets(juce::String text) = 0;
    // Reads the favourites text back and, when it is not empty, hands it to the library's
    // retrieveFavoritePresets(text).
    virtual void retrieveFavoritePresets() = 0;
    virtual ParameterList* getParameters() = 0;
    virtual juce::ValueTree getCurrentTreeState() = 0;
};
