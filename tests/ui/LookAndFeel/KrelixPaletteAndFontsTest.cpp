/*
 * Pins the palette's nine colours to their RGB values, checks that each Oswald weight getter
 * returns one shared embedded typeface, and draws a gallery sheet at three editor scales. The
 * sheet's layout is made of static functions of the shared look-and-feel sizes, so the test can
 * compute swatch centres and the line position on its own. The scale must be set before the sheet
 * is built, because its constructor fixes the sheet's size from those values.
 */
#include "support/GuiTest.h"
#include "ui/Binaries/FontData.h"
#include "ui/LookAndFeel/CommonLookAndFeel.h"
#include "ui/LookAndFeel/KrelixFonts.h"
#include "ui/LookAndFeel/KrelixPalette.h"
#include "ui/Processors/ProductInfo.h"

namespace
{
// Expected components for each colour. Each entry refers to the palette constant itself, so the
// loops check the values in use, and the sheet draws its swatches in this order.
const struct
{
    const char* name;
    const juce::Colour& colour;
    juce::uint8 red, green, blue;
} palette[] = {
    { "blue", Krelix::blue, 0, 184, 248 },
    { "orange", Krelix::orange, 255, 166, 0 },
    { "yellow", Krelix::yellow, 255, 204, 0 },
    { "green", Krelix::green, 84, 189, 97 },
    { "red", Krelix::red, 255, 103, 89 },
    { "mauve", Krelix::mauve, 151, 123, 228 },
    { "background", Krelix::background, 29, 29, 29 },
    { "white", Krelix::white, 238, 226, 223 },
    { "blackScreen", Krelix::blackScreen, 0, 0, 0 },
};
} // namespace

// A juce::Colour built from three bytes is opaque, so equality also checks that alpha is full.
TEST(KrelixPalette, HoldsTheNineOpaqueColours)
{
    for (const auto& entry : palette)
        EXPECT_EQ(entry.colour, juce::Colour(entry.red, entry.green, entry.blue)) << entry.name;
    // The palette's white is an off-white and differs from pure white.
    EXPECT_NE(Krelix::white, juce::Colours::white);
}

TEST(KrelixFonts, AreTheEmbeddedOswaldWeights)
{
    const struct
    {
        juce::Font (*getter)();
        const char* style;
    } cases[] = {
        { Krelix::getFontLight, "Light" },
        { Krelix::getFontRegular, "Regular" },
        { Krelix::getFontBold, "Bold" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        const juce::Font font = c.getter();
        ASSERT_NE(font.getTypefacePtr(), nullptr);
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Oswald");
        EXPECT_EQ(font.getTypefacePtr()->getStyle(), c.style);
        // Made once: every call shares the one typeface.
        EXPECT_EQ(c.getter().getTypefacePtr(), font.getTypefacePtr());
        // A positive width shows the typeface has glyphs for the text, not just a name.
        EXPECT_GT(font.withHeight(20.0f).getStringWidthFloat("KRELIX Sprax"), 0.0f);
    }
}

namespace
{
// The palette as swatches over the background, a line of the scaled width below them, and a line
// of text in each Oswald weight, all sized by the editor-wide scale.
class PaletteSheet : public juce::Component
{
public:
    // ExtraLight has no palette getter, so the sheet builds its own typeface from the embedded
    // data and holds it in extraLight.
    PaletteSheet()
        : extraLight(juce::Typeface::createSystemTypefaceFor(FontData::OswaldExtraLight_ttf,
                                                             (size_t) FontData::OswaldExtraLight_ttfSize))
    {
        const int lineCount = 5;
        // At scale 1 (header 57.36, margin 5.008), the width is 5.008 + 9 × 62.368 = 566.32,
        // truncated to 566. lineTop is ceil(67.376) = 68, so the height is 68 + 1 + 5 × 34.14 +
        // 5.008 = 244.7, truncated to 244.
        setSize((int) (margin() + std::size(palette) * (swatch() + margin())),
                (int) (lineTop() + 1 + lineCount * CommonLookAndFeel::getTitleFont().getHeight() + margin()));
    }

    // Each swatch is a square as tall as the header.
    static float swatch() { return CommonLookAndFeel::getHeaderHeight(); }
    static float margin() { return CommonLookAndFeel::getVerticalMargin(); }
    static juce::Point<float> swatchCentre(size_t i)
    {
        return { margin() + (float) i * (swatch() + margin()) + swatch() / 2, margin() + swatch() / 2 };
    }
    // Whole, so that a line of width 1 covers exactly one row of pixels.
    static float lineTop() { return std::ceil(2 * margin() + swatch()); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(Krelix::background);
        for (size_t i = 0; i < std::size(palette); ++i)
        {
            const juce::Point<float> centre = swatchCentre(i);
            g.setColour(palette[i].colour);
            g.fillRect(juce::Rectangle<float>(swatch(), swatch()).withCentre(centre));
        }
        g.setColour(Krelix::white);
        g.fillRect(juce::Rectangle<float>(margin(), lineTop(), (float) getWidth() - 2 * margin(),
                                          CommonLookAndFeel::getLineWidth()));

        const float valueHeight = CommonLookAndFeel::getValueFont().getHeight();
        const juce::String text = juce::String(ProductInfo::title) + " " + ProductInfo::getVersion()
                                  + juce::String::fromUTF8(" \xe2\x80\x94 0123456789 \xc2\xb0 % dB Hz ");
        const std::pair<juce::Font, const char*> lines[] = {
            { CommonLookAndFeel::getTitleFont(), "TITLE (LIGHT)" },
            { juce::Font(extraLight).withHeight(valueHeight), "EXTRALIGHT" },
            { CommonLookAndFeel::getValueFont(), "LIGHT" },
            { Krelix::getFontRegular().withHeight(valueHeight), "REGULAR" },
            { Krelix::getFontBold().withHeight(valueHeight), "BOLD" },
        };
        // Text starts one row below the line's top, and each text line is as tall as the title
        // font.
        float y = lineTop() + 1;
        const float lineHeight = CommonLookAndFeel::getTitleFont().getHeight();
        for (const auto& [font, weight] : lines)
        {
            g.setFont(font);
            g.drawText(text + weight, juce::Rectangle<float>(margin(), y, (float) getWidth(), lineHeight),
                       juce::Justification::centredLeft, false);
            y += lineHeight;
        }
    }

private:
    juce::Typeface::Ptr extraLight;
};
} // namespace

class PaletteSheetGallery : public GuiTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(PaletteSheetGallery, DrawsEverySwatchAndAtLeastAOnePixelLine)
{
    const float scale = GetParam();
    CommonLookAndFeel::initValues(590, true, true);
    // At scale 0.5 the line width falls to its floor of 1, and the whole-numbered lineTop keeps it
    // on one pixel row.
    CommonLookAndFeel::setCurrentWindowHeight(590 * scale);
    PaletteSheet sheet;
    const juce::Image image = snapshot(sheet, "scale-" + juce::String(scale));

    for (size_t i = 0; i < std::size(palette); ++i)
        EXPECT_TRUE(pixelNear(image, PaletteSheet::swatchCentre(i), palette[i].colour)) << palette[i].name;
    // Half a margin in from the corner lies above and to the left of the first swatch.
    EXPECT_TRUE(pixelNear(image, { PaletteSheet::margin() / 2, PaletteSheet::margin() / 2 }, Krelix::background));
    // Probed at lineTop, the line's first row, halfway across the sheet.
    EXPECT_TRUE(pixelNear(image, { (float) sheet.getWidth() / 2, PaletteSheet::lineTop() }, Krelix::white));
}

INSTANTIATE_TEST_SUITE_P(EditorScales, PaletteSheetGallery, ::testing::Values(0.5f, 1.0f, 1.2f));
