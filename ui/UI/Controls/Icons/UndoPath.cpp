/*
 * Draws a filled arrow head at the top left of a circle of radius 0.2 h, then a line to the top
 * centre, the right half circle down to the bottom, and a line back left that stops half an arrow
 * width past the head's point.
 */
#include "ui/UI/Controls/Icons/UndoPath.h"

juce::Path UndoPath::path(float, float, float w, float h)
{
    const float r = 0.2f * h;
    const float t = 0.12f * h;
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const juce::Point<float> start(centre.x - r, centre.y - r);

    juce::Path path;
    path.addTriangle(start, { start.x + t, start.y - t / 2.0f }, { start.x + t, start.y + t / 2.0f });
    // The stroke restarts at the head's point, separate from the filled triangle.
    path.startNewSubPath(start);
    path.lineTo(centre.x, start.y);
    // The right half of the circle, top to bottom.
    path.addCentredArc(centre.x, centre.y, r, r, 0.0f, 0.0f, juce::MathConstants<float>::pi, false);
    path.lineTo(start.x + t / 2.0f, centre.y + r);
    return path;
}
