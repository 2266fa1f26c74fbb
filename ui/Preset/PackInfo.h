#pragma once

#include <juce_core/juce_core.h>

// What a folder of the preset browser is, and a pack's descriptive information.
struct PackInfo
{
    // The order of the kinds is the order of the folders in the browser.
    enum DirectoryType : int
    {
        All = 0,
        User = 1,
        Favourites = 2,
        Pack = 3,
    };

    DirectoryType kind = Pack;
    juce::String name;
    juce::String description;
    juce::URL webLink;
    bool isMakerPack = false; // the maker's own packs sort before the others
};
