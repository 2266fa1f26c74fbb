#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fonts: the embedded Oswald typeface at the framework's default height, made once on
// first use (message thread). The typeface is held by the font itself: a memory typeface cannot be
// found again by its family name, so callers change the height of the font they get
// (withHeight) rather than build a new font by name.
namespace Krelix
{
juce::Font getFontLight();
juce::Font getFontRegular();
juce::Font getFontBold();
} // namespace Krelix
