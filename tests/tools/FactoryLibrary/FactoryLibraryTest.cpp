/*
 * Tests the library build on small packs made in memory. parsePreset turns source text into a
 * FactoryPresetSource, validate names the faults of a list of packs, and writeArchive writes them
 * as a zip. preset and pack build the inputs, goodLibrary gives two valid packs (one of them the
 * maker's), and entriesOf reads a written archive back in its stored entry order. The archive is
 * then read back through PresetParser, so its layout, pack information, images and parameter
 * values are checked as a reader of presets sees them.
 */
#include "tools/FactoryLibrary/FactoryLibrary.h"

#include "ui/Preset/PresetParser.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The name also serves as the file name in error messages. A parse error fails the calling test,
// but the parsed source is still returned.
FactoryPresetSource preset(const juce::String& name, const juce::String& text)
{
    juce::StringArray errors;
    FactoryPresetSource source = FactoryLibrary::parsePreset(name, text, name, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.joinIntoString("\n");
    return source;
}

// Every pack gets the four texts and colours that validate accepts, so a test can break one key at
// a time; maker adds the maker-pack entry after the others.
FactoryPackSource pack(const juce::String& folder, std::vector<FactoryPresetSource> presets, bool maker = false)
{
    FactoryPackSource source;
    source.folder = folder;
    source.origin = folder;
    // The order of entries matters: a test erases index 2 to remove PackDescription_desktop.
    source.info = { { "PackName", folder },
                    { "PackDescription", "Short words on " + folder },
                    { "PackDescription_desktop", "Longer words on " + folder },
                    { "WebURL", "https://www.krelix.com/packs/" + folder.toLowerCase() },
                    { "Colours", "102030 a0b0c0" } };
    if (maker)
        source.info.emplace_back("KrelixPack", "yes");
    source.presets = std::move(presets);
    return source;
}

std::vector<FactoryPackSource> goodLibrary()
{
    // Warm Keys sets LFO 1's destination by name, with a trailing comment, and the archive test
    // reads it back as an index. The keys it leaves out are used to check defaults.
    return { pack("Core", { preset("Warm Keys", "Categories = Keys, pads\nAlgorithm = 4\nOperator2Coarse = 3\n"
                                                "Lfo1Destination1 = FilterCutoff # by name\nLfo1Amount1 = -20\n"),
                            preset("Deep Bass", "Categories = bass\nOctave = -1\nFilterCutoff = 800\n") },
                 true),
             pack("Extra", { preset("Glass Bell", "Categories = keys\nOperator1Coarse = 0\n") }) };
}

struct ZipEntry
{
    juce::String name;
    juce::MemoryBlock bytes;
};

// Entries come back in stored order; an entry whose stream cannot be opened keeps empty bytes.
std::vector<ZipEntry> entriesOf(const juce::MemoryBlock& archive)
{
    // With false, the stream reads the block without copying it, so archive must outlive stream
    // and zip.
    juce::MemoryInputStream stream(archive, false);
    juce::ZipFile zip(stream);
    std::vector<ZipEntry> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        ZipEntry entry { zip.getEntry(i)->filename, {} };
        if (std::unique_ptr<juce::InputStream> in { zip.createStreamForEntry(i) })
            in->readIntoMemoryBlock(entry.bytes);
        entries.push_back(std::move(entry));
    }
    return entries;
}
// Drawing the pack images uses the framework's typeface cache, which only its runtime releases.
class FactoryLibraryBuild : public ::testing::Test
{
protected:
    // Constructed before and destroyed after each test, so each test runs inside a JUCE GUI
    // runtime.
    juce::ScopedJuceInitialiser_GUI runtime;
};
} // namespace

TEST_F(FactoryLibraryBuild, EveryFaultOfASourceIsNamedAndNothingIsWritten)
{
    struct Case
    {
        const char* what;
        std::vector<FactoryPackSource> packs;
        const char* message;
    };
    // Each case holds exactly one fault in an otherwise valid source, so exactly one error is
    // expected for each.
    const std::vector<Case> cases {
        { "a name taken twice, whatever its case",
          { pack("A", { preset("Twin", "Categories = keys\n") }), pack("B", { preset("TWIN", "Categories = bass\n") }) },
          "is taken by" },
        { "a slash in a name", { pack("A", { preset("Bass/Lead", "Categories = bass\n") }) }, "slash or a double quote" },
        { "a double quote in a name", { pack("A", { preset("The \"One\"", "Categories = bass\n") }) },
          "slash or a double quote" },
        { "an unknown key", { pack("A", { preset("P", "Categories = bass\nAlgorythm = 3\n") }) },
          "unknown parameter Algorythm" },
        { "a display-only entry", { pack("A", { preset("P", "Categories = bass\nPeak = 0\n") }) },
          "unknown parameter Peak" },
        { "above the range", { pack("A", { preset("P", "Categories = bass\nAlgorithm = 11\n") }) }, "lies outside" },
        { "below the range", { pack("A", { preset("P", "Categories = bass\nOperator2Volume = -91\n") }) },
          "lies outside" },
        { "a fraction of a list index", { pack("A", { preset("P", "Categories = bass\nOperator1Coarse = 2.5\n") }) },
          "not a whole number" },
        { "no number at all", { pack("A", { preset("P", "Categories = bass\nDrive = loud\n") }) }, "is no number" },
        { "a destination the selector lacks",
          { pack("A", { preset("P", "Categories = bass\nLfo2Destination1 = Lfo1FreeRate\n") }) },
          "names no destination" },
        { "a key given twice", { pack("A", { preset("P", "Categories = bass\nDrive = 3\nDrive = 4\n") }) },
          "given twice" },
        { "a category of no list", { pack("A", { preset("P", "Categories = bass, strings\n") }) },
          "unknown category strings" },
        { "no category", { pack("A", { preset("P", "Drive = 3\n") }) }, "no category" },
    };
    FactoryLibrary library;
    for (const Case& c : cases)
    {
        // One line is expected per fault, with the case's message somewhere in that line.
        const juce::StringArray errors = library.validate(c.packs);
        EXPECT_EQ(errors.size(), 1) << c.what << "\n" << errors.joinIntoString("\n");
        EXPECT_TRUE(errors.joinIntoString("\n").contains(c.message)) << c.what << "\n" << errors.joinIntoString("\n");

        juce::MemoryOutputStream out;
        juce::StringArray writeErrors;
        // Writing must fail and leave the stream empty, so a faulty source never produces a
        // partial archive.
        EXPECT_FALSE(library.writeArchive(c.packs, out, writeErrors)) << c.what;
        EXPECT_EQ(out.getDataSize(), 0u) << c.what;
    }
}

TEST_F(FactoryLibraryBuild, PackInformationNeedsItsFourTextsAndColoursAndNoOtherKeys)
{
    FactoryLibrary library;
    std::vector<FactoryPackSource> packs = goodLibrary();
    EXPECT_TRUE(library.validate(packs).isEmpty()) << library.validate(packs).joinIntoString("\n");

    packs[0].info.erase(packs[0].info.begin() + 2); // PackDescription_desktop
    // Pack information rejects keys outside its set as well as missing keys, and both faults come
    // out of one validate call.
    packs[1].info.emplace_back("PackAuthor", "someone");
    const juce::String errors = library.validate(packs).joinIntoString("\n");
    EXPECT_TRUE(errors.contains("lacks PackDescription_desktop")) << errors;
    EXPECT_TRUE(errors.contains("unknown pack information key PackAuthor")) << errors;
}

TEST_F(FactoryLibraryBuild, SourceLinesThatAreNoKeyAndValueAreErrors)
{
    juce::StringArray errors;
    // Only the fourth source line lacks "=". The comment line and blank line are skipped, spaces
    // around the categories are trimmed, and "# why" is cut from Drive's value.
    const FactoryPresetSource source = FactoryLibrary::parsePreset(
        "P", "# a comment line\n\nCategories = bass , keys\nAlgorithm 3\nDrive = 6 # why\n", "P.preset", errors);
    ASSERT_EQ(errors.size(), 1);
    // Errors give the file name passed as the third argument and the one-based line of the source.
    EXPECT_EQ(errors[0], "P.preset:4: not a \"Key = value\" line");
    EXPECT_EQ(source.categories, juce::StringArray({ "bass", "keys" }));
    // The faulty line adds no value, and Categories is held apart from the values, so Drive is the
    // only value left.
    ASSERT_EQ(source.values.size(), 1u);
    EXPECT_EQ(source.values[0].first, "Drive");
    EXPECT_EQ(source.values[0].second, "6");
}

TEST_F(FactoryLibraryBuild, TheArchiveHasTheFactoryLayoutAndReadsBackThroughThePresetReader)
{
    FactoryLibrary library;
    juce::MemoryOutputStream out;
    juce::StringArray errors;
    ASSERT_TRUE(library.writeArchive(goodLibrary(), out, errors)) << errors.joinIntoString("\n");
    const std::vector<ZipEntry> entries = entriesOf(out.getMemoryBlock());

    std::vector<juce::String> names;
    for (const ZipEntry& e : entries)
        names.push_back(e.name);
    // Each directory entry comes before its contents, and packs and presets keep their source
    // order rather than being sorted: Warm Keys comes before Deep Bass.
    const std::vector<juce::String> expected { "Presets/",
                                               "Presets/Core/",
                                               "Presets/Core/packInfo.plist",
                                               "Presets/Core/packImage.png",
                                               "Presets/Core/Warm Keys.sprxs",
                                               "Presets/Core/Deep Bass.sprxs",
                                               "Presets/Extra/",
                                               "Presets/Extra/packInfo.plist",
                                               "Presets/Extra/packImage.png",
                                               "Presets/Extra/Glass Bell.sprxs" };
    EXPECT_EQ(names, expected);

    PresetParser parser;
    const auto document = [](const ZipEntry& e)
    { return PresetParser::documentFromText(PresetParser::textFromBytes(e.bytes.getData(), e.bytes.getSize())); };

    // The indexes follow the expected list: 2 and 7 are the packInfo.plist entries, 3 and 8 the
    // images, and 4 is Warm Keys.
    const PackInfo core = parser.packInfoFromPlist(document(entries[2]).get());
    EXPECT_TRUE(core.isMakerPack);
    EXPECT_EQ(core.name, "Core");
    // The plist carries the longer desktop description, not the short one.
    EXPECT_EQ(core.description, "Longer words on Core");
    EXPECT_EQ(core.webLink.toString(false), "https://www.krelix.com/packs/core");
    EXPECT_FALSE(parser.packInfoFromPlist(document(entries[7]).get()).isMakerPack);

    const juce::Image image = juce::ImageFileFormat::loadFrom(entries[3].bytes.getData(), entries[3].bytes.getSize());
    ASSERT_TRUE(image.isValid());
    // The pack image is drawn at 256 by 256 pixels.
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(image.getHeight(), 256);
    // Each pack gets its own picture.
    EXPECT_NE(entries[3].bytes, entries[8].bytes);

    const auto warmKeys = document(entries[4]);
    EXPECT_EQ(parser.categoriesFromPreset(warmKeys.get()), (std::vector<juce::String> { "keys", "pads" }));
    // treeFor with an empty source gives the defaults that the parsed preset is laid over.
    const juce::ValueTree defaults = library.treeFor({});
    const juce::ValueTree read = parser.valueTreeFromPreset(defaults, warmKeys.get(), &library.getParameters()).tree;
    const auto valueOf = [&read](const char* name) { return (double) read.getChildWithProperty("id", name)["value"]; };
    EXPECT_EQ(valueOf("Algorithm"), 4.0);
    EXPECT_EQ(valueOf("Operator2Coarse"), 3.0);
    EXPECT_EQ(valueOf("Lfo1Amount1"), -20.0);
    EXPECT_EQ(valueOf("Lfo1Destination1"), 33.0); // "FilterCutoff" in LFO 1's list
    // What a source leaves out keeps its default.
    EXPECT_EQ(valueOf("Operator2Volume"), -12.0);
    EXPECT_EQ(valueOf("ModWheelDestination1"), 2.0);
}

TEST_F(FactoryLibraryBuild, TheArchiveIsTheSameOnEveryBuild)
{
    FactoryLibrary library;
    juce::MemoryOutputStream first, second;
    juce::StringArray errors;
    ASSERT_TRUE(library.writeArchive(goodLibrary(), first, errors));
    ASSERT_TRUE(library.writeArchive(goodLibrary(), second, errors));
    // Two builds from equal sources must give byte-identical archives, zip headers and drawn
    // images included.
    EXPECT_EQ(first.getMemoryBlock(), second.getMemoryBlock());
}
