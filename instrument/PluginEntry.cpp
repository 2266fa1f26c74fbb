/*
 * Builds the instrument: an FM kernel, a preset parser and a preset library over the built-in
 * factory presets, all handed to a new SpraxProcessor with the instrument's stereo bus layout.
 */
#include "instrument/PluginEntry.h"

#include "instrument/dsp/FmDSPKernel.h"
#include "instrument/SpraxProcessor.h"
#include "ui/Binaries/FactoryPresets.h"
#include "ui/Preset/PresetManager.h"
#include "ui/Preset/PresetParser.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* kernel = new FmDSPKernel();
    auto* parser = new PresetParser();
    auto* library = new PresetManager(
        "sprxs", PresetManager::PresetsBinData { FactoryPresets::getData(), FactoryPresets::getSize() },
        "Rerovez Evuvo", parser);
    return new SpraxProcessor(kernel, "krlxsprax", library, SpraxProcessor::busesProperties());
}
