#pragma once

#include <juce_core/juce_core.h>

// What the preset browser lists: a preset or a folder.
class PresetObject
{
public:
    enum ObjectType : int
    {
        PresetType = 0,
        DirectoryType = 1,
    };

    explicit PresetObject(juce::String name);
    virtual ~PresetObject();

    PresetObject(const PresetObject&) = delete;
    PresetObject& operator=(const PresetObject&) = delete;

    juce::String name;
    int objectType = PresetType;
    // A preset's file, or a pack's folder on disk; empty for everything else.
    juce::File file;
};
