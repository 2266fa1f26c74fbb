/*
 * Draws the granulizer's grains as short coloured lines in a simple perspective, fading with depth
 * and swelling and thinning with each grain's envelope. setGrains builds one grain from each
 * non-null array it is given. paint projects each grain's start and progressed end through
 * spaceToScreen and strokes the segment at strokeWidthOf's thickness, skipping grains whose colour
 * or thickness cannot be used. The constructor asks for 30 frames per second.
 */
#include "ui/UI/Controls/Granulizer/GrainsComponent.h"

#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>
#include <cmath>

namespace
{
float depthOf(const GranulizerGrain& grain)
{
    // Depth grows with position: 0 gives 0.1 and 10000 gives 1.1, so a grain at a non-negative
    // position never sits at depth zero.
    return grain.position / 10000.0f + 0.1f;
}
} // namespace

GrainsComponent::GrainsComponent() : colours { Krelix::red, Krelix::green, Krelix::yellow, Krelix::blue }
{
    setOpaque(false);
    setFramesPerSecond(30);
}

juce::Point<float> GrainsComponent::spaceToScreen(float width, float height, const float* point)
{
    const float x = point[0];
    const float y = point[1];
    const float z = point[2];
    // A point at depth zero has no projection, so (-1, -1), off the component, is returned.
    if (z == 0.0f)
        return { -1.0f, -1.0f };
    // x/z and y/z from -1 to 1 span the width and, upward, the height. At width 200, x = 0.05 and
    // z = 0.1 give (0.5 + 1) * 0.5 * 200 = 150.
    const float sx = (x / z + 1.0f) * 0.5f * width;
    const float sy = (1.0f - (y / z + 1.0f) * 0.5f) * height;
    // An infinite result is no place either: a path through it could not be drawn.
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return { -1.0f, -1.0f };
    return { sx, sy };
}

void GrainsComponent::setGrains(int count, float** newGrains)
{
    // Cleared first, so a null array leaves no grains.
    grains.clear();
    if (newGrains == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (newGrains[i] != nullptr)
            grains.emplace_back(newGrains[i]);
}

juce::Path GrainsComponent::segmentOf(const GranulizerGrain& grain, float width, float height)
{
    const float z = depthOf(grain);
    // The far end lies deeper by the grain's length times its progress, or nearer when the grain
    // is reversed.
    const float length = grain.length / 10000.0f * grain.progress * (grain.reversed ? -1.0f : 1.0f);
    // A vertical place of 0.5 gives y = 0.01, so the grain sits slightly above the middle: at
    // depth 0.1, y/z is 0.1.
    const float near[] = { 0.1f * grain.horizontalPlace, 0.2f * (grain.verticalPlace - 0.5f) + 0.01f, z };
    const float far[] = { near[0], near[1], z + length };
    juce::Path segment;
    segment.startNewSubPath(spaceToScreen(width, height, near));
    segment.lineTo(spaceToScreen(width, height, far));
    return segment;
}

float GrainsComponent::strokeWidthOf(const GranulizerGrain& grain)
{
    const float steepness = std::min(std::sqrt(grain.length / 2000.0f), 1.0f);
    // The ramp shrinks as the shape and length grow: a shape of 0 gives 0.5, so the grain only
    // rises and falls, while a shape of 1 with a length of 2000 or more gives 1/22, about 0.045.
    const float ramp = 1.0f / (2.0f * (1.0f + 10.0f * grain.envelopeShape * steepness));
    const float pi = juce::MathConstants<float>::pi;
    float envelope = 1.0f;
    // Inside a ramp, cos(pi * t / ramp + pi) climbs from -1 to 1, so (envelope + 1) goes from 0 to
    // 2 and holds at 2 between the ramps. At a quarter of the ramp, cos(1.25 pi) is about -0.707,
    // giving about 0.29.
    if (grain.progress < ramp)
        envelope = std::cos(pi * grain.progress / ramp + pi);
    else if (grain.progress > 1.0f - ramp)
        envelope = std::cos(pi * (1.0f - grain.progress) / ramp + pi);
    return CommonLookAndFeel::getLineWidth() * grain.amplitude * (envelope + 1.0f) * 3.0f;
}

void GrainsComponent::paint(juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    for (const GranulizerGrain& grain : grains)
    {
        // Grains whose colour index lies outside the four colours are skipped.
        if (grain.colourIndex < 0 || grain.colourIndex >= (int) std::size(colours))
            continue;
        const float thickness = strokeWidthOf(grain);
        // Zero, negative, NaN and infinite thicknesses are skipped; the negated comparison is what
        // rejects NaN.
        if (!(thickness > 0.0f) || !std::isfinite(thickness))
            continue;
        // Fades out with depth, reaching nothing at position 100000; a grain in front of the
        // nearest depth is drawn at full strength.
        const float alpha = 1.0f - (depthOf(grain) - 0.1f) / 10.0f;
        g.setColour(colours[grain.colourIndex].withAlpha(std::isnan(alpha) ? 0.0f : juce::jlimit(0.0f, 1.0f, alpha)));
        g.strokePath(segmentOf(grain, w, h),
                     juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour(juce::Colours::white);
    // The frame is drawn after the grains, so it stays on top of them.
    g.drawRect(getLocalBounds(), (int) CommonLookAndFeel::getLineWidth());
}
