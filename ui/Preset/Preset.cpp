/*
 * Builds presets and answers sorting, equality, favourite and category queries. Constructors given
 * a folder append the preset to the folder's presets list, except DEFAULT's, and the destructor
 * erases it again. Folder names start with "ALL", and favouriting adds or removes "FAVOURITES"
 * after it. Categories come from the archive data held at construction or are parsed from the
 * preset's file.
 */
#include "ui/Preset/Preset.h"

#include "ui/Preset/PresetDirectory.h"
#include "ui/Preset/PresetParser.h"

#include <algorithm>

namespace
{
const char* const allFolderName = "ALL";
const char* const favouritesFolderName = "FAVOURITES";

std::vector<juce::String> withAllFirst(std::vector<juce::String> names)
{
    names.insert(names.begin(), allFolderName);
    return names;
}
} // namespace

Preset::Preset(juce::String presetName, PresetDirectory* presetFolder, std::vector<juce::String> names,
               std::vector<juce::String> presetCategories)
    : PresetObject(std::move(presetName)),
      folder(presetFolder),
      folderNames(withAllFirst(std::move(names))),
      categories(std::move(presetCategories))
{
    if (folder != nullptr)
        folder->presets.push_back(this);
}

Preset::Preset(int entryIndex, juce::String presetName, PresetDirectory* presetFolder, std::vector<juce::String> names,
               std::vector<juce::String> presetCategories)
    : Preset(std::move(presetName), presetFolder, std::move(names), std::move(presetCategories))
{
    // The delegating constructors set kind after the shared one, which leaves it at Default.
    kind = ArchiveEntry;
    archiveEntryIndex = entryIndex;
}

Preset::Preset(juce::File presetFile, juce::String presetName, PresetDirectory* presetFolder,
               std::vector<juce::String> names, std::vector<juce::String> presetCategories)
    : Preset(std::move(presetName), presetFolder, std::move(names), std::move(presetCategories))
{
    kind = FactoryFile;
    file = presetFile;
}

Preset::Preset(juce::ValueTree, PresetDirectory* presetFolder)
    : PresetObject("DEFAULT"), folder(presetFolder), folderNames { allFolderName }
{
}

Preset::~Preset()
{
    // Erasing by value also covers the DEFAULT preset, which was never added; nothing is removed
    // then.
    if (folder != nullptr)
        folder->presets.erase(std::remove(folder->presets.begin(), folder->presets.end(), this),
                              folder->presets.end());
}

Preset* Preset::MakeUserPreset(juce::File presetFile, juce::String presetName, PresetDirectory* presetFolder,
                               std::vector<juce::String> presetCategories)
{
    // {"USER"} becomes {"ALL", "USER"}. The file constructor has set FactoryFile, so kind is
    // overwritten here.
    auto* preset = new Preset(presetFile, std::move(presetName), presetFolder, { "USER" }, std::move(presetCategories));
    preset->kind = UserFile;
    return preset;
}

bool Preset::operator<(const Preset& other) const
{
    if (isDefault() != other.isDefault())
        return isDefault();
    return name < other.name;
}

bool Preset::operator==(const Preset& other) const
{
    // A preset without a folder compares as if its folder's name were empty, so two folderless
    // presets of the same name are equal.
    const juce::String ownFolder = folder != nullptr ? folder->name : juce::String();
    const juce::String otherFolder = other.folder != nullptr ? other.folder->name : juce::String();
    return name == other.name && ownFolder == otherFolder;
}

bool Preset::comparePresets(Preset* a, Preset* b)
{
    return *a < *b;
}

void Preset::setIsFavorite(bool isFavourite)
{
    favourite = isFavourite;
    // Setting true twice adds FAVOURITES twice; setting false removes every copy.
    if (isFavourite)
        folderNames.push_back(favouritesFolderName);
    else
        folderNames.erase(std::remove(folderNames.begin(), folderNames.end(), juce::String(favouritesFolderName)),
                          folderNames.end());
}

std::vector<juce::String> Preset::readCategories(PresetParser& parser) const
{
    if (kind == ArchiveEntry)
        return categories;
    // A default-constructed File means the preset has no file, so there are no categories to read.
    if (file == juce::File())
        return {};
    const auto document = PresetParser::documentFromFile(file);
    return parser.categoriesFromPreset(document.get());
}

void Preset::checkCategories(PresetParser* parser)
{
    if (parser != nullptr)
        categories = readCategories(*parser);
}
