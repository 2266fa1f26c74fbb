#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's palette, opaque. white is a warm off-white of its own: where pure white is meant
// (value texts, icons, pop-up texts) the code names juce::Colours::white.
namespace Krelix
{
inline const juce::Colour blue { 0, 184, 248 };
inline const juce::Colour orange { 255, 166, 0 };
inline const juce::Colour yellow { 255, 204, 0 };
inline const juce::Colour green { 84, 189, 97 };
inline const juce::Colour red { 255, 103, 89 };
inline const juce::Colour mauve { 151, 123, 228 };
inline const juce::Colour background { 29, 29, 29 };
inline const juce::Colour white { 238, 226, 223 };
inline const juce::Colour blackScreen { 0, 0, 0 };
} // namespace Krelix
