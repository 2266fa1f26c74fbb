/*
 * Builds one value-entry row and moves a value both ways between a host parameter and a text
 * field. setControl reads the host parameter's current value and converts it to the shown number.
 * It goes through the entry's custom range when it has one, or else through the parameter's own
 * range, and then to a period for a rate shown in milliseconds. It also fills the name, field and
 * unit. onConfirm and onSetToDefault run the reverse path to a plain value, pass it through assign
 * to ParameterSetter, then call finish to tell the delegate. Both read hostParameter and control,
 * so setControl must run first.
 */
#include "ui/UI/Overlays/ControlEditorParameter.h"

#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Processors/HostParameterLayout.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <cmath>

namespace
{
const char* const degrees = "\xc2\xb0";
} // namespace

ControlEditorParameter::ControlEditorParameter(juce::AudioProcessorValueTreeState& parameterTree)
    : tree(parameterTree),
      nameLabel(std::make_unique<juce::Label>()),
      valueField(std::make_unique<juce::TextEditor>()),
      unitLabel(std::make_unique<juce::Label>()),
      okButton(std::make_unique<juce::TextButton>("OK")),
      defaultButton(std::make_unique<juce::TextButton>("Set to default value"))
{
    nameLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    nameLabel->setJustificationType(juce::Justification::centred);
    unitLabel->setColour(juce::Label::textColourId, juce::Colours::white);
    unitLabel->setJustificationType(juce::Justification::centredLeft);

    // The field measures its text with this font from the first insert; resized only sets the height.
    valueField->setFont(Krelix::getFontLight());
    valueField->setColour(juce::TextEditor::backgroundColourId, Krelix::background.brighter(0.04f));
    valueField->setColour(juce::TextEditor::outlineColourId, juce::Colours::white);
    valueField->setColour(juce::TextEditor::focusedOutlineColourId, Krelix::blue);
    valueField->setSelectAllWhenFocused(true);
    // The destructor detaches the field and both buttons from lookAndFeel again.
    valueField->setLookAndFeel(&lookAndFeel);
    lookAndFeel.applyTo(*okButton, Krelix::blue);
    lookAndFeel.applyTo(*defaultButton, juce::Colours::grey);

    // OK and Return share one path, so both confirm the same way.
    okButton->onClick = [this] { onConfirm(); };
    valueField->onReturnKey = [this] { onConfirm(); };
    defaultButton->onClick = [this] { onSetToDefault(); };

    // The casts give the braced list one element type, Component*, so the loop can take all five.
    for (juce::Component* component :
         { static_cast<juce::Component*>(nameLabel.get()), static_cast<juce::Component*>(valueField.get()),
           static_cast<juce::Component*>(unitLabel.get()), static_cast<juce::Component*>(okButton.get()),
           static_cast<juce::Component*>(defaultButton.get()) })
        addAndMakeVisible(*component);
}

ControlEditorParameter::~ControlEditorParameter()
{
    // Each component that was pointed at lookAndFeel is detached before the members are destroyed.
    valueField->setLookAndFeel(nullptr);
    okButton->setLookAndFeel(nullptr);
    defaultButton->setLookAndFeel(nullptr);
}

void ControlEditorParameter::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Three equal bands: name on top, then field, unit and OK, then the default button. For w 300
    // and h 90: t is 30, the field is at 4,34 and 146 by 22, the unit at 154 and 46 wide, OK at
    // 204 and 92 wide, and the default button at 4,64 and 292 by 22.
    const int t = h / 3;
    nameLabel->setBounds(0, 0, w, t);
    valueField->setBounds(4, t + 4, w / 2 - 4, t - 8);
    unitLabel->setBounds(w / 2 + 4, t + 4, w / 6 - 4, t - 8);
    okButton->setBounds((4 * w) / 6 + 4, t + 4, w / 3 - 8, t - 8);
    defaultButton->setBounds(4, (2 * h) / 3 + 4, w - 8, t - 8);

    const juce::Font font = Krelix::getFontLight();
    nameLabel->setFont(font.withHeight(0.25f * (float) h));
    unitLabel->setFont(font.withHeight(0.2f * (float) h));
    valueField->setFont(font.withHeight(0.2f * (float) h));
    // setFont affects only text inserted later; this restyles the text already in the field at the
    // new height.
    valueField->applyFontToAllText(font.withHeight(0.2f * (float) h));
}

std::string ControlEditorParameter::getUnitString(Parameter* parameter)
{
    if (parameter == nullptr)
        return {};
    // The switch is on an int, so a unit value not listed here falls to default and gives an empty
    // string.
    switch ((int) parameter->unit)
    {
        case UnitPercent: return "%";
        case UnitSeconds: return "s";
        case UnitMilliseconds: return "ms";
        case UnitDegrees: return degrees;
        // Matches showsPeriod: a rate is labelled Hz only with ShowHertz, otherwise ms.
        case UnitRate: return parameter->hasFlag(ShowHertz) ? "Hz" : "ms";
        case UnitFrequency: return "Hz";
        case UnitOther: return "st";
        case UnitDecibels: return "dB";
        case 11: return degrees;
        default: return {};
    }
}

bool ControlEditorParameter::showsPeriod() const
{
    // False with no parameter, and for any unit but a rate.
    return control.parameter != nullptr && control.parameter->unit == UnitRate
           && !control.parameter->hasFlag(ShowHertz);
}

float ControlEditorParameter::positionOf(float shownValue) const
{
    // A custom mapping converts the one value in place; otherwise the mapping is linear. For
    // minimum 20 and maximum 220, a shown 70 gives (70 - 20) / 200 = 0.25. The result is not
    // clamped, so callers clamp it to 0..1.
    if (control.toNormalised != nullptr)
        control.toNormalised(control.minimum, control.maximum, &shownValue, 1);
    else
        shownValue = (shownValue - control.minimum) / (control.maximum - control.minimum);
    return shownValue;
}

float ControlEditorParameter::shownValueOf(float position) const
{
    // The inverse of positionOf: position 0.25 on 20..220 gives 20 + 200 * 0.25 = 70.
    if (control.fromNormalised != nullptr)
        control.fromNormalised(control.minimum, control.maximum, &position, 1);
    else
        position = control.minimum + (control.maximum - control.minimum) * position;
    return position;
}

void ControlEditorParameter::setControl(EditableParameter entry)
{
    hostParameter = entry.parameter;
    control = std::move(entry.control);

    // Without a host parameter the field shows 0.
    float x = 0.0f;
    if (hostParameter != nullptr)
        x = control.hasCustomRange ? shownValueOf(hostParameter->getValue())
                                   : hostParameter->convertFrom0to1(hostParameter->getValue());
    // A rate becomes its period in milliseconds: 4 becomes 1000 / 4 = 250. Zero is left as 0
    // rather than divided by. A custom range is never converted.
    if (!control.hasCustomRange && showsPeriod() && x != 0.0f)
        x = 1000.0f / x;

    valueField->setText(juce::String(x), juce::sendNotification);
    nameLabel->setText(control.name, juce::dontSendNotification);
    // A custom range's own unit wins when it is not empty; otherwise the label comes from the
    // parameter's unit.
    unitLabel->setText(control.hasCustomRange && control.unit.isNotEmpty()
                           ? control.unit
                           : juce::String::fromUTF8(getUnitString(control.parameter).c_str()),
                       juce::dontSendNotification);
    // Takes the focus only on screen.
    valueField->toFront(true);
}

void ControlEditorParameter::onConfirm()
{
    // With no host parameter, confirming only closes the row.
    if (hostParameter == nullptr)
        return finish();
    const juce::String text = valueField->getText();
    const double typed = text.getDoubleValue();
    // Returns without finish, so the delegate is not told and the row stays open with its text.
    if (!std::isfinite(typed))
        return;

    float value = 0.0f;
    // For a custom range, typed 70 on 20..220 gives position 0.25. Typed 500 gives 2.4, which is
    // clamped to 1 and so sets the host parameter's maximum.
    if (control.hasCustomRange)
    {
        const float position = positionOf((float) typed);
        if (!std::isfinite(position))
            return;
        value = hostParameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, position));
    }
    else if (control.parameter != nullptr)
    {
        // The host's own reading of a typed text: units, a period back to its rate, the range.
        value = HostParameterLayout::valueFromText(*control.parameter, text);
    }
    else
    {
        // With neither a custom range nor a parameter record, the typed number is taken as a plain
        // value and clamped to the host range.
        const juce::NormalisableRange<float>& range = hostParameter->getNormalisableRange();
        value = juce::jlimit(range.start, range.end, (float) typed);
    }
    // The host's text reading can still yield a non-finite value; that also leaves the row open.
    if (!std::isfinite(value))
        return;
    // The value is set before the delegate hears of it.
    assign(value);
    finish();
}

void ControlEditorParameter::onSetToDefault()
{
    if (hostParameter == nullptr)
        return finish();
    // The custom default is in shown units, so it goes through positionOf and the clamp like typed
    // text. A non-finite position skips assign but still finishes.
    if (control.hasCustomRange)
    {
        const float position = positionOf(control.defaultValue);
        if (std::isfinite(position))
            assign(hostParameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, position)));
    }
    else
    {
        // The record's defaultValue is used as a plain value, while the host default is normalised
        // and is converted first.
        assign(control.parameter != nullptr ? control.parameter->defaultValue
                                            : hostParameter->convertFrom0to1(hostParameter->getDefaultValue()));
    }
    finish();
}

void ControlEditorParameter::assign(float plainValue)
{
    // Every write from this row goes through setByUser with the tree.
    ParameterSetter::setByUser(tree, *hostParameter, plainValue);
}

void ControlEditorParameter::finish()
{
    // With no delegate, finishing does nothing.
    if (delegate != nullptr)
        delegate->onConfirm();
}
