/*
 * Draws two open strokes: a box missing its top right corner, and an arrow from the centre to that
 * corner, with both barbs running along the box's edges.
 */
#include "ui/UI/Controls/Icons/WebUrlPath.h"

juce::Path WebUrlPath::path(float, float, float w, float h)
{
    const float c = 0.15f * h;
    const float d = 0.15f * w;

    juce::Path path;
    path.startNewSubPath(w / 2.0f, c);
    path.lineTo(d, c);
    path.lineTo(d, h - c);
    path.lineTo(w - d, h - c);
    path.lineTo(w - d, h / 2.0f);

    path.startNewSubPath(w / 2.0f, h / 2.0f);
    path.lineTo(w - d, c);
    // The stroke doubles back along the top barb so the right barb can be drawn from the tip.
    path.lineTo(w - 2.5f * d, c);
    path.lineTo(w - d, c);
    path.lineTo(w - d, 2.5f * c);
    return path;
}
