/*
 * Tests Preset and PresetDirectory built directly, without a library. They cover the sort orders
 * given by comparePresets and compareDirectories, and the kind, archive index and folder names
 * each constructor sets. They also cover presets joining and leaving their folder's list, the
 * favourite flag, equality, and re-reading categories through a PresetParser. namesOf from
 * PresetNames turns a sorted list into names so that a whole order can be compared at once.
 */
#include "ui/Preset/Preset.h"
#include "ui/Preset/PresetDirectory.h"
#include "ui/Preset/PresetParser.h"

#include "PresetNames.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// Only the Default-kind preset is forced first; every other preset is ordered by name code point.
// So digits come before upper case and upper case before lower case, and "10 BELLS" precedes "2
// BELLS" because '1' < '2'.
TEST(Preset, DefaultSortsFirstThenNamesByCodePoint)
{
    PresetDirectory all(PackInfo::All, {});
    PresetDirectory pack(PackInfo::Pack, "BANK A");
    PresetDirectory user(PackInfo::User, {});
    Preset pad(0, "PAD", &pack, { "BANK A" }, {});
    Preset defaultPreset(juce::ValueTree("Parameters"), &all);
    Preset arp(1, "ARP", &pack, { "BANK A" }, {});
    // MakeUserPreset returns a pointer, which the unique_ptr here owns and deletes.
    std::unique_ptr<Preset> userDefault(Preset::MakeUserPreset(juce::File("/x/DEFAULT.sprxs"), "DEFAULT", &user, {}));
    Preset ten(2, "10 BELLS", &pack, { "BANK A" }, {});
    Preset two(3, "2 BELLS", &pack, { "BANK A" }, {});
    Preset upperB(4, "B", &pack, { "BANK A" }, {});
    Preset lowerA(5, "a", &pack, { "BANK A" }, {});

    std::vector<Preset*> list { &pad, userDefault.get(), &two, &lowerA, &defaultPreset, &upperB, &ten, &arp };
    std::sort(list.begin(), list.end(), Preset::comparePresets);

    const std::vector<juce::String> expected { "DEFAULT", "10 BELLS", "2 BELLS", "ARP", "B", "DEFAULT", "PAD", "a" };
    EXPECT_EQ(namesOf(list), expected);
    // Of the two presets named DEFAULT, the Default-kind one comes first. The user preset named
    // DEFAULT sorts by its name alone, landing at index 5 between B and PAD.
    EXPECT_EQ(list.front(), &defaultPreset);
    EXPECT_EQ(list[5], userDefault.get());
}

TEST(Preset, KindsFoldersAndFolderNamesByConstructor)
{
    PresetDirectory all(PackInfo::All, {});
    PresetDirectory pack(PackInfo::Pack, "BANK A");
    PresetDirectory user(PackInfo::User, {});

    // The constructor chosen sets the kind. An index and name give ArchiveEntry, a file gives
    // FactoryFile, MakeUserPreset gives UserFile, and a ValueTree gives Default.
    Preset archived(7, "LEAD", &pack, { "BANK A" }, { "lead" });
    Preset onDisk(juce::File("/factory/BANK A/PAD.sprxs"), "PAD", &pack, { "BANK A" }, {});
    std::unique_ptr<Preset> mine(Preset::MakeUserPreset(juce::File("/u/My Lead.sprxs"), "MY LEAD", &user, { "keys" }));
    Preset defaultPreset(juce::ValueTree("Parameters"), &all);

    const struct
    {
        const Preset* preset;
        int kind;
        int index;
        std::vector<juce::String> folderNames;
    } cases[] = {
        { &archived, Preset::ArchiveEntry, 7, { "ALL", "BANK A" } },
        { &onDisk, Preset::FactoryFile, -1, { "ALL", "BANK A" } },
        { mine.get(), Preset::UserFile, -1, { "ALL", "USER" } },
        { &defaultPreset, Preset::Default, -1, { "ALL" } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.preset->kind, c.kind) << c.preset->name;
        // Only archive entries keep an index; every other kind has -1.
        EXPECT_EQ(c.preset->archiveEntryIndex, c.index) << c.preset->name;
        EXPECT_EQ(c.preset->folderNames, c.folderNames) << c.preset->name;
        EXPECT_EQ(c.preset->objectType, PresetObject::PresetType);
    }
    EXPECT_TRUE(mine->isUser());
    EXPECT_TRUE(defaultPreset.isDefault());
    EXPECT_EQ(onDisk.file.getFileName(), "PAD.sprxs");

    // Every preset but DEFAULT joins its folder's list, and leaves it when deleted.
    EXPECT_EQ(pack.presets, (std::vector<PresetObject*> { &archived, &onDisk }));
    // The user preset registers itself with its folder, while DEFAULT is not added to ALL's list.
    EXPECT_EQ(user.presetCount(), 1);
    EXPECT_TRUE(all.presets.empty());
    // Deleting the user preset removes it from its folder's list, leaving a count of zero.
    mine.reset();
    EXPECT_EQ(user.presetCount(), 0);
}

TEST(Preset, FavouriteFlagAddsAndRemovesTheFavouritesFolderName)
{
    PresetDirectory pack(PackInfo::Pack, "BANK A");
    Preset preset("PIANO", &pack, { "BANK A" }, {});

    // Marking twice appends FAVOURITES twice, but a single unmark removes both copies.
    preset.setIsFavorite(true);
    preset.setIsFavorite(true);
    EXPECT_TRUE(preset.favourite);
    EXPECT_EQ(preset.folderNames, (std::vector<juce::String> { "ALL", "BANK A", "FAVOURITES", "FAVOURITES" }));

    preset.setIsFavorite(false);
    EXPECT_FALSE(preset.favourite);
    EXPECT_EQ(preset.folderNames, (std::vector<juce::String> { "ALL", "BANK A" }));
}

// Two presets are equal only when both their name and their folder match.
TEST(Preset, EqualWhenNameAndFolderAreEqual)
{
    PresetDirectory bankA(PackInfo::Pack, "BANK A");
    PresetDirectory bankB(PackInfo::Pack, "BANK B");
    Preset first("PIANO", &bankA, { "BANK A" }, {});
    Preset sameFolder("PIANO", &bankA, { "BANK A" }, {});
    Preset otherFolder("PIANO", &bankB, { "BANK B" }, {});
    Preset otherName("PIANA", &bankA, { "BANK A" }, {});

    EXPECT_TRUE(first == sameFolder);
    EXPECT_FALSE(first == otherFolder);
    EXPECT_FALSE(first == otherName);
}

TEST(Preset, CategoriesAreReReadOnlyFromFiles)
{
    TemporaryHome home;
    const juce::File file = juce::File(home.folder().string()).getChildFile("Pad.sprxs");
    // The file stores the category as "Pads", while the expected result after re-reading is
    // "pads".
    ASSERT_TRUE(file.replaceWithText("<plist version=\"1.0\"><dict><key>Categories</key>"
                                     "<array><string>Pads</string></array></dict></plist>"));
    PresetDirectory pack(PackInfo::Pack, "BANK A");
    PresetDirectory all(PackInfo::All, {});
    PresetParser parser;

    Preset fromFile(file, "PAD", &pack, { "BANK A" }, { "old" });
    Preset archived(3, "LEAD", &pack, { "BANK A" }, { "lead" });
    Preset defaultPreset(juce::ValueTree("Parameters"), &all);
    defaultPreset.categories = { "stale" };
    Preset missing(file.getSiblingFile("Gone.sprxs"), "GONE", &pack, { "BANK A" }, { "old" });

    // A file preset re-reads its file. An archive preset keeps the categories it was given,
    // DEFAULT is cleared, and a preset whose file is missing ends with none.
    for (Preset* p : { &fromFile, &archived, &defaultPreset, &missing })
        p->checkCategories(&parser);

    EXPECT_EQ(fromFile.categories, (std::vector<juce::String> { "pads" }));
    EXPECT_EQ(archived.categories, (std::vector<juce::String> { "lead" }));
    EXPECT_TRUE(defaultPreset.categories.empty());
    EXPECT_TRUE(missing.categories.empty());
}

TEST(PresetDirectory, FixedFoldersPacksAndTheirOrder)
{
    // The name passed for the ALL folder is not used, as the expected list shows ALL.
    PresetDirectory all(PackInfo::All, "ignored");
    PresetDirectory user(PackInfo::User, {});
    PresetDirectory favourites(PackInfo::Favourites, {});
    PresetDirectory zebra(PackInfo::Pack, "ZEBRA");
    PresetDirectory alpha(PackInfo::Pack, "ALPHA");
    PresetDirectory makerB(PackInfo::Pack, "BANK B");
    PresetDirectory makerA(PackInfo::Pack, "BANK A");
    makerA.packInfo.isMakerPack = true;
    makerB.packInfo.isMakerPack = true;

    std::vector<PresetDirectory*> folders { &zebra, &makerB, &favourites, &alpha, &user, &makerA, &all };
    // The fixed folders come in the order ALL, USER, FAVOURITES. Maker packs follow by name, then
    // the other packs by name, whatever the input order.
    std::sort(folders.begin(), folders.end(), PresetDirectory::compareDirectories);

    const std::vector<juce::String> expected { "ALL", "USER", "FAVOURITES", "BANK A", "BANK B", "ALPHA", "ZEBRA" };
    EXPECT_EQ(namesOf(folders), expected);
    EXPECT_EQ(all.objectType, PresetObject::DirectoryType);
}

TEST(PresetDirectory, APackFolderOnDiskIsNamedInUpperCase)
{
    // A folder built from a path takes its upper-cased file name as its name, while its file keeps
    // the original case.
    PresetDirectory pack(juce::File("/factory/Presets/Analog Pads"));
    EXPECT_EQ(pack.name, "ANALOG PADS");
    EXPECT_EQ(pack.packInfo.kind, PackInfo::Pack);
    EXPECT_EQ(pack.file.getFileName(), "Analog Pads");
    EXPECT_EQ(pack.objectType, PresetObject::DirectoryType);
}
