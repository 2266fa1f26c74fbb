#pragma once

#include <juce_core/juce_core.h>

// Where the preset library lives on disk. Every walk creates the folders it passes through, so
// the first save finds its folder; a step that cannot be created ends the walk with an empty
// juce::File, which callers treat as a missing folder.
class ResourcesManager
{
public:
    // Documents/KRELIX/KRELIX Sprax, then the sub-folder unless it is empty.
    static juce::File getUserDirectory(juce::String subFolder);
    // The factory packs installed on disk, then the sub-folder unless it is empty.
    static juce::File getResourcesDirectory(juce::String subFolder);
    // True when the folder exists (a plain file of that name passes too); otherwise creates it.
    static bool checkDirectory(juce::File folder);

private:
    static juce::File walk(juce::File start, const juce::StringArray& steps);
};
