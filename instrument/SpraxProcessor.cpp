#include "instrument/SpraxProcessor.h"

#include "dsp/Instrument/InstrumentDSPKernel.h"

SpraxProcessor::SpraxProcessor(InstrumentDSPKernel* kernel, std::string productText, PresetManager* presetManager,
                               const juce::AudioProcessor::BusesProperties& buses)
    : InstrumentProcessor(kernel, std::move(productText), presetManager, buses)
{
    setSelectedPage(1);
}

juce::AudioProcessorEditor* SpraxProcessor::createEditor() { return nullptr; }

juce::AudioProcessor::BusesProperties SpraxProcessor::busesProperties()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}
