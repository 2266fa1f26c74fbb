/*
 * Handles presses for the left-click toggle. A right press is recorded in ignoringPress at mouse
 * down, and the drag and release of that same press are then swallowed, so the toggle never
 * switches on it.
 */
#include "ui/UI/Controls/Button/LeftClickToggleButton.h"

void LeftClickToggleButton::mouseDown(const juce::MouseEvent& event)
{
    ignoringPress = event.mods.isRightButtonDown();
    if (!ignoringPress)
        juce::ToggleButton::mouseDown(event);
}

void LeftClickToggleButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!ignoringPress)
        juce::ToggleButton::mouseDrag(event);
}

void LeftClickToggleButton::mouseUp(const juce::MouseEvent& event)
{
    if (ignoringPress)
        ignoringPress = false;
    else
        juce::ToggleButton::mouseUp(event);
}
