#pragma once

#include <juce_graphics/juce_graphics.h>

// A small vector icon of the header, the preset browser or the pack view. The shapes draw in the
// box from (0, 0) to (w, h), whatever x and y say, and are stroked by the caller.
class IconPath
{
public:
    virtual ~IconPath() = default;
    virtual juce::Path path(float x, float y, float w, float h) = 0;
};
