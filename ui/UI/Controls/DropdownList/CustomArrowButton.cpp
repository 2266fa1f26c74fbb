/*
 * Draws an arrow from a unit-square triangle turned once at construction and fitted to the button
 * at each paint, with a shadow that tightens while pressed.
 */
#include "ui/UI/Controls/DropdownList/CustomArrowButton.h"

CustomArrowButton::CustomArrowButton(const juce::String& name, float direction, juce::Colour colour)
    : LeftClickButton<juce::ArrowButton>(name, direction, colour), colour(colour)
{
    arrow.addTriangle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // Turned about the square's centre; a direction of 0.5 turns it by half a turn, to point left.
    arrow.applyTransform(juce::AffineTransform::rotation(direction * juce::MathConstants<float>::twoPi, 0.5f, 0.5f));
}

void CustomArrowButton::setColor(juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void CustomArrowButton::paintButton(juce::Graphics& g, bool, bool down)
{
    const float pressed = down ? 1.0f : 0.0f;
    // The arrow fills the width less ten pixels, so a button ten or fewer pixels wide draws
    // nothing.
    const float side = (float) getWidth() - 10.0f;
    if (side <= 0.0f)
        return;
    juce::Path shape(arrow);
    // Centred vertically: a 30 by 40 button fits a 20-pixel square at 5, 10, moved one pixel right
    // and down while pressed.
    shape.applyTransform(shape.getTransformToScaleToFit(5.0f + pressed, ((float) getHeight() - side) / 2.0f + pressed,
                                                        side, side, false, juce::Justification::centred));
    juce::DropShadow(juce::Colours::black.withAlpha(0.3f), down ? 2 : 4, {}).drawForPath(g, shape);
    g.setColour(colour);
    g.fillPath(shape);
}
