#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Parameter;
class ParameterList;

// The host parameters of the processor's parameter tree: one per DSP parameter of the list, in
// the list's order, which is the order the host sees. Their texts are the DSP parameters' own,
// so the list must outlive the host parameters' use.
class HostParameterLayout
{
public:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(const ParameterList& parameters);
    static std::unique_ptr<juce::RangedAudioParameter> createHostParameter(const Parameter& parameter);
    // The range of a continuous parameter: through its value curves when it has both, in steps
    // of 0.001 of the host position; linear otherwise.
    static juce::NormalisableRange<float> rangeOf(const Parameter& parameter);
    // Rounds to a multiple of 0.001, halves away from zero, in single precision.
    static float roundToThousandth(float value) noexcept;
};
