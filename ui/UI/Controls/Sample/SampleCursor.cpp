/*
 * Draws one cursor and turns its left-button drags into values for the delegate; a left press only
 * turns it white until the button is released, and only drags report anything.
 */
#include "ui/UI/Controls/Sample/SampleCursor.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/UI/Controls/Sample/SampleCursorDelegate.h"

#include <algorithm>

SampleCursor::SampleCursor(int type, int index, SampleCursorDelegate* delegate)
    : type(type), index(index), delegate(delegate)
{
}

void SampleCursor::paint(juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const juce::Colour colour = pressed ? Krelix::white : mainColour;
    juce::Path bracket;
    if (type == anchoredLeft)
    {
        bracket.startNewSubPath(width, 0.0f);
        bracket.lineTo(0.0f, 0.0f);
        bracket.lineTo(0.0f, height);
        bracket.lineTo(width, height);
    }
    else
    {
        bracket.startNewSubPath(0.0f, 0.0f);
        bracket.lineTo(width, 0.0f);
        bracket.lineTo(width, height);
        bracket.lineTo(0.0f, height);
    }
    g.setColour(colour);
    g.strokePath(bracket, juce::PathStrokeType(2.0f * CommonLookAndFeel::getLineWidth()));
    const float anchor = type == anchoredLeft ? 0.0f : width;
    // Opaque at the anchored edge, fading to transparent at the opposite edge.
    g.setGradientFill(juce::ColourGradient(colour, anchor, 0.0f, colour.withAlpha(0.0f), width - anchor, 0.0f, false));
    g.fillAll();
}

void SampleCursor::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    pressed = true;
    repaint();
}

void SampleCursor::mouseUp(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    pressed = false;
    repaint();
}

void SampleCursor::mouseDrag(const juce::MouseEvent& event)
{
    juce::Component* parent = getParentComponent();
    // A parent of zero width would divide by zero, and without a delegate the drag has nowhere to
    // go.
    if (!event.mods.isLeftButtonDown() || parent == nullptr || parent->getWidth() <= 0 || delegate == nullptr)
        return;
    // The pointer's x across the parent, clamped: a parent 800 wide with the pointer at 200 gives
    // 0.25, and a pointer past either edge gives 0 or 1.
    const float x = event.getEventRelativeTo(parent).position.x / (float) parent->getWidth();
    delegate->onValueChanged(index, std::clamp(x, 0.0f, 1.0f));
}
