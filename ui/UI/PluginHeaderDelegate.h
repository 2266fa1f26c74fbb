#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Preset;
class PresetDirectory;

// What the header and its preset browser ask of the editor, which hands each request to the
// processor or the preset library. Message thread.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;

    virtual void onPresetDirectorySelected(PresetDirectory* folder) = 0;
    virtual void onPresetSelected(Preset* preset) = 0;
    // An overwrite confirmed while this preset is loaded.
    virtual void savePreset(Preset* preset) = 0;
    virtual void savePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    // A delete confirmed while this preset is loaded.
    virtual void deletePreset(Preset* preset) = 0;
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void onSearchStringChanged(juce::String text) = 0;
    // The preset's favourite flag has already changed.
    virtual void onPresetFav(Preset* preset) = 0;
    virtual void onRandomize() = 0;
    virtual void onUndo() = 0;
    virtual void onRedo() = 0;
    // The preset name was clicked and the browser closed: favourites may have changed meanwhile
    // in another instance.
    virtual void onPresetBrowserOpened() = 0;
};
