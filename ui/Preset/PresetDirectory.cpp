/*
 * Builds the preset browser's folder objects and gives them their display order. The ALL, USER and
 * FAVOURITES folders take constant names from fixedName, while a pack takes its name from the
 * caller or from the upper-cased name of its disk folder. operator< sorts by kind, then maker
 * packs first, then name, and compareDirectories applies that order to pointers so folder lists
 * can be sorted.
 */
#include "ui/Preset/PresetDirectory.h"

#include <algorithm>

namespace
{
juce::String fixedName(PackInfo::DirectoryType kind, const juce::String& packName)
{
    switch (kind)
    {
        case PackInfo::All: return "ALL";
        case PackInfo::User: return "USER";
        case PackInfo::Favourites: return "FAVOURITES";
        case PackInfo::Pack: break;
    }
    return packName;
}
} // namespace

PresetDirectory::PresetDirectory(PackInfo::DirectoryType kind, juce::String packName)
    : PresetObject(fixedName(kind, packName))
{
    objectType = DirectoryType;
    packInfo.kind = kind;
}

PresetDirectory::PresetDirectory(juce::File folder) : PresetObject(folder.getFileName().toUpperCase())
{
    objectType = DirectoryType;
    file = folder;
    packInfo.kind = PackInfo::Pack;
}

PresetDirectory::~PresetDirectory() = default;

bool PresetDirectory::operator<(const PresetDirectory& other) const
{
    if (packInfo.kind != other.packInfo.kind)
        return packInfo.kind < other.packInfo.kind;
    // Within one kind, a maker pack sorts first: this returns true only when this folder is the
    // maker pack and the other is not.
    if (packInfo.isMakerPack != other.packInfo.isMakerPack)
        return packInfo.isMakerPack;
    return name < other.name;
}

bool PresetDirectory::compareDirectories(PresetDirectory* a, PresetDirectory* b)
{
    return *a < *b;
}

int PresetDirectory::presetCount()
{
    // Null places are erased before counting, so the count covers only live presets.
    presets.erase(std::remove(presets.begin(), presets.end(), nullptr), presets.end());
    return (int) presets.size();
}
