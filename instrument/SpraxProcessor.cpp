/*
 * Connects the shared instrument processor to this instrument's editor and output layout; the
 * kernel, product text, preset library and buses go straight to InstrumentProcessor, and the
 * constructor then selects the opening page.
 */
#include "instrument/SpraxProcessor.h"

#include "dsp/Instrument/InstrumentDSPKernel.h"
#include "instrument/ui/SpraxEditor.h"

SpraxProcessor::SpraxProcessor(InstrumentDSPKernel* kernel, std::string productText, PresetManager* presetManager,
                               const juce::AudioProcessor::BusesProperties& buses)
    : InstrumentProcessor(kernel, std::move(productText), presetManager, buses)
{
    setSelectedPage(1);
}

juce::AudioProcessorEditor* SpraxProcessor::createEditor() { return new SpraxEditor(*this); }

bool SpraxProcessor::hasEditor() const { return true; }

juce::AudioProcessor::BusesProperties SpraxProcessor::busesProperties()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}
