#include "ui/Processors/HostParameterLayout.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"

#include <cmath>

namespace
{
// Host texts come from the parameter itself, never from the framework's number formatting;
// the maximum length the framework passes is ignored.
juce::String hostText(const Parameter& parameter, float value)
{
    return juce::String(parameter.stringFromValue(value));
}
} // namespace

float HostParameterLayout::roundToThousandth(float value) noexcept
{
    const float scaled = value / 0.001f;
    const float rounded = std::trunc(scaled + std::copysign(0.49999997f, scaled));
    return rounded * 0.001f;
}

juce::NormalisableRange<float> HostParameterLayout::rangeOf(const Parameter& parameter)
{
    const ValueCurve forward = parameter.forwardValueCurve;
    const ValueCurve inverse = parameter.inverseValueCurve;
    if (forward == nullptr || inverse == nullptr)
        return juce::NormalisableRange<float>(parameter.minimum, parameter.maximum);

    // Host automation may call these on the audio thread: one value on the stack, no allocation.
    return juce::NormalisableRange<float>(
        parameter.minimum, parameter.maximum,
        [forward](float start, float end, float position) {
            float value = roundToThousandth(position);
            forward(start, end, &value, 1);
            return value;
        },
        [inverse](float start, float end, float value) {
            float position = value;
            inverse(start, end, &position, 1);
            return roundToThousandth(position);
        });
}

std::unique_ptr<juce::RangedAudioParameter> HostParameterLayout::createHostParameter(const Parameter& parameter)
{
    const juce::ParameterID id { juce::String(parameter.name), 1 };
    const juce::String name(parameter.name);
    const Parameter* source = &parameter;

    switch (parameter.unit)
    {
        case UnitInteger:
        {
            const IndexFormatter formatter = parameter.indexFormatter;
            auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction(
                [source, formatter](int value, int) {
                    return formatter != nullptr ? juce::String(formatter(value)) : hostText(*source, (float) value);
                });
            // Whole bounds and default by truncation toward zero, as the host sees steps of one.
            return std::make_unique<juce::AudioParameterInt>(id, name, (int) parameter.minimum,
                                                             (int) parameter.maximum, (int) parameter.defaultValue,
                                                             attributes);
        }
        case UnitOnOff:
            return std::make_unique<juce::AudioParameterBool>(id, name, parameter.defaultValue != 0.0f);
        default:
        {
            auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction(
                [source](float value, int) { return hostText(*source, value); });
            return std::make_unique<juce::AudioParameterFloat>(id, name, rangeOf(parameter), parameter.defaultValue,
                                                               attributes);
        }
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout HostParameterLayout::createParameterLayout(
    const ParameterList& parameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const Parameter* parameter : parameters.getDSPParameters())
        layout.add(createHostParameter(*parameter));
    return layout;
}
