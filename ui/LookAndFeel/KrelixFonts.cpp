/*
 * Builds each weight once from the embedded font data and hands out copies. A function-local
 * static is initialised only once, even when the first calls come from two threads.
 */
#include "ui/LookAndFeel/KrelixFonts.h"

#include "ui/Binaries/FontData.h"

namespace
{
juce::Font fontFrom(const char* data, int size)
{
    return juce::Font(juce::Typeface::createSystemTypefaceFor(data, (size_t) size));
}
} // namespace

juce::Font Krelix::getFontLight()
{
    static const juce::Font font = fontFrom(FontData::OswaldLight_ttf, FontData::OswaldLight_ttfSize);
    return font;
}

juce::Font Krelix::getFontRegular()
{
    static const juce::Font font = fontFrom(FontData::OswaldRegular_ttf, FontData::OswaldRegular_ttfSize);
    return font;
}

juce::Font Krelix::getFontBold()
{
    static const juce::Font font = fontFrom(FontData::OswaldBold_ttf, FontData::OswaldBold_ttfSize);
    return font;
}
