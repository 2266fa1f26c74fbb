/*
 * Passes only presses and double-clicks that are not from the right button to the framework
 * slider, so the right button stays with the container.
 */
#include "ui/UI/Controls/Slider/CustomSlider.h"

void CustomSlider::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        juce::Slider::mouseDown(event);
}

void CustomSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        juce::Slider::mouseDoubleClick(event);
}
