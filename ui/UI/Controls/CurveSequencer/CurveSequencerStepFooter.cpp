/*
 * Draws the strip under a step: a fill in the step's colour, faded when grey, with a white icon
 * for the curve mode. The step writes curveMode directly and repaints the footer with itself;
 * setColor and setIsGrey repaint on their own. The icon sits in the middle half of the height, and
 * a mode outside the enum gets only the fill.
 */
#include "ui/UI/Controls/CurveSequencer/CurveSequencerStepFooter.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
// The ends of a line icon: the outer half of a circle about each end point.
void addEndArcs(juce::Path& icon, juce::Point<float> left, juce::Point<float> right, float radius)
{
    const float pi = juce::MathConstants<float>::pi;
    icon.addCentredArc(left.x, left.y, radius, radius, 0.0f, 0.0f, -pi, true);
    // Each arc starts its own subpath, so it is not joined to the line drawn after it.
    icon.addCentredArc(right.x, right.y, radius, radius, 0.0f, pi, 0.0f, true);
}
} // namespace

void CurveSequencerStepFooter::setColor(juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void CurveSequencerStepFooter::setIsGrey(bool grey)
{
    isGrey = grey;
    repaint();
}

void CurveSequencerStepFooter::paint(juce::Graphics& g)
{
    g.fillAll(isGrey ? colour.withAlpha(0.2f) : colour);
    paintButton(g);
}

void CurveSequencerStepFooter::paintButton(juce::Graphics& g)
{
    const float pi = juce::MathConstants<float>::pi;
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    const float top = 0.25f * height;
    const float bottom = 0.75f * height;
    const float mid = 0.5f * height;
    // The icon is at most half the width and at most 1.5 times its own height: at 40 by 20 it is
    // 15 wide from 12.5 to 27.5, with end arcs of radius 3.
    const float w = std::min(width / 2.0f, (bottom - top) * 1.5f);
    const float left = (width - w) / 2.0f;
    const float right = left + w;
    const float r = w / 5.0f;

    juce::Path icon;
    switch (curveMode)
    {
        // Hold draws a bracket: up the left side, across the top, down the right.
        case Hold:
            icon.startNewSubPath(left, bottom);
            icon.lineTo(left, top);
            icon.lineTo(right, top);
            icon.lineTo(right, bottom);
            break;
        case LineToNext:
            addEndArcs(icon, { left, mid }, { right, mid }, r);
            icon.startNewSubPath(right, mid);
            icon.lineTo(left, mid);
            break;
        case LineUp:
            icon.startNewSubPath(left, bottom);
            icon.lineTo(right, top);
            break;
        case LineDown:
            icon.startNewSubPath(left, top);
            icon.lineTo(right, bottom);
            break;
        case SCurve:
            addEndArcs(icon, { left, bottom }, { right, top }, r);
            icon.startNewSubPath(left, bottom);
            for (int i = 0; i <= 10; ++i)
            {
                const float t = (float) i / 10.0f;
                // The same half-cosine as the step's shape, in ten segments, from bottom left to
                // top right.
                icon.lineTo(left + t * (right - left), bottom + (std::sin(t * pi - pi / 2.0f) * 0.5f + 0.5f) * (top - bottom));
            }
            icon.lineTo(right, top);
            break;
        // An unknown mode leaves the icon empty and returns before stroking.
        default: return;
    }
    g.setColour(isGrey ? juce::Colours::white.withAlpha(0.4f) : juce::Colours::white);
    g.strokePath(icon, juce::PathStrokeType(CommonLookAndFeel::getLineWidth()));
}
