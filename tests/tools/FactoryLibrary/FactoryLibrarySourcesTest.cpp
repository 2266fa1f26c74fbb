/*
 * Checks the preset library in two forms: the source text in the repository, read through
 * FactoryLibrary::readSources and checked with validate, and the archive embedded in the plug-in,
 * loaded through the preset-library fixture. The source tests count packs, maker packs, presets
 * per pack and categories, then compare every pair of presets parameter by parameter on a
 * normalised scale. The embedded test checks the order of the folders, each pack's information and
 * image, the number of presets and the start-up preset. readLibrary and normalisedValues are
 * shared helpers, and each test builds its own FactoryLibrary.
 */
#include "tools/FactoryLibrary/FactoryLibrary.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"
#include "ui/Binaries/FactoryPresets.h"
#include "ui/Preset/PresetLibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

// The library as the repository holds it, and as the plug-in embeds it.
namespace
{
// The folder named by the SPRAX_PRESET_SOURCE_DIR definition; every test in this file that reads
// sources reads them from here.
const juce::File sourceFolder { SPRAX_PRESET_SOURCE_DIR };

// A read error is recorded as a non-fatal failure, so the test still goes on with whatever packs
// could be read.
std::vector<FactoryPackSource> readLibrary()
{
    juce::StringArray errors;
    std::vector<FactoryPackSource> packs = FactoryLibrary::readSources(sourceFolder, errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.joinIntoString("\n");
    return packs;
}

// Each DSP parameter's value as a share of its range, in list order, measured along its value curve
// where it has one (times and frequencies are heard in ratios, not in differences).
std::vector<float> normalisedValues(const FactoryLibrary& library, const FactoryPresetSource& preset)
{
    // Built once per preset; every DSP parameter is then looked up in it by name.
    const juce::ValueTree tree = library.treeFor(preset);
    std::vector<float> values;
    for (const Parameter* parameter : library.getParameters().getDSPParameters())
    {
        const float value = (float) tree.getChildWithProperty("id", juce::String(parameter->name))["value"];
        float share = value;
        // inverseValueCurve maps the value in place onto its curve's share. Without a curve the
        // share is linear: on a -24 to 24 range, a value of 0 gives (0 + 24) / 48 = 0.5.
        if (parameter->inverseValueCurve != nullptr)
            parameter->inverseValueCurve(parameter->minimum, parameter->maximum, &share, 1);
        else
            share = (value - parameter->minimum) / (parameter->maximum - parameter->minimum);
        // There is one share per DSP parameter, in getDSPParameters order, so the vectors of
        // different presets line up index by index, and also with wholeValued below.
        values.push_back(share);
    }
    return values;
}
} // namespace

TEST(FactoryLibrarySources, TenPacksThreeOfThemTheMakersEachWithAtLeastTwelvePresetsCoveringEveryCategory)
{
    const std::vector<FactoryPackSource> packs = readLibrary();
    FactoryLibrary library;
    // The second call to validate runs only when the first one reports errors, and only to print
    // them.
    EXPECT_TRUE(library.validate(packs).isEmpty()) << library.validate(packs).joinIntoString("\n");

    // A wrong pack count ends the test before the per-pack and total counts are checked.
    ASSERT_EQ(packs.size(), 10u);
    int makerPacks = 0;
    std::set<juce::String> categories;
    bool hasStartUpPreset = false;
    for (const FactoryPackSource& pack : packs)
    {
        // A pack counts as the maker's only when its maker-pack entry reads exactly "yes".
        makerPacks += pack.getInfo("KrelixPack") == "yes" ? 1 : 0;
        EXPECT_GE(pack.presets.size(), 12u) << pack.folder;
        // The pack's name must equal its folder name, case included.
        EXPECT_EQ(pack.getInfo("PackName"), pack.folder);
        for (const FactoryPresetSource& preset : pack.presets)
        {
            for (const juce::String& category : preset.categories)
                categories.insert(category.toLowerCase());
            // The match is exact, case included; the embedded test loads this same preset at
            // start-up.
            hasStartUpPreset = hasStartUpPreset || preset.name == "Rerovez Evuvo";
        }
    }
    EXPECT_EQ(makerPacks, 3);
    EXPECT_EQ(categories.size(), 10u);
    EXPECT_TRUE(hasStartUpPreset);
}

TEST(FactoryLibrarySources, NoTwoPresetsAreNearCopies)
{
    // Two presets are near copies when fewer than three parameters differ: a whole-valued one
    // (ratio, algorithm, switch, destination) by any step, any other by 5 % of its range.
    constexpr float meaningfulShare = 0.05f;
    constexpr int fewestDifferences = 3;
    FactoryLibrary library;
    // These are pointers into packs, which is filled once and then left unchanged, so the pointers
    // stay valid for the comparisons.
    std::vector<const FactoryPresetSource*> presets;
    const std::vector<FactoryPackSource> packs = readLibrary();
    for (const FactoryPackSource& pack : packs)
        for (const FactoryPresetSource& preset : pack.presets)
            presets.push_back(&preset);

    // Index i here is index i of every vector from normalisedValues, because both walk
    // getDSPParameters in the same order.
    std::vector<bool> wholeValued;
    for (const Parameter* parameter : library.getParameters().getDSPParameters())
        wholeValued.push_back(parameter->unit == UnitInteger || parameter->unit == UnitOnOff);
    std::vector<std::vector<float>> vectors;
    for (const FactoryPresetSource* preset : presets)
        vectors.push_back(normalisedValues(library, *preset));

    // Starts far above any real count, so the first pair sets it. It is only printed; the pass or
    // fail comes from each pair's own check.
    int closest = 1 << 30;
    // Each unordered pair is compared once: n presets give n(n-1)/2 pairs, so 120 presets give
    // 7140.
    for (size_t a = 0; a < vectors.size(); ++a)
        for (size_t b = a + 1; b < vectors.size(); ++b)
        {
            int differences = 0;
            for (size_t i = 0; i < vectors[a].size(); ++i)
            {
                const float apart = std::abs(vectors[a][i] - vectors[b][i]);
                // A whole-valued parameter counts when its shares differ at all; on a 0 to 1
                // switch, 0 against 1 is 1.0 apart. Any other parameter counts only beyond 5 % of
                // its range: shares of 0.50 and 0.54 are 0.04 apart and do not count.
                differences += (wholeValued[i] ? apart > 0.0f : apart > meaningfulShare) ? 1 : 0;
            }
            closest = std::min(closest, differences);
            EXPECT_GE(differences, fewestDifferences) << presets[a]->name << " and " << presets[b]->name;
        }
    std::cout << "presets: " << presets.size() << ", fewest parameters apart: " << closest << "\n";
}

// The fixture provides the processor, archive and library members; the test fills archive and
// library itself.
class EmbeddedFactoryLibrary : public PresetLibraryTest
{
};

TEST_F(EmbeddedFactoryLibrary, LoadsAsTheInstrumentLoadsItWithTheMakersPacksFirstAndTheStartUpPresetLoaded)
{
    // With an empty embedded archive there is nothing to load, so the test stops here.
    ASSERT_GT(FactoryPresets::getSize(), 0u);
    archive = juce::MemoryBlock(FactoryPresets::getData(), FactoryPresets::getSize());
    // Loads the embedded archive into the fixture's processor, naming the start-up preset to load.
    library = makeLibrary(*processor, archive, "Rerovez Evuvo");

    const std::vector<FactoryPackSource> packs = readLibrary();
    std::vector<juce::String> makers, others;
    size_t presetCount = 0;
    for (const FactoryPackSource& pack : packs)
    {
        (pack.getInfo("KrelixPack") == "yes" ? makers : others).push_back(pack.folder.toUpperCase());
        presetCount += pack.presets.size();
    }
    // Expected order: the three fixed folders first, then the maker's packs sorted by name, then
    // the other packs sorted by name.
    std::sort(makers.begin(), makers.end());
    std::sort(others.begin(), others.end());
    std::vector<juce::String> expected { "ALL", "USER", "FAVOURITES" };
    expected.insert(expected.end(), makers.begin(), makers.end());
    expected.insert(expected.end(), others.begin(), others.end());

    std::vector<juce::String> folders;
    for (const PresetDirectory* folder : library->getDirectories())
    {
        folders.push_back(folder->name);
        // Only pack folders carry information and an image; the fixed folders have their name
        // recorded and are then skipped.
        if (folder->packInfo.kind != PackInfo::Pack)
            continue;
        EXPECT_TRUE(folder->image.isValid()) << folder->name;
        EXPECT_EQ(folder->packInfo.name.toUpperCase(), folder->name);
        EXPECT_TRUE(folder->packInfo.description.isNotEmpty()) << folder->name;
        // toString(false) leaves out URL parameters; only the https scheme is checked.
        EXPECT_TRUE(folder->packInfo.webLink.toString(false).startsWith("https://")) << folder->name;
    }
    EXPECT_EQ(folders, expected);

    // The DEFAULT preset, then every factory preset, each with its categories.
    ASSERT_EQ(library->getPresets().size(), presetCount + 1);
    // DEFAULT is the one preset that comes from no source, so only the other presets must have
    // categories.
    for (const Preset* preset : library->getPresets())
    {
        if (preset->name != "DEFAULT")
        {
            EXPECT_FALSE(preset->categories.empty()) << preset->name;
        }
    }

    // The loaded name is reported in upper case, unlike the name in the source.
    EXPECT_EQ(library->getLoadedPresetName(), "REROVEZ EVUVO");
    EXPECT_FALSE(library->isModified());
    // The processor's own state must hold the start-up preset's Algorithm value, which shows the
    // load reached the processor and not just the library.
    EXPECT_EQ((int) processor->getCurrentTreeState().getChildWithProperty("id", "Algorithm")["value"], 7);
}
