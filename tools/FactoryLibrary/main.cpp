#include "tools/FactoryLibrary/FactoryLibrary.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Build step: checks the preset sources and writes the factory archive that the plug-in embeds.
//   sprax_factory_library <preset source folder> <archive to write>
int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: sprax_factory_library <preset source folder> <archive>\n";
        return 2;
    }
    const juce::File sources = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const juce::File archive = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);

    // The pack images are drawn with the framework's graphics, whose caches its runtime owns.
    const juce::ScopedJuceInitialiser_GUI runtime;
    juce::StringArray errors;
    const std::vector<FactoryPackSource> packs = FactoryLibrary::readSources(sources, errors);
    FactoryLibrary library;
    juce::MemoryOutputStream bytes;
    if (errors.isEmpty())
        library.writeArchive(packs, bytes, errors);
    if (!errors.isEmpty())
    {
        for (const juce::String& error : errors)
            std::cerr << error << "\n";
        return 1;
    }

    // Written whole under a temporary name, so a failed step never leaves a half archive behind
    // for the embedding step to pick up.
    archive.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary(archive);
    if (!temporary.getFile().replaceWithData(bytes.getData(), bytes.getDataSize())
        || !temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << archive.getFullPathName() << ": cannot be written\n";
        return 1;
    }
    size_t presetCount = 0;
    for (const FactoryPackSource& pack : packs)
        presetCount += pack.presets.size();
    std::cout << "factory library: " << packs.size() << " packs, " << presetCount << " presets, "
              << bytes.getDataSize() << " bytes\n";
    return 0;
}
