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
    // The text a host shows for a value, and back: the value, in the parameter's own units and
    // range, that a typed or automated text stands for. Texts the parameter shows read back as
    // the values they show (a time in "s" or "ms", a rate as its period, a list entry by name).
    static juce::String textFromValue(const Parameter& parameter, float value);
    static float valueFromText(const Parameter& parameter, const juce::String& text);
};
