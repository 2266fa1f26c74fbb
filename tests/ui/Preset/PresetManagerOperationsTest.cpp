/*
 * Exercises PresetManager's operations on top of the library fixture. It covers loading over the
 * defaults and choosing by pointer or by name. It also covers filtering by folder, categories and
 * search, saving under typed names, deleting user files, and keeping the loaded and selected
 * pointers valid across rescans. Loaded values are compared with what the host parameter can hold,
 * since a range may move in steps. A scoped file-size limit makes writes fail, so a failed save
 * can be checked to leave every file and the preset list unchanged.
 */
#include "PresetLibraryFixture.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
// Writes beyond this many bytes fail for the whole process while the object lives; file
// permissions would not stop a test running as root.
class FileSizeLimit
{
public:
    // Lowers only the soft limit and leaves the hard one. SIGXFSZ is ignored, so an oversized
    // write returns an error instead of ending the process. The earlier limit and handler are kept
    // for the destructor to restore.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler)(int) = nullptr;
};

float defaultOf(PresetManager& library, const char* name)
{
    // The value property of the default tree's child whose id is name.
    return (float) library.getDefaultTree().getChildWithProperty("id", name)["value"];
}

// What the host parameter holds once it is given this value: curved ranges move in steps.
float hostValue(FakeProcessor& processor, const char* name, float value)
{
    const juce::RangedAudioParameter* p = processor.tree.getParameter(name);
    // A round trip through the normalised range, so expected values match what the parameter
    // stores. For example, Glide set to 120 reads back as whatever its range maps 120 to.
    return p->convertFrom0to1(p->convertTo0to1(value));
}
} // namespace

TEST_F(PresetLibraryTest, LoadingReadsOnTopOfTheDefaultsAndLeavesThePresetUnmodified)
{
    // A default name given at build loads that preset, matched regardless of case, and it is
    // listed as REROVEZ EVUVO.
    build(factoryEntries(), "Rerovez Evuvo");
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));
    EXPECT_EQ(processor->value("Volume"), hostValue(*processor, "Volume", -6.0f));
    EXPECT_EQ(processor->value("Algorithm"), 4.0f);
    EXPECT_FALSE(library->isModified());

    // Acid Bass names neither Volume nor Algorithm: both go back to their defaults.
    processor->set("Operator1Coarse", 20.0f);
    EXPECT_TRUE(library->isModified());
    // The display flag is cleared first, so the later check shows that the load itself set it.
    library->setChangedForDisplay(false);
    const int changesBefore = processor->changes;
    ASSERT_TRUE(library->setPreset(find("ACID BASS")));
    EXPECT_GT(processor->changes, changesBefore) << "the load ran every change through the listener";
    EXPECT_EQ(processor->value("Glide"), hostValue(*processor, "Glide", 120.0f));
    EXPECT_EQ(processor->value("Volume"), defaultOf(*library, "Volume"));
    EXPECT_EQ(processor->value("Algorithm"), defaultOf(*library, "Algorithm"));
    EXPECT_EQ(processor->value("Operator1Coarse"), defaultOf(*library, "Operator1Coarse"));
    EXPECT_FALSE(library->isModified());
    EXPECT_TRUE(library->hasChangedForDisplay());
    EXPECT_EQ(library->getLoadedPreset(), find("ACID BASS"));
    EXPECT_EQ(library->getSelectedPreset(), find("ACID BASS"));
    EXPECT_EQ(library->getLoadedPresetName(), "ACID BASS");

    // DEFAULT is a listed preset too, and loading it returns Glide to its default.
    ASSERT_TRUE(library->setPreset(find("DEFAULT")));
    EXPECT_EQ(processor->value("Glide"), defaultOf(*library, "Glide"));
}

TEST_F(PresetLibraryTest, ChoosingTheLoadedPresetAgainKeepsItsEdits)
{
    build(factoryEntries(), "Rerovez Evuvo");
    processor->set("Volume", 3.0f);
    const int replacements = processor->treeReplacements;

    // Choosing the loaded preset again returns false and replaces no tree. The Volume edit
    // survives and the preset still reads as modified.
    EXPECT_FALSE(library->setPreset(find("REROVEZ EVUVO")));
    EXPECT_EQ(processor->treeReplacements, replacements);
    EXPECT_EQ(processor->value("Volume"), hostValue(*processor, "Volume", 3.0f));
    EXPECT_TRUE(library->isModified());

    // Null, and a preset the library does not list, both return false and leave the loaded preset
    // unchanged.
    EXPECT_FALSE(library->setPreset(nullptr));
    Preset stranger(9, "STRANGER", nullptr, {}, {});
    EXPECT_FALSE(library->setPreset(&stranger));
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));
}

TEST_F(PresetLibraryTest, ChoosingByNameLoadsOrOnlyMarks)
{
    build(factoryEntries());
    EXPECT_EQ(library->getLoadedPreset(), nullptr) << "no default preset name, nothing loaded";
    const int replacements = processor->treeReplacements;

    // Name lookup ignores case. With false, the preset is only marked loaded and selected: the
    // tree is not replaced, and Volume keeps its default rather than the preset's −6.
    EXPECT_TRUE(library->setPreset("rerovez evuvo", false));
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));
    EXPECT_EQ(library->getSelectedPreset(), find("REROVEZ EVUVO"));
    EXPECT_EQ(processor->treeReplacements, replacements);
    EXPECT_EQ(processor->value("Volume"), defaultOf(*library, "Volume"));

    // An unknown name returns false and keeps the earlier mark.
    EXPECT_FALSE(library->setPreset("No Such Preset", true));
    EXPECT_EQ(library->getLoadedPreset(), find("REROVEZ EVUVO"));

    EXPECT_TRUE(library->setPreset("Acid Bass", true));
    EXPECT_EQ(processor->value("Glide"), hostValue(*processor, "Glide", 120.0f));
}

TEST_F(PresetLibraryTest, APresetWhoseFileIsGoneLoadsTheDefaults)
{
    // The file exists at build, so the preset is listed. Deleting it afterwards leaves a listed
    // preset with no file behind it.
    const juce::File file = writeFile(userFolder(), "Vanishing.sprxs", presetText({ { "Glide", 50.0f } }));
    build(factoryEntries(), "Acid Bass");
    ASSERT_TRUE(file.deleteFile());

    // Loading it still succeeds, counts as loaded and unmodified, and leaves Glide at its default
    // instead of 50.
    EXPECT_TRUE(library->setPreset(find("VANISHING")));
    EXPECT_EQ(processor->value("Glide"), defaultOf(*library, "Glide"));
    EXPECT_EQ(library->getLoadedPreset(), find("VANISHING"));
    EXPECT_FALSE(library->isModified());
}

TEST_F(PresetLibraryTest, FilterByFolderCategoriesAndSearchText)
{
    // Two user presets: one with two categories and one with none.
    writeFile(userFolder(), "Piano Lead.sprxs", presetText({}, { "lead", "keys" }));
    writeFile(userFolder(), "Drone.sprxs", presetText({}));
    build(factoryEntries());
    find("GRAND PIANO")->setIsFavorite(true);
    find("PIANIST")->setIsFavorite(true);
    find("ACID BASS")->setIsFavorite(true);

    auto folder = [this](const char* name) -> PresetDirectory* {
        for (PresetDirectory* f : library->getDirectories())
            if (f->name == name)
                return f;
        return nullptr;
    };
    const struct
    {
        const char* what;
        PresetDirectory* folder;
        std::vector<juce::String> categories;
        juce::String search;
        // Each row expects DEFAULT first when it passes, then the other names in order. Folder,
        // categories and search must all match, a category list matches any one entry, and search
        // ignores case. Null and ALL both mean every preset.
        std::vector<juce::String> expected;
    } cases[] = {
        { "everything", nullptr, {}, "", { "DEFAULT", "ACID BASS", "DRONE", "GRAND PIANO", "PIANIST", "PIANO LEAD",
                                           "REROVEZ EVUVO", "REROVEZ EVUVO B" } },
        { "ALL chosen", folder("ALL"), {}, "", { "DEFAULT", "ACID BASS", "DRONE", "GRAND PIANO", "PIANIST", "PIANO LEAD",
                                                 "REROVEZ EVUVO", "REROVEZ EVUVO B" } },
        { "a pack", folder("BANK A"), {}, "", { "ACID BASS", "GRAND PIANO", "REROVEZ EVUVO" } },
        { "user presets", folder("USER"), {}, "", { "DRONE", "PIANO LEAD" } },
        { "favourites containing pia", folder("FAVOURITES"), {}, "pia", { "GRAND PIANO", "PIANIST" } },
        { "search in any case", nullptr, {}, "EvU", { "REROVEZ EVUVO", "REROVEZ EVUVO B" } },
        { "one of the categories", nullptr, { "pads", "keys" }, "",
          { "GRAND PIANO", "PIANIST", "PIANO LEAD", "REROVEZ EVUVO", "REROVEZ EVUVO B" } },
        { "categories and search and folder", folder("BANK A"), { "keys" }, "piano", { "GRAND PIANO" } },
        { "nothing matches", folder("ZETA"), { "bass" }, "", {} },
    };
    for (const auto& c : cases)
    {
        // All three filters are set again for every row, so no row inherits the previous one's
        // settings.
        library->setSelectedDirectory(c.folder);
        library->setSelectedCategories(c.categories);
        library->setSearchString(c.search);
        EXPECT_EQ(namesOf(library->filterPresets()), c.expected) << c.what;
    }
}

TEST_F(PresetLibraryTest, SavingWritesAUserPresetUnderTheTypedNameAndListsItInUpperCase)
{
    build(factoryEntries(), "Acid Bass");
    processor->set("Volume", -9.0f);
    const Preset* loaded = library->getLoadedPreset();

    // The file takes the typed name plus the extension. It starts with the XML declaration, has no
    // DOCTYPE, and stores the category in lower case.
    ASSERT_TRUE(library->savePresetAs("My Lead", { "Lead" }));
    EXPECT_EQ(userFileNames(), juce::StringArray("My Lead.sprxs"));
    const juce::String text = userFolder().getChildFile("My Lead.sprxs").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.contains("DOCTYPE"));
    EXPECT_TRUE(text.contains("<string>lead</string>"));

    const Preset* saved = find("MY LEAD");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->folderNames, (std::vector<juce::String> { "ALL", "USER" }));
    EXPECT_EQ(library->getPresetCategories(saved), (std::vector<juce::String> { "lead" }));
    EXPECT_EQ(library->getLoadedPreset(), loaded) << "saving loads nothing";
    // The Volume edit still differs from the loaded Acid Bass, so the library stays modified.
    EXPECT_TRUE(library->isModified());

    // Saving again, in any case, replaces the one file.
    processor->set("Volume", -12.0f);
    // The same name in another case overwrites My Lead.sprxs, keeping the first spelling, and
    // replaces its categories.
    ASSERT_TRUE(library->savePresetAs("my LEAD", { "bass" }));
    EXPECT_EQ(userFileNames(), juce::StringArray("My Lead.sprxs"));
    EXPECT_EQ(library->getPresetCategories(find("MY LEAD")), (std::vector<juce::String> { "bass" }));
    ASSERT_TRUE(library->setPreset("My Lead", true));
    EXPECT_EQ(processor->value("Volume"), hostValue(*processor, "Volume", -12.0f));
}

TEST_F(PresetLibraryTest, SaveThenLoadGivesIdenticalValuesForEveryParameter)
{
    build(factoryEntries());
    // A value away from the default for every host parameter, set as the host would. A quarter
    // of a linear range has few digits; curved ranges move in steps of 0.001 anyway.
    std::map<juce::String, float> saved;
    // Each DSP parameter moves to 0.25 or 0.75 normalised, whichever is on the far side of the
    // middle from its default. So every value differs from its default by at least a quarter of
    // the range.
    for (const Parameter* p : processor->getParameters()->getDSPParameters())
    {
        juce::RangedAudioParameter* host = processor->tree.getParameter(p->name);
        const float position = host->getDefaultValue() > 0.5f ? 0.25f : 0.75f;
        host->setValueNotifyingHost(position);
        // The recorded value is what the host holds after the set, so exact equality after
        // reloading is meaningful.
        saved[p->name] = processor->value(p->name);
        EXPECT_NE(saved[p->name], defaultOf(*library, p->name.c_str())) << p->name;
    }
    ASSERT_TRUE(library->savePresetAs("Everything", {}));
    // Loading DEFAULT in between makes sure the compared values really come from the saved file.
    ASSERT_TRUE(library->setPreset(find("DEFAULT")));
    ASSERT_TRUE(library->setPreset("Everything", true));
    for (const auto& [name, value] : saved)
        EXPECT_EQ(processor->value(name), value) << name;
}

TEST_F(PresetLibraryTest, SavingRemovesTheLegacyCopyOfThatName)
{
    // Files in the product folder are legacy presets, and pad.sprxs is listed from there as PAD.
    writeFile(productFolder(), "pad.sprxs", presetText({}));
    writeFile(productFolder(), "Keep.sprxs", presetText({}));
    build({});
    ASSERT_EQ(find("PAD")->file.getParentDirectory(), productFolder());

    // Saving "Pad" in the user folder deletes the legacy pad.sprxs despite the case difference,
    // keeps Keep.sprxs, and PAD then refers to the new file.
    ASSERT_TRUE(library->savePresetAs("Pad", {}));
    EXPECT_FALSE(productFolder().getChildFile("pad.sprxs").exists());
    EXPECT_TRUE(productFolder().getChildFile("Keep.sprxs").exists());
    EXPECT_EQ(find("PAD")->file.getParentDirectory(), userFolder());
}

TEST_F(PresetLibraryTest, NamesThatCouldLeaveTheUserFolderAreRefused)
{
    build({});
    // Empty or blank names, dot names, names with either slash, and names holding a tab, newline
    // or DEL.
    const juce::String unsafe[] = { "", "   ", ".", "..", "a/b", "../Escape", "/tmp/Absolute", "..\\Escape",
                                    "Tab\there", "Line\nbreak", juce::String::charToString(0x7f) + "Del" };
    for (const juce::String& name : unsafe)
    {
        EXPECT_FALSE(library->savePresetAs(name, {})) << name;
        // createPresetFile refuses the same names, returning a default File.
        EXPECT_EQ(library->createPresetFile(name), juce::File()) << name;
    }
    EXPECT_TRUE(userFileNames().isEmpty());
    // Nothing at all was written outside the folders the library itself makes.
    for (const juce::File& f : juce::File(home.folder().string()).findChildFiles(juce::File::findFiles, true, "*"))
        EXPECT_TRUE(f.getFileName().endsWith(".settings")) << f.getFullPathName();

    // Unusual but harmless names stay inside the folder.
    for (const juce::String& typed : { juce::String("~root"), juce::String(" Spaced "), juce::String(".hidden"),
                                       juce::String::fromUTF8("Caf\xc3\xa9") })
    {
        EXPECT_TRUE(library->savePresetAs(typed, {})) << typed;
        EXPECT_TRUE(userFileNames().contains(typed + ".sprxs")) << typed;
    }
    EXPECT_EQ(userFileNames().size(), 4);
}

TEST_F(PresetLibraryTest, AFailedWriteReportsFailureAndLosesNothing)
{
    // The same text sits under My Lead in both the user and the legacy folder, so a failed save
    // must leave both copies.
    const juce::String original = presetText({ { "Glide", 77.0f } });
    writeFile(userFolder(), "My Lead.sprxs", original);
    writeFile(productFolder(), "My Lead.sprxs", original);
    build({});
    const auto presetsBefore = namesOf(library->getPresets());

    {
        // The limit holds only inside this block. Both saves, one replacing a file and one
        // creating a new one, must fail under it.
        const FileSizeLimit limit(256);
        EXPECT_FALSE(library->savePresetAs("My Lead", { "lead" }));
        EXPECT_FALSE(library->savePresetAs("Brand New", {}));
    }
    // After the limit is lifted, both originals are unchanged, the user folder holds only the
    // first file, and the preset list is the same.
    EXPECT_EQ(userFolder().getChildFile("My Lead.sprxs").loadFileAsString(), original);
    EXPECT_EQ(productFolder().getChildFile("My Lead.sprxs").loadFileAsString(), original);
    EXPECT_EQ(userFileNames(), juce::StringArray("My Lead.sprxs")) << "no partial or temporary file is left";
    EXPECT_EQ(namesOf(library->getPresets()), presetsBefore);

    // A folder in the way of the file.
    writeFile(userFolder().getChildFile("Blocked.sprxs"), "inside", "x");
    EXPECT_FALSE(library->savePresetAs("Blocked", {}));
    EXPECT_TRUE(userFolder().getChildFile("Blocked.sprxs").isDirectory());
}

TEST_F(PresetLibraryTest, DeletingRemovesOnlyAUserPresetsFile)
{
    // User files My Lead and Acid Bass (the latter sharing a factory name), plus legacy files "my
    // lead" in lower case and Legacy Only.
    writeFile(userFolder(), "My Lead.sprxs", presetText({}));
    writeFile(userFolder(), "Acid Bass.sprxs", presetText({}));
    writeFile(productFolder(), "my lead.sprxs", presetText({}));
    writeFile(productFolder(), "Legacy Only.sprxs", presetText({}));
    build(factoryEntries());
    // Two favourites are stored as FOLDER/NAME lines, then the user presets are read again.
    processor->settings.saveFavoritePresets("USER/MY LEAD\nZETA/PIANIST\n");
    library->retrieveUserPresets();
    ASSERT_TRUE(library->setPreset(find("MY LEAD")));

    // A factory preset is never deleted, even when a user file has its name.
    Preset* factoryAcid = nullptr;
    // find would return whichever ACID BASS comes first, so this loop picks the one that is not a
    // user preset.
    for (Preset* p : library->getPresets())
        if (p->name == "ACID BASS" && !p->isUser())
            factoryAcid = p;
    ASSERT_NE(factoryAcid, nullptr);
    EXPECT_FALSE(library->deletePreset(factoryAcid));
    EXPECT_FALSE(library->deletePreset(find("DEFAULT")));
    EXPECT_TRUE(userFolder().getChildFile("Acid Bass.sprxs").existsAsFile());

    // A user preset whose file lies only in the legacy folder stays.
    EXPECT_FALSE(library->deletePreset(find("LEGACY ONLY")));
    EXPECT_NE(find("LEGACY ONLY"), nullptr);

    // The upper-case preset name finds the file kept under its typed name.
    ASSERT_TRUE(library->deletePreset(find("MY LEAD")));
    // Deleting My Lead removes its user file and the lower-case legacy copy. It also clears the
    // loaded and selected pointers, the loaded name and its favourite entry, while ZETA/PIANIST
    // stays.
    EXPECT_EQ(userFileNames(), juce::StringArray("Acid Bass.sprxs"));
    EXPECT_FALSE(productFolder().getChildFile("my lead.sprxs").exists());
    EXPECT_EQ(find("MY LEAD"), nullptr);
    EXPECT_EQ(library->getLoadedPreset(), nullptr);
    EXPECT_EQ(library->getSelectedPreset(), nullptr);
    EXPECT_EQ(library->getLoadedPresetName(), "");
    EXPECT_EQ(processor->settings.retrieveFavoritePresets(), "ZETA/PIANIST\n");
    // Acid Bass and Legacy Only remain in the user directory.
    EXPECT_EQ(library->getUserDirectory()->presetCount(), 2);

    EXPECT_FALSE(library->deletePreset(nullptr));
}

TEST_F(PresetLibraryTest, RescansKeepTheLoadedAndSelectedPresetsPointingAtListedPresets)
{
    const juce::File file = writeFile(userFolder(), "Mine.sprxs", presetText({ { "Glide", 30.0f } }));
    build({});
    // MINE is loaded before the save that rebuilds the user presets.
    ASSERT_TRUE(library->setPreset(find("MINE")));

    // Saving another preset rebuilds every user preset object.
    ASSERT_TRUE(library->savePresetAs("Other", {}));
    // The loaded pointer now refers to the rebuilt MINE object that find returns, and the
    // selection follows it.
    Preset* loaded = library->getLoadedPreset();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, find("MINE"));
    EXPECT_EQ(library->getSelectedPreset(), loaded);
    EXPECT_FALSE(library->setPreset(loaded)) << "still the loaded preset";

    // Gone from disk: the rebuild leaves nothing pointing at it.
    ASSERT_TRUE(file.deleteFile());
    // Rescanning after the file is gone clears both pointers, and only OTHER remains in the user
    // directory.
    library->retrieveUserPresets();
    EXPECT_EQ(library->getLoadedPreset(), nullptr);
    EXPECT_EQ(library->getSelectedPreset(), nullptr);
    EXPECT_EQ(library->getUserDirectory()->presetCount(), 1);
    EXPECT_EQ(library->getUserDirectory()->presets.front(), find("OTHER"));
}
