/*
 * Builds and maintains one instance's preset library. init reads factory presets from an embedded
 * ZIP or a disk folder, sorts them, puts DEFAULT first, and then reads user presets. A background
 * task then fills in categories from the files while the message thread keeps using the list under
 * listLock. The audio thread only raises a flag asking for a re-sort, and a SortPoller timer does
 * the sort on the message thread. Saving goes through a temporary file; saving and deleting
 * rebuild the user presets and find the loaded and selected presets again by name.
 */
#include "ui/Preset/PresetManager.h"

#include "ui/Binaries/FontData.h"
#include "ui/Preset/ResourcesManager.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// Must equal the name fixedName gives the ALL folder, because filterPresets matches it against
// each preset's folder names.
const char* const allFolderName = "ALL";
// The archive walk matches this with contains, so any entry whose path includes the name counts;
// the folder walk uses it as an exact file pattern.
const char* const packInfoFileName = "packInfo.plist";
const char* const packImageFileName = "packImage.png";
const int sortPollMilliseconds = 50;

// The file directly in folder whose name matches without regard to case (the exact match when
// there is one). Names differing only in case are one preset, as on the file systems presets
// were first kept on.
juce::File findFileIgnoringCase(const juce::File& folder, const juce::String& fileName)
{
    // On an exact match the search returns at once; otherwise it keeps the first case-insensitive
    // match in listing order. For "Deep.ext" among "DEEP.ext" and "Deep.ext" it returns
    // "Deep.ext"; with only "DEEP.ext" present it returns that.
    juce::File found;
    for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
    {
        if (file.getFileName() == fileName)
            return file;
        if (found == juce::File() && file.getFileName().equalsIgnoreCase(fileName))
            found = file;
    }
    return found;
}

// A child of folder by plain concatenation: getChildFile would read a leading "~" as a home
// folder.
juce::File childOf(const juce::File& folder, const juce::String& fileName)
{
    return juce::File(folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}
} // namespace

// Runs the deferred sort on the message thread once the audio thread has asked for it.
class PresetManager::SortPoller : public juce::Timer
{
public:
    explicit SortPoller(PresetManager& managerToPoll) : manager(managerToPoll) {}
    ~SortPoller() override { stopTimer(); }

    void timerCallback() override
    {
        // runDeferredSort does nothing until the audio thread has asked for a sort. The timer
        // stops only once needsSort is cleared, so the poller keeps ticking until the one deferred
        // sort has run.
        manager.runDeferredSort();
        if (!manager.needsSorting())
            stopTimer();
    }

private:
    PresetManager& manager;
};

// ---------------------------------------------------------------------------------------------

PresetManager::PresetManager(std::string presetExtension, PresetsBinData factoryArchive, std::string defaultName,
                             PresetParser* presetParser)
    : parser(presetParser),
      sourceKind(FactoryArchive),
      extension(std::move(presetExtension)),
      defaultPresetName(std::move(defaultName)),
      archive(factoryArchive)
{
    // The user folder is kept apart for direct access. The fixed folders are pushed in this order,
    // and the stable sort in sortPresetsAfterRetrieving later puts them in kind order.
    userFolder = new PresetDirectory(PackInfo::User, {});
    folders = { new PresetDirectory(PackInfo::All, {}), new PresetDirectory(PackInfo::Favourites, {}), userFolder };
}

PresetManager::PresetManager(std::string presetExtension, std::string defaultName, PresetParser* presetParser)
    : PresetManager(std::move(presetExtension), PresetsBinData {}, std::move(defaultName), presetParser)
{
    // The delegated constructor has set FactoryArchive, so the kind is overwritten here.
    sourceKind = FactoryFolder;
}

// This parser is created here and owned through the unique_ptr, like a parser passed in.
PresetManager::PresetManager() : PresetManager({}, PresetsBinData {}, {}, new PresetParser())
{
    sourceKind = NoFactoryPresets;
}

PresetManager::~PresetManager()
{
    // The flag is lowered first so the scan thread stops after its current preset. The tasks are
    // then waited for before any preset is deleted, because the scan writes through the raw Preset
    // pointers in its snapshot.
    keepScanning.store(false);
    sortPoller.reset();
    for (std::future<void>& task : backgroundTasks)
        if (task.valid())
            task.wait();
    backgroundTasks.clear();

    for (Preset* preset : presets)
        delete preset;
    presets.clear();
    for (PresetDirectory* folder : folders)
        delete folder;
    folders.clear();
    parser.reset();
    // The ZIP reader is released before the memory stream it reads from.
    archiveReader.reset();
    archiveStream.reset();
}

// ---------------------------------------------------------------------------------------------
// Building the library

void PresetManager::init(PresetManagerDelegate* processor, DSPKernel* kernel, juce::ValueTree tree)
{
    delegate = processor;
    defaultTree = tree;
    initKernel(kernel);

    if (sourceKind == FactoryArchive)
    {
        if (archive.data != nullptr && archive.size > 0)
        {
            // The stream is built with false, so it reads the archive bytes in place without
            // copying them. With no data or a zero size, archiveReader stays null and walkArchive
            // returns at once.
            archiveStream = std::make_unique<juce::MemoryInputStream>(archive.data, archive.size, false);
            archiveReader = std::make_unique<juce::ZipFile>(*archiveStream);
        }
        walkArchive();
    }
    else if (sourceKind == FactoryFolder)
    {
        walkFactoryFolder();
    }

    // The sort runs before user presets exist and inserts DEFAULT at the front. User presets are
    // appended afterwards and are sorted again only when their folder exists.
    sortPresetsAfterRetrieving();
    retrieveUserPresets();
    retrieveExtraFactoryResources();
    retrieveExtraUserResources();

    userFolder->packInfo.name = "User Presets";
    userFolder->packInfo.description = "Your own amazing presets!";
    userFolder->image = juce::ImageFileFormat::loadFrom(FontData::USER_png, (size_t) FontData::USER_pngSize);

    // The delegate set above is needed here, because loading hands the preset's tree to it.
    if (!defaultPresetName.empty())
        setPreset(juce::String(defaultPresetName), true);

    startCategoryScan();
    // Without a message manager no poller is created, so a sort asked for by the audio thread is
    // never run.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        sortPoller = std::make_unique<SortPoller>(*this);
        sortPoller->startTimer(sortPollMilliseconds);
    }
}

void PresetManager::walkArchive()
{
    if (archiveReader == nullptr)
        return;

    const juce::String presetSuffix = "." + juce::String(extension);
    for (int i = 0; i < archiveReader->getNumEntries(); ++i)
    {
        const juce::ZipFile::ZipEntry* entry = archiveReader->getEntry(i);
        if (entry == nullptr)
            continue;
        const juce::String& entryName = entry->filename;
        // Only the root folder entry is skipped; every other entry ending in "/" becomes a pack.
        if (entryName == "Presets/")
            continue;

        if (entryName.endsWith("/"))
        {
            // For "Presets/Bass/", dropping the slash gives "Presets/Bass", upper case gives
            // "PRESETS/BASS", and the text after the first "/" gives the pack name "BASS".
            const juce::String folderName =
                entryName.dropLastCharacters(1).toUpperCase().fromFirstOccurrenceOf("/", false, false);
            folders.push_back(new PresetDirectory(PackInfo::Pack, folderName));
            continue;
        }

        // A pack's files belong to the pack their path names. A file whose pack has no folder
        // entry before it (archives written without folder entries, or out of order) is skipped.
        const juce::String inRoot = entryName.fromFirstOccurrenceOf("/", false, false);
        // For "Presets/Bass/Deep.ext", inRoot is "Bass/Deep.ext" and packName is "BASS". A file
        // directly in the root, such as "Presets/x.ext", has no "/" in inRoot and is skipped. When
        // several packs share a name, the last one matches.
        const juce::String packName = inRoot.upToFirstOccurrenceOf("/", false, false).toUpperCase();
        PresetDirectory* pack = nullptr;
        if (inRoot.contains("/"))
            for (PresetDirectory* folder : folders)
                if (folder->packInfo.kind == PackInfo::Pack && folder->name == packName)
                    pack = folder;
        if (pack == nullptr)
            continue;

        if (entryName.endsWith(presetSuffix))
        {
            // The suffix is dropped and two leading path parts are stripped, so
            // "Presets/Bass/Deep.ext" becomes "DEEP". The entry index is stored so the preset can
            // be read from the archive again when it is loaded.
            const juce::String name = entryName.dropLastCharacters(presetSuffix.length())
                                          .fromFirstOccurrenceOf("/", false, false)
                                          .fromFirstOccurrenceOf("/", false, false)
                                          .toUpperCase();
            const auto document = PresetParser::documentFromText(readArchiveEntry(i));
            // Archive presets get their categories here, so the background scan skips them.
            presets.push_back(new Preset(i, name, pack, { pack->name }, parser->categoriesFromPreset(document.get())));
        }
        else if (entryName.contains(packInfoFileName))
        {
            const auto document = PresetParser::documentFromText(readArchiveEntry(i));
            pack->packInfo = parser->packInfoFromPlist(document.get());
        }
        else if (entryName.contains(packImageFileName))
        {
            // When no stream can be opened for the entry, the pack keeps its current image.
            if (std::unique_ptr<juce::InputStream> stream { archiveReader->createStreamForEntry(i) })
                pack->image = juce::ImageFileFormat::loadFrom(*stream);
        }
    }
}

void PresetManager::walkFactoryFolder()
{
    const juce::File root = ResourcesManager::getResourcesDirectory("Presets");
    if (!root.isDirectory())
        return;

    const juce::String pattern = "*." + juce::String(extension);
    // Only direct subfolders become packs, and only files directly inside them are listed. Those
    // presets start with no categories, which the background scan fills in later.
    for (const juce::File& subFolder : root.findChildFiles(juce::File::findDirectories, false, "*"))
    {
        auto* pack = new PresetDirectory(subFolder);
        folders.push_back(pack);
        for (const juce::File& file : subFolder.findChildFiles(juce::File::findFiles, false, pattern))
            presets.push_back(new Preset(file, file.getFileNameWithoutExtension().toUpperCase(), pack,
                                         { pack->name }, {}));
        for (const juce::File& file : subFolder.findChildFiles(juce::File::findFiles, false, packInfoFileName))
        {
            const auto document = PresetParser::documentFromFile(file);
            pack->packInfo = parser->packInfoFromPlist(document.get());
        }
        for (const juce::File& file : subFolder.findChildFiles(juce::File::findFiles, false, packImageFileName))
            pack->image = juce::ImageFileFormat::loadFrom(file);
    }
}

juce::String PresetManager::readArchiveEntry(int index) const
{
    if (archiveReader == nullptr)
        return {};
    std::unique_ptr<juce::InputStream> stream { archiveReader->createStreamForEntry(index) };
    if (stream == nullptr)
        return {};
    juce::MemoryBlock bytes;
    // Up to one byte beyond the limit is read, so an oversized entry is rejected as a whole
    // instead of being parsed truncated.
    stream->readIntoMemoryBlock(bytes, (ssize_t) PresetParser::maximumFileSize + 1);
    if (bytes.getSize() > PresetParser::maximumFileSize)
        return {};
    return PresetParser::textFromBytes(bytes.getData(), bytes.getSize());
}

void PresetManager::sortPresetsAfterRetrieving()
{
    std::lock_guard<std::mutex> lock(listLock);
    std::stable_sort(folders.begin(), folders.end(), PresetDirectory::compareDirectories);
    std::stable_sort(presets.begin(), presets.end(), Preset::comparePresets);
    // DEFAULT goes to index 0 after the sort and belongs to whichever folder sorts first.
    presets.insert(presets.begin(), new Preset(defaultTree, folders.front()));
}

void PresetManager::retrieveUserPresets()
{
    struct FoundPreset
    {
        juce::File file;
        juce::String name;
        std::vector<juce::String> categories;
    };

    // Files are read before the list is locked, so the scan never waits on the disk.
    std::vector<FoundPreset> found;
    const juce::File folder = ResourcesManager::getUserDirectory("Presets");
    const bool folderExists = folder.isDirectory();
    if (folderExists)
    {
        const juce::String pattern = "*." + juce::String(extension);
        juce::StringArray names;
        auto addFrom = [&](const juce::File& file, const juce::String& name) {
            const auto document = PresetParser::documentFromFile(file);
            found.push_back({ file, name, parser->categoriesFromPreset(document.get()) });
        };
        for (const juce::File& file : folder.findChildFiles(juce::File::findFiles, false, pattern))
        {
            const juce::String name = file.getFileNameWithoutExtension().toUpperCase();
            names.add(name);
            addFrom(file, name);
        }
        // Files in the legacy location are added only when no preset of the same upper-case name
        // was found in the Presets folder. They are not read at all when the Presets folder is
        // missing.
        const juce::File legacyFolder = ResourcesManager::getUserDirectory({});
        if (legacyFolder.isDirectory())
            for (const juce::File& file : legacyFolder.findChildFiles(juce::File::findFiles, false, pattern))
            {
                const juce::String name = file.getFileNameWithoutExtension().toUpperCase();
                if (!names.contains(name))
                    addFrom(file, name);
            }
    }

    {
        std::lock_guard<std::mutex> lock(listLock);
        // The loaded and selected presets outlive the rebuild by name: a user preset is found
        // again when its file is still there, and is no longer pointed at when it is gone.
        const juce::String loadedUserName = loadedPreset != nullptr && loadedPreset->isUser() ? loadedPreset->name
                                                                                              : juce::String();
        const juce::String selectedUserName =
            selectedPreset != nullptr && selectedPreset->isUser() ? selectedPreset->name : juce::String();
        // The pointers are cleared before the old user presets are deleted, so they never point at
        // freed presets.
        if (loadedUserName.isNotEmpty())
            loadedPreset = nullptr;
        if (selectedUserName.isNotEmpty())
            selectedPreset = nullptr;

        // stable_partition keeps the non-user presets in their order and moves the user presets to
        // the end, where they are deleted and erased.
        auto firstUser = std::stable_partition(presets.begin(), presets.end(), [](Preset* p) { return !p->isUser(); });
        for (auto it = firstUser; it != presets.end(); ++it)
            delete *it;
        presets.erase(firstUser, presets.end());
        // Bumping the generation makes any scan snapshot taken before this rebuild skip its user
        // presets.
        ++userPresetGeneration;

        for (FoundPreset& preset : found)
            presets.push_back(Preset::MakeUserPreset(preset.file, preset.name, userFolder, std::move(preset.categories)));
        if (folderExists)
            std::stable_sort(presets.begin(), presets.end(), Preset::comparePresets);

        // When several presets share a name, the first user preset in list order is taken.
        for (Preset* preset : presets)
        {
            if (!preset->isUser())
                continue;
            if (loadedPreset == nullptr && loadedUserName.isNotEmpty() && preset->name == loadedUserName)
                loadedPreset = preset;
            if (selectedPreset == nullptr && selectedUserName.isNotEmpty() && preset->name == selectedUserName)
                selectedPreset = preset;
        }
    }

    // The rebuild dropped the favourite flags of the user presets, so favourites are read again.
    // Recording the result afterwards means saveFavoritePresets will not write back an unchanged
    // set.
    if (folderExists && delegate != nullptr)
        delegate->retrieveFavoritePresets();
    rememberFavourites();
}

void PresetManager::startCategoryScan()
{
    // The future is kept so the destructor can wait for the scan.
    backgroundTasks.push_back(std::async(std::launch::async, [this] { scanCategories(); }));
}

void PresetManager::scanCategories()
{
    struct Entry
    {
        Preset* preset;
        int kind;
        juce::File file;
    };
    std::vector<Entry> snapshot;
    uint64_t generation = 0;
    {
        // Pointer, kind and file are copied under the lock, so the loop below can read files
        // without holding it.
        std::lock_guard<std::mutex> lock(listLock);
        for (Preset* preset : presets)
            snapshot.push_back({ preset, preset->kind, preset->file });
        generation = userPresetGeneration;
    }

    for (const Entry& entry : snapshot)
    {
        // The file is read without the lock and without touching the preset, which a rebuild
        // of the user presets may delete meanwhile; archive presets keep their categories.
        if (entry.kind != Preset::ArchiveEntry)
        {
            std::vector<juce::String> categories;
            // A preset with no file, such as DEFAULT, gets an empty category list.
            if (entry.file != juce::File())
            {
                const auto document = PresetParser::documentFromFile(entry.file);
                categories = parser->categoriesFromPreset(document.get());
            }
            std::lock_guard<std::mutex> lock(listLock);
            // Only user presets are deleted while the library lives, and a rebuild has read
            // their categories itself.
            if (entry.kind != Preset::UserFile || generation == userPresetGeneration)
                entry.preset->categories = std::move(categories);
        }
        // The stop flag is checked after each preset, so the destructor waits for at most one file
        // read and one pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(scanPauseMilliseconds));
        if (!keepScanning.load())
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Favourites

juce::String PresetManager::composeFavourites() const
{
    // Each favourite becomes one "FOLDER/NAME" line in list order. Because the text depends on
    // order, each re-sort and rebuild records it again.
    juce::String text;
    for (const Preset* preset : presets)
        if (preset->favourite && preset->folder != nullptr)
            text << preset->folder->name << "/" << preset->name << "\n";
    return text;
}

void PresetManager::rememberFavourites()
{
    std::lock_guard<std::mutex> lock(listLock);
    favouritesAtLastSync = composeFavourites();
}

void PresetManager::writeFavourites()
{
    juce::String text;
    {
        std::lock_guard<std::mutex> lock(listLock);
        text = composeFavourites();
        favouritesAtLastSync = text;
    }
    if (delegate != nullptr)
        delegate->saveFavoritePresets(text);
}

void PresetManager::saveFavoritePresets()
{
    {
        std::lock_guard<std::mutex> lock(listLock);
        // The lock is released before writeFavourites, which takes it again; std::mutex cannot be
        // locked twice by one thread.
        if (composeFavourites() == favouritesAtLastSync)
            return;
    }
    writeFavourites();
}

void PresetManager::retrieveFavoritePresets(juce::String text)
{
    std::vector<FavoritePresetData> pairs;
    for (const juce::String& line : juce::StringArray::fromTokens(text, "\n", "\""))
    {
        // Only lines with exactly two parts are kept: "BASS/DEEP" gives folder BASS and preset
        // DEEP. isSafePresetName keeps "/" out of saved names, so these lines split cleanly.
        const juce::StringArray parts = juce::StringArray::fromTokens(line, "/", "\"");
        if (parts.size() == 2)
            pairs.push_back({ parts[0], parts[1] });
    }

    std::lock_guard<std::mutex> lock(listLock);
    // Every flag is cleared first, so a favourite missing from the text is turned off.
    for (Preset* preset : presets)
        preset->setIsFavorite(false);
    for (Preset* preset : presets)
    {
        const juce::String folderName = preset->folder != nullptr ? preset->folder->name : juce::String();
        for (const FavoritePresetData& pair : pairs)
            if (pair.presetName == preset->name && pair.folderName == folderName)
            {
                preset->setIsFavorite(true);
                break;
            }
    }
    // Recording the text read means an immediate save finds no change and writes nothing.
    favouritesAtLastSync = composeFavourites();
}

// ---------------------------------------------------------------------------------------------
// Loading

bool PresetManager::isListed(const Preset* preset) const
{
    // The check is a linear search by pointer, so any pointer not in the current list is refused.
    return std::find(presets.begin(), presets.end(), preset) != presets.end();
}

PresetParser::PresetData PresetManager::readPreset(const Preset& preset)
{
    // Without a delegate the parser receives no parameter list.
    ParameterList* parameters = delegate != nullptr ? delegate->getParameters() : nullptr;
    switch (preset.kind)
    {
        // DEFAULT is a copy of the default tree, so later edits to the loaded state never change
        // defaultTree.
        case Preset::Default: return { defaultTree.createCopy(), {} };
        case Preset::ArchiveEntry:
        {
            const auto document = PresetParser::documentFromText(readArchiveEntry(preset.archiveEntryIndex));
            return parser->valueTreeFromPreset(defaultTree, document.get(), parameters);
        }
        default:
        {
            const auto document = PresetParser::documentFromFile(preset.file);
            return parser->valueTreeFromPreset(defaultTree, document.get(), parameters);
        }
    }
}

bool PresetManager::setPreset(Preset* preset)
{
    if (preset == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> lock(listLock);
        if (!isListed(preset))
            return false;
    }
    // The selection moves even when the preset is already loaded and the call returns false.
    selectedPreset = preset;
    if (preset == loadedPreset)
        return false;

    // The preset is read without the list lock held.
    PresetParser::PresetData data = readPreset(*preset);
    if (delegate != nullptr)
        delegate->replaceTreeState(data.tree);
    // After the tree: every parameter the load changed has marked the preset modified.
    modified.store(false);
    changedForDisplay.store(true);
    onPresetLoading(preset, data);
    loadedPreset = selectedPreset;
    return true;
}

bool PresetManager::setPreset(juce::String name, bool load)
{
    // The search compares upper-case names and takes the first in list order, so "deep" matches
    // "DEEP". If a factory preset and a user preset share a name, the one listed earlier wins.
    const juce::String wanted = name.toUpperCase();
    Preset* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(listLock);
        for (Preset* preset : presets)
            if (preset->name == wanted)
            {
                found = preset;
                break;
            }
    }
    if (found == nullptr)
        return false;
    if (load)
    {
        setPreset(found);
    }
    else
    {
        // Without loading, only the pointers move: no values are applied and the modified flag is
        // left as it is.
        loadedPreset = found;
        selectedPreset = found;
    }
    return true;
}

void PresetManager::sortPresets() noexcept
{
    // Requests are taken only while needsSort is still set, that is, until the one deferred sort
    // has run.
    if (needsSort.load(std::memory_order_acquire))
        sortRequested.store(true, std::memory_order_release);
}

void PresetManager::runDeferredSort()
{
    // sortRequested is never cleared here. Clearing needsSort at the end is what stops further
    // runs and stops the poller.
    if (!sortRequested.load(std::memory_order_acquire) || !needsSort.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard<std::mutex> lock(listLock);
        std::stable_sort(presets.begin(), presets.end(), Preset::comparePresets);
    }
    if (delegate != nullptr)
        delegate->retrieveFavoritePresets();
    rememberFavourites();
    // The editor sees listRefreshed and rebuilds its list from the sorted order.
    listRefreshed.store(true, std::memory_order_release);
    needsSort.store(false, std::memory_order_release);
}

std::vector<Preset*> PresetManager::filterPresets()
{
    // A preset is listed when its folder names contain the selected folder's name, or "ALL" when
    // no folder is selected.
    const juce::String folderName = selectedFolder != nullptr ? selectedFolder->name : juce::String(allFolderName);
    const juce::String search = searchText.toLowerCase();

    std::vector<Preset*> listed;
    std::lock_guard<std::mutex> lock(listLock);
    for (Preset* preset : presets)
    {
        const auto& names = preset->folderNames;
        if (std::find(names.begin(), names.end(), folderName) == names.end())
            continue;
        // With any categories selected, a preset passes when it has at least one of them; an empty
        // selection lets every preset pass.
        if (!selectedCategories.empty()
            && std::none_of(selectedCategories.begin(), selectedCategories.end(), [preset](const juce::String& c) {
                   return std::find(preset->categories.begin(), preset->categories.end(), c)
                          != preset->categories.end();
               }))
            continue;
        // The search is a case-insensitive substring match, so "ead" finds "LEAD".
        if (search.isNotEmpty() && !preset->name.toLowerCase().contains(search))
            continue;
        listed.push_back(preset);
    }
    return listed;
}

// ---------------------------------------------------------------------------------------------
// Saving and deleting

bool PresetManager::isSafePresetName(const juce::String& name)
{
    // A blank name would make a file that the list shows as a nameless preset.
    if (name.trim().isEmpty() || name == "." || name == "..")
        return false;
    // Characters below 0x20 and 0x7f are refused: "Bass/Deep" and "A\tB" both fail, and "   "
    // fails the trim check above.
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

juce::String PresetManager::presetFileName(const juce::String& name) const
{
    // For the name "Deep" and the extension "ext", this gives "Deep.ext".
    return name + "." + juce::String(extension);
}

juce::File PresetManager::createPresetFile(juce::String name)
{
    if (!isSafePresetName(name))
        return {};
    const juce::File folder = ResourcesManager::getUserDirectory("Presets");
    if (!folder.isDirectory())
        return {};
    const juce::String fileName = presetFileName(name);
    // Reusing a match that differs only in case means saving "deep" replaces "DEEP.ext" instead of
    // adding a second file that would list as the same preset.
    juce::File file = findFileIgnoringCase(folder, fileName);
    if (file == juce::File())
        file = childOf(folder, fileName);
    // The parent check is a final guard that the chosen file lies directly in the user preset
    // folder.
    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

bool PresetManager::savePresetAs(juce::String name, std::vector<juce::String> categories)
{
    const juce::File file = createPresetFile(name);
    if (file == juce::File() || delegate == nullptr)
        return false;

    const std::unique_ptr<juce::XmlElement> plist {
        parser->presetFromValueTree(delegate->getCurrentTreeState(), delegate->getParameters(), std::move(categories))
    };
    if (plist == nullptr)
        return false;

    // The new file is written completely beside the old one, under a name no scan lists, and
    // only then renamed over it: a failed write leaves the old preset as it was.
    const juce::File temporary = file.getParentDirectory().getNonexistentChildFile(
        ".saving-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()), ".tmp", false);
    // The TemporaryFile removes the temporary when it goes out of scope, so an early return below
    // leaves no stray file behind.
    juce::TemporaryFile writer(file, temporary);
    {
        // One unbuffered write of the whole text, so a short write is seen as the failure it is.
        const juce::String text = plist->toString();
        // The temporary does not exist yet, so the stream starts a new empty file instead of
        // appending to an old one.
        juce::FileOutputStream out(writer.getFile(), 0);
        if (!out.openedOk() || !out.write(text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (!writer.overwriteTargetFileWithTemporary())
        return false;

    // The legacy copy is removed so that, if the new file is deleted later, the old legacy version
    // is not listed again under the same name.
    removeFileFromLegacyLocationIfNeeded(name);
    retrieveUserPresets();
    return true;
}

void PresetManager::removeFileFromLegacyLocationIfNeeded(juce::String name)
{
    if (!isSafePresetName(name))
        return;
    const juce::File legacyFolder = ResourcesManager::getUserDirectory({});
    if (!legacyFolder.isDirectory())
        return;
    const juce::File file = findFileIgnoringCase(legacyFolder, presetFileName(name));
    // The parent check keeps the deletion within the legacy folder itself.
    if (file.existsAsFile() && file.getParentDirectory() == legacyFolder)
        file.deleteFile();
}

bool PresetManager::deletePreset(Preset* preset)
{
    juce::String name;
    juce::File ownFile;
    {
        std::lock_guard<std::mutex> lock(listLock);
        if (preset == nullptr || !isListed(preset) || !preset->isUser())
            return false;
        // The name and file are copied under the lock, and the preset is not touched afterwards,
        // because the rebuild below deletes it.
        name = preset->name;
        ownFile = preset->file;
    }

    const juce::File folder = ResourcesManager::getUserDirectory("Presets");
    if (!folder.isDirectory())
        return false;
    const juce::String fileName = presetFileName(name);
    // The preset's own file when it lies in the user folder; among files whose names differ
    // only in case, that is the one the preset was read from.
    juce::File file = ownFile.getParentDirectory() == folder && ownFile.getFileName().equalsIgnoreCase(fileName)
                          ? ownFile
                          : findFileIgnoringCase(folder, fileName);
    // The call fails, without a rebuild, when the file is already gone or cannot be deleted.
    if (!file.existsAsFile() || !file.deleteFile())
        return false;

    removeFileFromLegacyLocationIfNeeded(name);
    retrieveUserPresets();
    // These are cleared after the rebuild, which could otherwise have found the loaded or selected
    // preset again through another file of the same name.
    loadedPreset = nullptr;
    selectedPreset = nullptr;
    // The host state now names no preset: the header must stop showing the deleted one.
    changedForDisplay.store(true, std::memory_order_release);
    // The favourites are written without checking for changes, so the deleted preset's line is
    // dropped from the stored text.
    writeFavourites();
    return true;
}

// ---------------------------------------------------------------------------------------------

void PresetManager::parameterHasChanged() noexcept
{
    // Both flags are atomics, so this may run on the audio thread without taking the list lock.
    modified.store(true, std::memory_order_release);
    changedForDisplay.store(true, std::memory_order_release);
}

void PresetManager::getExtraStateInformation(juce::ValueTree* state)
{
    parser->getExtraStateInformation(state);
}

void PresetManager::setExtraStateInformation(juce::XmlElement* state)
{
    parser->setExtraStateInformation(state);
}

std::vector<Preset*> PresetManager::getPresets() const
{
    std::lock_guard<std::mutex> lock(listLock);
    // The list is returned as a copy, so the caller can walk it without holding the lock.
    return presets;
}

std::vector<juce::String> PresetManager::getPresetCategories(const Preset* preset) const
{
    std::lock_guard<std::mutex> lock(listLock);
    // Categories are read under the lock because the background scan may be writing them at the
    // same moment.
    return preset != nullptr ? preset->categories : std::vector<juce::String>();
}

juce::String PresetManager::getLoadedPresetName() const
{
    std::lock_guard<std::mutex> lock(listLock);
    return loadedPreset != nullptr ? loadedPreset->name : juce::String();
}

void PresetManager::setSelectedCategories(std::vector<juce::String> categories)
{
    selectedCategories = std::move(categories);
}

void PresetManager::initKernel(DSPKernel*) {}

void PresetManager::onPresetLoading(Preset*, PresetParser::PresetData) {}

void PresetManager::retrieveExtraFactoryResources() {}

void PresetManager::retrieveExtraUserResources() {}
