#pragma once

#include "ui/Preset/PackInfo.h"
#include "ui/Preset/PresetObject.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One folder of the browser: "ALL", "USER", "FAVOURITES" or a pack.
class PresetDirectory : public PresetObject
{
public:
    // Fixed folders take their fixed names; only a pack uses name.
    PresetDirectory(PackInfo::DirectoryType kind, juce::String name);
    // A pack read from a folder on disk, named after the folder in upper case.
    explicit PresetDirectory(juce::File folder);
    ~PresetDirectory() override;

    bool operator<(const PresetDirectory& other) const;
    // The browser's folder order: kind, then the maker's packs, then name.
    static bool compareDirectories(PresetDirectory* a, PresetDirectory* b);

    // Drops the places of presets that are gone, then counts.
    int presetCount();

    PackInfo packInfo;
    juce::Image image;
    // The presets created in this folder; not owned ("ALL" and "FAVOURITES" list none).
    std::vector<PresetObject*> presets;
};
