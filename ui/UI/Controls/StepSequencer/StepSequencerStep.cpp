/*
 * A single step bar bound to one tree parameter. Tree changes, which can arrive on any thread,
 * only raise a flag; update clears it on the editor's tick and repaints. The flash from blinkStep
 * also advances there. A left click toggles the value between the ends of its range, and a
 * vertical drag sets it from the pointer's height. Each press is one undo step, written through
 * ParameterSetter.
 */
#include "ui/UI/Controls/StepSequencer/StepSequencerStep.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"

#include <algorithm>

namespace
{
// A press that moves less than this share of the step's height is still a click.
constexpr float dragThreshold = 0.005f;
} // namespace

StepSequencerStep::StepSequencerStep(Parameter* parameter, std::string title) : UIContainer(parameter, std::move(title))
{
}

StepSequencerStep::~StepSequencerStep()
{
    // tree is set only after both the parameter and its host parameter were found, so both exist
    // here.
    if (tree != nullptr)
        tree->removeParameterListener(parameter->name, this);
}

void StepSequencerStep::attach(juce::AudioProcessorValueTreeState& newTree)
{
    if (parameter == nullptr)
        return;
    hostParameter = newTree.getParameter(parameter->name);
    if (hostParameter == nullptr)
        return;
    tree = &newTree;
    newTree.addParameterListener(parameter->name, this);
    // Marked as changed so the first tick paints the current value.
    valueChanged.store(true, std::memory_order_release);
}

void StepSequencerStep::parameterChanged(const juce::String&, float)
{
    valueChanged.store(true, std::memory_order_release);
}

void StepSequencerStep::update()
{
    const bool changed = valueChanged.exchange(false, std::memory_order_acquire);
    const bool flashing = flash.isActive();
    // Advancing also repaints on every tick while the flash fades.
    if (flashing)
        flash.advance();
    if (changed || flashing)
        repaint();
}

void StepSequencerStep::setColor(juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void StepSequencerStep::blinkStep()
{
    flash.start(flashLength);
}

float StepSequencerStep::proportion() const
{
    return hostParameter != nullptr ? hostParameter->getValue() : 0.0f;
}

void StepSequencerStep::setValue(float plainValue)
{
    ParameterSetter::setByUser(*tree, *hostParameter, plainValue, false);
}

void StepSequencerStep::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        UIContainer::mouseDown(event);
        return;
    }
    // The step hears its own presses twice, directly and as its own listener.
    if (!isNewPress(event) || tree == nullptr)
        return;
    ParameterSetter::beginNewStep(*tree);
    pressed = true;
    dragged = false;
    pressY = event.position.y;
    const float value = hostParameter->convertFrom0to1(hostParameter->getValue());
    // Remembered at the press, so the release toggles from the value the press started at.
    wasAboveMinimum = value > hostParameter->getNormalisableRange().start;
}

void StepSequencerStep::mouseDrag(const juce::MouseEvent& event)
{
    if (!pressed || getHeight() <= 0)
        return;
    const float height = (float) getHeight();
    // Small movements stay a click: on a 100-pixel step the pointer must move more than half a
    // pixel.
    if (!dragged && std::abs(event.position.y - pressY) <= dragThreshold * height)
        return;
    dragged = true;
    // The top is the maximum: y 25 of 100 gives 0.75 of the range.
    setValue(hostParameter->convertFrom0to1(juce::jlimit(0.0f, 1.0f, 1.0f - event.position.y / height)));
}

void StepSequencerStep::mouseUp(const juce::MouseEvent&)
{
    if (!pressed)
        return;
    pressed = false;
    if (dragged)
        return;
    const juce::NormalisableRange<float>& range = hostParameter->getNormalisableRange();
    // A click toggles: a value above the minimum goes to the minimum, and one at the minimum goes
    // to the maximum.
    setValue(wasAboveMinimum ? range.start : range.end);
}

void StepSequencerStep::resized() {}

void StepSequencerStep::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float v = proportion();
    g.setColour(colour.withAlpha(0.4f));
    // Filled up from the bottom by the normalised value.
    g.fillRect(juce::Rectangle<float>(0.0f, (1.0f - v) * h, w, v * h));
    g.setColour(colour);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), CommonLookAndFeel::getLineWidth());
    g.fillAll(juce::Colours::white.withAlpha(flash.getAlpha()));
}
