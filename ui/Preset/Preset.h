#pragma once

#include "ui/Preset/PresetObject.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class PresetDirectory;
class PresetParser;

// One preset of the library. The library creates, owns and deletes every preset.
class Preset : public PresetObject
{
public:
    enum Kind : int
    {
        UserFile = 1,
        Default = 2,
        ArchiveEntry = 3,
        FactoryFile = 4,
    };

    // Each constructor but the DEFAULT preset's adds the preset to its folder's list.
    Preset(juce::String name, PresetDirectory* folder, std::vector<juce::String> folderNames,
           std::vector<juce::String> categories);
    Preset(int archiveEntryIndex, juce::String name, PresetDirectory* folder, std::vector<juce::String> folderNames,
           std::vector<juce::String> categories);
    Preset(juce::File file, juce::String name, PresetDirectory* folder, std::vector<juce::String> folderNames,
           std::vector<juce::String> categories);
    // The DEFAULT preset, in the "ALL" folder; the library keeps its values, not the preset.
    Preset(juce::ValueTree tree, PresetDirectory* folder);
    ~Preset() override;

    static Preset* MakeUserPreset(juce::File file, juce::String name, PresetDirectory* folder,
                                  std::vector<juce::String> categories);

    // DEFAULT first, then names in code-point order.
    bool operator<(const Preset& other) const;
    bool operator==(const Preset& other) const;
    static bool comparePresets(Preset* a, Preset* b);

    void setIsFavorite(bool favourite);
    bool isUser() const noexcept { return kind == UserFile; }
    bool isDefault() const noexcept { return kind == Default; }

    // Re-reads the categories from the preset's file; archive presets keep theirs.
    void checkCategories(PresetParser* parser);
    // What checkCategories would store, read without touching the preset (any thread).
    std::vector<juce::String> readCategories(PresetParser& parser) const;

    int kind = Default;
    PresetDirectory* folder = nullptr; // not owned
    bool favourite = false;
    std::vector<juce::String> folderNames; // "ALL" first
    std::vector<juce::String> categories;  // lower case
    int archiveEntryIndex = -1;
};
