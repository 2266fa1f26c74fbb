#pragma once

#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/Preset/PresetManagerDelegate.h"
#include "ui/Preset/PresetParser.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DSPKernel;

// The preset library of one plug-in instance: the folders, every preset (DEFAULT, factory and
// user), favourites, the browser's filter, which preset is loaded, and the flags through which
// the editor learns about changes.
//
// Threads: everything runs on the message thread except sortPresets (audio thread, which only
// raises a flag), parameterHasChanged (any thread; atomics only) and the category scan (its own
// thread). The preset list and every preset's categories are guarded by one mutex shared by the
// message thread and the scan; the audio thread never takes it.
class PresetManager
{
public:
    struct PresetsBinData
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    struct FavoritePresetData
    {
        juce::String folderName;
        juce::String presetName;
    };

    enum SourceKind : int
    {
        NoFactoryPresets = 0,
        FactoryArchive = 3,
        FactoryFolder = 4,
    };

    // Factory presets from the embedded ZIP archive, read in place (the bytes must outlive the
    // library). Takes ownership of the parser.
    PresetManager(std::string extension, PresetsBinData archive, std::string defaultPresetName, PresetParser* parser);
    // Factory presets from the factory folder on disk.
    PresetManager(std::string extension, std::string defaultPresetName, PresetParser* parser);
    PresetManager();
    virtual ~PresetManager();

    PresetManager(const PresetManager&) = delete;
    PresetManager& operator=(const PresetManager&) = delete;

    // Loads the preset's values into the processor; false for null, an unknown preset or the
    // preset that is already loaded.
    virtual bool setPreset(Preset* preset);

    // Builds the library; tree is the parameter tree with every parameter at its default.
    void init(PresetManagerDelegate* delegate, DSPKernel* kernel, juce::ValueTree tree);

    // Finds the first preset of that name in upper case; loads it, or only marks it loaded.
    bool setPreset(juce::String name, bool load);

    // Audio thread: asks for the deferred sort and allocates, locks and reads nothing.
    void sortPresets() noexcept;
    // Message thread: the deferred sort itself (once), run by the library's own timer.
    void runDeferredSort();

    // The presets the browser lists, in list order.
    std::vector<Preset*> filterPresets();

    // Writes the current values as a user preset. False when the name could leave the user
    // preset folder, the folder is missing or the file could not be written; an existing file
    // is replaced only by a completely written new one.
    bool savePresetAs(juce::String name, std::vector<juce::String> categories);
    // The user preset file for a name: an existing file whose name matches without regard to
    // case, else a new one in the user preset folder (not created). Empty for an unsafe name or
    // a missing folder.
    juce::File createPresetFile(juce::String name);
    void removeFileFromLegacyLocationIfNeeded(juce::String name);
    // Deletes a user preset's file; false for any other preset. No preset is loaded afterwards,
    // which the name shown is flagged to follow.
    bool deletePreset(Preset* preset);

    void retrieveUserPresets();
    // Writes the favourites text, unless this instance has changed no favourite since it last
    // read or wrote them: another instance's changes then stay in the settings file.
    void saveFavoritePresets();
    void retrieveFavoritePresets(juce::String text);

    // Any thread.
    void parameterHasChanged() noexcept;

    void getExtraStateInformation(juce::ValueTree* state);
    void setExtraStateInformation(juce::XmlElement* state);

    // Whether a name typed by a user or read from a file can name a preset file: never empty or
    // blank, "." or "..", and without path separators or control characters.
    static bool isSafePresetName(const juce::String& name);

    // Hooks for a product's own library; empty here.
    virtual void initKernel(DSPKernel* kernel);
    virtual void onPresetLoading(Preset* preset, PresetParser::PresetData data);
    virtual void retrieveExtraFactoryResources();
    virtual void retrieveExtraUserResources();

    // Flags, polled by the editor and the processor.
    bool isModified() const noexcept { return modified.load(std::memory_order_acquire); }
    void setModified(bool isModified) noexcept { modified.store(isModified, std::memory_order_release); }
    bool hasChangedForDisplay() const noexcept { return changedForDisplay.load(std::memory_order_acquire); }
    void setChangedForDisplay(bool changed) noexcept { changedForDisplay.store(changed, std::memory_order_release); }
    // Whether the name needs a refresh, clearing the flag in the same step: a change that the
    // audio thread flags while the name is being refreshed stays flagged for the next refresh.
    bool takeChangedForDisplay() noexcept { return changedForDisplay.exchange(false, std::memory_order_acq_rel); }
    bool isListRefreshed() const noexcept { return listRefreshed.load(std::memory_order_acquire); }
    void setListRefreshed(bool refreshed) noexcept { listRefreshed.store(refreshed, std::memory_order_release); }
    bool needsSorting() const noexcept { return needsSort.load(std::memory_order_acquire); }

    // Message thread.
    const std::vector<PresetDirectory*>& getDirectories() const noexcept { return folders; }
    PresetDirectory* getUserDirectory() const noexcept { return userFolder; }
    std::vector<Preset*> getPresets() const;
    std::vector<juce::String> getPresetCategories(const Preset* preset) const;
    Preset* getLoadedPreset() const noexcept { return loadedPreset; }
    Preset* getSelectedPreset() const noexcept { return selectedPreset; }
    juce::String getLoadedPresetName() const;
    const juce::String& getRestoredPresetName() const noexcept { return restoredPresetName; }
    void setRestoredPresetName(juce::String name) { restoredPresetName = std::move(name); }
    PresetDirectory* getSelectedDirectory() const noexcept { return selectedFolder; }
    void setSelectedDirectory(PresetDirectory* folder) noexcept { selectedFolder = folder; }
    const std::vector<juce::String>& getSelectedCategories() const noexcept { return selectedCategories; }
    void setSelectedCategories(std::vector<juce::String> categories);
    const juce::String& getSearchString() const noexcept { return searchText; }
    void setSearchString(juce::String text) { searchText = std::move(text); }
    const juce::ValueTree& getDefaultTree() const noexcept { return defaultTree; }
    PresetParser* getParser() const noexcept { return parser.get(); }
    int getSourceKind() const noexcept { return sourceKind; }
    const std::string& getExtension() const noexcept { return extension; }

    // Milliseconds the category scan rests after each preset.
    static constexpr int scanPauseMilliseconds = 4;

private:
    class SortPoller;

    void walkArchive();
    void walkFactoryFolder();
    void sortPresetsAfterRetrieving();
    void startCategoryScan();
    void scanCategories();
    void writeFavourites();
    void rememberFavourites();
    juce::String composeFavourites() const; // the list lock must be held
    bool isListed(const Preset* preset) const; // the list lock must be held
    PresetParser::PresetData readPreset(const Preset& preset);
    juce::String readArchiveEntry(int index) const;
    juce::String presetFileName(const juce::String& name) const;

    std::atomic<bool> modified { false };
    std::atomic<bool> changedForDisplay { true };
    std::atomic<bool> listRefreshed { false };
    std::atomic<bool> needsSort { true };
    // Raised by the audio thread, taken by the message thread's poller.
    std::atomic<bool> sortRequested { false };
    juce::String restoredPresetName;
    PresetDirectory* userFolder = nullptr;
    std::vector<PresetDirectory*> folders; // owned; fixed once init has run
    std::vector<Preset*> presets;          // owned
    std::vector<juce::String> selectedCategories;
    juce::String searchText;
    Preset* loadedPreset = nullptr;
    Preset* selectedPreset = nullptr;
    PresetDirectory* selectedFolder = nullptr; // null stands for "ALL"
    std::unique_ptr<PresetParser> parser;
    std::atomic<bool> keepScanning { true };
    int sourceKind = NoFactoryPresets;
    PresetManagerDelegate* delegate = nullptr;
    juce::ValueTree defaultTree;
    std::string extension;
    std::string defaultPresetName;
    PresetsBinData archive;
    std::unique_ptr<juce::MemoryInputStream> archiveStream;
    std::unique_ptr<juce::ZipFile> archiveReader;
    std::vector<std::future<void>> backgroundTasks;

    mutable std::mutex listLock;
    // Counts rebuilds of the user presets, so the scan never writes into a deleted preset.
    uint64_t userPresetGeneration = 0;
    // The favourites as this instance last read or wrote them.
    juce::String favouritesAtLastSync;
    std::unique_ptr<SortPoller> sortPoller;
};
