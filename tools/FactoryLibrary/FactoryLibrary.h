#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <utility>
#include <vector>

class ParameterList;

// The factory preset library as the repository keeps it: one folder per pack holding a "pack.info"
// and one ".preset" file per preset, each a list of "Key = value" lines ('#' starts a comment).
// A preset names only the parameters it moves away from their defaults; a pack names its
// information keys. Everything is checked against the instrument's own parameter list before a
// single byte of the archive is written, so a mistake in a source stops the build.
struct FactoryPresetSource
{
    juce::String name;                                             // as the browser shows it
    juce::String origin;                                           // where it came from, for messages
    juce::StringArray categories;                                  // as written
    std::vector<std::pair<juce::String, juce::String>> values;     // key and value text, in file order
};

struct FactoryPackSource
{
    juce::String folder; // the pack's folder in the archive, and so its name in the browser
    juce::String origin;
    std::vector<std::pair<juce::String, juce::String>> info;
    std::vector<FactoryPresetSource> presets;

    juce::String getInfo(const juce::String& key) const;
};

class FactoryLibrary
{
public:
    // The categories a preset may carry, as the browser offers them.
    static const juce::StringArray& getCategoryNames();

    FactoryLibrary();
    ~FactoryLibrary();

    // Reads every pack folder directly inside folder, in name order; a line that is no
    // "Key = value" and a folder without "pack.info" are errors.
    static std::vector<FactoryPackSource> readSources(const juce::File& folder, juce::StringArray& errors);
    static FactoryPresetSource parsePreset(const juce::String& name, const juce::String& text,
                                           const juce::String& origin, juce::StringArray& errors);

    // Every fault of the library, one line each; empty when it may be built.
    juce::StringArray validate(const std::vector<FactoryPackSource>& packs) const;

    // The parameter tree a preset loads: every parameter at its default, then the preset's values.
    // Only meaningful for a preset that validates.
    juce::ValueTree treeFor(const FactoryPresetSource& preset) const;
    // The preset file's text, written through the plug-in's own preset writer.
    juce::String presetText(const FactoryPresetSource& preset) const;
    static juce::String packInfoText(const FactoryPackSource& pack);
    // The pack's picture: an FM figure in the pack's colours, the same on every build.
    static juce::Image drawPackImage(const FactoryPackSource& pack);

    // Validates, then writes the archive: "Presets/", and per pack its folder entry before its
    // "packInfo.plist", "packImage.png" and preset files. False, with the reasons, on any fault.
    bool writeArchive(const std::vector<FactoryPackSource>& packs, juce::OutputStream& out,
                      juce::StringArray& errors) const;

    ParameterList& getParameters() const { return *parameters; }

private:
    std::unique_ptr<ParameterList> parameters;
};
