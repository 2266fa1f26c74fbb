#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The filter views' axes: a frequency at each pixel column, octaves evenly across the width from
// the lowest frequency, and levels from -dBRange at the bottom to +dBRange at the top.
namespace FilterResponse
{
// A path from the bottom-left corner through one point per pixel column, at the level in dB that
// levelAt gives for the column's frequency (kept between the lowest and maxFrequency).
template <typename LevelAt>
juce::Path trace(int width, int height, float minFrequency, uint64_t octaveCount, double maxFrequency, float dBRange,
                 LevelAt&& levelAt)
{
    const double h = (double) height;
    juce::Path path;
    path.startNewSubPath(0.0f, (float) height);
    const double columnsPerOctave = (double) width / (double) octaveCount;
    for (int i = 0; i < width; ++i)
    {
        const double f = std::clamp((double) minFrequency * std::pow(2.0, (double) i / columnsPerOctave),
                                    (double) minFrequency, maxFrequency);
        const double dB = levelAt(f);
        path.lineTo((float) i, (float) (h - (dB + dBRange) * h / (2.0 * dBRange)));
    }
    return path;
}

// The response of the tree's values filled with a gradient from top at mid-height to bottom at the
// bottom edge and outlined; under it, when given, the response the engine hears, filled darker and
// outlined faintly.
inline void paint(juce::Graphics& g, const juce::Path& response, const juce::Path* heard, juce::Colour mainColour,
                  juce::Colour top, juce::Colour bottom, juce::Colour outline, float lineWidth, float height)
{
    if (heard != nullptr)
    {
        g.setColour(mainColour.darker(1.0f).withAlpha(0.4f));
        g.fillPath(*heard);
    }
    g.setGradientFill(juce::ColourGradient(top, 0.0f, height / 2.0f, bottom, 0.0f, height, false));
    g.fillPath(response);
    if (heard != nullptr)
    {
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.strokePath(*heard, juce::PathStrokeType(lineWidth));
    }
    g.setColour(outline);
    g.strokePath(response, juce::PathStrokeType(lineWidth));
}
} // namespace FilterResponse
