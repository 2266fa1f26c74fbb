#pragma once

#include "ui/Processors/InstrumentProcessor.h"

#include <string>

// The instrument's processor: an instrument processor that opens its editor on the second page.
class SpraxProcessor : public InstrumentProcessor
{
public:
    // Takes ownership of the kernel and the preset library.
    SpraxProcessor(InstrumentDSPKernel* kernel, std::string productText, PresetManager* presetManager,
                   const juce::AudioProcessor::BusesProperties& buses);

    // No editor yet (hasEditor answers false): null.
    juce::AudioProcessorEditor* createEditor() override;

    // No input; one stereo output "Output", on by default.
    static BusesProperties busesProperties();
};
