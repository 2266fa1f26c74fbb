#include "ui/Processors/HostParameterLayout.h"

#include "dsp/Common/Math/DSPMath.h"
#include "dsp/Common/Parameters/Parameter.h"
#include "dsp/Common/Parameters/ParameterList.h"

#include <cmath>

namespace
{
// The framework's on/off parameter keeps whatever number a host writes (0.85, say) and reports
// it back, while a restored state that says "on" changes nothing, since its on/off meaning is
// the same. Snapped at every write, the parameter only ever holds 0 or 1, so the host reads back
// exactly what a state holds.
class OnOffParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

protected:
    // Runs inside every write, just after the framework stored the raw number.
    void valueChanged(bool on) override
    {
        const float legal = on ? 1.0f : 0.0f;
        auto& self = static_cast<juce::AudioProcessorParameter&>(*this);
        if (self.getValue() != legal)
            self.setValue(legal);
    }
};
} // namespace

float HostParameterLayout::roundToThousandth(float value) noexcept
{
    const float scaled = value / 0.001f;
    const float rounded = std::trunc(scaled + std::copysign(0.49999997f, scaled));
    return rounded * 0.001f;
}

juce::String HostParameterLayout::textFromValue(const Parameter& parameter, float value)
{
    // Integer host parameters show whole values through the parameter's index formatter when
    // it has one. Host texts come from the parameter itself, never from the framework's number
    // formatting; the maximum length the framework passes is ignored.
    if (parameter.unit == UnitInteger && parameter.indexFormatter != nullptr)
        return juce::String(parameter.indexFormatter((int) value));
    return juce::String(parameter.stringFromValue(value));
}

float HostParameterLayout::valueFromText(const Parameter& parameter, const juce::String& text)
{
    const juce::String trimmed = text.trim();
    const float lowest = parameter.unit == UnitInteger ? std::trunc(parameter.minimum) : parameter.minimum;
    const float highest = parameter.unit == UnitInteger ? std::trunc(parameter.maximum) : parameter.maximum;

    // Whole values (list entries, destinations, rates, counts) are found by the text they show,
    // so a name reads back as its entry; a bare number is taken as the value.
    if (parameter.unit == UnitInteger)
    {
        for (float v = lowest; v <= highest; v += 1.0f)
            if (textFromValue(parameter, v) == trimmed)
                return v;
        if (!trimmed.containsAnyOf("0123456789"))
            return lowest;
        return juce::jlimit(lowest, highest, (float) KrelixDSP::roundHalfAway(trimmed.getFloatValue()));
    }

    // A shown number stands for the values that round to it. Where it lies on the edge of them
    // (a negative value that rounds to "-0", times on either side of the switch from
    // milliseconds to seconds), it is read as the middle of them, so that it shows as the same
    // text again.
    double number = trimmed.getDoubleValue();
    const juce::String digits = trimmed.fromFirstOccurrenceOf(".", false, false).initialSectionContainingOnly("0123456789");
    const double lastDigit = std::pow(10.0, -(double) digits.length());
    if (number == 0.0 && trimmed.startsWithChar('-'))
        number = -0.25 * lastDigit;

    const bool inMilliseconds = trimmed.endsWithIgnoreCase("ms");
    const bool inSeconds = !inMilliseconds && trimmed.endsWithIgnoreCase("s");
    const bool timeInMilliseconds =
        parameter.unit == UnitMilliseconds || (parameter.unit == UnitRate && !parameter.hasFlag(ShowHertz));
    if (timeInMilliseconds && inSeconds)
        number = number <= 1.0 ? 1000.0 + 250.0 * lastDigit : number * 1000.0;
    else if (timeInMilliseconds && inMilliseconds && number == 1000.0)
        number = 999.75;
    if (parameter.unit == UnitRate && !parameter.hasFlag(ShowHertz))
    {
        // A rate is shown as its period.
        number = number > 0.0 ? 1000.0 / number : (double) highest;
    }
    if (!std::isfinite(number))
        return number < 0.0 ? lowest : highest;
    return juce::jlimit(lowest, highest, (float) number);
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
            auto attributes = juce::AudioParameterIntAttributes()
                                  .withStringFromValueFunction(
                                      [source](int value, int) { return textFromValue(*source, (float) value); })
                                  .withValueFromStringFunction([source](const juce::String& text) {
                                      return (int) valueFromText(*source, text);
                                  });
            // Whole bounds and default by truncation toward zero, as the host sees steps of one.
            return std::make_unique<juce::AudioParameterInt>(id, name, (int) parameter.minimum,
                                                             (int) parameter.maximum, (int) parameter.defaultValue,
                                                             attributes);
        }
        case UnitOnOff:
            return std::make_unique<OnOffParameter>(id, name, parameter.defaultValue != 0.0f);
        default:
        {
            auto attributes =
                juce::AudioParameterFloatAttributes()
                    .withStringFromValueFunction([source](float value, int) { return textFromValue(*source, value); })
                    .withValueFromStringFunction(
                        [source](const juce::String& text) { return valueFromText(*source, text); });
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
