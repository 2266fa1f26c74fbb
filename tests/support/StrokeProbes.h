#pragma once

#include "support/GuiTest.h"
#include "ui/LookAndFeel/KrelixPalette.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Probes of drawn strokes and text that tolerate antialiasing.

// How much of a colour a pixel shows over a background: the share along the line from the
// background to the colour, when the pixel lies on that line within the tolerance per channel.
inline std::optional<float> coverageOf(juce::Colour pixel, juce::Colour colour, juce::Colour background,
                                       int tolerance)
{
    const juce::Colour target = background.overlaidWith(colour);
    const float from[] = { (float) background.getRed(), (float) background.getGreen(), (float) background.getBlue() };
    const float to[] = { (float) target.getRed(), (float) target.getGreen(), (float) target.getBlue() };
    const float actual[] = { (float) pixel.getRed(), (float) pixel.getGreen(), (float) pixel.getBlue() };
    float dot = 0.0f, length = 0.0f;
    for (int c = 0; c < 3; ++c)
    {
        dot += (actual[c] - from[c]) * (to[c] - from[c]);
        length += (to[c] - from[c]) * (to[c] - from[c]);
    }
    const float share = length > 0.0f ? dot / length : 1.0f;
    for (int c = 0; c < 3; ++c)
        if (std::abs(from[c] + share * (to[c] - from[c]) - actual[c]) > (float) tolerance)
            return std::nullopt;
    return share;
}

// A stroke of at least one pixel covers some pixel near its centre line by about half or more.
// Success when, within one pixel of the point, the best-covered pixel shows the colour over the
// background at a coverage between 0.45 and one. The colour's alpha counts: a stroke dimmed to 0.4
// is told from a full one.
inline ::testing::AssertionResult strokeAt(const juce::Image& image, juce::Point<float> point, juce::Colour colour,
                                           juce::Colour background = Krelix::background, int tolerance = 6)
{
    const int px = (int) std::floor(point.x);
    const int py = (int) std::floor(point.y);
    float best = -1.0f;
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x)
            if (image.getBounds().contains(x, y))
                if (const auto share = coverageOf(image.getPixelAt(x, y), colour, background, tolerance))
                    best = std::max(best, *share);
    if (best >= 0.45f && best <= 1.05f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no pixel near (" << px << ", " << py << ") shows "
                                         << colour.toDisplayString(true) << " over "
                                         << background.toDisplayString(true) << " (best coverage " << best
                                         << "), the pixel is " << image.getPixelAt(px, py).toDisplayString(true);
}

// The pixels of the area that show the colour over the background by at least a half (text ink).
inline juce::RectangleList<int> inkOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                                      juce::Colour background, int tolerance = 8)
{
    juce::RectangleList<int> ink;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto share = coverageOf(image.getPixelAt(x, y), colour, background, tolerance))
                if (*share >= 0.5f && *share <= 1.05f)
                    ink.addWithoutMerging({ x, y, 1, 1 });
    return ink;
}
