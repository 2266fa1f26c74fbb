#pragma once

#include "ui/Processors/InstrumentProcessor.h"

#include <string>

// The instrument's processor: an instrument processor with the instrument's editor, which opens on
// its second page ("FM").
class SpraxProcessor : public InstrumentProcessor
{
public:
    // Takes ownership of the kernel and the preset library.
    SpraxProcessor(InstrumentDSPKernel* kernel, std::string productText, PresetManager* presetManager,
                   const juce::AudioProcessor::BusesProperties& buses);

    // A new instrument editor, which the host owns; message thread.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // No input; one stereo output "Output", on by default.
    static BusesProperties busesProperties();
};
