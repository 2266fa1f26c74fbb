#pragma once

#include "instrument/SpraxProcessor.h"
#include "instrument/dsp/FmDSPKernel.h"
#include "support/EditorFixture.h"
#include "support/GuiTest.h"
#include "support/TemporaryHome.h"
#include "ui/Editors/Editor.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/AppProperties.h"
#include "ui/UI/PluginHeader.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The editor with its header and preset browser over the instrument's own processor and preset
// library, in a home folder of their own.

namespace presetrig
{
struct PresetSource
{
    const char* name;
    std::vector<const char*> categories;
    float volume;
};

struct PackSource
{
    const char* folder;
    const char* description;
    const char* webLink; // "" for none
    bool makerPack;
    bool hasImage;
    std::vector<PresetSource> presets;
};

// Two maker packs and one other. "Bank A" has an image and a web page, "Bank B" neither.
inline std::vector<PackSource> packs()
{
    return {
        { "Bank A",
          "Warm pads, keys and basses played in, to start from.",
          "https://krelix.example/packs/bank-a",
          true,
          true,
          { { "Rerovez Evuvo", { "pads", "keys" }, -6.0f },
            { "Grand Piano", { "keys" }, -3.0f },
            { "Acid Bass", { "bass" }, -4.0f },
            { "Glass Lead", { "lead" }, -5.0f } } },
        { "Bank B", "Bright sounds.", "", true, false, { { "Soft Pad", { "pads" }, -7.0f }, { "Wobble Bass", { "bass" }, -2.0f } } },
        { "Zeta", "A pack of another maker.", "", false, false, { { "Pianist", { "keys" }, -1.0f } } },
    };
}

inline juce::String presetText(const PresetSource& preset)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>Categories</key><array>";
    for (const char* category : preset.categories)
        text << "<string>" << category << "</string>";
    text << "</array><key>Volume</key><real>" << juce::String(preset.volume) << "</real>";
    return text + "</dict></plist>";
}

inline juce::String packInfoText(const PackSource& pack)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (pack.makerPack)
        text << "<key>KrelixPack</key><true/>";
    text << "<key>PackName</key><string>" << pack.folder << "</string>";
    text << "<key>PackDescription</key><string>" << pack.description << "</string>";
    if (juce::String(pack.webLink).isNotEmpty())
        text << "<key>WebURL</key><string>" << pack.webLink << "</string>";
    return text + "</dict></plist>";
}

// A pack picture: a diagonal from orange to mauve, easy to tell in a snapshot.
inline juce::Image packPicture()
{
    juce::Image image(juce::Image::RGB, 120, 120, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(Krelix::orange, 0.0f, 0.0f, Krelix::mauve, 120.0f, 120.0f, false));
    g.fillAll();
    return image;
}

inline juce::MemoryBlock archive()
{
    juce::ZipFile::Builder builder;
    const juce::Time time(2024, 0, 1, 12, 0);
    const auto add = [&](const juce::String& name, juce::MemoryBlock bytes) {
        builder.addEntry(new juce::MemoryInputStream(std::move(bytes), true), 9, name, time);
    };
    const auto addText = [&](const juce::String& name, const juce::String& text) {
        add(name, juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    };
    add("Presets/", {});
    for (const PackSource& pack : packs())
    {
        const juce::String folder = juce::String("Presets/") + pack.folder + "/";
        add(folder, {});
        for (const PresetSource& preset : pack.presets)
            addText(folder + preset.name + ".sprxs", presetText(preset));
        addText(folder + "packInfo.plist", packInfoText(pack));
        if (pack.hasImage)
        {
            juce::MemoryOutputStream png;
            juce::PNGImageFormat().writeImageToStream(packPicture(), png);
            add(folder + "packImage.png", png.getMemoryBlock());
        }
    }
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}
} // namespace presetrig

// The instrument's processor over a factory library of known packs, and its editor with the
// fixture design. The editor's timer is stopped: tests tick it.
class PresetEditorTest : public GuiTest
{
protected:
    PresetEditorTest() { AppProperties().setUpdateCheckAddress({}); }

    void SetUp() override
    {
        GuiTest::SetUp();
        processor = makeProcessor();
        library = processor->getPresetManager();
        editor = std::make_unique<Editor>(*processor, new FixtureDesign(*processor->getKernel()->getParameters()),
                                          new FixtureBuilder());
        editor->stopTimer();
        header = &editor->getHeader();
    }

    void TearDown() override
    {
        header = nullptr;
        editor.reset();
        processor.reset();
    }

    // The editor resized from its first size, 1400 x 590.
    void layOut(float scale) { editor->setSize((int) (1400.0f * scale), (int) (590.0f * scale)); }

    // Another instance in the same home folder: what a fresh library reads from disk.
    std::unique_ptr<SpraxProcessor> makeProcessor()
    {
        auto* presets = new PresetManager("sprxs", PresetManager::PresetsBinData { bytes.getData(), bytes.getSize() },
                                          "Rerovez Evuvo", new PresetParser());
        return std::make_unique<SpraxProcessor>(new FmDSPKernel(), "krlxsprax", presets,
                                                SpraxProcessor::busesProperties());
    }

    PresetBrowser& browser() { return header->getPresetBrowser(); }

    Preset* find(const juce::String& name) const
    {
        for (Preset* preset : library->getPresets())
            if (preset->name == name)
                return preset;
        return nullptr;
    }

    PresetDirectory* folder(const juce::String& name) const
    {
        for (PresetDirectory* directory : library->getDirectories())
            if (directory->name == name)
                return directory;
        return nullptr;
    }

    // The names the browser's preset list shows, in row order.
    std::vector<juce::String> listedNames()
    {
        std::vector<juce::String> names;
        for (PresetObject* object : browser().getPresetModel().getElements())
            names.push_back(object->name);
        return names;
    }

    juce::String selectedRowName()
    {
        const int row = browser().getPresetList().getSelectedRow();
        const auto& elements = browser().getPresetModel().getElements();
        return juce::isPositiveAndBelow(row, (int) elements.size()) ? elements[(size_t) row]->name : juce::String();
    }

    juce::File userFolder() const
    {
        return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
            .getChildFile("KRELIX/KRELIX Sprax/Presets");
    }

    // A user preset as if saved earlier, read when the next library starts.
    void writeUserPreset(const juce::String& name, const std::vector<const char*>& presetCategories)
    {
        ASSERT_TRUE(userFolder().createDirectory().wasOk());
        ASSERT_TRUE(userFolder()
                        .getChildFile(name + ".sprxs")
                        .replaceWithText(presetrig::presetText({ name.toRawUTF8(), presetCategories, -9.0f })));
    }

    // Starts over with a new processor, as a new instance would.
    void restart()
    {
        TearDown();
        SetUp();
    }

    TemporaryHome home;
    juce::MemoryBlock bytes = presetrig::archive();
    std::unique_ptr<SpraxProcessor> processor;
    PresetManager* library = nullptr;
    std::unique_ptr<Editor> editor;
    PluginHeader* header = nullptr; // the editor's
};
