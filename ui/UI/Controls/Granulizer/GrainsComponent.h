#pragma once

#include "ui/UI/Controls/Granulizer/GranulizerGrain.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

// The grains of a granular engine as short segments in a perspective space, redrawn 30 times a
// second from the last list its owner handed over. Each grain lies at a depth that follows its
// position, grows with its progress, swells and fades with its envelope and dims with depth.
// Message thread.
class GrainsComponent : public juce::AnimatedAppComponent
{
public:
    GrainsComponent();

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void update() override {}

    // Replaces the grains with count entries of ten floats each; null entries (and a null list)
    // add none. Keeps the list's storage, so a steady number of grains allocates nothing.
    void setGrains(int count, float** grains);
    const std::vector<GranulizerGrain>& getGrains() const { return grains; }

    // The screen point of (x, y, z) on a component of that size, seen from the origin along z;
    // (-1, -1) for a point at depth 0 or one that lands at no finite place.
    static juce::Point<float> spaceToScreen(float width, float height, const float* point);

    // One grain's segment and stroke width on a component of that size; a width of 0 or less
    // draws nothing.
    static juce::Path segmentOf(const GranulizerGrain& grain, float width, float height);
    static float strokeWidthOf(const GranulizerGrain& grain);

private:
    std::vector<GranulizerGrain> grains;
    const juce::Colour colours[4];
};
