#pragma once

#include "instrument/SpraxProcessor.h"
#include "instrument/dsp/FmDSPKernel.h"
#include "support/GuiTest.h"
#include "support/TemporaryHome.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Processors/AppProperties.h"
#include "ui/UI/PluginHeader.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The header and its preset browser over the instrument's own processor and preset library, in a
// home folder of their own, laid out as the editor lays them out, with a stand-in for the editor's
// answers to their events.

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

// The editor's answers to the header's events, as the editor gives them: each request goes to the
// processor or its preset library, and the header is handed the new list and selection.
class EditorStandIn : public PluginHeaderDelegate
{
public:
    EditorStandIn(PluginProcessor& owner, PluginHeader& shownHeader)
        : processor(owner), library(*owner.getPresetManager()), header(shownHeader)
    {
    }

    void updatePresetsList()
    {
        header.setPresets(library.filterPresets());
        if (Preset* selected = library.getSelectedPreset())
            header.selectPreset(selected);
    }

    void setPreset(Preset* preset)
    {
        if (library.setPreset(preset) && library.getSelectedPreset() != nullptr)
            header.selectPreset(library.getSelectedPreset());
    }

    void onPresetDirectorySelected(PresetDirectory* folder) override
    {
        library.setSelectedDirectory(folder);
        updatePresetsList();
    }
    void onPresetSelected(Preset* preset) override { setPreset(preset); }
    void savePreset(Preset* preset) override { savePresetAs(preset->name, library.getPresetCategories(preset)); }
    void savePresetAs(juce::String name, std::vector<juce::String> categories) override
    {
        if (!library.savePresetAs(name, std::move(categories)))
            return;
        header.setPresets(library.filterPresets());
        if (library.setPreset(name.toUpperCase(), true) && library.getSelectedPreset() != nullptr)
            header.selectPreset(library.getSelectedPreset());
    }
    void deletePreset(Preset* preset) override
    {
        if (library.deletePreset(preset))
            header.setPresets(library.filterPresets());
    }
    void onSelectedCategoriesChanged(std::vector<juce::String> categories) override
    {
        library.setSelectedCategories(std::move(categories));
        updatePresetsList();
    }
    void onSearchStringChanged(juce::String text) override
    {
        library.setSearchString(std::move(text));
        updatePresetsList();
    }
    void onPresetFav(Preset*) override
    {
        updatePresetsList();
        library.saveFavoritePresets();
    }
    void onRandomize() override { processor.randomize(); }
    void onUndo() override { processor.undo(); }
    void onRedo() override { processor.redo(); }
    void onPresetBrowserOpened() override
    {
        processor.retrieveFavoritePresets();
        updatePresetsList();
    }

private:
    PluginProcessor& processor;
    PresetManager& library;
    PluginHeader& header;
};

// The editor's window as far as the header goes: the header along the top and its overlays over
// the page area, at the editor's first size scaled, over the editor's background.
class HeaderWindow : public juce::Component
{
public:
    explicit HeaderWindow(PluginHeader& shownHeader) : header(shownHeader)
    {
        addAndMakeVisible(header);
        OverlaysManager& overlays = header.getOverlaysManager();
        for (juce::Component* overlay : { static_cast<juce::Component*>(&overlays.getBrowser()),
                                          static_cast<juce::Component*>(&overlays.getAlert()),
                                          static_cast<juce::Component*>(&overlays.getAbout()) })
            addChildComponent(*overlay);
    }

    ~HeaderWindow() override
    {
        while (getNumChildComponents() > 0)
            removeChildComponent(0);
    }

    // The editor opened at 1400 x 590 with its page selector and keyboard, then resized.
    void layOut(float scale)
    {
        CommonLookAndFeel::initValues(590.0f, true, true);
        const float width = 1400.0f * scale, height = 590.0f * scale;
        CommonLookAndFeel::setCurrentWindowHeight(height);
        const float headerHeight = CommonLookAndFeel::getHeaderHeight();
        const float keyboardHeight = CommonLookAndFeel::getKeyboardHeight();
        setSize((int) width, (int) height);
        header.setBounds(0, 0, (int) width, (int) headerHeight);
        const juce::Rectangle<int> overlayArea(0, (int) std::nearbyint(headerHeight), (int) width,
                                               (int) std::nearbyint(height - headerHeight - keyboardHeight));
        OverlaysManager& overlays = header.getOverlaysManager();
        overlays.getBrowser().setBounds(overlayArea);
        overlays.getAlert().setBounds(overlayArea);
        overlays.getAbout().setBounds(overlayArea);
    }

    void paint(juce::Graphics& g) override { g.fillAll(Krelix::background); }

private:
    PluginHeader& header;
};

// The instrument's processor over a factory library of known packs, with the header, its overlays
// and the editor's stand-in wired as the editor wires them.
class PresetEditorTest : public GuiTest
{
protected:
    static constexpr const char* const categories[] = { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs",
                                                        "Keys",        "Lead", "Mpe",  "Pads",         "Sequence" };

    PresetEditorTest() { AppProperties().setUpdateCheckAddress({}); }

    void SetUp() override
    {
        GuiTest::SetUp();
        processor = makeProcessor();
        library = processor->getPresetManager();
        header = std::make_unique<PluginHeader>(nullptr, juce::Image(), juce::Image(),
                                                std::vector<juce::String>(std::begin(categories), std::end(categories)),
                                                true, processor->getProductText());
        editor = std::make_unique<EditorStandIn>(*processor, *header);
        window = std::make_unique<HeaderWindow>(*header);
        // As the editor's constructor: the filter, the library, the delegate, the lists, the size.
        browser().getCategoriesSelector().selectCategories(library->getSelectedCategories());
        header->setPresetManager(library);
        header->setDelegate(editor.get());
        header->setDirectories(library->getDirectories());
        header->setPresets(library->filterPresets());
        window->layOut(1.0f);
        editor->updatePresetsList();
    }

    void TearDown() override
    {
        window.reset();
        editor.reset();
        header.reset();
        processor.reset();
    }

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
    std::unique_ptr<PluginHeader> header;
    std::unique_ptr<EditorStandIn> editor;
    std::unique_ptr<HeaderWindow> window;
};
