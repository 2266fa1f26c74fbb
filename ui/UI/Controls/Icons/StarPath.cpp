#include "ui/UI/Controls/Icons/StarPath.h"

juce::Path StarPath::path(float, float, float, float h)
{
    // Centred by the height alone, so the star sits at the left of a wider box.
    juce::Path path;
    path.addStar({ h / 2.0f, h / 2.0f }, 5, 0.15f * h, 0.35f * h, 0.0f);
    return path;
}
