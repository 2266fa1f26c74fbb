/*
 * Sets up a rotary slider and adds the optional activity dot. attach finds the activity
 * parameter's display slot, each tick takes any trigger and decays the level, and paint draws the
 * dot at the top right of the knob with a brightness that follows the level. Without a slot, the
 * knob behaves as a plain SliderContainer.
 */
#include "ui/UI/Controls/Knob/KnobContainer.h"

#include "dsp/Common/Parameters/Parameter.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <algorithm>
#include <cmath>

KnobContainer::KnobContainer(Parameter* parameter, std::string title, bool reversed, std::vector<std::string> values)
    : SliderContainer(parameter, std::move(title), reversed, std::move(values))
{
    slider->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
}

KnobContainer::KnobContainer(Parameter* parameter, ParameterUI* activity, std::string title, bool reversed,
                             std::vector<std::string> values)
    : KnobContainer(parameter, std::move(title), reversed, std::move(values))
{
    // Only the pointer is kept here; its slot is looked up in attach.
    this->activity = activity;
}

KnobContainer::KnobContainer(std::string title) : KnobContainer(nullptr, std::move(title), false, {})
{
}

void KnobContainer::attach(juce::AudioProcessorValueTreeState& newTree)
{
    SliderContainer::attach(newTree);
    // Without an activity parameter nothing more is bound, and updatesOnTimer stays as the base
    // set it.
    if (activity == nullptr)
        return;
    activitySlot = FeedbackSlot::find(newTree, activity->id);
    // The dot needs the tick even where the knob's own parameter shows no modulation.
    if (activitySlot.exists())
        updatesOnTimer = true;
}

void KnobContainer::update()
{
    SliderContainer::update();
    if (!activitySlot.exists())
        return;
    // A positive value is a trigger, taken out of the slot; anything else is left there.
    const float slot = activitySlot.takeTrigger();
    // When the dot is idle and no trigger arrived, there is nothing to decay, so the tick neither
    // changes the level nor repaints.
    if (!(activityLevel > 0.0f) && !(slot > 0.0f))
        return;
    if (slot > 0.0f)
        activityLevel = slot;
    else
    {
        // The decay is slow near full level and faster lower down. From 1 the step is 0.2 * 0.2 =
        // 0.04, leaving 0.96. From 0.5 the step is about 0.2275, leaving about 0.27. The max with
        // the slot stops the fall at the slot's non-positive value, and a NaN result is replaced
        // by that value.
        activityLevel -= 0.2f * (1.2f - std::pow(activityLevel, 4.0f));
        activityLevel = std::isnan(activityLevel) ? slot : std::max(activityLevel, slot);
    }
    repaint();
}

void KnobContainer::paint(juce::Graphics& g)
{
    SliderContainer::paint(g);
    if (!activitySlot.exists())
        return;
    // The dot's radius scale comes from the slider's bounds less the vertical margin, and its size
    // is 0.24 of that radius.
    const juce::Rectangle<int> bounds = slider->getBounds();
    const int halfWidth = bounds.getWidth() / 2;
    const int halfHeight = bounds.getHeight() / 2;
    const float r = (float) std::min(halfWidth, halfHeight) - CommonLookAndFeel::getVerticalMargin();
    const float d = 0.24f * r;
    // Alpha is 0.4 at rest and 1 at level 1; for example, level 0.5 gives 0.7.
    g.setColour(mainColour.withAlpha(juce::jlimit(0.0f, 1.0f, 0.6f * activityLevel + 0.4f)));
    // With slider bounds (0, 0, 100, 80), the dot's box starts at x = 50 + r - d and y = 40 - r,
    // so its right edge touches x = 50 + r at the circle's top right.
    g.fillEllipse((float) (bounds.getX() + halfWidth) + r - d, (float) (bounds.getY() + halfHeight) - r, d, d);
}
