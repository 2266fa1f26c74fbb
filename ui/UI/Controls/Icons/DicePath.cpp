/*
 * Draws a die face showing five. It is a rounded square 0.64 of the height, centred in the box,
 * with one pip at its centre and one a quarter side away from it toward each corner.
 */
#include "ui/UI/Controls/Icons/DicePath.h"

juce::Path DicePath::path(float, float, float w, float h)
{
    const float side = 0.64f * h;
    const float pipRadius = 0.02f * h;
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);

    juce::Path path;
    // The corner radius is a tenth of the side: with h = 50, the side is 32 and the radius 3.2.
    path.addRoundedRectangle((w - side) / 2.0f, (h - side) / 2.0f, side, side, 0.1f * side);
    const float q = side / 4.0f;
    const juce::Point<float> pips[] = { centre, centre + juce::Point<float>(-q, -q), centre + juce::Point<float>(q, -q),
                                        centre + juce::Point<float>(-q, q), centre + juce::Point<float>(q, q) };
    for (const juce::Point<float>& pip : pips)
    {
        // Each pip starts its own subpath so its circle is not joined by a line to the square or
        // to the previous pip.
        path.startNewSubPath(pip);
        path.addCentredArc(pip.x, pip.y, pipRadius, pipRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, false);
    }
    return path;
}
