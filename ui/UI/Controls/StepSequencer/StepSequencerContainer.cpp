/*
 * Owns one StepSequencerStep per parameter, with the first parameter leading, and forwards attach
 * and ticks to them. setSequencerLength lays the row out again to show only the first steps, and
 * setResolution recolours the row in alternating groups.
 */
#include "ui/UI/Controls/StepSequencer/StepSequencerContainer.h"

#include "dsp/Common/Parameters/Parameter.h"

#include <algorithm>
#include <cmath>

StepSequencerContainer::StepSequencerContainer(Parameter* first, std::vector<Parameter*> others, std::string title)
    : UIContainer(first, std::move(title))
{
    // Clicks pass through to the steps; the container itself takes none.
    setInterceptsMouseClicks(false, true);
    updatesOnTimer = true;
    others.insert(others.begin(), first);
    for (Parameter* stepParameter : others)
    {
        const std::string name = stepParameter != nullptr ? stepParameter->name : "";
        auto step = std::make_unique<StepSequencerStep>(stepParameter, name);
        step->setDisplayTitle(false);
        addAndMakeVisible(*step);
        steps.push_back(std::move(step));
    }
}

// Overridden empty: a press on the container itself does nothing.
void StepSequencerContainer::mouseDown(const juce::MouseEvent&) {}

void StepSequencerContainer::attach(juce::AudioProcessorValueTreeState& tree)
{
    for (auto& step : steps)
    {
        step->attach(tree);
        // The delegate is copied at attach, so it must be set on the container before attaching.
        step->delegate = delegate;
    }
}

void StepSequencerContainer::update()
{
    for (auto& step : steps)
        step->update();
}

void StepSequencerContainer::setSequencerLength(int length)
{
    sequencerLength = juce::jlimit(0, (int) steps.size(), length);
    resized();
}

void StepSequencerContainer::setResolution(float stepsPerBeat)
{
    resolution = stepsPerBeat;
    updateColors();
}

void StepSequencerContainer::updateColors()
{
    // A resolution that is no positive number (NaN, 0 or below) has no groups: one of 16, as the
    // finest resolutions get. One beyond any row of steps is one group of them all, and must not
    // overflow the whole number it becomes.
    const float x = resolution > 0.0f ? std::min(resolution, 65536.0f) : 0.0f;
    // Group size is whole steps per beat, or else per quarter or sixteenth of a beat: resolution 4
    // gives groups of 4, 0.5 gives 2, 0.1 gives 1 and 0.01 gives 16.
    int group = (int) std::floor(x);
    if (group == 0)
        group = (int) std::floor(4.0f * x);
    if (group == 0)
        group = (int) std::floor(16.0f * x);
    if (group == 0)
        group = 16;
    for (size_t k = 0; k < steps.size(); ++k)
        steps[k]->setColor(((int) k / group) % 2 == 0 ? juce::Colours::white : mainColour);
}

void StepSequencerContainer::blinkStep(int index)
{
    if (index >= 0 && (size_t) index < steps.size())
        steps[(size_t) index]->blinkStep();
}

void StepSequencerContainer::resized()
{
    UIContainer::resized();
    // All steps are hidden first, so steps past the length stay hidden.
    for (auto& step : steps)
        step->setVisible(false);
    // A row of fewer steps than the default length shows them all.
    const int length = std::min(sequencerLength, (int) steps.size());
    if (length < 1)
        return;
    const float left = getLeftMargin();
    const float top = getTopMargin();
    // The shown steps share the width evenly: 320 pixels between the margins over 16 steps gives
    // 20 each.
    const float stepWidth = ((float) getWidth() - left - getRightMargin()) / (float) length;
    for (int i = 0; i < length; ++i)
    {
        StepSequencerStep& step = *steps[(size_t) i];
        step.setBounds((int) ((float) i * stepWidth + left), (int) (labelHeight + top), (int) stepWidth,
                       (int) ((float) getHeight() - labelHeight - top - getBottomMargin()));
        step.setVisible(true);
    }
}
