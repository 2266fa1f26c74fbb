#pragma once

#include "ui/Preset/PackInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <vector>

class ParameterList;

// Reads and writes preset files (XML property lists holding one value per host parameter and the
// preset's categories) and reads pack information. Files and archive entries are outside input:
// whatever they hold, reading gives defaults for what cannot be used and never fails harder.
class PresetParser
{
public:
    struct PresetData
    {
        juce::ValueTree tree;
        std::map<juce::String, juce::String> extras;
    };

    // Larger files are no presets of ours; reading stops there instead of filling memory.
    static constexpr size_t maximumFileSize = 1 << 20;
    // The framework's XML reader recurses once per nesting level. An element can only open at a
    // '<' that is not followed by '/', so bounding those bounds the depth, and with it the stack,
    // on any thread; a preset of ours holds about 400 of them.
    static constexpr int maximumElementCount = 2048;

    PresetParser();
    explicit PresetParser(std::vector<juce::String> extraKeys);
    virtual ~PresetParser();

    // base stands for every key the document lacks; document may be null.
    virtual PresetData valueTreeFromPreset(juce::ValueTree base, juce::XmlDocument* document,
                                           ParameterList* parameters);
    // A new "plist" element, owned by the caller.
    virtual juce::XmlElement* presetFromValueTree(juce::ValueTree state, ParameterList* parameters,
                                                  std::vector<juce::String> categories);
    virtual void addExtraElementsToPreset(juce::XmlElement* dict);
    virtual PackInfo packInfoFromPlist(juce::XmlDocument* document);
    virtual void getExtraStateInformation(juce::ValueTree* state);
    virtual void setExtraStateInformation(juce::XmlElement* state);

    // Lower case, in file order; empty when the document has none.
    std::vector<juce::String> categoriesFromPreset(juce::XmlDocument* document);

    // A document over the text, or null when the text is too large or holds too much markup to
    // be one of our files.
    static std::unique_ptr<juce::XmlDocument> documentFromText(const juce::String& text);
    // The same over a file's text; null when the file cannot be read. The document never sees
    // the file itself, so it cannot pull in other files through a document type declaration.
    static std::unique_ptr<juce::XmlDocument> documentFromFile(const juce::File& file);
    // Bytes of a file or archive entry up to the first zero byte, as UTF-8.
    static juce::String textFromBytes(const void* data, size_t size);
    // A "real" or "integer" text as a finite number. Anything else (words, NaN, infinities,
    // out-of-range exponents) is no value at all: false, and the key keeps what it had.
    static bool parseNumber(const juce::String& text, double& result);

    std::vector<juce::String> extraKeys;
};
