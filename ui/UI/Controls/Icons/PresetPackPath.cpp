/*
 * A single closed folder outline with insets of 18% at the sides and 25% at top and bottom. The
 * right half sits 8% of the height lower, so the left half reads as a tab.
 */
#include "ui/UI/Controls/Icons/PresetPackPath.h"

juce::Path PresetPackPath::path(float, float, float w, float h)
{
    const float c = 0.18f * w;
    const float d = 0.25f * h;
    const float tab = 0.08f * h;

    juce::Path path;
    path.startNewSubPath(c, d);
    path.lineTo(c, h - d);
    path.lineTo(w - c, h - d);
    path.lineTo(w - c, d + tab);
    path.lineTo(w / 2.0f, d + tab);
    path.lineTo(w / 2.0f, d);
    path.closeSubPath();
    return path;
}
