/*
 * Shared setup for the preset-library tests: in-memory ZIP archives laid out like the factory
 * preset bundle, preset and pack-information text, and a PresetManager over a FakeProcessor that
 * carries the instrument's real parameters. A test calls build with entries and, optionally, a
 * default preset name. build keeps the archive bytes in the fixture and creates library. Helpers
 * then find presets by listed name and list the files in the user folder. TemporaryHome is the
 * first member, so it exists before anything else is built.
 */
#pragma once

#include "PresetNames.h"

#include "instrument/dsp/FmParameterList.h"
#include "support/FakeProcessor.h"
#include "support/TemporaryHome.h"
#include "ui/Binaries/FontData.h"
#include "ui/Preset/PresetManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// One entry of a test archive, in archive order; a name ending in "/" is a folder entry.
struct ArchiveEntry
{
    juce::String name;
    juce::MemoryBlock content;
};

// The content is the text's UTF-8 bytes, with no terminating zero.
inline ArchiveEntry textEntry(const juce::String& name, const juce::String& text)
{
    return { name, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()) };
}

inline ArchiveEntry folderEntry(const juce::String& name)
{
    return { name, {} };
}

// A ZIP archive of the factory layout, written by the framework's own builder.
inline juce::MemoryBlock makeArchive(const std::vector<ArchiveEntry>& entries)
{
    // Every entry is added at compression level 9 with the same fixed time, so the timestamp never
    // depends on when the test runs.
    juce::ZipFile::Builder builder;
    for (const ArchiveEntry& entry : entries)
        builder.addEntry(new juce::MemoryInputStream(entry.content, true), 9, entry.name,
                         juce::Time(2024, 0, 1, 12, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

// A plist with PackName and PackDescription ("About " plus the name). A maker pack also gets a
// true flag key ahead of them.
inline juce::String packInfoText(const juce::String& name, bool makerPack)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           + juce::String(makerPack ? "<key>KrelixPack</key><true/>" : "") + "<key>PackName</key><string>" + name
           + "</string><key>PackDescription</key><string>About " + name + "</string></dict></plist>";
}

// A library of one instance over a fake processor with the instrument's real parameters, in a
// home folder of its own.
class PresetLibraryTest : public ::testing::Test
{
protected:
    // The body runs before any member is destroyed, so both managers go, first before second,
    // while their processors, the runtime and the temporary home still exist.
    ~PresetLibraryTest() override
    {
        library.reset();
        second.reset();
    }

    // A preset file as the library writes it: the defaults with these values and categories.
    juce::String presetText(const std::map<juce::String, float>& values, std::vector<juce::String> categories = {})
    {
        // Starts from the processor's default tree and overwrites the value property of each child
        // whose id matches a key. The parser then turns the tree into a plist, so any parameter
        // not named keeps its default.
        juce::ValueTree state = processor->defaultTree();
        for (const auto& [name, value] : values)
            state.getChildWithProperty("id", name).setProperty("value", value, nullptr);
        PresetParser parser;
        const std::unique_ptr<juce::XmlElement> plist { parser.presetFromValueTree(
            state, processor->getParameters(), std::move(categories)) };
        return plist->toString();
    }

    // Two maker packs and one other, each with a few presets, pack information and an image.
    std::vector<ArchiveEntry> factoryEntries()
    {
        // In archive order, Zeta (not a maker pack) comes first and Bank B before Bank A. Only
        // Bank A has an image, and it holds three presets, one with the capitalised category
        // "Pads". A stray non-preset file sits at the Presets root.
        const juce::MemoryBlock png(FontData::USER_png, (size_t) FontData::USER_pngSize);
        return {
            folderEntry("Presets/"),
            folderEntry("Presets/Zeta/"),
            textEntry("Presets/Zeta/Pianist.sprxs", presetText({ { "Volume", -3.0f } }, { "keys" })),
            textEntry("Presets/Zeta/packInfo.plist", packInfoText("Zeta", false)),
            folderEntry("Presets/Bank B/"),
            textEntry("Presets/Bank B/Rerovez Evuvo B.sprxs", presetText({}, { "pads" })),
            textEntry("Presets/Bank B/packInfo.plist", packInfoText("Bank B", true)),
            folderEntry("Presets/Bank A/"),
            textEntry("Presets/Bank A/Rerovez Evuvo.sprxs",
                      presetText({ { "Volume", -6.0f }, { "Algorithm", 4.0f } }, { "Pads", "keys" })),
            textEntry("Presets/Bank A/Grand Piano.sprxs", presetText({ { "PolyMode", 0.0f } }, { "keys" })),
            textEntry("Presets/Bank A/Acid Bass.sprxs", presetText({ { "Glide", 120.0f } }, { "bass" })),
            { "Presets/Bank A/packImage.png", png },
            textEntry("Presets/Bank A/packInfo.plist", packInfoText("Bank A", true)),
            textEntry("Presets/.DS_Store", "junk"),
        };
    }

    std::unique_ptr<PresetManager> makeLibrary(FakeProcessor& owner, const juce::MemoryBlock& bytes,
                                               std::string defaultName = {})
    {
        // The manager gets a pointer and size into bytes, so the caller must keep them alive;
        // build does this through the archive member. The manager is attached to owner before init
        // receives owner's default tree.
        auto made = std::make_unique<PresetManager>("sprxs",
                                                    PresetManager::PresetsBinData { bytes.getData(), bytes.getSize() },
                                                    std::move(defaultName), new PresetParser());
        owner.attach(made.get());
        made->init(&owner, nullptr, owner.defaultTree());
        return made;
    }

    void build(const std::vector<ArchiveEntry>& entries, std::string defaultName = {})
    {
        archive = makeArchive(entries);
        library = makeLibrary(*processor, archive, std::move(defaultName));
    }

    juce::File documents() const { return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory); }
    // The product folder, two levels under the documents directory, is where tests put legacy
    // preset files. The user folder is its Presets child.
    juce::File productFolder() const { return documents().getChildFile("KRELIX").getChildFile("KRELIX Sprax"); }
    juce::File userFolder() const { return productFolder().getChildFile("Presets"); }

    // Creates the folder if needed and replaces any existing file. Failures are recorded without
    // ending the test, and the file is returned either way.
    juce::File writeFile(const juce::File& folder, const juce::String& fileName, const juce::String& text)
    {
        EXPECT_TRUE(folder.createDirectory().wasOk());
        const juce::File file = folder.getChildFile(fileName);
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    // Exact match on the listed name, which is upper case. Returns the first match, or nullptr
    // when none matches.
    Preset* find(const juce::String& name) const
    {
        for (Preset* p : library->getPresets())
            if (p->name == name)
                return p;
        return nullptr;
    }

    // Only files directly inside the user folder, sorted with case counting, so comparisons
    // against a StringArray are stable in order.
    juce::StringArray userFileNames() const
    {
        juce::StringArray names;
        for (const juce::File& f : userFolder().findChildFiles(juce::File::findFiles, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names;
    }

    // Members are built in declaration order, so the home comes before the runtime, the processor
    // and the managers, and is destroyed after them.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<FakeProcessor> processor = std::make_unique<FakeProcessor>(std::make_unique<FmParameterList>());
    juce::MemoryBlock archive;
    std::unique_ptr<PresetManager> library;
    // A second instance sharing the settings file, for the tests that need two.
    std::unique_ptr<FakeProcessor> secondProcessor;
    std::unique_ptr<PresetManager> second;
};
