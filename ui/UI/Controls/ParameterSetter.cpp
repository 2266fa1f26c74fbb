/*
 * Writes plain values into host parameters with each kind's own setter. When the tree belongs to a
 * PluginProcessor, user edits are wrapped in its undo scope.
 */
#include "ui/UI/Controls/ParameterSetter.h"

#include "ui/Processors/PluginProcessor.h"

#include <cmath>

void ParameterSetter::assign(juce::RangedAudioParameter& parameter, float plainValue)
{
    // Integer and on/off kinds round the plain value, so 2.5 becomes 3. Any other kind is
    // normalised and set through the host call.
    if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*>(&parameter))
        *floatParameter = plainValue;
    else if (auto* intParameter = dynamic_cast<juce::AudioParameterInt*>(&parameter))
        *intParameter = (int) std::round(plainValue);
    else if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*>(&parameter))
        *boolParameter = std::round(plainValue) != 0.0f;
    else
        parameter.setValueNotifyingHost(parameter.convertTo0to1(plainValue));
}

float ParameterSetter::valueOf(juce::AudioProcessorValueTreeState& tree, const juce::RangedAudioParameter& parameter)
{
    const std::atomic<float>* value = tree.getRawParameterValue(parameter.paramID);
    // With no raw value under that identifier, this falls back to the host's normalised value
    // converted to plain.
    return value != nullptr ? value->load() : parameter.convertFrom0to1(parameter.getValue());
}

void ParameterSetter::setByUser(juce::AudioProcessorValueTreeState& tree, juce::RangedAudioParameter& parameter,
                                float plainValue, bool newTransaction)
{
    auto* processor = dynamic_cast<PluginProcessor*>(&tree.processor);
    if (processor == nullptr)
    {
        assign(parameter, plainValue);
        return;
    }
    // The edit object lives until the function returns, so the assignment below happens inside its
    // scope and is recorded as the user's.
    const PluginProcessor::UserEdit edit(*processor, newTransaction);
    assign(parameter, plainValue);
}

void ParameterSetter::beginNewStep(juce::AudioProcessorValueTreeState& tree)
{
    auto* processor = dynamic_cast<PluginProcessor*>(&tree.processor);
    if (processor == nullptr)
        return;
    // Opening an edit begins the step; the step itself opens with the first change recorded.
    const PluginProcessor::UserEdit edit(*processor, true);
}
