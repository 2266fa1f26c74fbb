/*
 * Tests the preset library that the fixture builds from an in-memory zip archive and from user and
 * legacy folders on disk. The tests cover the order of folders and presets, which archive entries
 * become presets, and how favourites are read from and written to the settings text. They also
 * cover the deferred sort and the background category scan. Each test writes files, calls build or
 * makeLibrary, then checks getDirectories, getPresets and getPresetCategories. The last tests
 * count the process's threads to show that the scan runs on a thread of its own, and that the
 * thread is joined when the library is destroyed.
 */
#include "PresetLibraryFixture.h"

#include "support/AllocationCounter.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
// The threads of this process as the system lists them (Linux).
size_t threadCount()
{
    size_t n = 0;
    // Each entry under /proc/self/task is one thread of this process, so counting entries without
    // opening them gives the thread count; the directory exists only on Linux.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
} // namespace

// ALPHA comes from a folder entry with one preset and no pack info. It therefore sorts among the
// ordinary packs by name: after the maker packs BANK A and BANK B, and before ZETA.
TEST_F(PresetLibraryTest, FoldersComeFixedFirstThenMakerPacksThenOtherPacksByName)
{
    std::vector<ArchiveEntry> entries = factoryEntries();
    entries.push_back(folderEntry("Presets/Alpha/"));
    entries.push_back(textEntry("Presets/Alpha/Alpha One.sprxs", presetText({})));
    build(entries);

    const std::vector<juce::String> expected { "ALL", "USER", "FAVOURITES", "BANK A", "BANK B", "ALPHA", "ZETA" };
    EXPECT_EQ(namesOf(library->getDirectories()), expected);

    // Index 3 is BANK A by the expected order above. Index 4 is BANK B, which has no image, and
    // index 5 is ALPHA, whose pack info stays empty.
    const PresetDirectory* bankA = library->getDirectories()[3];
    EXPECT_EQ(bankA->packInfo.kind, PackInfo::Pack);
    EXPECT_TRUE(bankA->packInfo.isMakerPack);
    EXPECT_EQ(bankA->packInfo.name, "Bank A");
    EXPECT_EQ(bankA->packInfo.description, "About Bank A");
    EXPECT_TRUE(bankA->image.isValid());
    EXPECT_FALSE(library->getDirectories()[4]->image.isValid());
    EXPECT_EQ(library->getDirectories()[5]->packInfo.name, "") << "a pack without information keeps only its folder name";

    // The user folder sits right after ALL and gets its own fixed pack info and image, not one
    // read from the archive.
    const PresetDirectory* user = library->getUserDirectory();
    EXPECT_EQ(user, library->getDirectories()[1]);
    EXPECT_EQ(user->packInfo.kind, PackInfo::User);
    EXPECT_EQ(user->packInfo.name, "User Presets");
    EXPECT_EQ(user->packInfo.description, "Your own amazing presets!");
    EXPECT_TRUE(user->image.isValid());
}

// The two user files are merged with the factory presets. Names are upper-cased and sorted after
// DEFAULT, so the user's ARP 2 lands between ACID BASS and GRAND PIANO.
TEST_F(PresetLibraryTest, DefaultFirstThenFactoryAndUserPresetsByName)
{
    writeFile(userFolder(), "my lead.sprxs", presetText({}, { "lead" }));
    writeFile(userFolder(), "Arp 2.sprxs", presetText({}));
    build(factoryEntries());

    const std::vector<juce::String> expected { "DEFAULT",     "ACID BASS", "ARP 2",         "GRAND PIANO",
                                               "MY LEAD",     "PIANIST",   "REROVEZ EVUVO", "REROVEZ EVUVO B" };
    EXPECT_EQ(namesOf(library->getPresets()), expected);

    // Each case gives a preset's kind, its folder names and its categories. Folder names always
    // start with ALL and then name the preset's own folder; DEFAULT has ALL alone.
    const struct
    {
        const char* name;
        int kind;
        std::vector<juce::String> folderNames;
        std::vector<juce::String> categories;
    } cases[] = {
        { "DEFAULT", Preset::Default, { "ALL" }, {} },
        { "REROVEZ EVUVO", Preset::ArchiveEntry, { "ALL", "BANK A" }, { "pads", "keys" } },
        { "PIANIST", Preset::ArchiveEntry, { "ALL", "ZETA" }, { "keys" } },
        { "MY LEAD", Preset::UserFile, { "ALL", "USER" }, { "lead" } },
    };
    for (const auto& c : cases)
    {
        const Preset* p = find(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->kind, c.kind) << c.name;
        EXPECT_EQ(p->folderNames, c.folderNames) << c.name;
        EXPECT_EQ(library->getPresetCategories(p), c.categories) << c.name;
    }
    // Only the display name is upper-cased; the file keeps the case it has on disk.
    EXPECT_EQ(find("MY LEAD")->file.getFileName(), "my lead.sprxs");
    EXPECT_EQ(find("DEFAULT")->folder->name, "ALL");
    EXPECT_EQ(library->getUserDirectory()->presetCount(), 2);
}

// Entries come in an order a real archive might not use. Some presets precede their folder entry,
// one file lies directly under Presets/, and one name ends in .sprxs.txt. Others are unreadable or
// carry a NUL followed by trailing bytes.
TEST_F(PresetLibraryTest, ArchiveEntriesThatAreNoPresetOfAPackAreSkipped)
{
    const juce::String preset = presetText({});
    build({
        textEntry("Presets/Early/Before Its Folder.sprxs", preset),
        textEntry("Presets/Early/packInfo.plist", packInfoText("Early", true)),
        folderEntry("Presets/Early/"),
        textEntry("Presets/Loose.sprxs", preset),
        folderEntry("Presets/Bank A/"),
        folderEntry("Presets/Bank B/"),
        textEntry("Presets/Bank A/Out Of Order.sprxs", preset),
        textEntry("Presets/Bank B/notes.sprxs.txt", "not a preset"),
        textEntry("Presets/Bank B/Broken.sprxs", "<plist><dict><key>Categories"),
        textEntry("Presets/Bank B/Binary.sprxs", juce::String::fromUTF8("\xff\xfe\x00garbage")),
        textEntry("Presets/Bank B/Fine.sprxs", preset + juce::String::charToString(0) + "trailing bytes"),
        folderEntry("Presets/Bank B/Nested/"),
    });

    // Only files ending in .sprxs inside a pack whose folder entry came first become presets, and
    // unreadable ones are still listed. So "Before Its Folder", "Loose" and "notes.sprxs.txt" are
    // absent, while BROKEN and BINARY appear.
    const std::vector<juce::String> expected { "DEFAULT", "BINARY", "BROKEN", "FINE", "OUT OF ORDER" };
    EXPECT_EQ(namesOf(library->getPresets()), expected);
    EXPECT_EQ(find("OUT OF ORDER")->folder->name, "BANK A") << "a file belongs to the pack its path names";
    EXPECT_EQ(library->getDirectories()[3]->name, "BANK A");
    // This archive has no pack info for BANK A, so here it is not a maker pack.
    EXPECT_FALSE(library->getDirectories()[3]->packInfo.isMakerPack);
    // An unreadable preset can still be selected. setPreset succeeds and Volume takes the value
    // the default tree holds.
    for (const char* unreadable : { "BROKEN", "BINARY" })
    {
        ASSERT_TRUE(library->setPreset(find(unreadable))) << unreadable;
        EXPECT_EQ(processor->value("Volume"), (float) library->getDefaultTree().getChildWithProperty("id", "Volume")["value"]);
    }
}

// The text starts with a zip signature but is no archive, so the library keeps only DEFAULT
// instead of failing.
TEST_F(PresetLibraryTest, AnArchiveThatIsNoZipGivesOnlyTheDefaultPreset)
{
    const juce::String garbage = juce::String::repeatedString("PK\x03\x04 not really ", 100);
    archive = juce::MemoryBlock(garbage.toRawUTF8(), garbage.getNumBytesAsUTF8());
    library = makeLibrary(*processor, archive);
    EXPECT_EQ(namesOf(library->getPresets()), (std::vector<juce::String> { "DEFAULT" }));

    // A real archive cut to half its size must still yield DEFAULT at the front of the list.
    archive = makeArchive(factoryEntries());
    archive.setSize(archive.getSize() / 2);
    library = makeLibrary(*processor, archive, "Rerovez Evuvo");
    EXPECT_EQ(library->getPresets().front()->name, "DEFAULT");
}

// A subfolder, a file with another extension and a file that is not XML are all placed in the user
// folder. Only "my lead" and "Not Xml" become presets, and the latter has no categories.
TEST_F(PresetLibraryTest, UserPresetsAreTheFilesDirectlyInTheUserFolder)
{
    writeFile(userFolder(), "my lead.sprxs", presetText({}));
    writeFile(userFolder().getChildFile("Sub"), "Deeper.sprxs", presetText({}));
    writeFile(userFolder(), "Other.txt", presetText({}));
    writeFile(userFolder(), "Not Xml.sprxs", "{ this is no preset }");
    build({});

    EXPECT_EQ(namesOf(library->getPresets()), (std::vector<juce::String> { "DEFAULT", "MY LEAD", "NOT XML" }));
    EXPECT_TRUE(library->getPresetCategories(find("NOT XML")).empty());
}

// PAD in the user folder and Pad in the legacy product folder share one upper-cased name, so only
// the user folder's file is listed. OLD BASS, read from the legacy folder, still counts as a user
// preset.
TEST_F(PresetLibraryTest, LegacyFilesAreReadUnlessTheUserFolderHasTheSameName)
{
    writeFile(userFolder(), "PAD.sprxs", presetText({ { "Volume", -1.0f } }));
    writeFile(productFolder(), "Pad.sprxs", presetText({ { "Volume", -2.0f } }));
    writeFile(productFolder(), "Old Bass.sprxs", presetText({}, { "bass" }));
    build({});

    EXPECT_EQ(namesOf(library->getPresets()), (std::vector<juce::String> { "DEFAULT", "OLD BASS", "PAD" }));
    EXPECT_EQ(find("PAD")->file.getParentDirectory(), userFolder());
    EXPECT_EQ(find("OLD BASS")->file.getParentDirectory(), productFolder());
    EXPECT_EQ(find("OLD BASS")->folderNames, (std::vector<juce::String> { "ALL", "USER" }));
}

// A plain file named KRELIX is put in the documents folder. The library then shows no user
// presets, and savePresetAs fails.
TEST_F(PresetLibraryTest, NoUserFolderMeansNoUserPresets)
{
    ASSERT_TRUE(documents().createDirectory().wasOk());
    ASSERT_TRUE(documents().getChildFile("KRELIX").replaceWithText("in the way"));
    build(factoryEntries());
    for (const Preset* p : library->getPresets())
        EXPECT_FALSE(p->isUser()) << p->name;
    EXPECT_FALSE(library->savePresetAs("Anything", {}));
}

// A favourites line names a preset's own folder and the preset, separated by one slash, and both
// are compared exactly. Lines of any other shape, or naming another folder, mark nothing.
TEST_F(PresetLibraryTest, FavouritesTextLines)
{
    writeFile(userFolder(), "My Lead.sprxs", presetText({}));
    build(factoryEntries());

    const struct
    {
        const char* what;
        juce::String text;
        std::vector<juce::String> favourites;
    } cases[] = {
        { "a pack preset and a user preset", "BANK A/REROVEZ EVUVO\nUSER/MY LEAD\n", { "MY LEAD", "REROVEZ EVUVO" } },
        { "the folder must be the preset's own", "BANK B/REROVEZ EVUVO\nALL/MY LEAD\n", {} },
        { "the DEFAULT preset lives in ALL", "ALL/DEFAULT", { "DEFAULT" } },
        { "lines of other shapes are ignored", "BANK A/GRAND PIANO/EXTRA\nGRAND PIANO\n\n/\nZETA/PIANIST", { "PIANIST" } },
        { "a quoted part is not split", "\"BANK A/X\"/REROVEZ EVUVO\nBANK A/ACID BASS", { "ACID BASS" } },
        { "names are compared exactly", "bank a/rerovez evuvo\n", {} },
    };
    // Each case's expected list holds only its own favourites, so every retrieveFavoritePresets
    // call must clear the marks the previous text set.
    for (const auto& c : cases)
    {
        library->retrieveFavoritePresets(c.text);
        std::vector<juce::String> favourites;
        for (const Preset* p : library->getPresets())
        {
            // FAVOURITES must appear in a preset's folder names exactly once while it is a
            // favourite and not at all otherwise, even after repeated retrievals.
            const long marks = std::count(p->folderNames.begin(), p->folderNames.end(), "FAVOURITES");
            EXPECT_EQ(marks, p->favourite ? 1 : 0) << c.what << ": " << p->name;
            if (p->favourite)
                favourites.push_back(p->name);
        }
        EXPECT_EQ(favourites, c.favourites) << c.what;
    }
}

// The lines come out in list order, not in marking order: DEFAULT, then MY LEAD, then REROVEZ
// EVUVO. Each line uses the preset's own folder, so DEFAULT is written as ALL and the user preset
// as USER.
TEST_F(PresetLibraryTest, FavouritesAreWrittenInListOrderWithTheirOwnFolders)
{
    writeFile(userFolder(), "My Lead.sprxs", presetText({}));
    build(factoryEntries());
    find("REROVEZ EVUVO")->setIsFavorite(true);
    find("MY LEAD")->setIsFavorite(true);
    find("DEFAULT")->setIsFavorite(true);
    library->saveFavoritePresets();
    EXPECT_EQ(processor->settings.retrieveFavoritePresets(), "ALL/DEFAULT\nUSER/MY LEAD\nBANK A/REROVEZ EVUVO\n");

    // A favourite whose preset is gone is dropped at the next write.
    processor->settings.saveFavoritePresets("USER/GONE\nUSER/MY LEAD\n");
    // The rescan reads the settings text again. USER/GONE matches no preset, so only MY LEAD is
    // marked.
    library->retrieveUserPresets();
    EXPECT_TRUE(find("MY LEAD")->favourite);
    find("MY LEAD")->setIsFavorite(false);
    find("ACID BASS")->setIsFavorite(true);
    library->saveFavoritePresets();
    // The next write holds only the current marks, so the line for GONE is gone too.
    EXPECT_EQ(processor->settings.retrieveFavoritePresets(), "BANK A/ACID BASS\n");
}

TEST_F(PresetLibraryTest, AnInstanceWritesFavouritesOnlyWhenItChangedThem)
{
    build(factoryEntries());
    // The second instance's settings read the same favourites text as the first's, as the check
    // after the second instance's save shows.
    secondProcessor = std::make_unique<FakeProcessor>(std::make_unique<FmParameterList>());
    second = makeLibrary(*secondProcessor, archive);

    // The second instance marks a favourite; the first, closing without having changed any,
    // leaves it in the settings file.
    Preset* inSecond = nullptr;
    for (Preset* p : second->getPresets())
        if (p->name == "GRAND PIANO")
            inSecond = p;
    inSecond->setIsFavorite(true);
    second->saveFavoritePresets();
    // The first instance changed no favourite, so its save must not write. A write would replace
    // the second instance's entry with the first's empty list.
    const int writesBefore = processor->favouriteWrites;
    library->saveFavoritePresets();
    EXPECT_EQ(processor->favouriteWrites, writesBefore);
    EXPECT_EQ(processor->settings.retrieveFavoritePresets(), "BANK A/GRAND PIANO\n");

    // The first instance sees it at its next rescan, and writes once it changes a favourite.
    library->retrieveUserPresets();
    EXPECT_TRUE(find("GRAND PIANO")->favourite);
    find("PIANIST")->setIsFavorite(true);
    library->saveFavoritePresets();
    // Once it has read the other instance's favourite at the rescan, the first instance's write
    // keeps it alongside PIANIST.
    EXPECT_EQ(processor->settings.retrieveFavoritePresets(), "BANK A/GRAND PIANO\nZETA/PIANIST\n");
}

TEST_F(PresetLibraryTest, TheDeferredSortRunsOnceOnTheMessageThreadAfterTheAudioThreadAsks)
{
    build(factoryEntries());
    // A freshly built library needs a sort but has not yet refreshed its list.
    EXPECT_TRUE(library->needsSorting());
    EXPECT_FALSE(library->isListRefreshed());

    // runDeferredSort only acts after sortPresets has been called, which the test below does from
    // the audio thread's side.
    library->runDeferredSort();
    EXPECT_TRUE(library->needsSorting()) << "nothing happens before the first audio block asks";

    // Another instance saves a favourite meanwhile; the audio thread only raises a flag.
    processor->settings.saveFavoritePresets("BANK A/ACID BASS\n");
    {
        // Calling sortPresets twice must allocate nothing, so the audio thread's part can only
        // raise a flag. The favourites saved just above must not be read yet.
        AllocationCounter counter;
        library->sortPresets();
        library->sortPresets();
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_FALSE(find("ACID BASS")->favourite);
    EXPECT_FALSE(library->isListRefreshed());

    // The message-thread run reads the favourites, sorts, marks the list refreshed and clears the
    // need for a sort.
    library->runDeferredSort();
    EXPECT_TRUE(find("ACID BASS")->favourite);
    EXPECT_TRUE(library->isListRefreshed());
    EXPECT_FALSE(library->needsSorting());

    // After the refreshed flag is cleared and new favourites are saved, a second request is not
    // acted on. The list stays unrefreshed, PIANIST is not read, and ACID BASS keeps its mark.
    library->setListRefreshed(false);
    processor->settings.saveFavoritePresets("ZETA/PIANIST\n");
    library->sortPresets();
    library->runDeferredSort();
    EXPECT_FALSE(library->isListRefreshed()) << "the sort runs once";
    EXPECT_TRUE(find("ACID BASS")->favourite);
}

TEST_F(PresetLibraryTest, TheCategoryScanReReadsFilePresets)
{
    // Enough archive presets before the user preset that the scan reaches it well after the
    // file has changed.
    std::vector<ArchiveEntry> entries { folderEntry("Presets/Bank A/") };
    // The archive presets are minimal plists carrying only one category, keys, and they keep it
    // throughout.
    const juce::String small = "<plist><dict><key>Categories</key><array><string>keys</string></array></dict></plist>";
    for (int i = 0; i < 150; ++i)
        entries.push_back(textEntry("Presets/Bank A/Preset " + juce::String(i) + ".sprxs", small));
    // ZZ LAST sorts after the 150 archive presets, so the scan reaches it late.
    const juce::File file = writeFile(userFolder(), "Zz Last.sprxs", presetText({}, { "bass" }));
    build(entries);
    ASSERT_EQ(library->getPresetCategories(find("ZZ LAST")), (std::vector<juce::String> { "bass" }));

    ASSERT_TRUE(file.replaceWithText(presetText({}, { "lead", "mpe" })));
    // The test polls every 20 ms for up to 20 seconds until the scan has re-read the rewritten
    // file, which by then lists two categories.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (library->getPresetCategories(find("ZZ LAST")).size() != 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(library->getPresetCategories(find("ZZ LAST")), (std::vector<juce::String> { "lead", "mpe" }));
    // An archive preset's categories are not re-read, so PRESET 7 still has keys.
    EXPECT_EQ(library->getPresetCategories(find("PRESET 7")), (std::vector<juce::String> { "keys" }));
}

TEST_F(PresetLibraryTest, RescansDuringTheCategoryScanAndDestructionMidScanAreSafe)
{
    std::vector<ArchiveEntry> entries { folderEntry("Presets/Bank A/") };
    for (int i = 0; i < 20; ++i)
        entries.push_back(textEntry("Presets/Bank A/Preset " + juce::String(i) + ".sprxs", presetText({})));
    for (int i = 0; i < 20; ++i)
        writeFile(userFolder(), "User " + juce::String(i) + ".sprxs", presetText({}, { "lead" }));
    build(entries);

    // Every rescan deletes the user presets the scan took in its snapshot.
    for (int i = 0; i < 30; ++i)
    {
        // Each rescan replaces the user presets while the scan may still hold them in its
        // snapshot. The short sleep lets the scan advance between rescans.
        library->retrieveUserPresets();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After 30 rescans the user folder still holds exactly the 20 files, each with its category
    // intact.
    EXPECT_EQ(library->getUserDirectory()->presetCount(), 20);
    for (const Preset* p : library->getPresets())
    {
        if (!p->isUser())
            continue;
        EXPECT_EQ(library->getPresetCategories(p), (std::vector<juce::String> { "lead" })) << p->name;
    }

    // Destroyed while the scan is still walking (some 160 ms at its pause per preset): the
    // destructor stops it and waits for its thread, so nothing walks on over the freed list. A
    // joined thread leaves the system's list of threads within microseconds; a scan left walking
    // would stay there for over a hundred milliseconds.
    library.reset();
    // The baseline is taken after a reset, so it holds no scan thread.
    const size_t threadsWithoutScan = threadCount();
    library = makeLibrary(*processor, archive);
    // A new library adds exactly one thread, the scan's.
    EXPECT_EQ(threadCount(), threadsWithoutScan + 1) << "the scan walks on a thread of its own";
    library.reset();
    size_t threadsAfter = threadCount();
    // The test polls for up to about 20 ms so that a joined thread has time to leave
    // /proc/self/task. A scan still walking would stay far longer.
    for (int i = 0; i < 20 && threadsAfter != threadsWithoutScan; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        threadsAfter = threadCount();
    }
    EXPECT_EQ(threadsAfter, threadsWithoutScan) << "the scan's thread is gone with the library";

    // What the scan read meanwhile is whole: a new library over the same files finds them all.
    library = makeLibrary(*processor, archive);
    // A fresh library over the same files still finds all 20 user presets, each with the category
    // lead.
    EXPECT_EQ(library->getUserDirectory()->presetCount(), 20);
    for (const Preset* p : library->getPresets())
        if (p->isUser())
        {
            EXPECT_EQ(library->getPresetCategories(p), (std::vector<juce::String> { "lead" })) << p->name;
        }
}
