/*
 * Draws and drags a two-ended frequency range. Tree values arrive through parameterChanged on any
 * thread and are only stored there. On the editor's tick, update turns them into 0-to-1 locations
 * on the pitch scale, sets the Hz read-outs and repaints. A press picks a drag mode from the two
 * locations. Each mouse event then sets the dragged location and writes its frequency back through
 * ParameterSetter, so the tree's echo later moves the end to the value the parameter kept.
 */
#include "ui/UI/Controls/Slider/DoubleSliderView.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/ParameterSetter.h"
#include "ui/UI/Controls/PitchScale.h"

#include <algorithm>
#include <cmath>

namespace
{
// A press this far inside the range, as a share of the width, from both ends drags both.
constexpr float bothEndsDistance = 0.05f;
} // namespace

DoubleSliderView::DoubleSliderView()
{
    for (juce::Label* label : { &lowLabel, &highLabel })
    {
        // The read-outs lie over the bar: presses on them are the bar's.
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    lowLabel.setJustificationType(juce::Justification::centredLeft);
    highLabel.setJustificationType(juce::Justification::centredRight);
}

DoubleSliderView::~DoubleSliderView() = default;

void DoubleSliderView::setRegionColours(const std::vector<juce::Colour>& colours)
{
    // Copies at most three colours; any extra ones are ignored.
    for (size_t i = 0; i < colours.size() && i < regionColours.size(); ++i)
        regionColours[i] = colours[i];
    needsRepaint = true;
}

void DoubleSliderView::setRegionGrey(const std::vector<bool>& grey)
{
    // Missing entries count as not grey, so an empty list clears all dimming.
    for (size_t i = 0; i < regionGrey.size(); ++i)
        regionGrey[i] = i < grey.size() && grey[i];
    needsRepaint = true;
}

void DoubleSliderView::parameterChanged(const juce::String& parameterID, float newValue)
{
    // Compared without building a string: this may run on the audio thread.
    if (lowSettings != nullptr && parameterID == lowSettings->identifier.c_str())
        pendingLow.store(newValue);
    else if (highSettings != nullptr && parameterID == highSettings->identifier.c_str())
        pendingHigh.store(newValue);
}

void DoubleSliderView::update()
{
    // An end changes only when a value was stored for it since the last tick.
    float value = 0.0f;
    if (pendingLow.take(value))
    {
        updateLocation(value, &lowLocation, lowSettings.get());
        lowLabel.setText(frequencyText(value), juce::dontSendNotification);
        needsRepaint = true;
    }
    if (pendingHigh.take(value))
    {
        updateLocation(value, &highLocation, highSettings.get());
        highLabel.setText(frequencyText(value), juce::dontSendNotification);
        needsRepaint = true;
    }
    // Also carries colour and grey changes made between ticks, which is why they show from the
    // next tick.
    if (!needsRepaint)
        return;
    repaint();
    needsRepaint = false;
}

juce::String DoubleSliderView::frequencyText(float value)
{
    // Rounded to whole hertz, with halves away from zero: 440.6 gives "441 Hz".
    return juce::String(std::lround(value)) + " Hz";
}

void DoubleSliderView::updateLocation(float value, float* location, ParameterSettings* settings)
{
    // Without settings, the end keeps its old location.
    if (settings != nullptr)
        *location = PitchScale::positionOf(value, settings->minimum, settings->maximum);
}

void DoubleSliderView::updateValue(float location, juce::RangedAudioParameter* hostParameter,
                                   ParameterSettings* settings)
{
    // Unbound ends and an unattached view write nothing.
    if (hostParameter == nullptr || settings == nullptr || valueTreeState == nullptr)
        return;
    ParameterSetter::setByUser(*valueTreeState, *hostParameter,
                               PitchScale::frequencyAt(location, settings->minimum, settings->maximum), false);
}

void DoubleSliderView::mouseDown(const juce::MouseEvent& event)
{
    // A right press is the container's; without a tree there is nothing to edit.
    if (event.mods.isRightButtonDown() || valueTreeState == nullptr || getWidth() <= 0)
        return;
    // Opens the one undo step that every write of this press joins.
    ParameterSetter::beginNewStep(*valueTreeState);
    const float x = (float) event.x / (float) getWidth();
    dragStart = x;
    // Both ends move only when the press is inside the range and more than 5% of the width from
    // each end: with ends at 0.2 and 0.8, a press at 0.5 drags both, while one at 0.22 drags the
    // low end.
    if (x > lowLocation && x < highLocation && x - lowLocation > bothEndsDistance
        && highLocation - x > bothEndsDistance)
    {
        dragMode = DragMode::Both;
        lowAtStart = lowLocation;
        highAtStart = highLocation;
    }
    else
    {
        // Otherwise the nearer end moves; an equal distance picks the high end.
        dragMode = std::abs(x - lowLocation) < std::abs(x - highLocation) ? DragMode::Low : DragMode::High;
    }
    // The press itself moves a single end to the pointer; in Both mode the offset is still zero.
    processEvent(event);
}

void DoubleSliderView::mouseDrag(const juce::MouseEvent& event)
{
    processEvent(event);
}

void DoubleSliderView::mouseUp(const juce::MouseEvent& event)
{
    processEvent(event);
    // Reset after the last event, so a drag with no press before it does nothing.
    dragMode = DragMode::None;
}

void DoubleSliderView::processEvent(const juce::MouseEvent& event)
{
    if (dragMode == DragMode::None || getWidth() <= 0)
        return;
    const float x = (float) event.x / (float) getWidth();
    switch (dragMode)
    {
        case DragMode::Low:
            lowLocation = x;
            updateValue(lowLocation, lowHostParameter, lowSettings.get());
            break;
        case DragMode::High:
            highLocation = x;
            updateValue(highLocation, highHostParameter, highSettings.get());
            break;
        case DragMode::Both:
            // Both ends shift by the pointer's travel since the press, each clamped on its own, so
            // pushing past an edge narrows the range.
            lowLocation = juce::jlimit(0.0f, 1.0f, lowAtStart + x - dragStart);
            highLocation = juce::jlimit(0.0f, 1.0f, highAtStart + x - dragStart);
            updateValue(lowLocation, lowHostParameter, lowSettings.get());
            updateValue(highLocation, highHostParameter, highSettings.get());
            break;
        case DragMode::None:
            break;
    }
}

void DoubleSliderView::resized()
{
    const juce::Font font = CommonLookAndFeel::getValueFont();
    for (juce::Label* label : { &lowLabel, &highLabel })
    {
        // Both read-outs span the whole bar; their justification puts them at opposite ends.
        label->setBounds(getLocalBounds());
        label->setFont(font);
    }
}

void DoubleSliderView::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float xl = w * lowLocation;
    const float xh = w * highLocation;
    auto regionColour = [this](size_t region, bool dimmed) {
        return dimmed ? regionColours[region].withAlpha(0.3f) : regionColours[region];
    };

    g.setColour(regionColour(0, regionGrey[0]));
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, xl, h));
    g.setColour(regionColour(1, regionGrey[1] || isGrey));
    // Crossed ends give an empty middle region instead of a negative width.
    g.fillRect(juce::Rectangle<float>(xl, 0.0f, std::max(xh - xl, 0.0f), h));
    g.setColour(regionColour(2, regionGrey[2]));
    g.fillRect(juce::Rectangle<float>(xh, 0.0f, w - xh, h));

    g.setColour(juce::Colours::white);
    for (const float x : { xl, xh })
        g.fillRoundedRectangle(x - 2.0f, 0.15f * h + 0.5f, 4.0f, 0.7f * h, 1.6f);
    g.drawRect(juce::Rectangle<float>(0.0f, 0.0f, w, h), CommonLookAndFeel::getRectLineWidth());
}
