/*
 * Builds and strokes the floor grid. Resizing empties the cached path, and the next paint rebuilds
 * it by projecting floor points through GrainsComponent::spaceToScreen, so the grid and the grains
 * share one perspective.
 */
#include "ui/UI/Controls/Granulizer/GranulizerViewBackground.h"

#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/UI/Controls/Granulizer/GrainsComponent.h"

void GranulizerViewBackground::resized()
{
    // An empty path marks the cache as stale, so grid() rebuilds it at the next paint.
    outline.clear();
}

const juce::Path& GranulizerViewBackground::grid()
{
    if (!outline.isEmpty())
        return outline;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto line = [this, w, h](float x1, float z1, float x2, float z2) {
        const float from[] = { x1, -4.0f, z1 };
        const float to[] = { x2, -4.0f, z2 };
        outline.startNewSubPath(GrainsComponent::spaceToScreen(w, h, from));
        outline.lineTo(GrainsComponent::spaceToScreen(w, h, to));
    };
    // Lines run at x = -24, -21, ..., 24. Starting at depth 0.1 keeps them clear of depth 0, which
    // spaceToScreen maps to (-1, -1).
    for (int i = -8; i <= 8; ++i)
        line(3.0f * (float) i, 0.1f, 3.0f * (float) i, 14.0f);
    // Crossing lines at depths 2, 4, ..., 14, from x = -24 to 24.
    for (int i = 1; i <= 7; ++i)
        line(-24.0f, 2.0f * (float) i, 24.0f, 2.0f * (float) i);
    return outline;
}

void GranulizerViewBackground::paint(juce::Graphics& g)
{
    g.setColour(Krelix::blue.darker(0.4f));
    g.strokePath(grid(), juce::PathStrokeType(0.5f));
}
