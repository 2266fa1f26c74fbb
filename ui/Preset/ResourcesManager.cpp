/*
 * Builds the user and factory preset folder paths by walking fixed steps from a platform root,
 * creating each missing folder on the way.
 */
#include "ui/Preset/ResourcesManager.h"

namespace
{
const char* const makerFolder = "KRELIX";
const char* const productFolder = "KRELIX Sprax";

juce::File factoryRoot()
{
#if JUCE_MAC
    return juce::File("/Library");
#else
    // There is no system-wide "/Library" here; installed factory content goes with the other
    // shared application data.
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
#endif
}
} // namespace

juce::File ResourcesManager::walk(juce::File folder, const juce::StringArray& steps)
{
    for (const juce::String& step : steps)
    {
        // Skipping empty steps means an empty sub-folder returns the product folder itself.
        if (step.isEmpty())
            continue;
        folder = folder.getChildFile(step);
        // The first folder that neither exists nor can be created ends the walk with an empty
        // File.
        if (!checkDirectory(folder))
            return {};
    }
    return folder;
}

juce::File ResourcesManager::getUserDirectory(juce::String subFolder)
{
    return walk(juce::File::getSpecialLocation(juce::File::userDocumentsDirectory),
                { makerFolder, productFolder, subFolder });
}

juce::File ResourcesManager::getResourcesDirectory(juce::String subFolder)
{
    return walk(factoryRoot(), { "Audio", "Presets", makerFolder, productFolder, subFolder });
}

bool ResourcesManager::checkDirectory(juce::File folder)
{
    if (folder.exists())
        return true;
    // The framework's createDirectory also creates missing parent folders.
    return folder.createDirectory().wasOk();
}
